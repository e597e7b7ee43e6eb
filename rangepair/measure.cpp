/*
** measure.cpp -- the two sensors' beams against the walls and arcs of a
** map.
**
** A sensor's reading is held in one double, 10.0 until something is seen,
** and one seen flag.  Walls are visited before arcs and sensor 1 before
** sensor 2: walls overwrite the reading unconditionally while arcs compete
** with the reading held, so this order decides the result.  Every expression
** is evaluated in the order written, each operation rounded to double;
** squares are products d * d, never pow.
**
** What decides nothing is not computed, and nothing is computed twice:
** - the cosine and sine of the heading, of the beam direction and of each
**   beam's normal and Phi are taken once per call (RANGEPAIR_ANGLE_TRIG), the same
**   values the library functions give wherever the plain order took them
**   again, and an angle equal to the last bit to one whose trigonometry is
**   known (the second beam's normal is mostly the heading itself, a beam's
**   Phi its own normal or the other beam's) reuses it (TRIG_MEMO);
** - the second beam in the vehicle frame takes the first's atan2, cosine,
**   sine and square root when their operands are the same bits (they are
**   for every finite Spacing and Reach), and a wall's cosine and sine and
**   its two sines against a beam's Phi are taken once per call for both
**   beams (RANGEPAIR_CROSSING_MEMO): a value is shared only where its operands are
**   the same to the last bit, so it is the value recomputing would give;
** - since the latest wall crossed gives the reading, the walls are tried
**   from the end of the table and the first crossing found ends the search;
** - an arc's root is tested against the reading held (|t| < |reading|, a
**   pure comparison) before its angular test, which is made only for a root
**   that would become the reading, and the test of AngleTo only once that of
**   AngleFrom has passed;
** - a wrapped angle difference is compared with its bound from the
**   difference itself, less whole turns, wherever that cannot differ from
**   the comparison of atan2(sin v, cos v) (wrapped_at_least below).
** Each result, the choice between equal candidates included, is the one of
** the plain order: the tests compare the two on seeded hostile sets.
*/
#include "rangepair/measure.h"

#include <cmath>

