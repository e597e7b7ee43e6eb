// Values taken again instead of recomputed, and the normal of a vertical
// segment taken without the library: the second of two segments built
// with one fit memo, a wall's trigonometry kept for a later beam, and
// rangepair's wall rows kept between calls.  Each must give, bit for bit,
// what building afresh gives, after any sequence of operands: equal ones,
// zeros of the other sign, NaNs of other bits, values one ulp apart, tables
// that shrink, grow back and change order.
#include "rangepair/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NOT_WRITTEN = -777.0;

// A quiet NaN with the given payload, so that NaNs of other bits can be told apart.
double nan_with(uint64_t payload) {
  const uint64_t bits = 0x7ff8000000000000ull | payload;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

bool same_record(const SEGMENT &a, const SEGMENT &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Points {
  double xa, ya, xb, yb;
};

SEGMENT fresh(const Points &p) {
  SEGMENT s;
  SEGMENT_FROM_POINTS(&s, p.xa, p.ya, p.xb, p.yb);
  return s;
}

// The two beams of a sensor pair, Spacing s and Reach r, as the measurement builds them.
std::vector<Points> beam_pair(double s, double r) { return {{(-s) / 2.0, r, (-s) / 2.0, -r}, {s / 2.0, r, s / 2.0, -r}}; }

} // namespace

TEST(SegmentFitMemo, EverySegmentOfASequenceIsTheFreshRecord) {
  struct Sequence {
    const char *what;
    std::vector<Points> segments;
  };
  const double tiny = 5e-324, ulp = std::ldexp(1.0, -52);
  const Sequence sequences[] = {
      {"the demo's beams", beam_pair(0.2, 1.0)},
      {"beams of a negative Spacing", beam_pair(-0.3, 2.0)},
      {"beams of Spacing -0.0", beam_pair(-0.0, 1.0)},
      {"beams of the smallest Spacing, halved to zero", beam_pair(tiny, 1.0)},
      {"beams of Reach -0.0", beam_pair(0.2, -0.0)},
      {"beams whose squares overflow", beam_pair(1e200, 1e200)},
      {"beams of an infinite Reach", beam_pair(0.2, INF)},
      {"beams of an infinite Spacing", beam_pair(INF, 1.0)},
      {"beams of a NaN Spacing", beam_pair(NAN, 1.0)},
      {"NaNs of other bits in turn",
       {{nan_with(1), 1, nan_with(1), -1}, {nan_with(2), 1, nan_with(2), -1}, {nan_with(1), 1, nan_with(1), -1}}},
      {"a point, then segments of every direction",
       {{3, 4, 3, 4}, {-10, 2, 10, 2}, {0, 2, 2, 0}, {-1, -1, 1, 1}, {0, -2, -2, 0}, {3, 4, 3, 4}}},
      {"the same fit, then a length one ulp longer",
       {{0, 1, 0, -1}, {0, 1, 0, -1}, {0, 1 + ulp, 0, -1 - ulp}, {5, 1, 5, -1}}},
      {"zeros of both signs",
       {{0.0, 0.0, 0.0, 0.0}, {-0.0, 0.0, 0.0, -0.0}, {-0.0, -0.0, -0.0, -0.0}, {0.0, -0.0, -0.0, 0.0}}},
  };
  for (const Sequence &seq : sequences) {
    SCOPED_TRACE(seq.what);
    RANGEPAIR_SEGMENT_FIT_MEMO memo;
    memo.Known = 0;
    for (size_t k = 0; k < seq.segments.size(); ++k) {
      const Points &p = seq.segments[k];
      SEGMENT shared;
      RANGEPAIR_SEGMENT_FROM_POINTS_MEMO(&shared, &memo, p.xa, p.ya, p.xb, p.yb);
      EXPECT_TRUE(same_record(shared, fresh(p))) << "segment " << k;
    }
  }
}

TEST(SegmentFromPoints, AVerticalSegmentsNormalIsTheLibrarysValue) {
  // A vertical segment's normal is taken without atan2, cos and sin, from
  // their exact values at a zero first operand and a positive second one
  // (the only operands the shortcut takes); the library must give those
  // very bits, from the smallest subnormal to infinity.
  const double firsts[] = {0.0, -0.0};
  const double seconds[] = {5e-324, 1e-300, 0.02, 1.0, 2.0, 8.0, 1e17, 1e300, 1.7976931348623157e308, INF};
  for (const double y : firsts)
    for (const double x : seconds) {
      SCOPED_TRACE(testing::Message() << "atan2(" << y << ", " << x << ")");
      const double phi = 0.5 * std::atan2(y, x);
      EXPECT_TRUE(RANGEPAIR_SAME_BITS(phi, 0.5 * y));
      EXPECT_TRUE(RANGEPAIR_SAME_BITS(std::cos(phi), 1.0));
      EXPECT_TRUE(RANGEPAIR_SAME_BITS(std::sin(phi), phi));
    }
}

TEST(CrossingMemo, EveryBeamOfASequenceCrossesAsAFreshOne) {
  // One wall, the beams in turn with one memo of it: each result, and X
  // and Y written or left alone, as RANGEPAIR_SEGMENT_INTERSECT_AT gives them.
  struct Sequence {
    const char *what;
    Points wall;
    std::vector<Points> beams;
  };
  const Sequence sequences[] = {
      {"parallel beams either side of the origin, one Phi",
       {-3, 2, 5, 2.5},
       {{1, 5, 1, -5}, {1.5, 5, 1.5, -5}, {-1, 5, -1, -5}, {1, 5, 1, -5}}},
      {"beams turning past the wall's direction",
       {0, 0, 4, 4},
       {{-1, 3, 3, -1}, {0, 3, 3, 0}, {1, 5, 5, 1}, {-1, 3, 3, -1}, {3, -2, 3, 6}}},
      {"a beam along the wall, then across it", {-2, 1, 2, 1}, {{-5, 1, 5, 1}, {0, 5, 0, -5}, {-5, 1, 5, 1}}},
      {"a beam through the origin (Phi from -0.0 and +0.0)",
       {-2, 1, 2, 1},
       {{0.0, 5, 0.0, -5}, {-0.0, 5, -0.0, -5}, {0.0, 5, 0.0, -5}}},
      {"NaN beams between finite ones",
       {-2, 1, 2, 1},
       {{0, 5, 0, -5}, {nan_with(3), 5, nan_with(3), -5}, {0, 5, 0, -5}, {INF, 5, INF, -5}}},
  };
  for (const Sequence &seq : sequences) {
    SCOPED_TRACE(seq.what);
    const SEGMENT wall = fresh(seq.wall);
    RANGEPAIR_CROSSING_MEMO memo;
    memo.WallKnown = 0;
    memo.SinesKnown = 0;
    for (size_t k = 0; k < seq.beams.size(); ++k) {
      const SEGMENT beam = fresh(seq.beams[k]);
      const RANGEPAIR_ANGLE_TRIG beamTrig = RANGEPAIR_ANGLE_TRIG_OF(beam.Phi);
      double X = NOT_WRITTEN, Y = NOT_WRITTEN, freshX = NOT_WRITTEN, freshY = NOT_WRITTEN;
      const int crossed = RANGEPAIR_SEGMENT_INTERSECT_MEMO(&X, &Y, &beam, &beamTrig, &wall, &memo);
      EXPECT_EQ(crossed, RANGEPAIR_SEGMENT_INTERSECT_AT(&freshX, &freshY, &beam, &beamTrig, &wall)) << "beam " << k;
      EXPECT_TRUE(RANGEPAIR_SAME_BITS(X, freshX) && RANGEPAIR_SAME_BITS(Y, freshY)) << "beam " << k;
    }
  }
}

TEST(WallRowMemo, EveryLoadGivesTheFreshTablesBitForBit) {
  // Calls in turn on one memo and one table, rows listed row by row; the
  // stale entries a shorter call leaves must not serve a longer one.
  struct Call {
    const char *what;
    std::vector<Points> rows;
  };
  const double ulp = std::ldexp(1.0, -52);
  const Call calls[] = {
      {"three walls", {{-10, 2, 10, 2}, {3, -1, 3, 4}, {0, 2, 2, 0}}},
      {"the same three again", {{-10, 2, 10, 2}, {3, -1, 3, 4}, {0, 2, 2, 0}}},
      {"a zero turned to -0.0", {{-10, 2, 10, 2}, {3, -1, 3, 4}, {-0.0, 2, 2, 0}}},
      {"and back to +0.0", {{-10, 2, 10, 2}, {3, -1, 3, 4}, {0.0, 2, 2, 0}}},
      {"one end one ulp away", {{-10, 2, 10, 2 + 2 * ulp}, {3, -1, 3, 4}, {0, 2, 2, 0}}},
      {"a NaN row", {{-10, 2, 10, 2}, {nan_with(1), -1, 3, 4}, {0, 2, 2, 0}}},
      {"a NaN of other bits", {{-10, 2, 10, 2}, {nan_with(2), -1, 3, 4}, {0, 2, 2, 0}}},
      {"one wall left", {{0, 2, 2, 0}}},
      {"nothing", {}},
      {"four walls, the old third entry changed", {{-10, 2, 10, 2}, {3, -1, 3, 4}, {5, 5, 6, 6}, {1, 1, 1, 1}}},
      {"the rows in reverse order", {{1, 1, 1, 1}, {5, 5, 6, 6}, {3, -1, 3, 4}, {-10, 2, 10, 2}}},
      {"equal rows", {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}},
  };
  RANGEPAIR_WALL_ROW_MEMO memo = {};
  RANGEPAIR_SENSOR_MAP kept = {};
  for (const Call &call : calls) {
    SCOPED_TRACE(call.what);
    const size_t rows = call.rows.size();
    std::vector<double> columns(4 * rows);
    for (size_t i = 0; i < rows; ++i) {
      const Points &p = call.rows[i];
      columns[i] = p.xa;
      columns[i + rows] = p.ya;
      columns[i + 2 * rows] = p.xb;
      columns[i + 3 * rows] = p.yb;
    }
    RANGEPAIR_SENSOR_MAP fresh_map = {};
    RANGEPAIR_LOAD_WALLS(&fresh_map, columns.data(), rows);
    RANGEPAIR_LOAD_WALLS_MEMO(&kept, &memo, columns.data(), rows);
    ASSERT_EQ(kept.WallCount, fresh_map.WallCount);
    for (size_t i = 0; i < rows; ++i) EXPECT_TRUE(same_record(kept.Walls[i], fresh_map.Walls[i])) << "row " << i;
  }
}
