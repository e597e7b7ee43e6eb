/*
** velostep_fuzz.cpp -- the velostep gateway called through the standalone
** host with inputs of any count, shape, class and numbers (fuzz_input.h).
**
** Besides what the sanitizers see (a read past an input, undefined
** arithmetic, a leak), every call must end in one of three ways: refused by
** the gateway with its own message, ended by the matrix library's report
** inside the step (only a call the gateway accepts gets that far), or
** stepped, which only a call with five real full double inputs holding 7,
** 14, 1, 1 and 1 elements at least and one output may be, giving a 7 x 1
** state.  A wrong count gets its own message, inputs first.  However the
** call ends, no matrix record and no host array outlives it.
*/
#include "tests/fuzz/fuzz_input.h"
#include "numbra/numbra.h"
#include "mexhost/standalone/standalone_host.h"

#include <cstdint>

namespace {

const int INPUT_COUNT = 5;
const int OUTPUT_COUNT = 1;
const size_t STATE_COUNT = 7;
const size_t PARAMS_COUNT = 14;

/* X (7 x 1), P (14 x 1), u1, u2, T. */
const FUZZ_SHAPE SHAPES[INPUT_COUNT] = {{STATE_COUNT, 1, false}, {PARAMS_COUNT, 1, false}, {1, 1, false},
                                        {1, 1, false},           {1, 1, false}};

/* Elements each input must hold at least. */
const size_t LEAST_ELEMENTS[INPUT_COUNT] = {STATE_COUNT, PARAMS_COUNT, 1, 1, 1};

/* Every input the gateway reads is a real full double holding enough elements. */
bool inputs_acceptable(const std::vector<MexValue> &inputs) {
  for (int i = 0; i < INPUT_COUNT; ++i) {
    const MexValue &v = inputs[size_t(i)];
    if (!FUZZ_IS_PLAIN_DOUBLE(v) || v.re.size() < LEAST_ELEMENTS[i]) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FUZZ_BYTES bytes = {data, size, 0};
  const FUZZ_CALL call = FUZZ_DECODE_CALL(&bytes, SHAPES, INPUT_COUNT, OUTPUT_COUNT);
  const MexCallResult result = mex_call(mexFunction, call.inputs, call.outputs);
  FUZZ_REQUIRE(mex_live_arrays() == 0, "host arrays outlived the call");
  FUZZ_REQUIRE(NUMBRA_LIVE_RECORDS() == 0, "matrix records outlived the call");

  if (FUZZ_COUNTS_DECIDED(call, result, INPUT_COUNT, OUTPUT_COUNT, "Sao necessarias 5 variaves de entrada.",
                          "E necessaria 1 variavel de saida."))
    return 0;
  const bool acceptable = inputs_acceptable(call.inputs);
  if (result.failed) {
    FUZZ_REQUIRE(result.outputs.empty(), "a failed call left outputs");
    if (acceptable)
      FUZZ_REQUIRE(FUZZ_ENDED_BY_LIBRARY_REPORT(result, "velostep"), "a call with acceptable inputs was refused by the gateway");
    else
      FUZZ_REQUIRE(!result.error.empty() && result.error != "Aborting..." && result.identifier == "velostep:input",
              "a bad input was not refused with the gateway's own message");
    return 0;
  }
  FUZZ_REQUIRE(acceptable, "a call that must be refused was stepped");
  FUZZ_REQUIRE(result.outputs.size() == 1 && result.outputs[0].m == STATE_COUNT && result.outputs[0].n == 1 &&
              FUZZ_IS_PLAIN_DOUBLE(result.outputs[0]),
          "a stepped call did not return a real 7 x 1 double");
  return 0;
}
