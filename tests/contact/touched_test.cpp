/*
** touched_test.cpp -- CONTACT_TOUCHED and CONTACT_ARC_TOUCHES against
** CONTACT_FIRST and CONTACT_ARC_DISTANCE on seeded random maps and points:
** the same wall or arc, and for every single arc the same answer as
** "distance <= radius".  The sets aim at what a shortcut could get wrong:
** a radius equal to a distance (and one ulp either side), points on an
** arc's end points and circle at the span's ends, at its centre, whole-turn
** and zero-span arcs, arcs of zero and negative radius, and NaN, infinities
** and huge numbers anywhere in the map, the point or the radius.
*/
#include "contact/contact.h"
#include "rangepair/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

const double kPi = RANGEPAIR_PI;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

typedef std::mt19937_64 Bits;

double Uniform(Bits *bits, double lo, double hi) { return lo + (hi - lo) * (double((*bits)() >> 11) * 0x1.0p-53); }

bool OneIn(Bits *bits, unsigned n) { return (*bits)() % n == 0; }

template <size_t N> double Pick(Bits *bits, const double (&values)[N]) { return values[(*bits)() % N]; }

// Values a map entry, a point or a radius may hold that no geometry makes.
const double kWild[] = {kNaN, kInf, -kInf, 0.0, -0.0, 5e-324, 1e300, -1e300, 1.7976931348623157e308, 1e17, 2 * kPi};

double MaybeWild(Bits *bits, double value, unsigned rarity) { return OneIn(bits, rarity) ? Pick(bits, kWild) : value; }

// Spans that sit on the turn's special cases, and ordinary ones.
double RandomSpan(Bits *bits) {
  const double special[] = {0.0, 2 * kPi, -2 * kPi, 4 * kPi, kPi / 2, -kPi / 2, kPi, 1e-300, -1e-300};
  return OneIn(bits, 3) ? Pick(bits, special) : Uniform(bits, -1, 7);
}

ARC RandomArc(Bits *bits, unsigned wild_rarity) {
  const double radii[] = {0.0, -0.5, -0.0, 1.0};
  const double quarters[] = {0.0, kPi / 2, kPi, -kPi, 3 * kPi / 2, 2 * kPi};
  const double from = OneIn(bits, 4) ? Pick(bits, quarters) : Uniform(bits, -4 * kPi, 4 * kPi);
  ARC arc = {Uniform(bits, -3, 3), Uniform(bits, -3, 3), OneIn(bits, 6) ? Pick(bits, radii) : Uniform(bits, 0.05, 2),
             from, from + RandomSpan(bits)};
  arc.Xc = MaybeWild(bits, arc.Xc, wild_rarity);
  arc.Yc = MaybeWild(bits, arc.Yc, wild_rarity);
  arc.Radius = MaybeWild(bits, arc.Radius, wild_rarity);
  arc.AngleFrom = MaybeWild(bits, arc.AngleFrom, wild_rarity);
  arc.AngleTo = MaybeWild(bits, arc.AngleTo, wild_rarity);
  return arc;
}

SEGMENT RandomWall(Bits *bits, unsigned wild_rarity) {
  const double xa = Uniform(bits, -3, 3), ya = Uniform(bits, -3, 3);
  const bool point = OneIn(bits, 8);
  const double xb = point ? xa : Uniform(bits, -3, 3), yb = point ? ya : Uniform(bits, -3, 3);
  SEGMENT wall;
  SEGMENT_FROM_POINTS(&wall, MaybeWild(bits, xa, wild_rarity), MaybeWild(bits, ya, wild_rarity),
                      MaybeWild(bits, xb, wild_rarity), MaybeWild(bits, yb, wild_rarity));
  return wall;
}

struct Map {
  SEGMENT walls[RANGEPAIR_MAP_CAPACITY];
  size_t wall_count;
  ARC arcs[RANGEPAIR_MAP_CAPACITY];
  CONTACT_ARC_ENDS ends[RANGEPAIR_MAP_CAPACITY];
  size_t arc_count;
};

