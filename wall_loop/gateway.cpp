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
  IN_STATE, IN_PARAMS, IN_T, IN_STEPS,
  IN_WALLS, IN_ARCS, IN_RANGE_LIMIT, IN_SPACING, IN_REACH,
  IN_LUT, IN_D_SET, IN_GAMA_MAX, IN_TETA_MAX, IN_U_BASE, IN_U_SEARCH, IN_HOLD_SAMPLES,
  INPUT_COUNT
};

/* Positions of the outputs, counted from 0; a call may ask for none to both. */
enum { OUT_LOG, OUT_STATE, OUTPUT_COUNT };

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {
    "X0", "P", "T", "steps", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach",
    "LUT", "d_set", "GamaMax", "TetaMax", "u_base", "u_search", "hold_samples"};

/* The gateway for the checks: exactly 16 inputs and at most two outputs;
** its errors are "wall_loop:nargin", "wall_loop:nargout" and
** "wall_loop:input". */
const MEX_GATEWAY GATEWAY = {"wall_loop", INPUT_COUNT,  "Sao necessarias 16 variaves de entrada.",
                             0,           OUTPUT_COUNT, "Sao permitidas no maximo 2 variaves de saida.",
                             INPUT_NAMES};

/* Most sample periods of one call: the log's rows are counted in an int. */
const int STEPS_LIMIT = INT_MAX;

/* Rejects a number of periods that is not a whole number from 0 to STEPS_LIMIT. */
void CHECK_STEPS(const MEX_INPUTS *inputs, int input) {
  MEX_CHECK_SCALAR(inputs, input);
  const double steps = mxGetScalar(inputs->prhs[input]);
  if (!(steps >= 0.0 && steps <= double(STEPS_LIMIT) && std::floor(steps) == steps))
    MEX_REJECT_INPUT(inputs, input, "ser um inteiro de 0 a %d.", STEPS_LIMIT);
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&GATEWAY, nlhs, nrhs, prhs);
  MEX_CHECK_ELEMENTS(&inputs, IN_STATE, VEHICLE_STATE_COUNT);
  MEX_CHECK_ELEMENTS(&inputs, IN_PARAMS, VEHICLE_PARAMS_COUNT);
  MEX_CHECK_SCALAR(&inputs, IN_T);
  CHECK_STEPS(&inputs, IN_STEPS);
  CHECK_MAP(&inputs, IN_WALLS, WALL_COLUMNS);
  CHECK_MAP(&inputs, IN_ARCS, ARC_COLUMNS);
  for (int input = IN_RANGE_LIMIT; input <= IN_REACH; ++input) MEX_CHECK_SCALAR(&inputs, input);
  LUT_CHECK_TABLE(&inputs, IN_LUT);
  for (int input = IN_D_SET; input <= IN_HOLD_SAMPLES; ++input) MEX_CHECK_SCALAR(&inputs, input);

  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, mxGetPr(prhs[IN_STATE]));
  VEHICLE_PARAMS params;
  VEHICLE_PARAMS_FROM_ARRAY(&params, mxGetPr(prhs[IN_PARAMS]));
  const double T = mxGetScalar(prhs[IN_T]);
  const size_t steps = size_t(mxGetScalar(prhs[IN_STEPS]));

  LOAD_WALLS(mxGetPr(prhs[IN_WALLS]), mxGetM(prhs[IN_WALLS]));
  LOAD_ARCS(mxGetPr(prhs[IN_ARCS]), mxGetM(prhs[IN_ARCS]));
  const WALL_SENSORS sensors = {mxGetScalar(prhs[IN_RANGE_LIMIT]), mxGetScalar(prhs[IN_SPACING]),
                                mxGetScalar(prhs[IN_REACH])};
  const WALL_CONTROLLER controller = {
      mxGetPr(prhs[IN_LUT]),           mxGetM(prhs[IN_LUT]),
      mxGetScalar(prhs[IN_D_SET]),     mxGetScalar(prhs[IN_GAMA_MAX]), mxGetScalar(prhs[IN_TETA_MAX]),
      mxGetScalar(prhs[IN_U_BASE]),    mxGetScalar(prhs[IN_U_SEARCH]),
      mxGetScalar(prhs[IN_HOLD_SAMPLES])};

  /* The log goes into its slot before the loop runs, so that the host owns
  ** it also when a failed model step ends the call. */
  plhs[OUT_LOG] = mxCreateDoubleMatrix(steps, LOG_COLUMNS, mxREAL);
  WALL_LOOP_RUN(mxGetPr(plhs[OUT_LOG]), steps, &state, &params, T, &sensors, &controller);

  if (nlhs == OUTPUT_COUNT) {
    plhs[OUT_STATE] = mxCreateDoubleMatrix(VEHICLE_STATE_COUNT, 1, mxREAL);
    VEHICLE_STATE_TO_ARRAY(mxGetPr(plhs[OUT_STATE]), &state);
  }
}
