/*
** gateway.cpp -- the MATLAB entry point of velostep.
**
** Xnew = velostep(X, P, u1, u2, T).  Every call checks its argument counts
** (inputs first), then every input, before it reads anything, so that a bad
** input can never make it read past an array; then it copies the state and
** the parameters out of the host's arrays into records of its own, runs one
** model step and returns the new state as a new 7 x 1 column.  The input
** arrays are only read, and nothing is kept between calls.
*/
#include "model.h"
#include "mexhost.h"

namespace {

/* Positions of the inputs, counted from 0. */
enum { IN_STATE, IN_PARAMS, IN_U1, IN_U2, IN_T, INPUT_COUNT };

/* Number of outputs a call must ask for. */
const int OUTPUT_COUNT = 1;

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {"X", "P", "u1", "u2", "T"};

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != INPUT_COUNT) mexErrMsgTxt("Sao necessarias 5 variaves de entrada.");
  if (nlhs != OUTPUT_COUNT) mexErrMsgTxt("E necessaria 1 variavel de saida.");

  const MEX_INPUTS inputs = {prhs, INPUT_NAMES};
  MEX_CHECK_ELEMENTS(&inputs, IN_STATE, VEHICLE_STATE_COUNT);
  MEX_CHECK_ELEMENTS(&inputs, IN_PARAMS, VEHICLE_PARAMS_COUNT);
  MEX_CHECK_SCALAR(&inputs, IN_U1);
  MEX_CHECK_SCALAR(&inputs, IN_U2);
  MEX_CHECK_SCALAR(&inputs, IN_T);

  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, mxGetPr(prhs[IN_STATE]));
  VEHICLE_PARAMS params;
  VEHICLE_PARAMS_FROM_ARRAY(&params, mxGetPr(prhs[IN_PARAMS]));

  const double u1 = mxGetScalar(prhs[IN_U1]);
  const double u2 = mxGetScalar(prhs[IN_U2]);
  const double T = mxGetScalar(prhs[IN_T]);

  VEHICLE_STEP(&state, &params, u1, u2, T);

  plhs[0] = mxCreateDoubleMatrix(VEHICLE_STATE_COUNT, 1, mxREAL);
  VEHICLE_STATE_TO_ARRAY(mxGetPr(plhs[0]), &state);
}
