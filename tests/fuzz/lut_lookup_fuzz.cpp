/*
** lut_lookup_fuzz.cpp -- the lut_lookup gateway called through the
** standalone host with inputs of any count, shape, class and numbers
** (fuzz_input.h).
**
** Besides what the sanitizers see (a read past the table, undefined
** arithmetic, a leak), every call must end in one of two ways: refused with
** the gateway's own message and no output, or looked up, which only a call
** with five real full double inputs (a table of at least 2 rows and as many
** columns, four scalars) and at most one output may be and must be, giving
** one 1 x 1 result.  A wrong count gets its own message, inputs first.
** However the call ends, no host array outlives it.
*/
#include "tests/fuzz/fuzz_input.h"
#include "mexhost/standalone/standalone_host.h"

#include <cstdint>

namespace {

const int INPUT_COUNT = 5;
const int MOST_OUTPUTS = 1;

/* LUT (rows from the form byte, 4 or 5 columns), Gama, Teta, GamaMax, TetaMax. */
const FUZZ_SHAPE SHAPES[INPUT_COUNT] = {{0, 4, true}, {1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false}};

bool inputs_acceptable(const std::vector<MexValue> &inputs) {
  for (const MexValue &v : inputs)
    if (!FUZZ_IS_PLAIN_DOUBLE(v) || v.re.empty()) return false;
  const MexValue &table = inputs[0];
  return table.m >= 2 && table.n >= table.m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FUZZ_BYTES bytes = {data, size, 0};
  const FUZZ_CALL call = FUZZ_DECODE_CALL(&bytes, SHAPES, INPUT_COUNT, MOST_OUTPUTS);
  const MexCallResult result = mex_call(mexFunction, call.inputs, call.outputs);
  FUZZ_REQUIRE(mex_live_arrays() == 0, "host arrays outlived the call");

  if (int(call.inputs.size()) != INPUT_COUNT) {
    FUZZ_REQUIRE(result.error == "Sao necessarias 5 variaves de entrada." && result.identifier == "lut_lookup:nargin",
                 "a wrong input count got another end");
    return 0;
  }
  if (call.outputs > MOST_OUTPUTS) {
    FUZZ_REQUIRE(result.error == "E necessaria 1 variavel de saida." && result.identifier == "lut_lookup:nargout",
                 "a wrong output count got another end");
    return 0;
  }
  const bool acceptable = inputs_acceptable(call.inputs);
  if (result.failed) {
    FUZZ_REQUIRE(!acceptable, "a call with acceptable inputs was refused");
    FUZZ_REQUIRE(!result.error.empty() && result.outputs.empty(), "a refused call left no message or left outputs");
    FUZZ_REQUIRE(result.identifier == "lut_lookup:input", "a refused input has another identifier");
    return 0;
  }
  FUZZ_REQUIRE(acceptable, "a call that must be refused was looked up");
  FUZZ_REQUIRE(result.outputs.size() == 1 && result.outputs[0].m == 1 && result.outputs[0].n == 1 &&
                   FUZZ_IS_PLAIN_DOUBLE(result.outputs[0]),
               "a looked-up call did not return a real 1 x 1 double");
  return 0;
}
