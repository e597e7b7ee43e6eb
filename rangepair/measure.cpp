/*
** measure.cpp -- the two sensors' beams against the walls and arcs of the
** world tables.
**
** A sensor's reading is held in one double, 10.0 until something is seen,
** and one seen flag.  Walls are visited before arcs and sensor 1 before
** sensor 2: walls overwrite the reading unconditionally while arcs compete
** with the reading held, so this order decides the result.  Every expression
** is evaluated in the order written, each operation rounded to double;
** squares are products d * d, never pow.
*/
#include "measure.h"

#include <cmath>

namespace {

/* Half-width of the tolerance, in radians, at both ends of an arc. */
const double kArcEndTolerance = 1e-4;

/* Reading a sensor holds while it has seen nothing. */
const double kReadingUnseen = 10.0;

/* One sensor: where it is, its beam in the world, and what it has seen. */
struct SENSOR {
  double Sx;      /* position in the world, X */
  double Sy;      /* position in the world, Y */
  SEGMENT beam;   /* the beam in the world frame */
  double reading; /* signed distance along the beam, positive to the left */
  int seen;       /* 1 once a wall or an arc gave the reading, else 0 */
};

/* The angle v brought into (-pi, pi] as atan2(sin v, cos v). */
double wrap_angle(double v) { return std::atan2(std::sin(v), std::cos(v)); }

/*
** arc_contains tells whether the point (Px, Py), taken to lie on the arc's
** circle, is on the arc: its direction from the centre, within 1e-4 rad,
** is no earlier than AngleFrom and no later than AngleTo, each difference
** wrapped into (-pi, pi].
**   arc      the arc; its angles are used as given.
**   Px, Py   the point.
** Returns 1 when on the arc, else 0.
*/
int arc_contains(const ARC *arc, double Px, double Py) {
  double psi = std::atan2(Py - arc->Yc, Px - arc->Xc);
  if (psi < 0.0) psi = psi + GEOMETRY_TWO_PI;
  const double dFrom = wrap_angle(psi - arc->AngleFrom);
  const double dTo = wrap_angle(psi - arc->AngleTo);
  return (dFrom >= -kArcEndTolerance && dTo <= kArcEndTolerance) ? 1 : 0;
}

/*
** sensor_see_walls lets every wall of the table that the sensor's beam
** crosses overwrite its reading, in table order, so the latest wall crossed
** gives it.  The reading is the crossing's lateral offset from the vehicle's
** reference point, which equals the distance along the beam because the
** sensor lies on the heading line through that point.
**   sensor    in/out: beam read; reading and seen updated.
**   x, y      the vehicle's reference point.
**   theta     the heading, radians.
*/
void sensor_see_walls(SENSOR *sensor, double x, double y, double theta) {
  for (int i = 0; i < WallCount; ++i) {
    double X, Y;
    if (SEGMENT_INTERSECT(&X, &Y, &sensor->beam, &WallTable[i]) == 1) {
      sensor->seen = 1;
      sensor->reading = -std::sin(theta) * (X - x) + std::cos(theta) * (Y - y);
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
**   beta      the beam's direction, radians.
*/
void sensor_see_arc(SENSOR *sensor, const ARC *arc, double beta) {
  const double a = 1.0;
  const double b = 2.0 * ((sensor->Sx - arc->Xc) * std::cos(beta) + (sensor->Sy - arc->Yc) * std::sin(beta));
  const double c = (sensor->Sx - arc->Xc) * (sensor->Sx - arc->Xc) + (sensor->Sy - arc->Yc) * (sensor->Sy - arc->Yc) -
                   arc->Radius * arc->Radius;
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) return;
  const double roots[2] = {(-b + std::sqrt(discriminant)) / (2.0 * a), (-b - std::sqrt(discriminant)) / (2.0 * a)};
  for (const double t : roots) {
    const double Px = sensor->Sx + t * std::cos(beta);
    const double Py = sensor->Sy + t * std::sin(beta);
    if (arc_contains(arc, Px, Py) == 1 && std::fabs(t) < std::fabs(sensor->reading)) {
      sensor->seen = 1;
      sensor->reading = t;
    }
  }
}

/* One sensor's reading: all walls first, then all arcs, in table order. */
void sensor_see(SENSOR *sensor, double x, double y, double theta, double beta) {
  sensor_see_walls(sensor, x, y, theta);
  for (int k = 0; k < ArcCount; ++k) sensor_see_arc(sensor, &ArcTable[k], beta);
}

} // namespace

int SENSOR_PAIR_MEASURE(double *Range, double *Angle, double x, double y, double theta,
                        double RangeLimit, double Spacing, double Reach) {
  /* Beams in the vehicle frame, end point A on the left. */
  SEGMENT beam1, beam2;
  const double h = (-Spacing) / 2.0;
  SEGMENT_FROM_POINTS(&beam1, h, Reach, h, -Reach);
  SEGMENT_FROM_POINTS(&beam2, Spacing / 2.0, Reach, Spacing / 2.0, -Reach);

  SENSOR sensor1, sensor2;
  SEGMENT_TO_WORLD(&sensor1.beam, &beam1, x, y, theta);
  SEGMENT_TO_WORLD(&sensor2.beam, &beam2, x, y, theta);
  sensor1.Sx = x - (Spacing / 2.0) * std::cos(theta);
  sensor1.Sy = y - (Spacing / 2.0) * std::sin(theta);
  sensor2.Sx = x + (Spacing / 2.0) * std::cos(theta);
  sensor2.Sy = y + (Spacing / 2.0) * std::sin(theta);

  double beta = theta + GEOMETRY_PI / 2.0;
  if (beta > GEOMETRY_TWO_PI) beta = beta - GEOMETRY_TWO_PI;

  sensor1.reading = sensor2.reading = kReadingUnseen;
  sensor1.seen = sensor2.seen = 0;
  sensor_see(&sensor1, x, y, theta, beta);
  sensor_see(&sensor2, x, y, theta, beta);
  if (sensor1.seen == 0 || sensor2.seen == 0) return 0;

  *Range = 0.5 * (sensor1.reading + sensor2.reading);
  *Angle = std::atan((sensor2.reading - sensor1.reading) / Spacing);
  const double bound = std::fabs(std::atan(2.0 * ((Reach - std::fabs(*Range)) / Spacing)));
  return (RangeLimit > std::fabs(*Range) && std::fabs(*Angle) <= bound) ? 1 : 0;
}
