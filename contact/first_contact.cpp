/*
** first_contact.cpp -- the first wall or arc of a map that the body touches.
**
** Walls are scanned before arcs, each in table order, as body_contact.m
** scans the rows of Walls and Arcs; the clearance is kept over all of them.
** CONTACT_TOUCHED scans in the same order and stops at the first contact:
** the first d <= radius of CONTACT_FIRST is its first, as nothing after it
** changes the contact.
*/
#include "contact/contact.h"

#include <cmath>

namespace {

/* Records the distance d of the wall or arc index (from 1) of the given
** kind: the clearance (a NaN, once kept, stays), and the contact if it is
** the first one. */
void note_distance(CONTACT *contact, int kind, size_t index, double d, double radius) {
  if (d < contact->Clearance || d != d) contact->Clearance = d;
  if (contact->Kind == CONTACT_NONE && d <= radius) {
    contact->Kind = kind;
    contact->Index = index;
  }
}

}  // namespace

int CONTACT_FIRST(CONTACT *contact, const SEGMENT *walls, size_t wall_count, const ARC *arcs,
                  size_t arc_count, double x, double y, double radius) {
  contact->Kind = CONTACT_NONE;
  contact->Index = 0;
  contact->Clearance = INFINITY;
  for (size_t i = 0; i < wall_count; ++i)
    note_distance(contact, CONTACT_WALL, i + 1, CONTACT_WALL_DISTANCE(&walls[i], x, y), radius);
  for (size_t k = 0; k < arc_count; ++k)
    note_distance(contact, CONTACT_ARC, k + 1, CONTACT_ARC_DISTANCE(&arcs[k], x, y), radius);
  return contact->Kind != CONTACT_NONE;
}

int CONTACT_TOUCHED(size_t *index, const SEGMENT *walls, size_t wall_count, const ARC *arcs,
                    const CONTACT_ARC_ENDS *ends, size_t arc_count, double x, double y, double radius) {
  for (size_t i = 0; i < wall_count; ++i)
    if (CONTACT_WALL_DISTANCE(&walls[i], x, y) <= radius) {
      *index = i + 1;
      return CONTACT_WALL;
    }
  for (size_t k = 0; k < arc_count; ++k)
    if (CONTACT_ARC_TOUCHES(&arcs[k], &ends[k], x, y, radius) != 0) {
      *index = k + 1;
      return CONTACT_ARC;
    }
  *index = 0;
  return CONTACT_NONE;
}
