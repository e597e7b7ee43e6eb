/*
** table_check.cpp -- the check of a table input: the part of the look-up
** that reads a host array, so it is built per host while the interpolation
** (interpolation.cpp) is built once.
*/
#include "lut_lookup/interpolation.h"

#include "mexhost/input_checks.h"

void LUT_LOOKUP_CHECK_TABLE(const MEX_INPUTS *inputs, int input) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  const size_t rows = mxGetM(inputs->prhs[input]);
  if (rows < LUT_LOOKUP_MIN_ROWS) MEX_REJECT_INPUT(inputs, input, "ter ao menos %d linhas.", int(LUT_LOOKUP_MIN_ROWS));
  if (mxGetN(inputs->prhs[input]) < rows)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos tantas colunas quanto linhas.");
}
