// The sensor pair against walls and arcs of the world tables: which surface
// gives each reading, the Range and Angle made of them, and validity.
#include "rangepair/measure.h"
#include "tests/same_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ios>
#include <vector>

namespace {

// The map every case of this file measures against.
RANGEPAIR_SENSOR_MAP TestMap;

const double PI = RANGEPAIR_PI;
const double NOT_WRITTEN = -777.0; // Range and Angle before a call

typedef std::array<double, 4> WallRow; // Xa, Ya, Xb, Yb
typedef std::array<double, 5> ArcRow;  // Xc, Yc, Radius, AngleFrom, AngleTo

void load_map(const std::vector<WallRow> &walls, const std::vector<ArcRow> &arcs) {
  TestMap.WallCount = int(walls.size());
  for (size_t i = 0; i < walls.size(); ++i)
    SEGMENT_FROM_POINTS(&TestMap.Walls[i], walls[i][0], walls[i][1], walls[i][2], walls[i][3]);
  TestMap.ArcCount = int(arcs.size());
  for (size_t k = 0; k < arcs.size(); ++k)
    TestMap.Arcs[k] = ARC{arcs[k][0], arcs[k][1], arcs[k][2], arcs[k][3], arcs[k][4]};
}

struct Measurement {
  int valid;
  double range, angle;
};

Measurement measure(double x, double y, double theta, double limit, double spacing, double reach) {
  Measurement m{-1, NOT_WRITTEN, NOT_WRITTEN};
  m.valid = SENSOR_PAIR_MEASURE(&TestMap, &m.range, &m.angle, x, y, theta, limit, spacing, reach);
  return m;
}

// The reference situation: the vehicle at the origin heading along X,
// sensors 0.5 apart, beams reaching 5 to either side.
Measurement measure_at_origin(double limit) { return measure(0, 0, 0, limit, 0.5, 5); }

const WallRow WALL_LEFT_2 = {-10, 2, 10, 2};
const WallRow WALL_RIGHT_1 = {-10, -1, 10, -1};
const ArcRow NEAR_HALF_CIRCLE = {0, 5, 2, PI, 2 * PI}; // the half facing the vehicle

} // namespace

struct MeasureCase {
  const char *what;
  std::vector<WallRow> walls;
  std::vector<ArcRow> arcs;
  double limit;       // RangeLimit
  int valid;          // expected result
  bool written;       // Range and Angle written
  double range, angle; // expected when written
  double tol;         // absolute; 0 asks for the exact value
};

