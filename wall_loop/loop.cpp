/*
** loop.cpp -- the wall-following loop in one call.
**
** Every number goes through the same operations, in the same order, as in
** the Octave loop with the MEX files: the measurement and the model step
** are rangepair's and velostep's own code, the look-up is lut_lookup's,
** and the few operations of the loop itself (Range - d_set, u_base +-
** deltaw, (n - 1) T, lost + 1) are single double operations.  The lost
** counter is a double, as in Octave, so that its comparison with
** hold_samples is the same for every value of hold_samples.
*/
#include "loop.h"

#include "lookup.h"
#include "measure.h"

#include <cmath>

void WALL_LOOP_RUN(double *Log, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams,
                   double T, const WALL_SENSORS *pSensors, const WALL_CONTROLLER *pController) {
  const WALL_CONTROLLER *c = pController;
  double deltaw = 0.0;
  double lost = 0.0;
  for (size_t n = 0; n < Steps; ++n) {
    /* What rangepair returns when a sensor saw nothing. */
    double Range = NAN;
    double Angle = NAN;
    const int valid = SENSOR_PAIR_MEASURE(&Range, &Angle, pState->X1, pState->X2, pState->X3,
                                          pSensors->RangeLimit, pSensors->Spacing, pSensors->Reach);
    if (valid) {
      deltaw = LUT_LOOKUP(c->Table, c->TableRows, Range - c->d_set, Angle, c->GamaMax, c->TetaMax);
      lost = 0.0;
    } else {
      lost = lost + 1.0;
      if (lost > c->hold_samples) deltaw = c->u_search;
    }
    const double u1 = c->u_base + deltaw;
    const double u2 = c->u_base - deltaw;

    double *row = Log + n;
    row[LOG_TIME * Steps] = double(n) * T;
    for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k)
      row[(LOG_X1 + k - 1) * Steps] = *VEHICLE_STATE_COMPONENT(pState, k);
    row[LOG_RANGE * Steps] = Range;
    row[LOG_ANGLE * Steps] = Angle;
    row[LOG_VALID * Steps] = valid != 0 ? 1.0 : 0.0;
    row[LOG_U1 * Steps] = u1;
    row[LOG_U2 * Steps] = u2;
    row[LOG_DELTAW * Steps] = deltaw;

    VEHICLE_FUSED_STEP(pState, pParams, u1, u2, T);
  }
}
