/*
** gateway.cpp -- the MATLAB entry point of rangepair and the owner of its
** map.
**
** [Range, Angle, Valid] = rangepair(x, y, theta, Walls, Arcs, RangeLimit,
** Spacing, Reach).  Every call checks its argument counts and then every
** input, before it reads or writes anything, so that a bad input can
** neither read past an array nor write past the world tables; then it
** rebuilds the first WallCount and ArcCount table entries from the map
** (world.h) and measures.  The tables are the only state that outlives a
** call.
*/
#include "world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

/* Positions of the inputs, counted from 0. */
enum { IN_X, IN_Y, IN_THETA, IN_WALLS, IN_ARCS, IN_RANGE_LIMIT, IN_SPACING, IN_REACH, INPUT_COUNT };

/* Positions of the outputs, counted from 0. */
enum { OUT_RANGE, OUT_ANGLE, OUT_VALID, OUTPUT_COUNT };

/* The inputs' names as the help text gives them, by position. */
const char *const INPUT_NAMES[INPUT_COUNT] = {"x", "y", "theta", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach"};

/* A new 1 x 1 real double array holding value. */
mxArray *SCALAR_OUTPUT(double value) {
  mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(array)[0] = value;
  return array;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != INPUT_COUNT) mexErrMsgTxt("Sao necessarias 8 variaves de entrada.");
  if (nlhs != OUTPUT_COUNT) mexErrMsgTxt("Sao necessarias 3 variaves de saida.");

  const MEX_INPUTS inputs = {prhs, INPUT_NAMES};
  MEX_CHECK_SCALAR(&inputs, IN_X);
  MEX_CHECK_SCALAR(&inputs, IN_Y);
  MEX_CHECK_SCALAR(&inputs, IN_THETA);
  CHECK_MAP(&inputs, IN_WALLS, WALL_COLUMNS);
  CHECK_MAP(&inputs, IN_ARCS, ARC_COLUMNS);
  MEX_CHECK_SCALAR(&inputs, IN_RANGE_LIMIT);
  MEX_CHECK_SCALAR(&inputs, IN_SPACING);
  MEX_CHECK_SCALAR(&inputs, IN_REACH);

  const double x = mxGetScalar(prhs[IN_X]);
  const double y = mxGetScalar(prhs[IN_Y]);
  const double theta = mxGetScalar(prhs[IN_THETA]);
  const double *walls = mxGetPr(prhs[IN_WALLS]);
  const double *arcs = mxGetPr(prhs[IN_ARCS]);
  const double RangeLimit = mxGetScalar(prhs[IN_RANGE_LIMIT]);
  const double Spacing = mxGetScalar(prhs[IN_SPACING]);
  const double Reach = mxGetScalar(prhs[IN_REACH]);

  LOAD_WALLS(walls, mxGetM(prhs[IN_WALLS]));
  LOAD_ARCS(arcs, mxGetM(prhs[IN_ARCS]));

  /* What a call returns when a sensor saw nothing: the measurement leaves
  ** both untouched then. */
  double Range = NAN;
  double Angle = NAN;
  const int valid = SENSOR_PAIR_MEASURE(&Range, &Angle, x, y, theta, RangeLimit, Spacing, Reach);

  plhs[OUT_RANGE] = SCALAR_OUTPUT(Range);
  plhs[OUT_ANGLE] = SCALAR_OUTPUT(Angle);
  plhs[OUT_VALID] = SCALAR_OUTPUT(valid != 0 ? 1.0 : 0.0);
}