TEST(SensorPairMeasure, WallsAndArcsAtTheOrigin) {
  const MeasureCase cases[] = {
      {"wall 2 to the left", {WALL_LEFT_2}, {}, 3, 1, true, 2, 0, 0},
      {"RangeLimit equal to Range is not valid", {WALL_LEFT_2}, {}, 2, 0, true, 2, 0, 0},
      {"sloped wall", {{-10, 2, 10, 2.5}}, {}, 3, 1, true, 2.25, std::atan(1.0 / 40), 1e-15},
      {"wall on the right", {WALL_RIGHT_1}, {}, 3, 1, true, -1, 0, 0},
      {"left then right: the right one, listed later", {WALL_LEFT_2, WALL_RIGHT_1}, {}, 3, 1, true, -1, 0, 0},
      {"right then left: the left one, listed later", {WALL_RIGHT_1, WALL_LEFT_2}, {}, 3, 1, true, 2, 0, 0},
      {"near wall then far wall: the far one", {{-10, 1, 10, 1}, {-10, 4, 10, 4}}, {}, 9, 1, true, 4, 0, 0},
      {"wall exactly at Reach is not seen", {{-10, 5, 10, 5}}, {}, 9, 0, false, 0, 0, 0},
      {"wall just inside Reach", {{-10, 4.999, 10, 4.999}}, {}, 9, 1, true, 4.999, 0, 1e-15},
      {"wall under one sensor only", {{-0.5, 2, -0.1, 2}}, {}, 9, 0, false, 0, 0, 0},
      {"near half circle", {}, {NEAR_HALF_CIRCLE}, 8, 1, true, 5 - std::sqrt(63.0) / 4, 0, 1e-14},
      {"whole turn from 0", {}, {{0, 5, 2, 0, 2 * PI}}, 8, 0, false, 0, 0, 0},
      {"whole turn from -pi", {}, {{0, 5, 2, -PI, PI}}, 8, 0, false, 0, 0, 0},
      {"three quarter turn: the near side inside the span is not seen", {}, {{0, 5, 2, 0.4 * PI, 1.9 * PI}}, 8, 0,
       false, 0, 0, 0},
      {"far half of the circle, seen through the open side", {}, {{0, 5, 2, 0, PI}}, 8, 1, true,
       5 + std::sqrt(63.0) / 4, 0, 1e-14},
      {"arc beyond Reach but nearer than 10", {}, {{0, 7, 0.5, PI, 2 * PI}}, 9, 1, true, 7 - std::sqrt(3.0) / 4, 0,
       1e-14},
      {"arc farther than 10", {}, {{0, 12, 0.5, PI, 2 * PI}}, 20, 0, false, 0, 0, 0},
      {"arc on the right", {}, {{0, -5, 2, 0, PI}}, 8, 1, true, -(5 - std::sqrt(63.0) / 4), 0, 1e-14},
      {"arc nearer than the wall replaces it", {{-10, 3, 10, 3}}, {{0, 2, 0.5, PI, 2 * PI}}, 9, 1, true,
       2 - std::sqrt(3.0) / 4, 0, 1e-14},
      {"arc farther than the wall does not", {{-10, 1, 10, 1}}, {{0, 2, 0.5, PI, 2 * PI}}, 9, 1, true, 1, 0, 0},
      {"arc on the right nearer than the wall on the left", {WALL_LEFT_2}, {{0, -1.5, 0.5, 0, PI}}, 9, 1, true,
       -(1.5 - std::sqrt(3.0) / 4), 0, 1e-14},
      // Sensor 1 reads 1 from a short wall, sensor 2 reads 8 from an arc
      // beyond Reach: Range 4.5 but the angle atan(14) exceeds atan(2).
      {"angle beyond the bound", {{-0.5, 1, -0.1, 1}}, {{0.25, 9, 1, PI, 2 * PI}}, 9, 0, true, 4.5, std::atan(14.0),
       1e-14},
      // The bound's edge: sensor 1 reads 1 from a short wall, sensor 2
      // exactly 5 from an arc beyond Reach: Range 3, and the angle atan(8)
      // equals the bound atan(2 (5 - 3) / 0.5) to the last bit: still valid.
      {"angle exactly at the bound", {{-0.5, 1, -0.1, 1}}, {{0.25, 6, 1, PI, 2 * PI}}, 9, 1, true, 3, std::atan(8.0),
       0},
      {"no map", {}, {}, 9, 0, false, 0, 0, 0},
  };
  for (const MeasureCase &c : cases) {
    SCOPED_TRACE(c.what);
    load_map(c.walls, c.arcs);
    const Measurement m = measure_at_origin(c.limit);
    EXPECT_EQ(m.valid, c.valid);
    if (!c.written) {
      EXPECT_EQ(m.range, NOT_WRITTEN);
      EXPECT_EQ(m.angle, NOT_WRITTEN);
    } else if (c.tol == 0) {  // to the last bit, the sign of zero included
      EXPECT_TRUE(SameBits(m.range, c.range)) << m.range;
      EXPECT_TRUE(SameBits(m.angle, c.angle)) << m.angle;
    } else {
      EXPECT_NEAR(m.range, c.range, c.tol);
      EXPECT_NEAR(m.angle, c.angle, c.tol);
    }
  }
}

TEST(SensorPairMeasure, SensorAtTheCentreTakesTheFirstRootOfTwoEqualOnes) {
  // Sensors 4 apart, each at the centre of a left-facing half circle of
  // radius 1 that meets its beam at t = +1 and t = -1: the root with +sqrt
  // comes first and the other is not strictly nearer.
  load_map({}, {{-2, 0, 1, PI / 2, 3 * PI / 2}, {2, 0, 1, PI / 2, 3 * PI / 2}});
  const Measurement m = measure(0, 0, 0, 9, 4, 5);
  EXPECT_EQ(m.valid, 1);
  EXPECT_EQ(m.range, 1.0);
  EXPECT_EQ(m.angle, 0.0);
}