void RandomMap(Bits *bits, Map *map, unsigned wild_rarity) {
  map->wall_count = (*bits)() % 6;
  map->arc_count = OneIn(bits, 5) ? RANGEPAIR_MAP_CAPACITY : (*bits)() % 7;
  for (size_t i = 0; i < map->wall_count; ++i) map->walls[i] = RandomWall(bits, wild_rarity);
  for (size_t k = 0; k < map->arc_count; ++k) {
    map->arcs[k] = RandomArc(bits, wild_rarity);
    map->ends[k] = CONTACT_ARC_ENDS_OF(&map->arcs[k]);
  }
}

struct Point {
  double x, y;
};

// A point on or near something of the map: an arc's end point, its circle
// at the span's ends or just past them, its centre, a wall's end point, or
// anywhere around.
Point PointNear(Bits *bits, const Map &map) {
  const double nudge = OneIn(bits, 2) ? 0.0 : Uniform(bits, -1e-12, 1e-12);
  if (map.arc_count > 0 && OneIn(bits, 2)) {
    const size_t k = (*bits)() % map.arc_count;
    const ARC &arc = map.arcs[k];
    const CONTACT_ARC_ENDS &ends = map.ends[k];
    switch ((*bits)() % 4) {
    case 0: return {ends.FromX + nudge, ends.FromY};
    case 1: return {ends.ToX, ends.ToY + nudge};
    case 2: {
      // On the circle or off it by a body's width, at a span end or a hair past it.
      const double offsets[] = {0.0, 0.1425, -0.1425, 0.3};
      const double angle = (OneIn(bits, 2) ? arc.AngleFrom : arc.AngleTo) + nudge;
      const double r = arc.Radius + Pick(bits, offsets);
      return {arc.Xc + r * std::cos(angle), arc.Yc + r * std::sin(angle)};
    }
    default: return {arc.Xc, arc.Yc + nudge};
    }
  }
  if (map.wall_count > 0 && OneIn(bits, 2)) {
    const SEGMENT &wall = map.walls[(*bits)() % map.wall_count];
    const double offset = Uniform(bits, -0.3, 0.3);
    return OneIn(bits, 2) ? Point{wall.Xa + offset, wall.Ya} : Point{wall.Xb, wall.Yb + offset};
  }
  return {Uniform(bits, -4, 4), Uniform(bits, -4, 4)};
}

// A radius equal to the distance of one wall or arc of the map (or one ulp
// either side of it), the loop's body, or something no body has.
double RadiusFor(Bits *bits, const Map &map, Point p) {
  const size_t rows = map.wall_count + map.arc_count;
  if (rows > 0 && !OneIn(bits, 4)) {
    const size_t row = (*bits)() % rows;
    const double d = row < map.wall_count ? CONTACT_WALL_DISTANCE(&map.walls[row], p.x, p.y)
                                          : CONTACT_ARC_DISTANCE(&map.arcs[row - map.wall_count], p.x, p.y);
    switch ((*bits)() % 4) {
    case 0: return std::nextafter(d, -kInf);
    case 1: return std::nextafter(d, kInf);
    default: return d;
    }
  }
  const double others[] = {0.1425, 0.0, -0.0, -1.0, kInf, kNaN, 5e-324, 1e-300};
  return Pick(bits, others);
}

std::string Describe(const ARC &arc, Point p, double radius) {
  std::ostringstream out;
  out.precision(17);
  out << "arc {" << arc.Xc << ", " << arc.Yc << ", " << arc.Radius << ", " << arc.AngleFrom << ", " << arc.AngleTo
      << "} from (" << p.x << ", " << p.y << ") radius " << radius;
  return out.str();
}

// How often each outcome came up, so that a set that never reaches one
// fails instead of passing empty.
struct Outcomes {
  long wall = 0, arc = 0, none = 0, arc_at_distance = 0, arc_apart = 0;
};

