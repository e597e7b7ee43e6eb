/*
** filled_result.cpp -- the host's floor for the peak memory of a call that
** returns a large result (the wall-following loop's log).
**
** Y = filled_result(rows, columns) returns a new rows x columns array of
** ones.  Every element is written, as the loop writes its log, so that
** every page of the result is resident; what the process's memory peaks at
** during a call of it is the result and whatever copy of it the host makes
** on the way back.  Keeps nothing between calls.
*/
#include "mexhost/mexhost.h"

#include <cstddef>

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  const mwSize rows = mwSize(mxGetScalar(prhs[0]));
  const mwSize columns = mwSize(mxGetScalar(prhs[1]));
  plhs[0] = mxCreateDoubleMatrix(rows, columns, mxREAL);
  double *elements = mxGetPr(plhs[0]);
  for (size_t k = 0; k < size_t(rows) * size_t(columns); ++k) elements[k] = 1.0;
}
