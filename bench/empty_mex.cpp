/*
** empty_mex.cpp -- the host's floor for timing velostep in Octave or MATLAB.
**
** Xnew = empty_mex(X, P, u1, u2, T) takes velostep's five inputs, reads none
** of them and returns a new 7 x 1 column of zeros.  What a call of it costs
** is what every call of velostep costs before and after the model step: the
** interpreter's dispatch, passing five arguments, and making and returning
** the result.  Keeps nothing between calls.
*/
#include "mexhost/mexhost.h"

/* Rows of the result: the length of velostep's state. */
static const mwSize RESULT_ROWS = 7;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  (void)prhs;
  plhs[0] = mxCreateDoubleMatrix(RESULT_ROWS, 1, mxREAL);
}