namespace {

/* Half-width of the tolerance, in radians, at both ends of an arc. */
const double kArcEndTolerance = 1e-4;

/* Reading a sensor holds while it has seen nothing. */
const double kReadingUnseen = 10.0;

/* One sensor: where it is, its beam in the world, and what it has seen. */
struct SENSOR {
  double Sx;           /* position in the world, X */
  double Sy;           /* position in the world, Y */
  SEGMENT beam;        /* the beam in the world frame */
  RANGEPAIR_ANGLE_TRIG beamTrig; /* cosine and sine of the beam's Phi */
  double reading;      /* signed distance along the beam, positive to the left */
  int seen;            /* 1 once a wall or an arc gave the reading, else 0 */
};

/* The vehicle's pose and the trigonometry every sensor shares. */
struct POSE {
  double x, y;          /* the reference point */
  RANGEPAIR_ANGLE_TRIG thetaTrig; /* cosine and sine of the heading */
  RANGEPAIR_ANGLE_TRIG betaTrig;  /* cosine and sine of the beam direction */
};

/* The angle v brought into (-pi, pi] as atan2(sin v, cos v). */
double wrap_angle(double v) { return std::atan2(std::sin(v), std::cos(v)); }

/* Largest |v| whose wrapped value the comparisons below decide from v itself. */
const double kDecidedRange = 16.0;

/* Margin, radians, about each edge within which only wrap_angle decides: far
** wider than the few 1e-15 rad by which wrap_angle(v) (sin, cos and atan2,
** each within an ulp) and v less whole turns of RANGEPAIR_TWO_PI (below) can
** differ from the exact v - 2 pi k, and far narrower than any span that
** matters.  So a comparison decided outside the margins is the one
** wrap_angle gives, and the three atan2, sines and cosines are spared for
** nearly every root. */
const double kEdgeMargin = 1e-9;

/* v less the whole turns that bring it near (-pi, pi]; |v| <= kDecidedRange. */
double turns_removed(double v) {
  while (v > RANGEPAIR_PI) v = v - RANGEPAIR_TWO_PI;
  while (v <= -RANGEPAIR_PI) v = v + RANGEPAIR_TWO_PI;
  return v;
}

/* wrap_angle(v) >= bound, for |bound| well below pi. */
int wrapped_at_least(double v, double bound) {
  if (std::fabs(v) <= kDecidedRange) { /* NaN falls through */
    const double w = turns_removed(v);
    if (w >= bound + kEdgeMargin && w <= RANGEPAIR_PI - kEdgeMargin) return 1;
    if (w <= bound - kEdgeMargin && w >= -RANGEPAIR_PI + kEdgeMargin) return 0;
  }
  return wrap_angle(v) >= bound ? 1 : 0;
}

/* wrap_angle(v) <= bound, for |bound| well below pi. */
int wrapped_at_most(double v, double bound) {
  if (std::fabs(v) <= kDecidedRange) { /* NaN falls through */
    const double w = turns_removed(v);
    if (w <= bound - kEdgeMargin && w >= -RANGEPAIR_PI + kEdgeMargin) return 1;
    if (w >= bound + kEdgeMargin && w <= RANGEPAIR_PI - kEdgeMargin) return 0;
  }
  return wrap_angle(v) <= bound ? 1 : 0;
}

/*
** arc_contains tells whether the point (Px, Py), taken to lie on the arc's
** circle, is on the arc: its direction from the centre, within 1e-4 rad,
** is no earlier than AngleFrom and no later than AngleTo, each difference
** wrapped into (-pi, pi] by wrap_angle.
**   arc      the arc; its angles are used as given.
**   Px, Py   the point.
** Returns 1 when on the arc, else 0.
*/
int arc_contains(const ARC *arc, double Px, double Py) {
  double psi = std::atan2(Py - arc->Yc, Px - arc->Xc);
  if (psi < 0.0) psi = psi + RANGEPAIR_TWO_PI;
  if (wrapped_at_least(psi - arc->AngleFrom, -kArcEndTolerance) == 0) return 0;
  return wrapped_at_most(psi - arc->AngleTo, kArcEndTolerance);
}

/*
** sensor_see_walls gives the sensor the reading of the latest wall of the
** map that its beam crosses, if any.  The reading is the crossing's
** lateral offset from the vehicle's reference point, which equals the
** distance along the beam because the sensor lies on the heading line
** through that point.
**   sensor    in/out: beam read; reading and seen updated.
**   map       the walls.
**   pose      the vehicle's reference point and heading.
**   crossings in/out: the call's memo of each wall's trigonometry, by index.
*/
void sensor_see_walls(SENSOR *sensor, const RANGEPAIR_SENSOR_MAP *map, const POSE *pose, RANGEPAIR_CROSSING_MEMO crossings[]) {
  for (int i = map->WallCount - 1; i >= 0; --i) {
    double X, Y;
    if (RANGEPAIR_SEGMENT_INTERSECT_MEMO(&X, &Y, &sensor->beam, &sensor->beamTrig, &map->Walls[i], &crossings[i]) == 1) {
      sensor->seen = 1;
      sensor->reading = -pose->thetaTrig.Sin * (X - pose->x) + pose->thetaTrig.Cos * (Y - pose->y);
      return;
    }
  }
}

/*
** sensor_see_arc intersects the sensor's beam line S + t (cos beta, sin beta)
** with one arc; each crossing on the arc, first the root with +sqrt, then
** the one with -sqrt, replaces the reading when |t| is strictly below
** |reading|.  The beam's Reach does not limit it.
**   sensor    in/out: Sx, Sy read; reading and seen updated.
**   arc       the arc.
**   betaTrig  cosine and sine of the beam's direction.
*/
void sensor_see_arc(SENSOR *sensor, const ARC *arc, const RANGEPAIR_ANGLE_TRIG *betaTrig) {
  const double a = 1.0;
  const double b = 2.0 * ((sensor->Sx - arc->Xc) * betaTrig->Cos + (sensor->Sy - arc->Yc) * betaTrig->Sin);
  const double c = (sensor->Sx - arc->Xc) * (sensor->Sx - arc->Xc) + (sensor->Sy - arc->Yc) * (sensor->Sy - arc->Yc) -
                   arc->Radius * arc->Radius;
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) return;
  const double roots[2] = {(-b + std::sqrt(discriminant)) / (2.0 * a), (-b - std::sqrt(discriminant)) / (2.0 * a)};
  for (const double t : roots) {
    /* The distance first: it is a comparison, the angular test an atan2 at
    ** least, and both must hold. */
    if (!(std::fabs(t) < std::fabs(sensor->reading))) continue;
    const double Px = sensor->Sx + t * betaTrig->Cos;
    const double Py = sensor->Sy + t * betaTrig->Sin;
    if (arc_contains(arc, Px, Py) == 1) {
      sensor->seen = 1;
      sensor->reading = t;
    }
  }
}

/* One sensor's reading: the walls first, then all arcs, in map order. */
void sensor_see(SENSOR *sensor, const RANGEPAIR_SENSOR_MAP *map, const POSE *pose, RANGEPAIR_CROSSING_MEMO crossings[]) {
  sensor_see_walls(sensor, map, pose, crossings);
  for (int k = 0; k < map->ArcCount; ++k) sensor_see_arc(sensor, &map->Arcs[k], &pose->betaTrig);
}

/* The cosine and sine of the angles one call has taken, so that an angle
** equal to one of them to the last bit takes its values again. */
struct TRIG_MEMO {
  int Count;              /* angles held */
  double Angle[6];        /* the angles, in the order first taken */
  RANGEPAIR_ANGLE_TRIG Trig[6];     /* their cosines and sines */
};

