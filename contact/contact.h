/*
** contact.h -- the robot's body, a disc, against the walls and arcs of a map.
**
** The body is the disc of radius Radius around the robot's reference point
** (x, y).  It touches a wall or an arc when the distance from (x, y) to
** the nearest point of that wall or arc is at most Radius: touching counts
** as contact.  Walls and arcs are the records of geometry.h, read as the
** sensors' world tables hold them (a wall by its end points, an arc with
** its angles as given: counter-clockwise from AngleFrom over AngleTo -
** AngleFrom taken modulo 2 pi, a non-zero multiple of 2 pi being the whole
** circle).
**
** Every distance is computed by one fixed sequence of double operations,
** which the toolkit's body_contact.m repeats operation for operation, so
** that the compiled and the Octave loop find the same contact to the last
** bit.  Changing an expression here means changing it there too.
*/
#ifndef CONTACT_CONTACT_H
#define CONTACT_CONTACT_H

#include "rangepair/geometry.h"

#include <cstddef>

/* What the body touched first. */
enum { CONTACT_NONE = 0, CONTACT_WALL = 1, CONTACT_ARC = 2 };

struct CONTACT {
  int Kind;         /* CONTACT_NONE, CONTACT_WALL or CONTACT_ARC */
  size_t Index;     /* row of the wall or arc, counted from 1; 0 with CONTACT_NONE */
  double Clearance; /* smallest distance from (x, y) to any wall or arc; Inf for an
                       empty map, NaN when a distance is NaN */
};

/*
** CONTACT_WALL_DISTANCE is the distance from (x, y) to the nearest point of
** the segment from (Xa, Ya) to (Xb, Yb); a wall of length zero is its end
** point.  NaN when an input is NaN.  Only the end points of wall are read.
*/
double CONTACT_WALL_DISTANCE(const SEGMENT *wall, double x, double y);

/*
** CONTACT_ARC_DISTANCE is the distance from (x, y) to the nearest point of
** the arc: |distance to the centre - Radius| when the direction from the
** centre lies within the arc's span, else (and also then, whichever is
** less) the distance to the nearer end point.  An arc whose radius is zero
** is the point at its centre.  NaN when an input is NaN.
*/
double CONTACT_ARC_DISTANCE(const ARC *arc, double x, double y);

/*
** CONTACT_FIRST tells whether the disc of the given radius around (x, y)
** touches the map: the first wall (walls[0 .. wall_count - 1], in that
** order) and else the first arc at a distance of at most radius.
**   contact  out: Kind and Index of that wall or arc (CONTACT_NONE and 0
**            when there is none), and the Clearance; always written.
**   radius   the body's radius; a negative or NaN radius touches nothing.
** Returns 1 on contact, else 0.
*/
int CONTACT_FIRST(CONTACT *contact, const SEGMENT *walls, size_t wall_count, const ARC *arcs,
                  size_t arc_count, double x, double y, double radius);

/*
** What an arc's distance needs of the arc alone, for a caller that measures
** many points against one arc: its two end points, Xc + Radius cos(angle)
** and Yc + Radius sin(angle) of AngleFrom and of AngleTo, and its Turn, the
** span AngleTo - AngleFrom brought into [0, 2 pi] (0 only for a span of
** zero; a non-zero multiple of 2 pi is the whole turn, 2 pi).  NaN parts
** where an input is NaN.
*/
struct CONTACT_ARC_ENDS {
  double FromX, FromY; /* the end at AngleFrom */
  double ToX, ToY;     /* the end at AngleTo */
  double Turn;         /* the span counter-clockwise from AngleFrom, radians */
};

/* CONTACT_ARC_ENDS_OF: the end points and turn of arc, by the very
** operations CONTACT_ARC_DISTANCE makes (it uses this too). */
CONTACT_ARC_ENDS CONTACT_ARC_ENDS_OF(const ARC *arc);

/*
** CONTACT_ARC_TOUCHES tells whether CONTACT_ARC_DISTANCE (arc, x, y) <=
** radius, to the last bit, without the distance itself: ends must be
** CONTACT_ARC_ENDS_OF (arc).  The direction from the centre (an atan2) is
** computed only when the radial distance |distance to the centre - Radius|
** could decide.  A NaN distance touches nothing, as in CONTACT_FIRST.
** Returns 1 when touching, else 0.
*/
int CONTACT_ARC_TOUCHES(const ARC *arc, const CONTACT_ARC_ENDS *ends, double x, double y, double radius);

/*
** CONTACT_TOUCHED decides what CONTACT_FIRST decides, for a caller that
** checks many points against one map and needs no clearance: the first
** wall (walls[0 .. wall_count - 1], in that order) and else the first arc
** at a distance of at most radius, each distance compared to the last bit
** as CONTACT_FIRST compares it.  The scan stops at the first contact.
**   index  out: the row of that wall or arc, counted from 1; 0 when there
**          is none; always written.
**   ends   ends[k] = CONTACT_ARC_ENDS_OF (&arcs[k]) for every arc, made
**          once for the map.
**   radius the body's radius; a negative or NaN radius touches nothing.
** Returns CONTACT_WALL or CONTACT_ARC on contact, else CONTACT_NONE.
*/
int CONTACT_TOUCHED(size_t *index, const SEGMENT *walls, size_t wall_count, const ARC *arcs,
                    const CONTACT_ARC_ENDS *ends, size_t arc_count, double x, double y, double radius);

#endif /* CONTACT_CONTACT_H */
