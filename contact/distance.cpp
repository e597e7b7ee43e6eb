/*
** distance.cpp -- the distance from a point to a wall and to an arc, and
** whether an arc's distance is within a radius.
**
** body_contact.m repeats these expressions in the same order; each line
** is one rounding step of both.  NaN inputs give NaN: comparisons that
** clamp or choose are written so that a NaN falls through them.  Each
** expression has one home here, which the distance and the touch test of
** an arc both call, so that the two compare the same bits.
*/
#include "contact/contact.h"

#include <cmath>

namespace {

/* Distance between two points. */
double point_distance(double x, double y, double px, double py) {
  const double dx = x - px;
  const double dy = y - py;
  return std::sqrt(dx * dx + dy * dy);
}

/* An angle brought into [0, 2 pi) by whole turns (2 pi itself may come
** out of the rounding of the product). */
double turns_off(double angle) {
  return angle - RANGEPAIR_TWO_PI * std::floor(angle / RANGEPAIR_TWO_PI);
}

/* |distance to the centre - Radius|, (dx, dy) the point less the centre. */
double radial_distance(const ARC *arc, double dx, double dy) {
  return std::fabs(std::sqrt(dx * dx + dy * dy) - arc->Radius);
}

/* Whether the direction of (dx, dy) from the centre lies within the arc's
** turn counter-clockwise from AngleFrom; false when it is NaN. */
bool within_span(const ARC *arc, const CONTACT_ARC_ENDS *ends, double dx, double dy) {
  return turns_off(std::atan2(dy, dx) - arc->AngleFrom) <= ends->Turn;
}

/* Keeps the smaller of two distances; a NaN, once kept, stays. */
double nearer(double best, double candidate) {
  if (candidate < best || candidate != candidate) return candidate;
  return best;
}

}  // namespace

double CONTACT_WALL_DISTANCE(const SEGMENT *wall, double x, double y) {
  const double ex = wall->Xb - wall->Xa;
  const double ey = wall->Yb - wall->Ya;
  const double length2 = ex * ex + ey * ey;
  /* The nearest point's place along the wall, 0 at A and 1 at B; the end
  ** points themselves are taken when it falls outside, so that a touch at
  ** an end is measured from the stored end point, not from A + 1 (B - A). */
  double t = 0.0;
  if (length2 > 0.0) t = ((x - wall->Xa) * ex + (y - wall->Ya) * ey) / length2;
  if (t <= 0.0) return point_distance(x, y, wall->Xa, wall->Ya);
  if (t >= 1.0) return point_distance(x, y, wall->Xb, wall->Yb);
  return point_distance(x, y, wall->Xa + t * ex, wall->Ya + t * ey);
}

CONTACT_ARC_ENDS CONTACT_ARC_ENDS_OF(const ARC *arc) {
  CONTACT_ARC_ENDS ends;
  ends.FromX = arc->Xc + arc->Radius * std::cos(arc->AngleFrom);
  ends.FromY = arc->Yc + arc->Radius * std::sin(arc->AngleFrom);
  ends.ToX = arc->Xc + arc->Radius * std::cos(arc->AngleTo);
  ends.ToY = arc->Yc + arc->Radius * std::sin(arc->AngleTo);
  const double span = arc->AngleTo - arc->AngleFrom;
  ends.Turn = turns_off(span);
  if (ends.Turn == 0.0 && span != 0.0) ends.Turn = RANGEPAIR_TWO_PI;
  return ends;
}

double CONTACT_ARC_DISTANCE(const ARC *arc, double x, double y) {
  const CONTACT_ARC_ENDS ends = CONTACT_ARC_ENDS_OF(arc);
  const double dx = x - arc->Xc;
  const double dy = y - arc->Yc;
  double best = INFINITY;
  if (within_span(arc, &ends, dx, dy)) best = radial_distance(arc, dx, dy);
  /* The ends are measured always: near the ends of the span the radial
  ** test may go either way by a rounding, and the end is then as near. */
  best = nearer(best, point_distance(x, y, ends.FromX, ends.FromY));
  best = nearer(best, point_distance(x, y, ends.ToX, ends.ToY));
  return best;
}

/* CONTACT_ARC_DISTANCE is nearer (nearer (radial or Inf, from end), to end):
** NaN as soon as one of them is NaN (the radial one only when the span test
** took it), else their least; so it is <= radius exactly when no candidate
** is NaN and one of them is <= radius.  Hence:
**   an end at NaN distance: no contact, whatever the rest;
**   a radial distance > radius (so not NaN) decides nothing, in the span or
**     not: the answer is the ends';
**   else (radial <= radius, or NaN, or radius NaN) the span test decides:
**     inside it, the radial distance is a candidate, and radial <= radius is
**     the answer (false for a NaN radial distance or radius; the ends, being
**     no NaN, cannot undo a true one); outside it, the ends' answer.
** Off the span the Inf that CONTACT_ARC_DISTANCE starts from is <= radius
** only for an infinite radius, when an end that is no NaN touches as well. */
int CONTACT_ARC_TOUCHES(const ARC *arc, const CONTACT_ARC_ENDS *ends, double x, double y, double radius) {
  const double from_end = point_distance(x, y, ends->FromX, ends->FromY);
  const double to_end = point_distance(x, y, ends->ToX, ends->ToY);
  if (from_end != from_end || to_end != to_end) return 0;
  const double dx = x - arc->Xc;
  const double dy = y - arc->Yc;
  const double radial = radial_distance(arc, dx, dy);
  if (!(radial > radius) && within_span(arc, ends, dx, dy)) return radial <= radius;
  return from_end <= radius || to_end <= radius;
}
