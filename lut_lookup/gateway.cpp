/*
** gateway.cpp -- the MATLAB entry point of lut_lookup.
**
** d = lut_lookup(LUT, Gama, Teta, GamaMax, TetaMax).  Every call checks its
** argument counts (inputs first), then every input, before it reads
** anything, so that no table shape can make it read past the array; then
** it interpolates once and returns d as a new 1 x 1 array.  Nothing is kept
** between calls.
*/
#include "mexhost/input_checks.h"
#include "lut_lookup/interpolation.h"

namespace {

/* Positions of the inputs, counted from 0. */
enum { kInLut, kInGama, kInTeta, kInGamaMax, kInTetaMax, kInputCount };

/* The inputs' names as the help text gives them, by position. */
const char *const kInputNames[kInputCount] = {"LUT", "Gama", "Teta", "GamaMax", "TetaMax"};

/* The gateway for the checks: exactly five inputs and at most one output,
** d, also as ans of a statement; its errors are "lut_lookup:nargin",
** "lut_lookup:nargout" and "lut_lookup:input". */
const MEX_GATEWAY kGateway = {"lut_lookup", kInputCount, kInputCount, 0, 1, kInputNames};

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  LUT_LOOKUP_CHECK_TABLE(&inputs, kInLut);
  MEX_CHECK_SCALAR(&inputs, kInGama);
  MEX_CHECK_SCALAR(&inputs, kInTeta);
  MEX_CHECK_SCALAR(&inputs, kInGamaMax);
  MEX_CHECK_SCALAR(&inputs, kInTetaMax);

  const double *table = mxGetPr(prhs[kInLut]);
  const size_t rows = mxGetM(prhs[kInLut]);
  const double Gama = mxGetScalar(prhs[kInGama]);
  const double Teta = mxGetScalar(prhs[kInTeta]);
  const double GamaMax = mxGetScalar(prhs[kInGamaMax]);
  const double TetaMax = mxGetScalar(prhs[kInTetaMax]);

  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(plhs[0])[0] = LUT_LOOKUP_INTERPOLATE(table, rows, Gama, Teta, GamaMax, TetaMax);
}
