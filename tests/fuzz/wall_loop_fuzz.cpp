/*
** wall_loop_fuzz.cpp -- the wall_loop gateway called through the standalone
** host with inputs of any count, shape, class and numbers (fuzz_input.h,
** after one leading byte: its value % 5 picks 16 to 20 as the count
** the decoder's own-count values stand for).
**
** A run is kept short: a whole steps input above kLongestRun is taken
** modulo kLongestRun, except 2^31 - 1 with a log_every of 1, whose log no
** machine's memory rule allows; and the host reports an interrupt request
** at the third poll (period 2048), so a longer run ends interrupted.
**
** Besides what the sanitizers see, every call must end in one of these
** ways: refused by the gateway ("wall_loop:input", no output); refused by
** the memory rule ("wall_loop:memory"); ended by the model step's library
** report or by the interrupt (only a call the gateway accepts gets that
** far); or run, which only an acceptable call may be, giving a
** ceil(steps / log_every) x 14 log, a 7 x 1 state and a struct, as asked,
** the struct counting every period up to the end of the run (all of them,
** or those before a state that is not finite, or up to a stop at a
** contact).
** However the call ends, no host array and no matrix record outlives it.
*/
#include "tests/fuzz/fuzz_input.h"
#include "numbra/numbra.h"
#include "mexhost/standalone/standalone_host.h"

#include <cmath>
#include <cstdint>

namespace {

const int MOST_INPUTS = 20;
const int FEWEST_INPUTS = 16;
const int MOST_OUTPUTS = 3;
const double kLongestRun = 100000.0;
const double kMostSteps = 2147483647.0;
const size_t MAP_ROWS_MOST = 20;

enum { kSteps = 3, kWalls = 4, kArcs = 5, kLut = 9, kLogEvery = 16, kStopAtContact = 19 };

/* X0, P, T, steps, Walls, Arcs, RangeLimit, Spacing, Reach, LUT, d_set,
** GamaMax, TetaMax, u_base, u_search, hold_samples, log_every, settle_time,
** body_radius, stop_at_contact. */
const FUZZ_SHAPE SHAPES[MOST_INPUTS] = {
    {7, 1, false}, {14, 1, false}, {1, 1, false}, {1, 1, false}, {0, 4, true},  {0, 5, true},
    {1, 1, false}, {1, 1, false},  {1, 1, false}, {0, 4, true},  {1, 1, false}, {1, 1, false},
    {1, 1, false}, {1, 1, false},  {1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false},
    {1, 1, false}, {1, 1, false}};
const size_t LEAST_ELEMENTS[MOST_INPUTS] = {7, 14, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

bool whole_in(const MexValue &v, double least) {
  const double x = v.re[0];
  return x >= least && x <= kMostSteps && std::floor(x) == x;
}

bool map_readable(const MexValue &map, size_t columns) {
  return map.m == 0 || (map.n >= columns && map.m <= MAP_ROWS_MOST);
}

bool inputs_acceptable(const std::vector<MexValue> &inputs) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const MexValue &v = inputs[i];
    if (!FUZZ_IS_PLAIN_DOUBLE(v) || v.re.size() < LEAST_ELEMENTS[i]) return false;
    if (SHAPES[i].rows_vary && i != kLut && !map_readable(v, SHAPES[i].columns)) return false;
  }
  if (!whole_in(inputs[kSteps], 0.0)) return false;
  if (inputs.size() > kLogEvery && !whole_in(inputs[kLogEvery], 1.0)) return false;
  if (inputs.size() > kStopAtContact && !(inputs[kStopAtContact].re[0] == 0.0 || inputs[kStopAtContact].re[0] == 1.0))
    return false;
  return inputs[kLut].m >= 2 && inputs[kLut].n >= inputs[kLut].m;
}

