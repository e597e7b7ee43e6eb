/*
** geometry.cpp -- building, normalising, moving and crossing segments.
**
** Every expression is evaluated in the order written, each operation rounded
** to double: the sensor readings built on these numbers are compared bit for
** bit with other implementations, so no term may be regrouped or fused.
** A square is the product d * d, which is correctly rounded; pow(d, 2)
** is not always, and would change the last bit of some segments.
*/
#include "geometry.h"

#include <cmath>

namespace {

/* Squared distance between two points, (xa - xb)^2 + (ya - yb)^2. */
double squared_distance(double xa, double ya, double xb, double yb) {
  return (xa - xb) * (xa - xb) + (ya - yb) * (ya - yb);
}

/* Rotates (x, y) by the heading whose cosine and sine are given, then shifts
** it by (tx, ty); the rotation is rounded before the shift is added. */
void point_to_world(double *wx, double *wy, double x, double y, double cosine, double sine, double tx,
                    double ty) {
  *wx = (cosine * x - sine * y) + tx;
  *wy = (sine * x + cosine * y) + ty;
}

/* Signed offset of (x, y) from the segment's line: Rho - x cos Phi - y sin
** Phi, with lineTrig the cosine and sine of the line's Phi. */
double line_offset(const SEGMENT *line, const ANGLE_TRIG *lineTrig, double x, double y) {
  return line->Rho - x * lineTrig->Cos - y * lineTrig->Sin;
}

} // namespace

void SEGMENT_FROM_POINTS(SEGMENT *segment, double xa, double ya, double xb, double yb) {
  const double xm = 0.5 * (xa + xb);
  const double ym = 0.5 * (ya + yb);
  const double Sxx = (xa - xm) * (xa - xm) + (xb - xm) * (xb - xm);
  const double Syy = (ya - ym) * (ya - ym) + (yb - ym) * (yb - ym);
  const double Sxy = (xa - xm) * (ya - ym) + (xb - xm) * (yb - ym);
  /* The normal of the least-squares line through the two points.  For a
  ** horizontal segment Sxy is +0, so -2 * Sxy is -0 and atan2 gives -pi:
  ** Phi starts at -pi/2 and the normalisation turns it to pi/2 or 3 pi/2. */
  segment->Phi = 0.5 * std::atan2(-2.0 * Sxy, Syy - Sxx);
  segment->Rho = xm * std::cos(segment->Phi) + ym * std::sin(segment->Phi);
  segment->Length = std::sqrt(squared_distance(xa, ya, xb, yb));
  LINE_NORMALIZE(segment);
  segment->Xa = xa;
  segment->Ya = ya;
  segment->Xb = xb;
  segment->Yb = yb;
}

void LINE_NORMALIZE(SEGMENT *segment) {
  /* The three steps run in this order: turning a negative Rho round adds
  ** pi, which the range reduction that follows must see. */
  if (segment->Rho < 0.0) {
    segment->Rho = -segment->Rho;
    segment->Phi = segment->Phi + GEOMETRY_PI;
  }
  if (segment->Phi >= GEOMETRY_TWO_PI) segment->Phi = std::fmod(segment->Phi, GEOMETRY_TWO_PI);
  if (segment->Phi < 0.0) segment->Phi = std::fmod(segment->Phi, GEOMETRY_TWO_PI) + GEOMETRY_TWO_PI;
}

ANGLE_TRIG ANGLE_TRIG_OF(double angle) { return ANGLE_TRIG{std::cos(angle), std::sin(angle)}; }

void SEGMENT_TO_WORLD(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading) {
  const ANGLE_TRIG headingTrig = ANGLE_TRIG_OF(heading);
  const ANGLE_TRIG normalTrig = ANGLE_TRIG_OF(in->Phi + heading);
  SEGMENT_TO_WORLD_AT(out, in, tx, ty, heading, &headingTrig, &normalTrig);
}

void SEGMENT_TO_WORLD_AT(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading,
                         const ANGLE_TRIG *headingTrig, const ANGLE_TRIG *normalTrig) {
  const double normal = in->Phi + heading;
  out->Rho = in->Rho + tx * normalTrig->Cos + ty * normalTrig->Sin;
  out->Phi = normal;
  LINE_NORMALIZE(out);
  out->Length = in->Length;
  point_to_world(&out->Xa, &out->Ya, in->Xa, in->Ya, headingTrig->Cos, headingTrig->Sin, tx, ty);
  point_to_world(&out->Xb, &out->Yb, in->Xb, in->Yb, headingTrig->Cos, headingTrig->Sin, tx, ty);
  if (in->Length == 0.0 || std::isnan(in->Length))
    out->Length = std::sqrt(squared_distance(out->Xa, out->Ya, out->Xb, out->Yb));
}

int SEGMENT_INTERSECT(double *X, double *Y, const SEGMENT *beam, const SEGMENT *wall) {
  const ANGLE_TRIG beamTrig = ANGLE_TRIG_OF(beam->Phi);
  return SEGMENT_INTERSECT_AT(X, Y, beam, &beamTrig, wall);
}

int SEGMENT_INTERSECT_AT(double *X, double *Y, const SEGMENT *beam, const ANGLE_TRIG *beamTrig,
                         const SEGMENT *wall) {
  const double sA = line_offset(beam, beamTrig, wall->Xa, wall->Ya);
  const double sB = line_offset(beam, beamTrig, wall->Xb, wall->Yb);
  /* Written as "unless sA sB <= 0" so that a NaN offset also means no crossing. */
  if (!(sA * sB <= 0.0)) return 0;
  const double sine = std::sin(beam->Phi - wall->Phi);
  if (std::fabs(sine) <= 1e-12) return 0;
  *X = (wall->Rho * beamTrig->Sin - beam->Rho * std::sin(wall->Phi)) / sine;
  /* Y divides by the sine of the reversed difference, computed on its own. */
  *Y = (wall->Rho * beamTrig->Cos - beam->Rho * std::cos(wall->Phi)) /
       std::sin(wall->Phi - beam->Phi);
  return ((*X - beam->Xa) * (*X - beam->Xb) + (*Y - beam->Ya) * (*Y - beam->Yb) < 0.0) ? 1 : 0;
}