// One case: the map's verdict from both checks, and each arc's own.
void Compare(const Map &map, Point p, double radius, Outcomes *seen) {
  CONTACT first;
  CONTACT_FIRST(&first, map.walls, map.wall_count, map.arcs, map.arc_count, p.x, p.y, radius);
  size_t index = 12345;
  const int kind = CONTACT_TOUCHED(&index, map.walls, map.wall_count, map.arcs, map.ends, map.arc_count, p.x, p.y,
                                   radius);
  ASSERT_EQ(kind, first.Kind) << "row " << first.Index << "; point (" << p.x << ", " << p.y << ") radius " << radius;
  ASSERT_EQ(index, first.Index) << "point (" << p.x << ", " << p.y << ") radius " << radius;
  (kind == CONTACT_WALL ? seen->wall : kind == CONTACT_ARC ? seen->arc : seen->none) += 1;
  for (size_t k = 0; k < map.arc_count; ++k) {
    const bool within = CONTACT_ARC_DISTANCE(&map.arcs[k], p.x, p.y) <= radius;
    ASSERT_EQ(CONTACT_ARC_TOUCHES(&map.arcs[k], &map.ends[k], p.x, p.y, radius), within ? 1 : 0)
        << Describe(map.arcs[k], p, radius);
    (within ? seen->arc_at_distance : seen->arc_apart) += 1;
  }
}

