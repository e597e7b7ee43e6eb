/*
** input_checks.cpp -- the gateways' checks of their argument counts and
** inputs.
**
** The texts are composed in static buffers: the call ends in MEX_END_CALL,
** and a local would be gone by the time the host shows it.
*/
#include "mexhost/input_checks.h"

#include "mexhost/end_call.h"

#include <cstdarg>
#include <cstdio>

namespace {

char identifier[80];   /* "<name>:<what>" of the current call's error */
char count_error[80];  /* the text of the current call's count error */
char input_error[160]; /* the text of the current call's input error */

/* Ends the call with the identifier "<gateway's name>:<what>" and message. */
[[noreturn]] void end_call_as(const MEX_GATEWAY *gateway, const char *what, const char *message) {
  std::snprintf(identifier, sizeof identifier, "%s:%s", gateway->Name, what);
  MEX_END_CALL(identifier, message);
}

/* Ends the call with the count message for fewest .. most "variaves de
** <kind>" (the table in input_checks.h) when count lies outside them. */
void check_count(const MEX_GATEWAY *gateway, const char *what, const char *kind, int fewest, int most, int count) {
  if (count >= fewest && count <= most) return;
  if (most == 1)
    std::snprintf(count_error, sizeof count_error, "E necessaria 1 variavel de %s.", kind);
  else if (fewest == most)
    std::snprintf(count_error, sizeof count_error, "Sao necessarias %d variaves de %s.", most, kind);
  else if (fewest == 0)
    std::snprintf(count_error, sizeof count_error, "Sao permitidas no maximo %d variaves de %s.", most, kind);
  else
    std::snprintf(count_error, sizeof count_error, "Sao necessarias de %d a %d variaves de %s.", fewest, most, kind);
  end_call_as(gateway, what, count_error);
}

} // namespace

MEX_INPUTS MEX_CHECK_COUNTS(const MEX_GATEWAY *gateway, int nlhs, int nrhs, const mxArray *const prhs[]) {
  MEX_CALLED_GATEWAY = gateway;
  check_count(gateway, "nargin", "entrada", gateway->FewestInputs, gateway->InputCount, nrhs);
  check_count(gateway, "nargout", "saida", gateway->FewestOutputs, gateway->MostOutputs, nlhs);
  return MEX_INPUTS{gateway, prhs, nrhs};
}

void MEX_REJECT_INPUT(const MEX_INPUTS *inputs, int input, const char *requirement, ...) {
  int length = std::snprintf(input_error, sizeof input_error, "A entrada %d (%s) deve ", input + 1,
                             inputs->gateway->InputNames[input]);
  va_list arguments;
  va_start(arguments, requirement);
  std::vsnprintf(input_error + length, sizeof input_error - size_t(length), requirement, arguments);
  va_end(arguments);
  end_call_as(inputs->gateway, "input", input_error);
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
