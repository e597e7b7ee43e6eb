/*
** input_checks.cpp -- the gateways' checks of their inputs, with one
** wording for every input error.
*/
#include "mexhost.h"

#include <cstdio>
#include <cstdlib>

namespace {

/* The text of the current call's input error; static, since the call ends
** in mexErrMsgTxt and a local would be gone by the time the host shows it. */
char input_error[160];

} // namespace

void MEX_REJECT_INPUT(const MEX_INPUTS *inputs, int input, const char *requirement, int limit) {
  int length = std::snprintf(input_error, sizeof input_error, "A entrada %d (%s) deve ", input + 1,
                             inputs->names[input]);
  std::snprintf(input_error + length, sizeof input_error - size_t(length), requirement, limit);
  mexErrMsgTxt(input_error);
  /* mexErrMsgTxt ends the call; should a host ever return from it, nothing
  ** may read the input just rejected. */
  std::abort();
}

void MEX_CHECK_REAL_DOUBLE(const MEX_INPUTS *inputs, int input) {
  const mxArray *array = inputs->prhs[input];
  if (!mxIsDouble(array) || mxIsComplex(array) || mxIsSparse(array))
    MEX_REJECT_INPUT(inputs, input, "ser double, real e nao esparsa.");
}

void MEX_CHECK_SCALAR(const MEX_INPUTS *inputs, int input) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  if (mxGetNumberOfElements(inputs->prhs[input]) == 0) MEX_REJECT_INPUT(inputs, input, "ter ao menos um elemento.");
}

void MEX_CHECK_ELEMENTS(const MEX_INPUTS *inputs, int input, int count) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  if (mxGetNumberOfElements(inputs->prhs[input]) < size_t(count))
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d elementos.", count);
}
