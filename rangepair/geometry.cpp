/*
** geometry.cpp -- building, normalising, moving and crossing segments.
**
** Every expression is evaluated in the order written, each operation rounded
** to double: the sensor readings built on these numbers are compared bit for
** bit with other implementations, so no term may be regrouped or fused.
** A square is the product d * d, which is correctly rounded; pow(d, 2)
** is not always, and would change the last bit of some segments.
*/
#include "rangepair/geometry.h"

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
double line_offset(const SEGMENT *line, const RANGEPAIR_ANGLE_TRIG *lineTrig, double x, double y) {
  return line->Rho - x * lineTrig->Cos - y * lineTrig->Sin;
}

} // namespace

void SEGMENT_FROM_POINTS(SEGMENT *segment, double xa, double ya, double xb, double yb) {
  RANGEPAIR_SEGMENT_FIT_MEMO memo;
  memo.Known = 0;
  RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(segment, &memo, xa, ya, xb, yb);
}

void RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(SEGMENT *segment, RANGEPAIR_SEGMENT_FIT_MEMO *memo, double xa, double ya, double xb,
                              double yb) {
  const double xm = 0.5 * (xa + xb);
  const double ym = 0.5 * (ya + yb);
  const double Sxx = (xa - xm) * (xa - xm) + (xb - xm) * (xb - xm);
  const double Syy = (ya - ym) * (ya - ym) + (yb - ym) * (yb - ym);
  const double Sxy = (xa - xm) * (ya - ym) + (xb - xm) * (yb - ym);
  /* The normal of the least-squares line through the two points.  For a
  ** horizontal segment Sxy is +0, so -2 * Sxy is -0 and atan2 gives -pi:
  ** Phi starts at -pi/2 and the normalisation turns it to pi/2 or 3 pi/2. */
  const double normalY = -2.0 * Sxy, normalX = Syy - Sxx;
  const double squaredLength = squared_distance(xa, ya, xb, yb);
  const bool sameFit = memo->Known == 1 && RANGEPAIR_SAME_BITS(normalY, memo->NormalY) && RANGEPAIR_SAME_BITS(normalX, memo->NormalX);
  if (!sameFit) {
    memo->NormalY = normalY;
    memo->NormalX = normalX;
    if (normalY == 0.0 && normalX > 0.0) {
      /* A vertical segment (the sensors' beams): atan2(+-0, x > 0) is +-0,
      ** sin(+-0) is +-0 and cos(+-0) is 1, exactly, in IEEE arithmetic. */
      memo->Phi = 0.5 * normalY;
      memo->PhiTrig = RANGEPAIR_ANGLE_TRIG{1.0, memo->Phi};
    } else {
      memo->Phi = 0.5 * std::atan2(normalY, normalX);
      memo->PhiTrig = RANGEPAIR_ANGLE_TRIG_OF(memo->Phi);
    }
  }
  if (!sameFit || !RANGEPAIR_SAME_BITS(squaredLength, memo->SquaredLength)) {
    memo->SquaredLength = squaredLength;
    memo->Length = std::sqrt(squaredLength);
  }
  memo->Known = 1;
  segment->Phi = memo->Phi;
  segment->Rho = xm * memo->PhiTrig.Cos + ym * memo->PhiTrig.Sin;
  segment->Length = memo->Length;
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
    segment->Phi = segment->Phi + RANGEPAIR_PI;
  }
  if (segment->Phi >= RANGEPAIR_TWO_PI) segment->Phi = std::fmod(segment->Phi, RANGEPAIR_TWO_PI);
  if (segment->Phi < 0.0) segment->Phi = std::fmod(segment->Phi, RANGEPAIR_TWO_PI) + RANGEPAIR_TWO_PI;
}

RANGEPAIR_ANGLE_TRIG RANGEPAIR_ANGLE_TRIG_OF(double angle) { return RANGEPAIR_ANGLE_TRIG{std::cos(angle), std::sin(angle)}; }

void SEGMENT_TO_WORLD(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading) {
  const RANGEPAIR_ANGLE_TRIG headingTrig = RANGEPAIR_ANGLE_TRIG_OF(heading);
  const RANGEPAIR_ANGLE_TRIG normalTrig = RANGEPAIR_ANGLE_TRIG_OF(in->Phi + heading);
  RANGEPAIR_SEGMENT_TO_WORLD_AT(out, in, tx, ty, heading, &headingTrig, &normalTrig);
}

void RANGEPAIR_SEGMENT_TO_WORLD_AT(SEGMENT *out, const SEGMENT *in, double tx, double ty, double heading,
                         const RANGEPAIR_ANGLE_TRIG *headingTrig, const RANGEPAIR_ANGLE_TRIG *normalTrig) {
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
  const RANGEPAIR_ANGLE_TRIG beamTrig = RANGEPAIR_ANGLE_TRIG_OF(beam->Phi);
  return RANGEPAIR_SEGMENT_INTERSECT_AT(X, Y, beam, &beamTrig, wall);
}

int RANGEPAIR_SEGMENT_INTERSECT_AT(double *X, double *Y, const SEGMENT *beam, const RANGEPAIR_ANGLE_TRIG *beamTrig,
                         const SEGMENT *wall) {
  RANGEPAIR_CROSSING_MEMO memo;
  memo.WallKnown = 0;
  memo.SinesKnown = 0;
  return RANGEPAIR_SEGMENT_INTERSECT_MEMO(X, Y, beam, beamTrig, wall, &memo);
}

int RANGEPAIR_SEGMENT_INTERSECT_MEMO(double *X, double *Y, const SEGMENT *beam, const RANGEPAIR_ANGLE_TRIG *beamTrig,
                           const SEGMENT *wall, RANGEPAIR_CROSSING_MEMO *memo) {
  const double sA = line_offset(beam, beamTrig, wall->Xa, wall->Ya);
  const double sB = line_offset(beam, beamTrig, wall->Xb, wall->Yb);
  /* Written as "unless sA sB <= 0" so that a NaN offset also means no crossing. */
  if (!(sA * sB <= 0.0)) return 0;
  if (memo->SinesKnown == 0 || !RANGEPAIR_SAME_BITS(beam->Phi, memo->BeamPhi)) {
    memo->SinesKnown = 1;
    memo->BeamPhi = beam->Phi;
    memo->Sine = std::sin(beam->Phi - wall->Phi);
    /* Y divides by the sine of the reversed difference, computed on its own. */
    memo->ReverseSine = std::sin(wall->Phi - beam->Phi);
  }
  if (std::fabs(memo->Sine) <= 1e-12) return 0;
  if (memo->WallKnown == 0) {
    memo->WallKnown = 1;
    memo->WallTrig = RANGEPAIR_ANGLE_TRIG_OF(wall->Phi);
  }
  *X = (wall->Rho * beamTrig->Sin - beam->Rho * memo->WallTrig.Sin) / memo->Sine;
  *Y = (wall->Rho * beamTrig->Cos - beam->Rho * memo->WallTrig.Cos) / memo->ReverseSine;
  return ((*X - beam->Xa) * (*X - beam->Xb) + (*Y - beam->Ya) * (*Y - beam->Yb) < 0.0) ? 1 : 0;
}