/* Keeps the run short, as the file header says. */
void shorten_run(std::vector<MexValue> *inputs) {
  if (inputs->size() <= kSteps) return;
  MexValue &steps = (*inputs)[kSteps];
  if (steps.re.empty() || !(steps.re[0] > kLongestRun)) return;
  const bool every_row = inputs->size() <= kLogEvery || (*inputs)[kLogEvery].re.empty() ||
                         (*inputs)[kLogEvery].re[0] == 1.0;
  if (steps.re[0] == kMostSteps && every_row) return;
  if (std::isfinite(steps.re[0])) steps.re[0] = std::fmod(steps.re[0], kLongestRun);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FUZZ_BYTES bytes = {data, size, 0};
  const int own_inputs = FEWEST_INPUTS + FUZZ_BYTE(&bytes) % 5;
  FUZZ_CALL call = FUZZ_DECODE_CALL(&bytes, SHAPES, own_inputs, MOST_OUTPUTS);
  shorten_run(&call.inputs);
  mex_request_interrupt_after(2);
  const MexCallResult result = mex_call(mexFunction, call.inputs, call.outputs);
  mex_request_interrupt_after(-1);
  FUZZ_REQUIRE(mex_live_arrays() == 0, "host arrays outlived the call");
  FUZZ_REQUIRE(NUMBRA_LIVE_RECORDS() == 0, "matrix records outlived the call");

  const int count = int(call.inputs.size());
  if (count < FEWEST_INPUTS || count > MOST_INPUTS) {
    FUZZ_REQUIRE(result.error == "Sao necessarias de 16 a 20 variaves de entrada." &&
                     result.identifier == "wall_loop:nargin",
                 "a wrong input count got another end");
    return 0;
  }
  if (call.outputs > MOST_OUTPUTS) {
    FUZZ_REQUIRE(result.error == "Sao permitidas no maximo 3 variaves de saida." &&
                     result.identifier == "wall_loop:nargout",
                 "a wrong output count got another end");
    return 0;
  }
  const bool acceptable = inputs_acceptable(call.inputs);
  if (result.failed) {
    FUZZ_REQUIRE(result.outputs.empty(), "a failed call left outputs");
    if (!acceptable) {
      FUZZ_REQUIRE(!result.error.empty() && result.identifier == "wall_loop:input",
                   "a bad input was not refused with the gateway's own message");
      return 0;
    }
    FUZZ_REQUIRE(result.identifier == "wall_loop:memory" || result.identifier == "wall_loop:interrupted" ||
                     FUZZ_ENDED_BY_LIBRARY_REPORT(result, "wall_loop"),
                 "a call with acceptable inputs was refused by the gateway");
    return 0;
  }
  FUZZ_REQUIRE(acceptable, "a call that must be refused was run");
  const double steps = call.inputs[kSteps].re[0];
  const double every = count > kLogEvery ? call.inputs[kLogEvery].re[0] : 1.0;
  const size_t rows = steps == 0.0 ? 0 : size_t((steps - 1.0) / every) + 1;
  FUZZ_REQUIRE(result.outputs.size() == size_t(call.outputs > 0 ? call.outputs : 1), "a run did not fill its outputs");
  FUZZ_REQUIRE(result.outputs[0].m == rows && result.outputs[0].n == 14, "a log of another shape");
  if (call.outputs >= 2)
    FUZZ_REQUIRE(result.outputs[1].m == 7 && result.outputs[1].n == 1, "a final state of another shape");
  if (call.outputs == 3) {
    const MexValue *ran = mex_field(result.outputs[2], "steps");
    const MexValue *diverged = mex_field(result.outputs[2], "diverged_step");
    const MexValue *contact = mex_field(result.outputs[2], "collision_step");
    FUZZ_REQUIRE(result.outputs[2].cls == MEX_STRUCT && ran != nullptr && ran->re.size() == 1 &&
                     diverged != nullptr && diverged->re.size() == 1 && contact != nullptr && contact->re.size() == 1,
                 "stats without their counts");
    const bool stops = count > kStopAtContact && call.inputs[kStopAtContact].re[0] == 1.0;
    double end = steps;
    if (stops && contact->re[0] <= steps) end = contact->re[0];
    else if (diverged->re[0] <= steps) end = diverged->re[0] - 1.0;
    FUZZ_REQUIRE(ran->re[0] == end, "stats that do not count every period of the run");
  }
  return 0;
}