/* The cosine and sine of angle, from memo when it holds the angle, else
** computed and, while there is room, kept. */
RANGEPAIR_ANGLE_TRIG memo_trig(TRIG_MEMO *memo, double angle) {
  for (int k = 0; k < memo->Count; ++k)
    if (RANGEPAIR_SAME_BITS(angle, memo->Angle[k])) return memo->Trig[k];
  const RANGEPAIR_ANGLE_TRIG trig = RANGEPAIR_ANGLE_TRIG_OF(angle);
  if (memo->Count < 6) {
    memo->Angle[memo->Count] = angle;
    memo->Trig[memo->Count] = trig;
    memo->Count = memo->Count + 1;
  }
  return trig;
}

/* Starts a sensor whose beam in the vehicle frame is given: its beam in the
** world with the cosine and sine of its normal, and nothing seen yet. */
void start_sensor(SENSOR *sensor, const SEGMENT *vehicleBeam, double theta, const POSE *pose, TRIG_MEMO *trigs) {
  const RANGEPAIR_ANGLE_TRIG normalTrig = memo_trig(trigs, vehicleBeam->Phi + theta);
  RANGEPAIR_SEGMENT_TO_WORLD_AT(&sensor->beam, vehicleBeam, pose->x, pose->y, theta, &pose->thetaTrig, &normalTrig);
  sensor->beamTrig = memo_trig(trigs, sensor->beam.Phi);
  sensor->reading = kReadingUnseen;
  sensor->seen = 0;
}

} // namespace

int RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y,
                                    double theta, double RangeLimit, double Spacing, double Reach,
                                    const RANGEPAIR_SENSOR_READING_ERRORS *errors) {
  /* Beams in the vehicle frame, end point A on the left.  They differ in X
  ** only, so the second mostly shares the first's fit. */
  SEGMENT beam1, beam2;
  RANGEPAIR_SEGMENT_FIT_MEMO fit;
  fit.Known = 0;
  const double h = (-Spacing) / 2.0;
  RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(&beam1, &fit, h, Reach, h, -Reach);
  RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(&beam2, &fit, Spacing / 2.0, Reach, Spacing / 2.0, -Reach);

  double beta = theta + RANGEPAIR_PI / 2.0;
  if (beta > RANGEPAIR_TWO_PI) beta = beta - RANGEPAIR_TWO_PI;
  TRIG_MEMO trigs;
  trigs.Count = 0;
  const RANGEPAIR_ANGLE_TRIG thetaTrig = memo_trig(&trigs, theta);
  const POSE pose = {x, y, thetaTrig, memo_trig(&trigs, beta)};

  /* The beams' moved normals and normalised angles are few angles: the
  ** second beam's normal is mostly theta itself, and a normal or angle of
  ** one beam is often another's. */
  SENSOR sensor1, sensor2;
  start_sensor(&sensor1, &beam1, theta, &pose, &trigs);
  start_sensor(&sensor2, &beam2, theta, &pose, &trigs);
  sensor1.Sx = x - (Spacing / 2.0) * pose.thetaTrig.Cos;
  sensor1.Sy = y - (Spacing / 2.0) * pose.thetaTrig.Sin;
  sensor2.Sx = x + (Spacing / 2.0) * pose.thetaTrig.Cos;
  sensor2.Sy = y + (Spacing / 2.0) * pose.thetaTrig.Sin;

  /* The two beams are mostly parallel, of one Phi: a wall both cross takes
  ** its sines for the second from the first. */
  RANGEPAIR_CROSSING_MEMO crossings[RANGEPAIR_MAP_CAPACITY];
  for (int i = 0; i < map->WallCount; ++i) {
    crossings[i].WallKnown = 0;
    crossings[i].SinesKnown = 0;
  }
  sensor_see(&sensor1, map, &pose, crossings);
  sensor_see(&sensor2, map, &pose, crossings);
  if (sensor1.seen == 0 || sensor2.seen == 0) return 0;

  /* Without errors the readings stay as seen: adding 0.0 would turn a
  ** reading of -0.0 into +0.0. */
  double r1 = sensor1.reading, r2 = sensor2.reading;
  if (errors != nullptr) {
    r1 = r1 + errors->Rear;
    r2 = r2 + errors->Front;
  }
  *Range = 0.5 * (r1 + r2);
  *Angle = std::atan((r2 - r1) / Spacing);
  const double bound = std::fabs(std::atan(2.0 * ((Reach - std::fabs(*Range)) / Spacing)));
  return (RangeLimit > std::fabs(*Range) && std::fabs(*Angle) <= bound) ? 1 : 0;
}

int SENSOR_PAIR_MEASURE(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y, double theta,
                        double RangeLimit, double Spacing, double Reach) {
  return RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS(map, Range, Angle, x, y, theta, RangeLimit, Spacing, Reach, nullptr);
}
