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

#include <cstdio>
#include <cstdlib>

namespace {

/* Positions of the inputs, counted from 0. */
enum { IN_STATE, IN_PARAMS, IN_U1, IN_U2, IN_T, INPUT_COUNT };

/* Number of outputs a call must ask for. */
const int OUTPUT_COUNT = 1;

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {"X", "P", "u1", "u2", "T"};

/* The text of the current call's input error; static, since the call ends
** in mexErrMsgTxt and a local would be gone by the time the host shows it. */
char input_error[120];

/*
** REJECT_INPUT ends the call with the one wording of every input error:
** "A entrada <n> (<name>) deve <requirement>."
**   input        position of the input, counted from 0.
**   requirement  what the input must be or have, in Portuguese; may name
**                limit through %d.
**   limit        the number the requirement names, if any.
*/
[[noreturn]] void REJECT_INPUT(int input, const char *requirement, int limit = 0) {
  int length = std::snprintf(input_error, sizeof input_error, "A entrada %d (%s) deve ", input + 1,
                             INPUT_NAMES[input]);
  std::snprintf(input_error + length, sizeof input_error - size_t(length), requirement, limit);
  mexErrMsgTxt(input_error);
  /* mexErrMsgTxt ends the call; should a host ever return from it, nothing
  ** may read the input just rejected. */
  std::abort();
}

/* CHECK_REAL_DOUBLE rejects an input that is not a real, full, double array
** (complex, sparse, integer, logical, char, cell, struct, ...). */
void CHECK_REAL_DOUBLE(const mxArray *const prhs[], int input) {
  const mxArray *array = prhs[input];
  if (!mxIsDouble(array) || mxIsComplex(array) || mxIsSparse(array))
    REJECT_INPUT(input, "ser double, real e nao esparsa.");
}

/* CHECK_VECTOR rejects what CHECK_REAL_DOUBLE rejects, and an input with
** fewer than count elements.  Its shape does not matter: a row and a
** column are read alike. */
void CHECK_VECTOR(const mxArray *const prhs[], int input, int count) {
  CHECK_REAL_DOUBLE(prhs, input);
  if (mxGetNumberOfElements(prhs[input]) < size_t(count)) REJECT_INPUT(input, "ter ao menos %d elementos.", count);
}

/* CHECK_SCALAR rejects what CHECK_REAL_DOUBLE rejects, and an input with no
** element to read. */
void CHECK_SCALAR(const mxArray *const prhs[], int input) {
  CHECK_REAL_DOUBLE(prhs, input);
  if (mxGetNumberOfElements(prhs[input]) == 0) REJECT_INPUT(input, "ter ao menos um elemento.");
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != INPUT_COUNT) mexErrMsgTxt("Sao necessarias 5 variaves de entrada.");
  if (nlhs != OUTPUT_COUNT) mexErrMsgTxt("E necessaria 1 variavel de saida.");

  CHECK_VECTOR(prhs, IN_STATE, VEHICLE_STATE_COUNT);
  CHECK_VECTOR(prhs, IN_PARAMS, VEHICLE_PARAMS_COUNT);
  CHECK_SCALAR(prhs, IN_U1);
  CHECK_SCALAR(prhs, IN_U2);
  CHECK_SCALAR(prhs, IN_T);

  VEHICLE_STATE state;
  const double *state_in = mxGetPr(prhs[IN_STATE]);
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) *VEHICLE_STATE_COMPONENT(&state, k) = state_in[k - 1];

  VEHICLE_PARAMS params;
  const double *params_in = mxGetPr(prhs[IN_PARAMS]);
  for (int k = 1; k <= VEHICLE_PARAMS_COUNT; ++k) *VEHICLE_PARAMS_COMPONENT(&params, k) = params_in[k - 1];

  const double u1 = mxGetScalar(prhs[IN_U1]);
  const double u2 = mxGetScalar(prhs[IN_U2]);
  const double T = mxGetScalar(prhs[IN_T]);

  VEHICLE_STEP(&state, &params, u1, u2, T);

  plhs[0] = mxCreateDoubleMatrix(VEHICLE_STATE_COUNT, 1, mxREAL);
  double *state_out = mxGetPr(plhs[0]);
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) state_out[k - 1] = *VEHICLE_STATE_COMPONENT(&state, k);
}
