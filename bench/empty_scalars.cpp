/*
** empty_scalars.cpp -- the host's floor for timing the extensions whose
** results are scalars (rangepair, lut_lookup) in Octave or MATLAB.
**
** [a, b, ...] = empty_scalars(...) takes any inputs, reads none of them
** and returns as many new 1 x 1 zeros as the call asks for (one for a
** statement).  Called with an extension's inputs and outputs, what it costs
** is what every call of that extension costs besides its work: the
** interpreter's dispatch, passing the inputs, and making and returning the
** results.  Keeps nothing between calls.
*/
#include "mexhost/mexhost.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nrhs;
  (void)prhs;
  const int results = nlhs > 0 ? nlhs : 1;
  for (int k = 0; k < results; ++k) plhs[k] = mxCreateDoubleMatrix(1, 1, mxREAL);
}
