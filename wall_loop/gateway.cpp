/*
** gateway.cpp -- the MATLAB entry point of wall_loop.
**
** [log, X, stats] = wall_loop(X0, P, T, steps, Walls, Arcs, RangeLimit,
** Spacing, Reach, LUT, d_set, GamaMax, TetaMax, u_base, u_search,
** hold_samples [, log_every [, settle_time [, body_radius [,
** stop_at_contact]]]]).
** Every call checks its argument counts (inputs first), then every input,
** before it reads anything; then it refuses a log larger than the memory
** rule allows, before anything is allocated; then it loads the map into
** a map of its own once, creates the log and runs the whole loop into it.
** A model step that fails, or an interrupt request, ends the call; the log,
** a host array, is then the host's to release.  Nothing but the text of a
** refused log outlives a call.  A run that ends early (a state not
** finite, a stop at a contact) leaves the rows of the periods it did not
** simulate NaN: the host interface cannot shorten an array, and the stats
** tell how many periods ran.
**
** The log is handed to the host as it is, and the host copies it once: in
** Octave 7 the MEX interface turns a returned mxArray into an Octave value
** by copying its elements into a new array (mxArray_base_full::fp_to_ov),
** unless Octave was built with its std::pmr allocator, which Debian's
** Octave 7.3 is not (octave-config.h leaves
** OCTAVE_HAVE_STD_PMR_POLYMORPHIC_ALLOCATOR undefined).  Memory from
** mxMalloc given with mxSetPr goes the same way, so no MEX call there
** returns an array without a second copy: a call peaks at twice its log,
** which the memory rule (a quarter of the physical memory) keeps in bounds.
*/
#include "wall_loop/loop.h"

#include "mexhost/end_call.h"
#include "mexhost/host_memory.h"
#include "mexhost/input_checks.h"
#include "mexhost/interrupt.h"
#include "lut_lookup/interpolation.h"
#include "rangepair/world.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

/* Positions of the inputs, counted from 0. */
enum {
  kInState, kInParams, kInT, kInSteps,
  kInWalls, kInArcs, kInRangeLimit, kInSpacing, kInReach,
  kInLut, kInDSet, kInGamaMax, kInTetaMax, kInUBase, kInUSearch, kInHoldSamples,
  kInLogEvery, kInSettleTime, kInBodyRadius, kInStopAtContact, /* optional */
  kInputCount
};

/* Positions of the outputs, counted from 0; a call may ask for none to all. */
enum { kOutLog, kOutState, kOutStats, kOutputCount };

/* The inputs' names as the help text gives them, by position. */
const char *const kInputNames[kInputCount] = {
    "X0", "P", "T", "steps", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach",
    "LUT", "d_set", "GamaMax", "TetaMax", "u_base", "u_search", "hold_samples", "log_every", "settle_time",
    "body_radius", "stop_at_contact"};

/* The gateway for the checks: 16 to 20 inputs and at most three outputs;
** its errors are "wall_loop:nargin", "wall_loop:nargout" and
** "wall_loop:input". */
const MEX_GATEWAY kGateway = {"wall_loop", kInLogEvery, kInputCount, 0, kOutputCount, kInputNames};

/* Most sample periods of one call, and the largest log_every: the log's
** rows are counted in an int. */
const int kStepsLimit = INT_MAX;


/* Rejects a count that is not a whole number from least to kStepsLimit. */
void check_count(const MEX_INPUTS *inputs, int input, int least) {
  MEX_CHECK_SCALAR(inputs, input);
  const double count = mxGetScalar(inputs->prhs[input]);
  if (!(count >= double(least) && count <= double(kStepsLimit) && std::floor(count) == count))
    MEX_REJECT_INPUT(inputs, input, "ser um inteiro de %d a %d.", least, kStepsLimit);
}

/* Rejects a flag that is neither 0 nor 1. */
void check_flag(const MEX_INPUTS *inputs, int input) {
  MEX_CHECK_SCALAR(inputs, input);
  const double flag = mxGetScalar(inputs->prhs[input]);
  if (!(flag == 0.0 || flag == 1.0)) MEX_REJECT_INPUT(inputs, input, "ser 0 ou 1.");
}

/* The message of a refused log, kept until the host has shown it. */
char memory_message[400];

/* Ends the call when a log of rows rows takes more than the memory rule
** allows, before anything is allocated.  A system that does not tell its
** physical memory leaves the allocation itself to refuse. */
void refuse_log_beyond_memory(uint64_t rows, uint64_t steps, uint64_t every) {
  uint64_t bytes, limit;
  if (MEX_LOGS_FIT(rows, WALL_LOOP_LOG_COLUMNS, &bytes, &limit)) return;
  std::snprintf(memory_message, sizeof memory_message,
                "O registro de %llu passos com log_every = %llu (%llu linhas de %d colunas) ocuparia "
                "%llu bytes, mais que o limite de %llu bytes (um quarto da memoria fisica); "
                "um log_every maior ou menos passos (um horizonte mais curto) pedem menos.",
                (unsigned long long)steps, (unsigned long long)every, (unsigned long long)rows, int(WALL_LOOP_LOG_COLUMNS),
                (unsigned long long)bytes, (unsigned long long)limit);
  MEX_END_CALL("wall_loop:memory", memory_message);
}

/* A 1 x 1 double host array holding value. */
mxArray *scalar_array(double value) {
  mxArray *array = MEX_CREATE_DOUBLE_MATRIX("wall_loop", 1, 1);
  *mxGetPr(array) = value;
  return array;
}

