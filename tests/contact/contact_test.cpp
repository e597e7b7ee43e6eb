/*
** contact_test.cpp -- CONTACT_FIRST and the loop's CONTACT_TOUCHED on the
** written touching cases (the same file the Octave test runs body_contact.m
** over), and the clearance and edge cases of the distances.
*/
#include "tests/contact/case_file.h"
#include "contact/contact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string verdict(const CONTACT &contact) {
  if (contact.Kind == CONTACT_WALL) return "wall " + std::to_string(contact.Index);
  if (contact.Kind == CONTACT_ARC) return "arc " + std::to_string(contact.Index);
  return contact.Index == 0 ? "none" : "none with an index";
}

TEST(ContactFirst, TouchingCases) {
  std::vector<CONTACT_CASE> cases;
  std::string error;
  ASSERT_TRUE(READ_CONTACT_CASES(CONTACT_TOUCHING_CASES, &cases, &error)) << error;
  ASSERT_FALSE(cases.empty());
  for (const CONTACT_CASE &c : cases) {
    CONTACT contact;
    const int touched = CONTACT_FIRST(&contact, c.Walls.data(), c.Walls.size(), c.Arcs.data(), c.Arcs.size(),
                                      c.X, c.Y, c.Radius);
    EXPECT_EQ(verdict(contact), c.Expected) << c.Name;
    EXPECT_EQ(touched, c.Expected != "none") << c.Name;
    // The loop's check, with the arcs' ends made as the loop makes them.
    std::vector<CONTACT_ARC_ENDS> ends;
    for (const ARC &arc : c.Arcs) ends.push_back(CONTACT_ARC_ENDS_OF(&arc));
    CONTACT loop = {CONTACT_NONE, 0, NAN};
    loop.Kind = CONTACT_TOUCHED(&loop.Index, c.Walls.data(), c.Walls.size(), c.Arcs.data(), ends.data(),
                                c.Arcs.size(), c.X, c.Y, c.Radius);
    EXPECT_EQ(verdict(loop), c.Expected) << c.Name << " (CONTACT_TOUCHED)";
  }
}

SEGMENT wall_of(double xa, double ya, double xb, double yb) {
  SEGMENT wall;
  SEGMENT_FROM_POINTS(&wall, xa, ya, xb, yb);
  return wall;
}

TEST(ContactFirst, ClearanceIsTheSmallestDistanceOverTheWholeMap) {
  // The body touches wall 1, but arc 1 is nearer: the contact is the first
  // in map order, the clearance the nearest of all.
  const SEGMENT walls[] = {wall_of(0, 0, 4, 0), wall_of(0, 10, 4, 10)};
  const ARC arcs[] = {{2, 2, 1, 3 * RANGEPAIR_PI / 2 - 1, 3 * RANGEPAIR_PI / 2 + 1}};
  CONTACT contact;
  ASSERT_EQ(CONTACT_FIRST(&contact, walls, 2, arcs, 1, 2, 0.75, 0.75), 1);
  EXPECT_EQ(contact.Kind, CONTACT_WALL);
  EXPECT_EQ(contact.Index, 1u);
  EXPECT_EQ(contact.Clearance, CONTACT_ARC_DISTANCE(&arcs[0], 2, 0.75));
  EXPECT_EQ(contact.Clearance, 0.25);
}

TEST(ContactFirst, NoMapAndNonFiniteInput) {
  const SEGMENT walls[] = {wall_of(0, 0, 4, 0)};
  const ARC arcs[] = {{2, 2, 1, 0, 1}};
  CONTACT contact;
  EXPECT_EQ(CONTACT_FIRST(&contact, nullptr, 0, nullptr, 0, 0, 0, 1), 0);
  EXPECT_EQ(contact.Kind, CONTACT_NONE);
  EXPECT_EQ(contact.Index, 0u);
  EXPECT_EQ(contact.Clearance, INFINITY);
  // A position that is not a number touches nothing and has no clearance,
  // whichever element comes first.
  EXPECT_EQ(CONTACT_FIRST(&contact, walls, 1, arcs, 1, NAN, 0, 1), 0);
  EXPECT_TRUE(std::isnan(contact.Clearance));
  EXPECT_EQ(CONTACT_FIRST(&contact, walls, 1, arcs, 1, 0, NAN, 1), 0);
  EXPECT_TRUE(std::isnan(contact.Clearance));
  EXPECT_TRUE(std::isnan(CONTACT_ARC_DISTANCE(&arcs[0], NAN, 0)));
  // An infinite radius touches everything; a NaN radius nothing.
  EXPECT_EQ(CONTACT_FIRST(&contact, walls, 1, arcs, 1, 100, 100, INFINITY), 1);
  EXPECT_EQ(CONTACT_FIRST(&contact, walls, 1, arcs, 1, 2, 0, NAN), 0);
}

TEST(ContactDistance, ArcSpans) {
  // Direction, span and distance: a quarter turn, the same quarter given
  // past 2 pi, a whole turn, and more than a whole turn (modulo 2 pi).
  struct {
    ARC arc;
    double x, y, distance;
  } const cases[] = {
      {{0, 0, 1, 0, RANGEPAIR_PI / 2}, 0, 3, 2},                                 // inside the span
      {{0, 0, 1, RANGEPAIR_TWO_PI, RANGEPAIR_TWO_PI + RANGEPAIR_PI / 2}, 0, 3, 2}, // the same, a turn on
      {{0, 0, 1, 0, RANGEPAIR_PI / 2}, -3, 0, std::sqrt(10.0)},                  // off it: to the end at (0, 1)
      {{0, 0, 1, 0, RANGEPAIR_TWO_PI}, -3, 0, 2},                                // a whole circle
      {{0, 0, 1, -RANGEPAIR_PI, RANGEPAIR_PI}, 0, -3, 2},                         // a whole circle from -pi
      {{0, 0, 1, 0, 0}, 3, 0, 2},                                               // zero span: the end point
      {{0, 0, 1, 0, 0}, 0, 3, std::sqrt(10.0)},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(CONTACT_ARC_DISTANCE(&c.arc, c.x, c.y), c.distance, 1e-15)
        << c.arc.AngleFrom << " to " << c.arc.AngleTo << " from (" << c.x << ", " << c.y << ")";
}

}  // namespace
