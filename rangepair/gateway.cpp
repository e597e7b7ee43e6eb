/*
** gateway.cpp -- the MATLAB entry point of rangepair and the owner of its
** map.
**
** [Range, Angle, Valid] = rangepair(x, y, theta, Walls, Arcs, RangeLimit,
** Spacing, Reach).  Every call checks its argument counts and then every
** input, before it reads or writes anything, so that a bad input can
** neither read past an array nor write past the world tables; then it
** rebuilds the first WallCount and ArcCount table entries from the map
** (world.h), taking a wall from the memo of the rows it was built from when
** its row is the same bits, and measures.  The tables and that memo are the
** only state that outlives a call.
*/
#include "mexhost/input_checks.h"
#include "rangepair/world.h"

#include <cmath>

namespace {

/* Positions of the inputs, counted from 0. */
enum { kInX, kInY, kInTheta, kInWalls, kInArcs, kInRangeLimit, kInSpacing, kInReach, kInputCount };

/* Positions of the outputs, counted from 0. */
enum { kOutRange, kOutAngle, kOutValid, kOutputCount };

/* The inputs' names as the help text gives them, by position. */
const char *const kInputNames[kInputCount] = {"x", "y", "theta", "Walls", "Arcs", "RangeLimit", "Spacing", "Reach"};

/* The gateway for the checks: exactly eight inputs and three outputs; its
** errors are "rangepair:nargin", "rangepair:nargout" and "rangepair:input". */
const MEX_GATEWAY kGateway = {"rangepair", kInputCount, kInputCount, kOutputCount, kOutputCount, kInputNames};

/* The wall rows of the latest calls and the records they built: a call on
** the map of an earlier one builds none of its walls again.  Only the host's
** thread, inside a rangepair call, touches it. */
RANGEPAIR_WALL_ROW_MEMO WallRows = {};

/* A new 1 x 1 real double array holding value. */
mxArray *scalar_output(double value) {
  mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(array)[0] = value;
  return array;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  MEX_CHECK_SCALAR(&inputs, kInX);
  MEX_CHECK_SCALAR(&inputs, kInY);
  MEX_CHECK_SCALAR(&inputs, kInTheta);
  RANGEPAIR_CHECK_MAP(&inputs, kInWalls, RANGEPAIR_WALL_COLUMNS);
  RANGEPAIR_CHECK_MAP(&inputs, kInArcs, RANGEPAIR_ARC_COLUMNS);
  MEX_CHECK_SCALAR(&inputs, kInRangeLimit);
  MEX_CHECK_SCALAR(&inputs, kInSpacing);
  MEX_CHECK_SCALAR(&inputs, kInReach);

  const double x = mxGetScalar(prhs[kInX]);
  const double y = mxGetScalar(prhs[kInY]);
  const double theta = mxGetScalar(prhs[kInTheta]);
  const double *walls = mxGetPr(prhs[kInWalls]);
  const double *arcs = mxGetPr(prhs[kInArcs]);
  const double RangeLimit = mxGetScalar(prhs[kInRangeLimit]);
  const double Spacing = mxGetScalar(prhs[kInSpacing]);
  const double Reach = mxGetScalar(prhs[kInReach]);

  RANGEPAIR_LOAD_WALLS_MEMO(&RANGEPAIR_WORLD_MAP, &WallRows, walls, mxGetM(prhs[kInWalls]));
  RANGEPAIR_LOAD_ARCS(&RANGEPAIR_WORLD_MAP, arcs, mxGetM(prhs[kInArcs]));

  /* What a call returns when a sensor saw nothing: the measurement leaves
  ** both untouched then. */
  double Range = NAN;
  double Angle = NAN;
  const int valid = SENSOR_PAIR_MEASURE(&RANGEPAIR_WORLD_MAP, &Range, &Angle, x, y, theta, RangeLimit, Spacing, Reach);

  plhs[kOutRange] = scalar_output(Range);
  plhs[kOutAngle] = scalar_output(Angle);
  plhs[kOutValid] = scalar_output(valid != 0 ? 1.0 : 0.0);
}