// Ordinary maps (every entry finite) and hostile ones (a wild value in one
// entry of about twelve), points on and near the map, and now and then a
// wild point.
TEST(ContactTouched, DecidesAsTheFirstContactOnSeededMaps) {
  struct {
    const char *name;
    uint64_t seed;
    unsigned wild_rarity; // a wild map entry in one draw of this many
    unsigned wild_point;  // a wild coordinate in one point of this many
  } const sets[] = {
      {"finite maps", 20240611, 1u << 30, 1u << 30},
      {"hostile maps", 977, 12, 40},
  };
  for (const auto &set : sets) {
    SCOPED_TRACE(set.name);
    Bits bits(set.seed);
    Outcomes seen;
    Map map;
    for (int m = 0; m < 4000; ++m) {
      RandomMap(&bits, &map, set.wild_rarity);
      for (int q = 0; q < 25; ++q) {
        Point p = PointNear(&bits, map);
        p.x = MaybeWild(&bits, p.x, set.wild_point);
        p.y = MaybeWild(&bits, p.y, set.wild_point);
        Compare(map, p, RadiusFor(&bits, map, p), &seen);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(seen.wall, 1000);
    EXPECT_GT(seen.arc, 1000);
    EXPECT_GT(seen.none, 1000);
    EXPECT_GT(seen.arc_at_distance, 1000);
    EXPECT_GT(seen.arc_apart, 1000);
  }
}

// The demo room's arcs from points of a body's width around their circles:
// the radial distance decides inside the span, the ends beside it, and the
// two agree to the bit at the span's ends.
TEST(ContactTouched, DemoCornersAllAround) {
  const double w = 3.0, h = 2.0, c = 0.6, body = 0.02 + std::sqrt(0.015);
  Map map = {};
  const ARC corners[] = {{w - c, c, c, 3 * kPi / 2, 2 * kPi}, {w - c, h - c, c, 0, kPi / 2},
                         {c, h - c, c, kPi / 2, kPi}, {c, c, c, kPi, 3 * kPi / 2}};
  map.arc_count = 4;
  for (size_t k = 0; k < 4; ++k) {
    map.arcs[k] = corners[k];
    map.ends[k] = CONTACT_ARC_ENDS_OF(&corners[k]);
  }
  Outcomes seen;
  for (int step = 0; step < 3600; ++step) {
    const double angle = step * (2 * kPi / 3600);
    for (double r : {c - body, c - 0.5 * body, c, c + body, c + 2 * body}) {
      for (const ARC &arc : corners) {
        const Point p = {arc.Xc + r * std::cos(angle), arc.Yc + r * std::sin(angle)};
        Compare(map, p, body, &seen);
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(seen.arc, 1000);
  EXPECT_GT(seen.none, 1000);
}

// Arcs whose distance is NaN by one candidate only, and infinite ones: a
// NaN radial distance in the span (|Inf - Inf|) vetoes ends that touch an
// infinite body; the same arc seen from outside its span does not; a NaN end
// vetoes a radial touch.
TEST(ContactTouched, NonFiniteArcsDecideAsTheirDistance) {
  struct {
    ARC arc;
    double x, y, radius;
    bool touches;
  } const cases[] = {
      {{kInf, 0, kInf, kPi / 4, kPi / 4 + 2 * kPi}, 0, 0, kInf, false}, // in the span, radial NaN
      {{kInf, 0, kInf, kPi / 4, kPi / 4 + 0.5}, 0, 0, kInf, true},      // off the span: the ends' Inf
      {{kInf, 0, kInf, kPi / 4, kPi / 4 + 2 * kPi}, 0, 0, 1e300, false},
      {{0, 0, 1, kNaN, 1}, 0, 1, 0.5, false},                          // a NaN end, radial 0
      {{0, 0, 1, 0, kNaN}, 1, 0, 0.5, false},
      {{0, 0, kInf, 0, kPi}, 0, 1, kInf, false},                        // Inf times sin 0: a NaN end
      {{0, 0, 1, 0, kPi}, 0, 2, kInf, true},                            // an infinite body touches all
      {{0, 0, 1, 0, kPi}, 0, 2, kNaN, false},                           // a NaN body nothing
      {{1e160, 0, 1e160, 0, kPi}, 0, 0, 1e145, true},                   // rho overflows, the end is near
  };
  for (const auto &c : cases) {
    const CONTACT_ARC_ENDS ends = CONTACT_ARC_ENDS_OF(&c.arc);
    const Point p = {c.x, c.y};
    EXPECT_EQ(CONTACT_ARC_DISTANCE(&c.arc, c.x, c.y) <= c.radius, c.touches) << Describe(c.arc, p, c.radius);
    EXPECT_EQ(CONTACT_ARC_TOUCHES(&c.arc, &ends, c.x, c.y, c.radius), c.touches ? 1 : 0)
        << Describe(c.arc, p, c.radius);
  }
}

TEST(ContactArcEnds, EndPointsAndTurn) {
  struct {
    double from, to, turn;
  } const cases[] = {
      {0, kPi / 2, kPi / 2},             // a quarter
      {kPi / 2, 0, 3 * kPi / 2},         // AngleTo below AngleFrom: the long way round
      {0, 0, 0},                         // zero span: a point
      {0, 2 * kPi, 2 * kPi},             // whole turns, either way
      {kPi, -kPi, 2 * kPi},
      {0, 4 * kPi, 2 * kPi},
      {2 * kPi, 2 * kPi + kPi, kPi},     // a turn on
      {kNaN, 1, kNaN},
      {0, kInf, kNaN},
  };
  for (const auto &c : cases) {
    const ARC arc = {1, 2, 0.5, c.from, c.to};
    const CONTACT_ARC_ENDS ends = CONTACT_ARC_ENDS_OF(&arc);
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    if (std::isnan(c.turn)) {
      EXPECT_TRUE(std::isnan(ends.Turn));
      continue;
    }
    EXPECT_NEAR(ends.Turn, c.turn, 1e-15);
    EXPECT_EQ(ends.FromX, 1 + 0.5 * std::cos(c.from));
    EXPECT_EQ(ends.FromY, 2 + 0.5 * std::sin(c.from));
    EXPECT_EQ(ends.ToX, 1 + 0.5 * std::cos(c.to));
    EXPECT_EQ(ends.ToY, 2 + 0.5 * std::sin(c.to));
  }
}

} // namespace
