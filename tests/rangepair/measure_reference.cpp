// measure_reference.cpp -- the plain-order measurement of
// measure_reference.h, with the segment operations it was built on, as they
// were written before the measurement was reordered.  Only the tests use it;
// it must not change.
#include "tests/rangepair/measure_reference.h"

#include "rangepair/measure.h"

#include <cmath>

namespace {

// Places two beams across the vehicle, Spacing apart, and turns what they meet in the map into one
// distance and one angle. Each sensor starts unseen, takes the walls and then the arcs, and
// carries its result between these steps in reading and seen. A wall overwrites the reading
// whatever its distance, while an arc must be nearer than what is there, so swapping the two
// passes changes results. Range and Angle are formed only once both sensors have seen something.
const double kArcEndTolerance = 1e-4;
// Also the cutoff for arcs: with no wall seen, a root 10 or more away is not nearer than this and
// is dropped.
const double kReadingUnseen = 10.0;

struct SENSOR {
  double Sx, Sy;
  SEGMENT beam;
  // Signed: positive to the left of the heading, negative to the right.
  double reading;
  int seen;
};

double wrap_angle(double v) { return std::atan2(std::sin(v), std::cos(v)); }

double squared_distance(double xa, double ya, double xb, double yb) {
  return (xa - xb) * (xa - xb) + (ya - yb) * (ya - yb);
}

void point_to_world(double *wx, double *wy, double x, double y, double cosine, double sine, double tx,
                    double ty) {
  *wx = (cosine * x - sine * y) + tx;
  *wy = (sine * x + cosine * y) + ty;
}

double line_offset(const SEGMENT *line, double x, double y) {
  return line->Rho - x * std::cos(line->Phi) - y * std::sin(line->Phi);
}

// A rigid motion keeps Length, so it is copied; only a zero or NaN Length is measured again from
// the moved ends.
void segment_to_world(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading) {
  const double normal = in->Phi + heading;
  out->Rho = in->Rho + tx * std::cos(normal) + ty * std::sin(normal);
  out->Phi = normal;
  LINE_NORMALIZE(out);
  out->Length = in->Length;
  const double cosine = std::cos(heading);
  const double sine = std::sin(heading);
  point_to_world(&out->Xa, &out->Ya, in->Xa, in->Ya, cosine, sine, tx, ty);
  point_to_world(&out->Xb, &out->Yb, in->Xb, in->Yb, cosine, sine, tx, ty);
  if (in->Length == 0.0 || std::isnan(in->Length))
    out->Length = std::sqrt(squared_distance(out->Xa, out->Ya, out->Xb, out->Yb));
}

int segment_intersect(double *X, double *Y, const SEGMENT *beam, const SEGMENT *wall) {
  const double sA = line_offset(beam, wall->Xa, wall->Ya);
  const double sB = line_offset(beam, wall->Xb, wall->Yb);
  // Written negated so that a NaN product means no crossing; a wall end exactly on the beam's line
  // gives 0 and passes.
  if (!(sA * sB <= 0.0)) return 0;
  const double sine = std::sin(beam->Phi - wall->Phi);
  if (std::fabs(sine) <= 1e-12) return 0;
  *X = (wall->Rho * std::sin(beam->Phi) - beam->Rho * std::sin(wall->Phi)) / sine;
  *Y = (wall->Rho * std::cos(beam->Phi) - beam->Rho * std::cos(wall->Phi)) / std::sin(wall->Phi - beam->Phi);
  // Negative only strictly between the beam's ends: with Reach 5, a wall at 5 gives 0 and is not
  // seen. X and Y are already written by then.
  return ((*X - beam->Xa) * (*X - beam->Xb) + (*Y - beam->Ya) * (*Y - beam->Yb) < 0.0) ? 1 : 0;
}

int arc_contains(const ARC *arc, double Px, double Py) {
  double psi = std::atan2(Py - arc->Yc, Px - arc->Xc);
  if (psi < 0.0) psi = psi + RANGEPAIR_TWO_PI;
  // Both differences wrap to within half a turn, so on an arc from 0 to 2 pi a point at 3 pi / 2
  // gets dFrom = -pi / 2 and is not held.
  const double dFrom = wrap_angle(psi - arc->AngleFrom);
  const double dTo = wrap_angle(psi - arc->AngleTo);
  return (dFrom >= -kArcEndTolerance && dTo <= kArcEndTolerance) ? 1 : 0;
}

void sensor_see_walls(SENSOR *sensor, const RANGEPAIR_SENSOR_MAP *map, double x, double y, double theta) {
  for (int i = 0; i < map->WallCount; ++i) {
    double X, Y;
    if (segment_intersect(&X, &Y, &sensor->beam, &map->Walls[i]) == 1) {
      // No distance is compared, so the last crossed wall in the table wins.
      sensor->seen = 1;
      sensor->reading = -std::sin(theta) * (X - x) + std::cos(theta) * (Y - y);
    }
  }
}

void sensor_see_arc(SENSOR *sensor, const ARC *arc, double beta) {
  const double a = 1.0;
  const double b = 2.0 * ((sensor->Sx - arc->Xc) * std::cos(beta) + (sensor->Sy - arc->Yc) * std::sin(beta));
  const double c = (sensor->Sx - arc->Xc) * (sensor->Sx - arc->Xc) + (sensor->Sy - arc->Yc) * (sensor->Sy - arc->Yc) -
                   arc->Radius * arc->Radius;
  const double discriminant = b * b - 4.0 * a * c;
  // A NaN discriminant gets past this line, but its NaN roots fail the comparison below.
  if (discriminant < 0.0) return;
  // For a sensor at (-0.25, 0), heading 0, and a circle of radius 2 about (0, 5): b = -10, c =
  // 21.0625, and the roots are about 6.98 and 3.02.
  const double roots[2] = {(-b + std::sqrt(discriminant)) / (2.0 * a), (-b - std::sqrt(discriminant)) / (2.0 * a)};
  for (const double t : roots) {
    const double Px = sensor->Sx + t * std::cos(beta);
    const double Py = sensor->Sy + t * std::sin(beta);
    // Strictly nearer, so of two equal distances the first stays, the +sqrt root within one arc.
    // Reach plays no part here.
    if (arc_contains(arc, Px, Py) == 1 && std::fabs(t) < std::fabs(sensor->reading)) {
      sensor->seen = 1;
      sensor->reading = t;
    }
  }
}

void sensor_see(SENSOR *sensor, const RANGEPAIR_SENSOR_MAP *map, double x, double y, double theta, double beta) {
  sensor_see_walls(sensor, map, x, y, theta);
  for (int k = 0; k < map->ArcCount; ++k) sensor_see_arc(sensor, &map->Arcs[k], beta);
}

} // namespace

