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
#include "mexhost/input_checks.h"
#include "velostep/model.h"

namespace {

/* Positions of the inputs, counted from 0. */
enum { kInState, kInParams, kInU1, kInU2, kInT, kInputCount };

/* The inputs' names as the help text gives them, by position. */
const char *const kInputNames[kInputCount] = {"X", "P", "u1", "u2", "T"};

/* The gateway for the checks: exactly five inputs and one output; its
** errors are "velostep:nargin", "velostep:nargout" and "velostep:input". */
const MEX_GATEWAY kGateway = {"velostep", kInputCount, kInputCount, 1, 1, kInputNames};

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  MEX_CHECK_ELEMENTS(&inputs, kInState, VEHICLE_STATE_COUNT);
  MEX_CHECK_ELEMENTS(&inputs, kInParams, VEHICLE_PARAMS_COUNT);
  MEX_CHECK_SCALAR(&inputs, kInU1);
  MEX_CHECK_SCALAR(&inputs, kInU2);
  MEX_CHECK_SCALAR(&inputs, kInT);

  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, mxGetPr(prhs[kInState]));
  VEHICLE_PARAMS params;
  VEHICLE_PARAMS_FROM_ARRAY(&params, mxGetPr(prhs[kInParams]));

  const double u1 = mxGetScalar(prhs[kInU1]);
  const double u2 = mxGetScalar(prhs[kInU2]);
  const double T = mxGetScalar(prhs[kInT]);

  VEHICLE_STEP(&state, &params, u1, u2, T);

  plhs[0] = mxCreateDoubleMatrix(VEHICLE_STATE_COUNT, 1, mxREAL);
  VEHICLE_STATE_TO_ARRAY(mxGetPr(plhs[0]), &state);
}
