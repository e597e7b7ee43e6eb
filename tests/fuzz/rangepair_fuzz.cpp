/*
** rangepair_fuzz.cpp -- the rangepair gateway called through the standalone
** host with inputs of any count, shape, class and numbers (fuzz_input.h).
**
** Besides what the sanitizers see (a read past an input, a write past the
** world tables, undefined arithmetic, a leak), every call must end in one of
** two ways: refused with a message and no output, or measured, which only a
** call with eight real full double inputs of readable shapes and three
** outputs may be and must be, giving three 1 x 1 results with a Valid of 0
** or 1.  A wrong count gets its own message, inputs first.
*/
#include "tests/fuzz/fuzz_input.h"
#include "mexhost/standalone/standalone_host.h"

#include <cstdint>

namespace {

const int INPUT_COUNT = 8;
const int OUTPUT_COUNT = 3;
const size_t MAP_ROWS_MOST = 20; /* the world tables' room */

/* x, y, theta, Walls (N x 4), Arcs (M x 5), RangeLimit, Spacing, Reach. */
const FUZZ_SHAPE SHAPES[INPUT_COUNT] = {{1, 1, false}, {1, 1, false}, {1, 1, false}, {0, 4, true},
                                        {0, 5, true},  {1, 1, false}, {1, 1, false}, {1, 1, false}};

/* The map input can be read: no rows, or enough columns and not too many rows. */
bool map_readable(const MexValue &map, size_t columns) {
  return map.m == 0 || (map.n >= columns && map.m <= MAP_ROWS_MOST);
}

/* Every input the gateway reads is a real full double it can read. */
bool inputs_acceptable(const std::vector<MexValue> &inputs) {
  for (int i = 0; i < INPUT_COUNT; ++i) {
    const MexValue &v = inputs[size_t(i)];
    if (!FUZZ_IS_PLAIN_DOUBLE(v)) return false;
    if (SHAPES[i].rows_vary ? !map_readable(v, SHAPES[i].columns) : v.re.empty()) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FUZZ_BYTES bytes = {data, size, 0};
  const FUZZ_CALL call = FUZZ_DECODE_CALL(&bytes, SHAPES, INPUT_COUNT, OUTPUT_COUNT);
  const MexCallResult result = mex_call(mexFunction, call.inputs, call.outputs);
  FUZZ_REQUIRE(mex_live_arrays() == 0, "host arrays outlived the call");

  if (FUZZ_COUNTS_DECIDED(call, result, INPUT_COUNT, OUTPUT_COUNT, "Sao necessarias 8 variaves de entrada.",
                          "Sao necessarias 3 variaves de saida."))
    return 0;
  const bool acceptable = inputs_acceptable(call.inputs);
  if (result.failed) {
    FUZZ_REQUIRE(!acceptable, "a call with acceptable inputs was refused");
    FUZZ_REQUIRE(!result.error.empty() && result.outputs.empty(), "a refused call left no message or left outputs");
    FUZZ_REQUIRE(result.identifier == "rangepair:input", "a refused input has another identifier");
    return 0;
  }
  FUZZ_REQUIRE(acceptable, "a call that must be refused was measured");
  FUZZ_REQUIRE(result.outputs.size() == size_t(OUTPUT_COUNT), "a measured call did not fill its three outputs");
  for (const MexValue &out : result.outputs)
    FUZZ_REQUIRE(out.m == 1 && out.n == 1 && FUZZ_IS_PLAIN_DOUBLE(out), "an output is not a real 1 x 1 double");
  const double valid = result.outputs[2].re[0];
  FUZZ_REQUIRE(valid == 0.0 || valid == 1.0, "Valid is neither 0 nor 1");
  return 0;
}
