/*
** gateway.cpp -- the MATLAB entry point of rangepair_noisy: rangepair
** with errors added to the two sensors' readings.
**
** [Range, Angle, Valid] = rangepair_noisy(x, y, theta, Walls, Arcs,
** RangeLimit, Spacing, Reach, e_rear, e_front): e_rear is added to the rear
** sensor's reading and e_front to the front one's before the pair forms
** Range and Angle and applies its validity rules to them
** (RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS), so that the toolkit's Octave loop
** measures with seeded noise exactly as the compiled loop does.  Checks
** and messages are rangepair's; the map is the call's own, nothing
** outlives a call.
*/
#include "mexhost/host_memory.h"
#include "mexhost/input_checks.h"
#include "rangepair/world.h"

#include <cmath>

namespace {

enum { kInX, kInY, kInTheta, kInWalls, kInArcs, kInRangeLimit, kInSpacing, kInReach, kInRearError, kInFrontError,
       kInputCount };

enum { kOutRange, kOutAngle, kOutValid, kOutputCount };

const char *const kInputNames[kInputCount] = {"x",          "y",       "theta", "Walls",  "Arcs",
                                              "RangeLimit", "Spacing", "Reach", "e_rear", "e_front"};

const MEX_GATEWAY kGateway = {"rangepair_noisy", kInputCount, kInputCount, kOutputCount, kOutputCount, kInputNames};

void set_scalar_output(mxArray **slot, double value) {
  *slot = MEX_CREATE_DOUBLE_MATRIX("rangepair_noisy", 1, 1);
  mxGetPr(*slot)[0] = value;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  for (int input = kInX; input <= kInTheta; ++input) MEX_CHECK_SCALAR(&inputs, input);
  RANGEPAIR_CHECK_MAP(&inputs, kInWalls, RANGEPAIR_WALL_COLUMNS);
  RANGEPAIR_CHECK_MAP(&inputs, kInArcs, RANGEPAIR_ARC_COLUMNS);
  for (int input = kInRangeLimit; input <= kInFrontError; ++input) MEX_CHECK_SCALAR(&inputs, input);

  RANGEPAIR_SENSOR_MAP map;
  RANGEPAIR_LOAD_WALLS(&map, mxGetPr(prhs[kInWalls]), mxGetM(prhs[kInWalls]));
  RANGEPAIR_LOAD_ARCS(&map, mxGetPr(prhs[kInArcs]), mxGetM(prhs[kInArcs]));
  const RANGEPAIR_SENSOR_READING_ERRORS errors = {mxGetScalar(prhs[kInRearError]), mxGetScalar(prhs[kInFrontError])};
  double Range = NAN;
  double Angle = NAN;
  const int valid = RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS(
      &map, &Range, &Angle, mxGetScalar(prhs[kInX]), mxGetScalar(prhs[kInY]), mxGetScalar(prhs[kInTheta]),
      mxGetScalar(prhs[kInRangeLimit]), mxGetScalar(prhs[kInSpacing]), mxGetScalar(prhs[kInReach]), &errors);
  set_scalar_output(&plhs[kOutRange], Range);
  set_scalar_output(&plhs[kOutAngle], Angle);
  set_scalar_output(&plhs[kOutValid], valid != 0 ? 1.0 : 0.0);
}
