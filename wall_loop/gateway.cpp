/*
** gateway.cpp -- the MATLAB entry point of wall_loop.
**
** [log, X] = wall_loop(X0, P, T, steps, Walls, Arcs, RangeLimit, Spacing,
** Reach, LUT, d_set, GamaMax, TetaMax, u_base, u_search, hold_samples).
** Every call checks its argument counts (inputs first), then every input,
** before it reads anything; then it loads the map into the world tables
** once, creates the log and runs the whole loop into it.  A model step
** that fails ends the call through the library's report; the log, a host
** array, is then the host's to release.  Only the world tables outlive a
** call, as in rangepair.
*/
#include "loop.h"

#include "input_checks.h"
#include "lookup.h"
#include "world.h"

#include <climits>
#include <cmath>

namespace {

/* Positions of the inputs, counted from 0. */
enum {
  kInState, kInParams, kInT, kInSteps,
  kInWalls, kInArcs, kInRangeLimit, kInSpacing, kInReach,
  kInLut, kInDSet, kInGamaMax, kInTetaMax, kInUBase, kInUSearch, kInHoldSamples,
  kInputCount
};

/* Positions of the outputs, counted from 0; a call may ask for none to both. */
enum { kOutLog, kOutState, kOutputCount };

/* The inputs' names as the help text gives them, by position. */
const char *const kInputNames[kInputCount] = {
    "X0", "P", "T", "steps", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach",
    "LUT", "d_set", "GamaMax", "TetaMax", "u_base", "u_search", "hold_samples"};

/* The gateway for the checks: exactly 16 inputs and at most two outputs;
** its errors are "wall_loop:nargin", "wall_loop:nargout" and
** "wall_loop:input". */
const MEX_GATEWAY kGateway = {"wall_loop", kInputCount, kInputCount, 0, kOutputCount, kInputNames};

/* Most sample periods of one call: the log's rows are counted in an int. */
const int kStepsLimit = INT_MAX;

/* Rejects a number of periods that is not a whole number from 0 to kStepsLimit. */
void check_steps(const MEX_INPUTS *inputs, int input) {
  MEX_CHECK_SCALAR(inputs, input);
  const double steps = mxGetScalar(inputs->prhs[input]);
  if (!(steps >= 0.0 && steps <= double(kStepsLimit) && std::floor(steps) == steps))
    MEX_REJECT_INPUT(inputs, input, "ser um inteiro de 0 a %d.", kStepsLimit);
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  MEX_CHECK_ELEMENTS(&inputs, kInState, VEHICLE_STATE_COUNT);
  MEX_CHECK_ELEMENTS(&inputs, kInParams, VEHICLE_PARAMS_COUNT);
  MEX_CHECK_SCALAR(&inputs, kInT);
  check_steps(&inputs, kInSteps);
  CHECK_MAP(&inputs, kInWalls, WALL_COLUMNS);
  CHECK_MAP(&inputs, kInArcs, ARC_COLUMNS);
  for (int input = kInRangeLimit; input <= kInReach; ++input) MEX_CHECK_SCALAR(&inputs, input);
  LUT_CHECK_TABLE(&inputs, kInLut);
  for (int input = kInDSet; input <= kInHoldSamples; ++input) MEX_CHECK_SCALAR(&inputs, input);

  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, mxGetPr(prhs[kInState]));
  VEHICLE_PARAMS params;
  VEHICLE_PARAMS_FROM_ARRAY(&params, mxGetPr(prhs[kInParams]));
  const double T = mxGetScalar(prhs[kInT]);
  const size_t steps = size_t(mxGetScalar(prhs[kInSteps]));

  LOAD_WALLS(mxGetPr(prhs[kInWalls]), mxGetM(prhs[kInWalls]));
  LOAD_ARCS(mxGetPr(prhs[kInArcs]), mxGetM(prhs[kInArcs]));
  const WALL_SENSORS sensors = {mxGetScalar(prhs[kInRangeLimit]), mxGetScalar(prhs[kInSpacing]),
                                mxGetScalar(prhs[kInReach])};
  const WALL_CONTROLLER controller = {
      mxGetPr(prhs[kInLut]),       mxGetM(prhs[kInLut]),
      mxGetScalar(prhs[kInDSet]),  mxGetScalar(prhs[kInGamaMax]), mxGetScalar(prhs[kInTetaMax]),
      mxGetScalar(prhs[kInUBase]), mxGetScalar(prhs[kInUSearch]),
      mxGetScalar(prhs[kInHoldSamples])};

  /* The log goes into its slot before the loop runs, so that the host owns
  ** it also when a failed model step ends the call. */
  plhs[kOutLog] = mxCreateDoubleMatrix(steps, LOG_COLUMNS, mxREAL);
  WALL_LOOP_RUN(mxGetPr(plhs[kOutLog]), steps, &state, &params, T, &sensors, &controller);

  if (nlhs == kOutputCount) {
    plhs[kOutState] = mxCreateDoubleMatrix(VEHICLE_STATE_COUNT, 1, mxREAL);
    VEHICLE_STATE_TO_ARRAY(mxGetPr(plhs[kOutState]), &state);
  }
}
