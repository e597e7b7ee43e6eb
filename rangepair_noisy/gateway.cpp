/*
** gateway.cpp -- the MATLAB entry point of rangepair_noisy: rangepair
** with errors added to the two sensors' readings.
**
** [Range, Angle, Valid] = rangepair_noisy(x, y, theta, Walls, Arcs,
** RangeLimit, Spacing, Reach, e_rear, e_front): e_rear is added to the rear
** sensor's reading and e_front to the front one's before the pair forms
** Range and Angle and applies its validity rules to them
** (SENSOR_PAIR_MEASURE_WITH_ERRORS), so that the toolkit's Octave loop
** measures with seeded noise exactly as the compiled loop does.  Checks
** and messages are rangepair's; the map is the call's own, nothing
** outlives a call.
*/
#include "host_memory.h"
#include "input_checks.h"
#include "world.h"

#include <cmath>

namespace {

enum { kInX, kInY, kInTheta, kInWalls, kInArcs, kInRangeLimit, kInSpacing, kInReach, kInRearError, kInFrontError,
       kInputCount };

enum { kOutRange, kOutAngle, kOutValid, kOutputCount };

const char *const kInputNames[kInputCount] = {"x",          "y",       "theta", "Walls",  "Arcs",
                                              "RangeLimit", "Spacing", "Reach", "e_rear", "e_front"};

const MEX_GATEWAY kGateway = {"rangepair_noisy", kInputCount,  "Sao necessarias 10 variaves de entrada.",
                              kOutputCount,      kOutputCount, "Sao necessarias 3 variaves de saida.",
                              kInputNames,       kInputCount};

void set_scalar_output(mxArray **slot, double value) {
  *slot = MEX_CREATE_DOUBLE_MATRIX("rangepair_noisy", 1, 1);
  mxGetPr(*slot)[0] = value;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  for (int input = kInX; input <= kInTheta; ++input) MEX_CHECK_SCALAR(&inputs, input);
  CHECK_MAP(&inputs, kInWalls, WALL_COLUMNS);
  CHECK_MAP(&inputs, kInArcs, ARC_COLUMNS);
  for (int input = kInRangeLimit; input <= kInFrontError; ++input) MEX_CHECK_SCALAR(&inputs, input);

  SENSOR_MAP map;
  LOAD_WALLS(&map, mxGetPr(prhs[kInWalls]), mxGetM(prhs[kInWalls]));
  LOAD_ARCS(&map, mxGetPr(prhs[kInArcs]), mxGetM(prhs[kInArcs]));
  const SENSOR_READING_ERRORS errors = {mxGetScalar(prhs[kInRearError]), mxGetScalar(prhs[kInFrontError])};
  double Range = NAN;
  double Angle = NAN;
  const int valid = SENSOR_PAIR_MEASURE_WITH_ERRORS(
      &map, &Range, &Angle, mxGetScalar(prhs[kInX]), mxGetScalar(prhs[kInY]), mxGetScalar(prhs[kInTheta]),
      mxGetScalar(prhs[kInRangeLimit]), mxGetScalar(prhs[kInSpacing]), mxGetScalar(prhs[kInReach]), &errors);
  set_scalar_output(&plhs[kOutRange], Range);
  set_scalar_output(&plhs[kOutAngle], Angle);
  set_scalar_output(&plhs[kOutValid], valid != 0 ? 1.0 : 0.0);
}