int REFERENCE_SENSOR_PAIR_MEASURE(const RANGEPAIR_SENSOR_MAP *map, double *Range, double *Angle, double x, double y, double theta,
                                  double RangeLimit, double Spacing, double Reach) {
  SEGMENT beam1, beam2;
  const double h = (-Spacing) / 2.0;
  SEGMENT_FROM_POINTS(&beam1, h, Reach, h, -Reach);
  SEGMENT_FROM_POINTS(&beam2, Spacing / 2.0, Reach, Spacing / 2.0, -Reach);

  SENSOR sensor1, sensor2;
  segment_to_world(&sensor1.beam, &beam1, x, y, theta);
  segment_to_world(&sensor2.beam, &beam2, x, y, theta);
  sensor1.Sx = x - (Spacing / 2.0) * std::cos(theta);
  sensor1.Sy = y - (Spacing / 2.0) * std::sin(theta);
  sensor2.Sx = x + (Spacing / 2.0) * std::cos(theta);
  sensor2.Sy = y + (Spacing / 2.0) * std::sin(theta);

  double beta = theta + RANGEPAIR_PI / 2.0;
  if (beta > RANGEPAIR_TWO_PI) beta = beta - RANGEPAIR_TWO_PI;

  sensor1.reading = sensor2.reading = kReadingUnseen;
  sensor1.seen = sensor2.seen = 0;
  sensor_see(&sensor1, map, x, y, theta, beta);
  sensor_see(&sensor2, map, x, y, theta, beta);
  // Leaves Range and Angle untouched; the later return of 0 comes after both are written.
  if (sensor1.seen == 0 || sensor2.seen == 0) return 0;

  *Range = 0.5 * (sensor1.reading + sensor2.reading);
  *Angle = std::atan((sensor2.reading - sensor1.reading) / Spacing);
  // With Reach 5, Spacing 0.5 and readings 1 and 5, Range is 3 and both angle and bound are
  // atan(8), which is still valid.
  const double bound = std::fabs(std::atan(2.0 * ((Reach - std::fabs(*Range)) / Spacing)));
  return (RangeLimit > std::fabs(*Range) && std::fabs(*Angle) <= bound) ? 1 : 0;
}
