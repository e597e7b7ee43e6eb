// rangepair called as MATLAB would call it, through the standalone host:
// the count checks and their order, the input checks, the map loading and
// the three outputs.
#include "tests/same_bits.h"
#include "rangepair/world.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the gateway from argument lists: good_inputs builds a valid set of eight values, a test
// spoils or replaces some of them, and call runs mexFunction on the result. Successful runs go
// through outputs, which reduces them to three doubles that are compared bit for bit; refused runs
// are compared by exact message and identifier. RANGEPAIR_WORLD_MAP outlives a single call, so two
// tests depend on the order of their calls: one reads its counts after refusals, the other looks
// for entries left from a larger map.
const double PI = RANGEPAIR_PI;
const char *const INPUT_MESSAGE = "Sao necessarias 8 variaves de entrada.";
const char *const OUTPUT_MESSAGE = "Sao necessarias 3 variaves de saida.";

// x, y, theta, Walls, Arcs, RangeLimit, Spacing, Reach of the reference
// situation: the vehicle at the origin heading along X, one wall 2 to the left.
std::vector<MexValue> good_inputs(const MexValue &walls = mex_rows(1, 4, {-10, 2, 10, 2}),
                                  const MexValue &arcs = mex_empty()) {
  // Tests overwrite elements by index, so the order here matters: 3 is Walls, 4 Arcs, 5
  // RangeLimit, 6 Spacing and 7 Reach. The default wall at 2 lies inside both RangeLimit 3 and
  // Reach 5, which makes the plain call a valid reading.
  return {mex_scalar(0), mex_scalar(0), mex_scalar(0), walls, arcs, mex_scalar(3), mex_scalar(0.5), mex_scalar(5)};
}

MexCallResult call(const std::vector<MexValue> &inputs, int nout = 3) { return mex_call(mexFunction, inputs, nout); }

// The three outputs of a call that must succeed; each must be 1 x 1.
std::vector<double> outputs(const std::vector<MexValue> &inputs) {
  const MexCallResult r = call(inputs);
  // EXPECT rather than ASSERT, because an ASSERT macro cannot be used in a function that returns a
  // value; the code below therefore also runs after a failed call.
  EXPECT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.outputs.size(), 3u);
  std::vector<double> values;
  for (const MexValue &v : r.outputs) {
    EXPECT_EQ(v.m, 1u);
    EXPECT_EQ(v.n, 1u);
    // An output without elements becomes NAN instead of being read out of bounds; the size checks
    // above have already reported it.
    values.push_back(v.re.empty() ? NAN : v.re[0]);
  }
  return values;
}

// A map of n rows, each row r holding row(r).
MexValue rows_of(size_t n, size_t columns, const std::vector<double> &row) {
  std::vector<double> elements;
  // The elements are listed row after row, the order in which mex_rows is given its values
  // throughout these tests.
  for (size_t r = 0; r < n; ++r) elements.insert(elements.end(), row.begin(), row.end());
  return mex_rows(n, columns, elements);
}

} // namespace