TEST(SensorPairMeasure, ArcEndsHaveATolerance) {
  // Where each sensor's beam meets the near half circle, seen from its centre.
  const double psi1 = std::atan2(-std::sqrt(4 - 0.0625), -0.25) + 2 * PI;
  const double psi2 = std::atan2(-std::sqrt(4 - 0.0625), 0.25) + 2 * PI;
  struct {
    double from, to;
    int valid;
  } cases[] = {
      {psi1 - 1e-3, psi2 + 1e-3, 1},  // both points well inside
      {psi1 + 5e-5, psi2 - 5e-5, 1},  // both within the tolerance beyond the ends
      {psi1 + 2e-4, psi2 + 1e-3, 0},  // sensor 1's point too far before AngleFrom
      {psi1 - 1e-3, psi2 - 2e-4, 0},  // sensor 2's point too far after AngleTo
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    load_map({}, {{0, 5, 2, c.from, c.to}});
    EXPECT_EQ(measure_at_origin(8).valid, c.valid);
  }
}

TEST(SensorPairMeasure, OnlyTheCurrentCountsOfTheTablesAreRead) {
  load_map({WALL_LEFT_2, WALL_RIGHT_1}, {{0, 1, 0.5, PI, 2 * PI}, {0, 1, 0.5, PI, 2 * PI}});
  TestMap.WallCount = 1;
  TestMap.ArcCount = 0;
  const Measurement m = measure_at_origin(3);
  EXPECT_EQ(m.range, 2.0) << "entries beyond the counts must not be read";
}

TEST(SensorPairMeasure, MovingVehicleAndMapTogetherKeepsTheMeasurement) {
  // The sloped wall and an arc, both seen from the origin, carried with the
  // vehicle to other poses (headings past 2 pi - pi/2 included, where the
  // beam direction wraps).
  const WallRow wall = {-10, 2, 10, 2.5};
  const ArcRow arc = {0, -2, 0.5, 0, PI};
  load_map({wall}, {arc});
  const Measurement at_origin = measure_at_origin(4);
  ASSERT_EQ(at_origin.valid, 1);
  const double poses[][3] = {{3, -4, 0.3}, {-1, 2, PI / 2}, {0.5, 0.5, 2.8}, {10, 1, -1}, {-7, -7, 1.9 * PI},
                             {2, 3, 1.5 * PI + 0.01}};
  for (const auto &p : poses) {
    SCOPED_TRACE(p[2]);
    const double c = std::cos(p[2]), s = std::sin(p[2]);
    const WallRow moved_wall = {c * wall[0] - s * wall[1] + p[0], s * wall[0] + c * wall[1] + p[1],
                                c * wall[2] - s * wall[3] + p[0], s * wall[2] + c * wall[3] + p[1]};
    const ArcRow moved_arc = {c * arc[0] - s * arc[1] + p[0], s * arc[0] + c * arc[1] + p[1], arc[2], arc[3] + p[2],
                              arc[4] + p[2]};
    load_map({moved_wall}, {moved_arc});
    const Measurement m = measure(p[0], p[1], p[2], 4, 0.5, 5);
    EXPECT_EQ(m.valid, 1);
    EXPECT_NEAR(m.range, at_origin.range, 1e-12);
    EXPECT_NEAR(m.angle, at_origin.angle, 1e-12);
  }
}

