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
**   beam's normal are taken once per call (ANGLE_TRIG), the same values the
**   library functions give wherever the plain order took them again, and
**   an angle equal to the last bit to one whose trigonometry is known (the
**   two beams' normals, a normal the normalisation left alone) reuses it;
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
#include "measure.h"

#include <cmath>
#include <cstring>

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
  ANGLE_TRIG beamTrig; /* cosine and sine of the beam's Phi */
  double reading;      /* signed distance along the beam, positive to the left */
  int seen;            /* 1 once a wall or an arc gave the reading, else 0 */
};

/* The vehicle's pose and the trigonometry every sensor shares. */
struct POSE {
  double x, y;          /* the reference point */
  ANGLE_TRIG thetaTrig; /* cosine and sine of the heading */
  ANGLE_TRIG betaTrig;  /* cosine and sine of the beam direction */
};

/* The angle v brought into (-pi, pi] as atan2(sin v, cos v). */
double wrap_angle(double v) { return std::atan2(std::sin(v), std::cos(v)); }

/* Largest |v| whose wrapped value the comparisons below decide from v itself. */
const double kDecidedRange = 16.0;

/* Margin, radians, about each edge within which only wrap_angle decides: far
** wider than the few 1e-15 rad by which wrap_angle(v) (sin, cos and atan2,
** each within an ulp) and v less whole turns of GEOMETRY_TWO_PI (below) can
** differ from the exact v - 2 pi k, and far narrower than any span that
** matters.  So a comparison decided outside the margins is the one
** wrap_angle gives, and the three atan2, sines and cosines are spared for
** nearly every root. */
const double kEdgeMargin = 1e-9;

/* v less the whole turns that bring it near (-pi, pi]; |v| <= kDecidedRange. */
double turns_removed(double v) {
  while (v > GEOMETRY_PI) v = v - GEOMETRY_TWO_PI;
  while (v <= -GEOMETRY_PI) v = v + GEOMETRY_TWO_PI;
  return v;
}

/* wrap_angle(v) >= bound, for |bound| well below pi. */
int wrapped_at_least(double v, double bound) {
  if (std::fabs(v) <= kDecidedRange) { /* NaN falls through */
    const double w = turns_removed(v);
    if (w >= bound + kEdgeMargin && w <= GEOMETRY_PI - kEdgeMargin) return 1;
    if (w <= bound - kEdgeMargin && w >= -GEOMETRY_PI + kEdgeMargin) return 0;
  }
  return wrap_angle(v) >= bound ? 1 : 0;
}

/* wrap_angle(v) <= bound, for |bound| well below pi. */
int wrapped_at_most(double v, double bound) {
  if (std::fabs(v) <= kDecidedRange) { /* NaN falls through */
    const double w = turns_removed(v);
    if (w <= bound - kEdgeMargin && w >= -GEOMETRY_PI + kEdgeMargin) return 1;
    if (w >= bound + kEdgeMargin && w <= GEOMETRY_PI - kEdgeMargin) return 0;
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
  if (psi < 0.0) psi = psi + GEOMETRY_TWO_PI;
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
*/
void sensor_see_walls(SENSOR *sensor, const SENSOR_MAP *map, const POSE *pose) {
  for (int i = map->WallCount - 1; i >= 0; --i) {
    double X, Y;
    if (SEGMENT_INTERSECT_AT(&X, &Y, &sensor->beam, &sensor->beamTrig, &map->Walls[i]) == 1) {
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
void sensor_see_arc(SENSOR *sensor, const ARC *arc, const ANGLE_TRIG *betaTrig) {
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
void sensor_see(SENSOR *sensor, const SENSOR_MAP *map, const POSE *pose) {
  sensor_see_walls(sensor, map, pose);
  for (int k = 0; k < map->ArcCount; ++k) sensor_see_arc(sensor, &map->Arcs[k], &pose->betaTrig);
}

/* The same double to the last bit: -0.0 and +0.0 differ (their sines do). */
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/* The cosine and sine of angle: known's when angle is known's angle to the
** last bit, else computed. */
ANGLE_TRIG trig_reusing(double angle, double knownAngle, const ANGLE_TRIG *known) {
  return same_bits(angle, knownAngle) ? *known : ANGLE_TRIG_OF(angle);
}

/* Starts a sensor whose beam in the vehicle frame is given: its beam in the
** world with the cosine and sine of its normal, and nothing seen yet.  The
** moved normal's trigonometry (normal, normalTrig) serves again for the
** beam's Phi whenever the normalisation left the angle as it was. */
void start_sensor(SENSOR *sensor, const SEGMENT *vehicleBeam, double theta, double normal,
                  const ANGLE_TRIG *normalTrig, const POSE *pose) {
  SEGMENT_TO_WORLD_AT(&sensor->beam, vehicleBeam, pose->x, pose->y, theta, &pose->thetaTrig, normalTrig);
  sensor->beamTrig = trig_reusing(sensor->beam.Phi, normal, normalTrig);
  sensor->reading = kReadingUnseen;
  sensor->seen = 0;
}

} // namespace

int SENSOR_PAIR_MEASURE_WITH_ERRORS(const SENSOR_MAP *map, double *Range, double *Angle, double x, double y,
                                    double theta, double RangeLimit, double Spacing, double Reach,
                                    const SENSOR_READING_ERRORS *errors) {
  /* Beams in the vehicle frame, end point A on the left. */
  SEGMENT beam1, beam2;
  const double h = (-Spacing) / 2.0;
  SEGMENT_FROM_POINTS(&beam1, h, Reach, h, -Reach);
  SEGMENT_FROM_POINTS(&beam2, Spacing / 2.0, Reach, Spacing / 2.0, -Reach);

  double beta = theta + GEOMETRY_PI / 2.0;
  if (beta > GEOMETRY_TWO_PI) beta = beta - GEOMETRY_TWO_PI;
  const POSE pose = {x, y, ANGLE_TRIG_OF(theta), ANGLE_TRIG_OF(beta)};

  /* Both beams are vertical in the vehicle frame, so their moved normals are
  ** mostly one angle, whose trigonometry is then taken once. */
  const double normal1 = beam1.Phi + theta, normal2 = beam2.Phi + theta;
  const ANGLE_TRIG normalTrig1 = ANGLE_TRIG_OF(normal1);
  const ANGLE_TRIG normalTrig2 = trig_reusing(normal2, normal1, &normalTrig1);
  SENSOR sensor1, sensor2;
  start_sensor(&sensor1, &beam1, theta, normal1, &normalTrig1, &pose);
  start_sensor(&sensor2, &beam2, theta, normal2, &normalTrig2, &pose);
  sensor1.Sx = x - (Spacing / 2.0) * pose.thetaTrig.Cos;
  sensor1.Sy = y - (Spacing / 2.0) * pose.thetaTrig.Sin;
  sensor2.Sx = x + (Spacing / 2.0) * pose.thetaTrig.Cos;
  sensor2.Sy = y + (Spacing / 2.0) * pose.thetaTrig.Sin;

  sensor_see(&sensor1, map, &pose);
  sensor_see(&sensor2, map, &pose);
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

int SENSOR_PAIR_MEASURE(const SENSOR_MAP *map, double *Range, double *Angle, double x, double y, double theta,
                        double RangeLimit, double Spacing, double Reach) {
  return SENSOR_PAIR_MEASURE_WITH_ERRORS(map, Range, Angle, x, y, theta, RangeLimit, Spacing, Reach, nullptr);
}