/* The stats output: a 1 x 1 struct of WALL_LOOP_STATS_FIELDS (loop.h);
** collision_kind is 1 for a wall, 2 for an arc and NaN without a contact. */
mxArray *stats_array(const WALL_LOOP_STATS *s) {
  mxArray *stats =
      mxCreateStructMatrix(1, 1, WALL_LOOP_STATS_FIELD_COUNT, const_cast<const char **>(WALL_LOOP_STATS_FIELDS));
  double values[WALL_LOOP_STATS_FIELD_COUNT];
  WALL_LOOP_STATS_VALUES(values, s);
  for (int f = 0; f < WALL_LOOP_STATS_FIELD_COUNT; ++f) mxSetField(stats, 0, WALL_LOOP_STATS_FIELDS[f], scalar_array(values[f]));
  return stats;
}

/* The loop's poll: an interrupt request ends the call the host's way. */
int end_call_if_interrupted(void *) {
  MEX_END_CALL_IF_INTERRUPTED("wall_loop");
  return 0;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  MEX_CHECK_ELEMENTS(&inputs, kInState, VEHICLE_STATE_COUNT);
  MEX_CHECK_ELEMENTS(&inputs, kInParams, VEHICLE_PARAMS_COUNT);
  MEX_CHECK_SCALAR(&inputs, kInT);
  check_count(&inputs, kInSteps, 0);
  RANGEPAIR_CHECK_MAP(&inputs, kInWalls, RANGEPAIR_WALL_COLUMNS);
  RANGEPAIR_CHECK_MAP(&inputs, kInArcs, RANGEPAIR_ARC_COLUMNS);
  for (int input = kInRangeLimit; input <= kInReach; ++input) MEX_CHECK_SCALAR(&inputs, input);
  LUT_LOOKUP_CHECK_TABLE(&inputs, kInLut);
  for (int input = kInDSet; input <= kInHoldSamples; ++input) MEX_CHECK_SCALAR(&inputs, input);
  if (inputs.count > kInLogEvery) check_count(&inputs, kInLogEvery, 1);
  if (inputs.count > kInSettleTime) MEX_CHECK_SCALAR(&inputs, kInSettleTime);
  if (inputs.count > kInBodyRadius) MEX_CHECK_SCALAR(&inputs, kInBodyRadius);
  if (inputs.count > kInStopAtContact) check_flag(&inputs, kInStopAtContact);

  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, mxGetPr(prhs[kInState]));
  VEHICLE_PARAMS params;
  VEHICLE_PARAMS_FROM_ARRAY(&params, mxGetPr(prhs[kInParams]));
  const double T = mxGetScalar(prhs[kInT]);
  const size_t steps = size_t(mxGetScalar(prhs[kInSteps]));
  const size_t every = inputs.count > kInLogEvery ? size_t(mxGetScalar(prhs[kInLogEvery])) : 1;
  const double settle_time = inputs.count > kInSettleTime ? mxGetScalar(prhs[kInSettleTime]) : 0.0;
  const WALL_LOOP_BODY body = {inputs.count > kInBodyRadius ? mxGetScalar(prhs[kInBodyRadius]) : -1.0,
                          inputs.count > kInStopAtContact ? int(mxGetScalar(prhs[kInStopAtContact])) : 0};
  const size_t rows = steps == 0 ? 0 : (steps - 1) / every + 1;
  refuse_log_beyond_memory(rows, steps, every);

  RANGEPAIR_SENSOR_MAP map;
  RANGEPAIR_LOAD_WALLS(&map, mxGetPr(prhs[kInWalls]), mxGetM(prhs[kInWalls]));
  RANGEPAIR_LOAD_ARCS(&map, mxGetPr(prhs[kInArcs]), mxGetM(prhs[kInArcs]));
  const WALL_LOOP_SENSORS sensors = {mxGetScalar(prhs[kInRangeLimit]), mxGetScalar(prhs[kInSpacing]),
                                mxGetScalar(prhs[kInReach])};
  const WALL_LOOP_CONTROLLER controller = {
      mxGetPr(prhs[kInLut]),       mxGetM(prhs[kInLut]),
      mxGetScalar(prhs[kInDSet]),  mxGetScalar(prhs[kInGamaMax]), mxGetScalar(prhs[kInTetaMax]),
      mxGetScalar(prhs[kInUBase]), mxGetScalar(prhs[kInUSearch]),
      mxGetScalar(prhs[kInHoldSamples])};

  /* The log goes into its slot before the loop runs, so that the host owns
  ** it also when a failed model step or an interrupt ends the call. */
  plhs[kOutLog] = MEX_CREATE_DOUBLE_MATRIX("wall_loop", rows, WALL_LOOP_LOG_COLUMNS);
  const WALL_LOOP_LOG log = {mxGetPr(plhs[kOutLog]), rows, every};
  WALL_LOOP_STATS stats;
  const WALL_LOOP_STOP_POLL poll = {end_call_if_interrupted, nullptr};
  WALL_LOOP_RUN(&log, steps, &state, &params, T, &map, &sensors, &controller, nullptr, settle_time, &body, &stats,
                &poll);
  WALL_LOOP_LOG_BLANK_UNSIMULATED(&log, size_t(stats.Steps));

  if (nlhs > kOutState) {
    plhs[kOutState] = MEX_CREATE_DOUBLE_MATRIX("wall_loop", VEHICLE_STATE_COUNT, 1);
    VEHICLE_STATE_TO_ARRAY(mxGetPr(plhs[kOutState]), &state);
  }
  if (nlhs > kOutStats) plhs[kOutStats] = stats_array(&stats);
}