TEST(RangepairGateway, CountMessagesInputsFirst) {
  const std::vector<MexValue> eight = good_inputs();
  std::vector<MexValue> seven(eight.begin(), eight.end() - 1);
  std::vector<MexValue> nine = eight;
  nine.push_back(mex_scalar(1));
  // The rows with both counts wrong, such as seven inputs with one output, pin the order: the
  // input message has to win.
  const struct {
    const char *what;
    std::vector<MexValue> inputs;
    int nout;
    const char *message;
  } cases[] = {
      {"seven inputs", seven, 3, INPUT_MESSAGE},
      {"nine inputs", nine, 3, INPUT_MESSAGE},
      {"no input", {}, 3, INPUT_MESSAGE},
      {"seven inputs, one output", seven, 1, INPUT_MESSAGE},
      {"nine inputs, no output", nine, 0, INPUT_MESSAGE},
      {"no output", eight, 0, OUTPUT_MESSAGE},
      {"one output", eight, 1, OUTPUT_MESSAGE},
      {"two outputs", eight, 2, OUTPUT_MESSAGE},
      {"four outputs", eight, 4, OUTPUT_MESSAGE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const MexCallResult r = call(c.inputs, c.nout);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, c.message);
    // This compares addresses, not text. It works because each table row stores the INPUT_MESSAGE
    // or OUTPUT_MESSAGE pointer itself; a literal typed into the table would select the wrong
    // identifier.
    EXPECT_EQ(r.identifier, c.message == INPUT_MESSAGE ? "rangepair:nargin" : "rangepair:nargout");
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(r.printed, "");
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(RangepairGateway, CountChecksComeBeforeTheInputChecks) {
  // A cell as Walls is itself refusable, yet with two outputs the output message must appear.
  // Dropping the last input then makes all three faults present at once, and the input count is
  // named.
  MexValue cell = mex_empty();
  cell.cls = MEX_CELL;
  std::vector<MexValue> bad = good_inputs(cell);
  EXPECT_EQ(call(bad, 2).error, OUTPUT_MESSAGE);
  bad.pop_back();
  EXPECT_EQ(call(bad, 2).error, INPUT_MESSAGE);
}

TEST(RangepairGateway, SmallMapsGiveTheMeasuredValues) {
  // The expected numbers can be worked out by hand. The sloped wall rises 0.5 over 20, so it is at
  // 2.25 at x = 0 and its angle is atan(0.025) = 0.02499. The arc centred at (0, 2.5) with radius
  // 0.5 is met at x = +-0.25, giving 2.5 - sqrt(0.25 - 0.0625) = 2.06699. A wall at 4 is past
  // RangeLimit 3 but within Reach 5, so it is still measured, with Valid 0; at exactly 5 nothing
  // is seen and Range and Angle are NaN.
  const struct {
    const char *what;
    MexValue walls, arcs;
    std::vector<double> expected; // Range, Angle, Valid: bit for bit
  } cases[] = {
      {"one wall", mex_rows(1, 4, {-10, 2, 10, 2}), mex_empty(), {2, 0, 1}},
      {"left then right wall", mex_rows(2, 4, {-10, 2, 10, 2, -10, -1, 10, -1}), mex_empty(), {-1, 0, 1}},
      {"right then left wall", mex_rows(2, 4, {-10, -1, 10, -1, -10, 2, 10, 2}), mex_empty(), {2, 0, 1}},
      {"sloped wall", mex_rows(1, 4, {-10, 2, 10, 2.5}), mex_empty(), {2.25, 0.024994793618920513, 1}},
      {"arcs only, zeros(0, 4) walls", mex_empty(0, 4), mex_rows(1, 5, {0, 2.5, 0.5, PI, 2 * PI}),
       {2.0669872981077808, 0, 1}},
      {"arc beyond RangeLimit", mex_empty(), mex_rows(1, 5, {0, 5, 2, PI, 2 * PI}), {3.0156865167015567, 0, 0}},
      {"both empty", mex_empty(), mex_empty(), {NAN, NAN, 0}},
      {"walls with no rows and two columns", mex_empty(0, 2), mex_empty(0, 0), {NAN, NAN, 0}},
      {"wall at Reach, unseen", mex_rows(1, 4, {-10, 5, 10, 5}), mex_empty(0, 5), {NAN, NAN, 0}},
      {"wall beyond RangeLimit", mex_rows(1, 4, {-10, 4, 10, 4}), mex_empty(0, 5), {4, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> got = outputs(good_inputs(c.walls, c.arcs));
    // A bitwise comparison also lets the NAN rows match, which == would never do.
    EXPECT_TRUE(SameBits(got, c.expected)) << got[0] << " " << got[1] << " " << got[2];
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(RangepairGateway, ExtraColumnsAndExtraScalarElementsAreIgnored) {
  const MexValue walls = mex_rows(2, 4, {-10, 2, 10, 2.5, -3, -1, 3, -1.5});
  const MexValue arcs = mex_rows(1, 5, {0, 1.5, 0.5, PI, 2 * PI});
  const std::vector<double> plain = outputs(good_inputs(walls, arcs));
  // The surplus columns hold 99, 98 and 97, 96, so a reader that assumed exactly four columns
  // would pick them up as coordinates and change the result.
  const MexValue wide_walls = mex_rows(2, 6, {-10, 2, 10, 2.5, 99, 98, -3, -1, 3, -1.5, 97, 96});
  const MexValue wide_arcs = mex_rows(1, 7, {0, 1.5, 0.5, PI, 2 * PI, 95, 94});
  EXPECT_TRUE(SameBits(outputs(good_inputs(wide_walls, wide_arcs)), plain));
  std::vector<MexValue> long_scalars = good_inputs(walls, arcs);
  // The surplus elements would show if used: x = 50 puts the vehicle beyond the ends of the walls,
  // and a Reach of 0.1 is too short for any of them. One value is a row and the other a column, so
  // both orientations are covered.
  long_scalars[0] = mex_rows(1, 3, {0, 50, 60});
  long_scalars[7] = mex_rows(2, 1, {5, 0.1});
  EXPECT_TRUE(SameBits(outputs(long_scalars), plain)) << "a scalar is its first element";
}

TEST(RangepairGateway, CapacityExactlyFullAndOneOver) {
  // 20 walls: rows 0 .. 18 at y = 1, the last at y = 3; the last one listed
  // gives the reading, so all 20 were loaded.
  std::vector<double> rows;
  for (int r = 0; r < 19; ++r) rows.insert(rows.end(), {-10, 1, 10, 1});
  rows.insert(rows.end(), {-10, 3, 10, 3});
  // The arcs only fill their table: centred at 9 with radius 0.5, they come no nearer than 8.5,
  // beyond Reach 5, and cannot affect the reading.
  std::vector<MexValue> in = good_inputs(mex_rows(20, 4, rows), rows_of(20, 5, {0, 9, 0.5, PI, 2 * PI}));
  // Raised from 3 so that the expected reading of 3 lies clearly inside the limit.
  in[5] = mex_scalar(4);
  EXPECT_TRUE(SameBits(outputs(in), {3, 0, 1}));
  EXPECT_EQ(RANGEPAIR_WORLD_MAP.WallCount, 20);
  EXPECT_EQ(RANGEPAIR_WORLD_MAP.ArcCount, 20);

  // One more row makes 21. It is at y = 1, unlike the wall that gave the reading before.
  rows.insert(rows.end(), {-10, 1, 10, 1});
  MexCallResult r = call(good_inputs(mex_rows(21, 4, rows)));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "A entrada 4 (Walls) deve ter no maximo 20 linhas.");
  EXPECT_EQ(r.identifier, "rangepair:input");
  r = call(good_inputs(mex_empty(), rows_of(21, 5, {0, 9, 0.5, PI, 2 * PI})));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "A entrada 5 (Arcs) deve ter no maximo 20 linhas.");
  EXPECT_EQ(r.identifier, "rangepair:input");
  EXPECT_EQ(RANGEPAIR_WORLD_MAP.WallCount, 20) << "a rejected map must leave the tables alone";
  // Both counts are still those of the successful call above, so that call has to come before the
  // two refused ones.
  EXPECT_EQ(RANGEPAIR_WORLD_MAP.ArcCount, 20);
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(RangepairGateway, EveryInputMustBeARealFullDouble) {
  const char *const names[8] = {"x", "y", "theta", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach"};
  const struct {
    const char *what;
    MexClass cls;
    bool complex, sparse;
  } kinds[] = {
      {"complex", MEX_DOUBLE, true, false}, {"sparse", MEX_DOUBLE, false, true}, {"single", MEX_SINGLE, false, false},
      {"int32", MEX_INT32, false, false},   {"logical", MEX_LOGICAL, false, false}, {"char", MEX_CHAR, false, false},
      {"cell", MEX_CELL, false, false},     {"struct", MEX_STRUCT, false, false},
  };
  // Both maps have a row and enough columns, so the altered class or flag is the only reason for a
  // refusal.
  const std::vector<MexValue> good = good_inputs(mex_rows(1, 4, {-10, 2, 10, 2}), mex_rows(1, 5, {0, 9, 1, 0, 1}));
  for (int input = 0; input < 8; ++input) {
    for (const auto &k : kinds) {
      SCOPED_TRACE(std::string(names[input]) + " " + k.what);
      std::vector<MexValue> in = good;
      // Only the descriptors change; size and elements stay good. With 8 inputs and 8 kinds this
      // makes 64 refused calls.
      in[input].cls = k.cls;
      in[input].complex = k.complex;
      in[input].sparse = k.sparse;
      const MexCallResult r = call(in);
      EXPECT_TRUE(r.failed);
      // Messages number the inputs from 1, so index 3 is reported as "A entrada 4 (Walls)".
      EXPECT_EQ(r.error, "A entrada " + std::to_string(input + 1) + " (" + names[input] +
                             ") deve ser double, real e nao esparsa.");
      EXPECT_EQ(r.identifier, "rangepair:input");
    }
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(RangepairGateway, ShapesThatCannotBeRead) {
  // A map with rows must have enough columns, so 2 x 0 walls are refused here, while the 0 x 2
  // walls of SmallMapsGiveTheMeasuredValues count as an empty map. The 25 x 3 map breaks both the
  // column and the row limit, which fixes the column check as the earlier one.
  const struct {
    const char *what;
    int input;
    MexValue value;
    const char *message;
  } cases[] = {
      {"empty x", 0, mex_empty(), "A entrada 1 (x) deve ter ao menos um elemento."},
      {"empty y", 1, mex_empty(1, 0), "A entrada 2 (y) deve ter ao menos um elemento."},
      {"empty theta", 2, mex_empty(0, 3), "A entrada 3 (theta) deve ter ao menos um elemento."},
      {"empty RangeLimit", 5, mex_empty(), "A entrada 6 (RangeLimit) deve ter ao menos um elemento."},
      {"empty Spacing", 6, mex_empty(), "A entrada 7 (Spacing) deve ter ao menos um elemento."},
      {"empty Reach", 7, mex_empty(), "A entrada 8 (Reach) deve ter ao menos um elemento."},
      {"walls of 3 columns", 3, mex_rows(1, 3, {-10, 2, 10}), "A entrada 4 (Walls) deve ter ao menos 4 colunas."},
      {"walls with rows and no column", 3, mex_empty(2, 0), "A entrada 4 (Walls) deve ter ao menos 4 colunas."},
      {"walls given as a row vector", 3, mex_rows(1, 1, {2}), "A entrada 4 (Walls) deve ter ao menos 4 colunas."},
      {"arcs of 4 columns", 4, mex_rows(1, 4, {0, 9, 1, 0}), "A entrada 5 (Arcs) deve ter ao menos 5 colunas."},
      {"too short and too many: the columns are named", 3, rows_of(25, 3, {1, 2, 3}),
       "A entrada 4 (Walls) deve ter ao menos 4 colunas."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MexValue> in = good_inputs();
    in[c.input] = c.value;
    const MexCallResult r = call(in);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, c.message);
    EXPECT_EQ(r.identifier, "rangepair:input");
    EXPECT_TRUE(r.outputs.empty());
  }
}

TEST(RangepairGateway, TheFirstBadInputIsNamed) {
  // Three inputs are bad at once: Walls has two columns, Reach is empty and theta is a char. Theta
  // is named first as the lowest position; once it is repaired, Walls is named ahead of Reach.
  std::vector<MexValue> in = good_inputs(mex_rows(1, 2, {1, 2}));
  in[7] = mex_empty();
  in[2].cls = MEX_CHAR;
  EXPECT_EQ(call(in).error, "A entrada 3 (theta) deve ser double, real e nao esparsa.");
  in[2] = mex_scalar(0);
  EXPECT_EQ(call(in).error, "A entrada 4 (Walls) deve ter ao menos 4 colunas.");
}

TEST(RangepairGateway, EachCallUsesOnlyItsOwnMap) {
  // Three walls, the last at y = -1, then a call with only the first: the
  // stale entries of the first call must not be read.
  const MexValue three = mex_rows(3, 4, {-10, 2, 10, 2, -10, 4, 10, 4, -10, -1, 10, -1});
  // The order of these calls is the test. If the count of three survived into the second call, the
  // wall at -1 would be read again instead of 2; the empty map then has to give no reading at all.
  EXPECT_TRUE(SameBits(outputs(good_inputs(three)), {-1, 0, 1}));
  EXPECT_TRUE(SameBits(outputs(good_inputs(mex_rows(1, 4, {-10, 2, 10, 2}))), {2, 0, 1}));
  EXPECT_TRUE(SameBits(outputs(good_inputs(mex_empty())), {NAN, NAN, 0}));
}