TEST(SensorPairMeasure, KnownBitsOfTiltedPosesOnAMixedMap) {
  // Range and Angle to the last bit (the sign of zero included), computed
  // once: poses off the axes, so every sum and product of the geometry and
  // of the two readings is inexact, and a regrouped sum or a swapped pair of
  // operands changes some of these bits.  The last pose is out of its
  // RangeLimit.
  load_map({{-3.1, 1.7, 2.9, 2.3}, {0.4, -2.6, 3.3, -0.9}, {-2.2, -1.1, -0.3, -2.8}, {1.3, 0.2, 1.9, 3.7}},
           {{0.7, 2.9, 1.3, 3.5, 6.1}, {-1.4, -0.6, 0.9, -1.2, 1.7}, {2.6, -1.8, 0.45, 0.3, 4.4}});
  const struct {
    double x, y, theta, limit, spacing, reach;
    int valid;
    double range, angle;
  } cases[] = {
      {0.1, 0.2, 0.3, 8, 0.5, 5, 1, -0x1.e724c7fe6090cp-2, 0x1.756984934deb9p+0},
      {-0.35, 0.15, 1.1, 8, 0.4, 4, 1, -0x1.a069e62525e48p+1, -0x1.3da26fa82c776p-1},
      {0.2, -0.4, 2.7, 8, 0.7, 6, 1, -0x1.1cff919e66d99p+1, 0x1.e27f6d238c45ep-2},
      {0.05, 0.3, 4, 8, 0.3, 3, 1, 0x1.68c74e7ad6e91p+1, -0x1.098a0126dd032p-2},
      {-0.2, -0.1, 5.6, 8, 0.6, 5, 1, 0x1.094c5e6afffd6p+0, 0x1.59ae8765e6ec1p+0},
      {0.3, 0.1, -0.8, 8, 0.5, 5, 1, 0x1.8878def847e42p-3, 0x1.59626b7b3d371p+0},
      {0, 0, 6.2, 8, 0.25, 4.5, 1, 0x1.bd02a86405ddap+0, -0x1.718fb515bb747p-2},
      {-0.1, 0.25, 3.3, 1.2, 0.5, 5, 0, -0x1.af795b3f06de4p+0, -0x1.251af87290876p-2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.theta);
    const Measurement m = measure(c.x, c.y, c.theta, c.limit, c.spacing, c.reach);
    EXPECT_EQ(m.valid, c.valid);
    EXPECT_TRUE(SameBits(m.range, c.range)) << std::hexfloat << m.range;
    EXPECT_TRUE(SameBits(m.angle, c.angle)) << std::hexfloat << m.angle;
  }
}

TEST(SensorPairMeasure, ArcEndToleranceHoldsExactlyAtItsValue) {
  // Sensor 1 (at x = -0.25, heading 0) touches the circle of radius 1 about
  // (-1.25, 2) at t = 2, the point level with the centre: its direction
  // from the centre is exactly +0, so the differences to the arc's ends are
  // -AngleFrom and -AngleTo, wrapped as atan2(sin v, cos v).  Sensor 2 sees
  // a short wall at 3.  An end at which the wrapped difference is exactly
  // the tolerance 1e-4 still holds the point; the next double beyond it
  // does not.
  auto wrapped = [](double v) { return std::atan2(std::sin(v), std::cos(v)); };
  // The end angle near `start` whose wrapped difference -end is `target`,
  // searched double by double; NaN when there is none close by.
  auto end_at = [&wrapped](double start, double target) {
    double end = start;
    for (int step = 0; step < 64 && wrapped(-end) != target; ++step)
      end = std::nextafter(end, wrapped(-end) < target ? 0.0 : 2.0 * start);
    return wrapped(-end) == target ? end : NAN;
  };
  const double from = end_at(1e-4, -1e-4), to = end_at(-1e-4, 1e-4);
  ASSERT_FALSE(std::isnan(from) || std::isnan(to)) << "no end angle wraps to the tolerance exactly";
  const WallRow wall = {0.1, 3, 0.4, 3};
  const struct {
    const char *what;
    double from, to;
    int valid;
  } cases[] = {
      {"AngleFrom exactly at the tolerance", from, 1.0, 1},
      {"AngleFrom one double beyond", std::nextafter(from, 1.0), 1.0, 0},
      {"AngleTo exactly at the tolerance", -1.0, to, 1},
      {"AngleTo one double beyond", -1.0, std::nextafter(to, -1.0), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    load_map({wall}, {{-1.25, 2, 1, c.from, c.to}});
    const Measurement m = measure_at_origin(8);
    EXPECT_EQ(m.valid, c.valid);
    if (c.valid == 1) {
      EXPECT_EQ(m.range, 2.5) << "readings 2 (the arc) and 3 (the wall)";
      EXPECT_EQ(m.angle, std::atan(2.0));
    }
  }
}
