/*
** gateway.cpp -- the MATLAB entry point of lut_lookup.
**
** d = lut_lookup(LUT, Gama, Teta, GamaMax, TetaMax).  Every call checks its
** argument counts (inputs first), then every input, before it reads
** anything, so that no table shape can make it read past the array; then
** it interpolates once and returns d as a new 1 x 1 array.  Nothing is kept
** between calls.
*/
#include "input_checks.h"
#include "lookup.h"

namespace {

/* Positions of the inputs, counted from 0. */
enum { IN_LUT, IN_GAMA, IN_TETA, IN_GAMA_MAX, IN_TETA_MAX, INPUT_COUNT };

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {"LUT", "Gama", "Teta", "GamaMax", "TetaMax"};

/* The gateway for the checks: exactly five inputs and at most one output,
** d, also as ans of a statement; its errors are "lut_lookup:nargin",
** "lut_lookup:nargout" and "lut_lookup:input". */
const MEX_GATEWAY GATEWAY = {"lut_lookup", INPUT_COUNT, "Sao necessarias 5 variaves de entrada.",
                             0,            1,           "E necessaria 1 variavel de saida.",
                             INPUT_NAMES};

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&GATEWAY, nlhs, nrhs, prhs);
  LUT_CHECK_TABLE(&inputs, IN_LUT);
  MEX_CHECK_SCALAR(&inputs, IN_GAMA);
  MEX_CHECK_SCALAR(&inputs, IN_TETA);
  MEX_CHECK_SCALAR(&inputs, IN_GAMA_MAX);
  MEX_CHECK_SCALAR(&inputs, IN_TETA_MAX);

  const double *table = mxGetPr(prhs[IN_LUT]);
  const size_t rows = mxGetM(prhs[IN_LUT]);
  const double Gama = mxGetScalar(prhs[IN_GAMA]);
  const double Teta = mxGetScalar(prhs[IN_TETA]);
  const double GamaMax = mxGetScalar(prhs[IN_GAMA_MAX]);
  const double TetaMax = mxGetScalar(prhs[IN_TETA_MAX]);

  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(plhs[0])[0] = LUT_LOOKUP(table, rows, Gama, Teta, GamaMax, TetaMax);
}
