/*
** distance.cpp -- the distance from a point to a wall and to an arc.
**
** body_contact.m repeats these expressions in the same order; each line
** is one rounding step of both.  NaN inputs give NaN: comparisons that
** clamp or choose are written so that a NaN falls through them.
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

double CONTACT_ARC_DISTANCE(const ARC *arc, double x, double y) {
  const double dx = x - arc->Xc;
  const double dy = y - arc->Yc;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double span = arc->AngleTo - arc->AngleFrom;
  double turn = turns_off(span);
  if (turn == 0.0 && span != 0.0) turn = RANGEPAIR_TWO_PI;
  const double offset = turns_off(std::atan2(dy, dx) - arc->AngleFrom);
  double best = INFINITY;
  if (offset <= turn) best = std::fabs(rho - arc->Radius);
  /* The ends are measured always: near the ends of the span the radial
  ** test may go either way by a rounding, and the end is then as near. */
  best = nearer(best, point_distance(x, y, arc->Xc + arc->Radius * std::cos(arc->AngleFrom),
                                     arc->Yc + arc->Radius * std::sin(arc->AngleFrom)));
  best = nearer(best, point_distance(x, y, arc->Xc + arc->Radius * std::cos(arc->AngleTo),
                                     arc->Yc + arc->Radius * std::sin(arc->AngleTo)));
  return best;
}
