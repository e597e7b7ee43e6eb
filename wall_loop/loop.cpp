/*
** loop.cpp -- the wall-following loop in one call.
**
** Every number goes through the same operations, in the same order, as in
** the Octave loop with the MEX files: the measurement and the model step
** are rangepair's and velostep's own code, the look-up is lut_lookup's,
** and the few operations of the loop itself (Range - d_set, u_base +-
** deltaw, (n - 1) T, lost + 1) are single double operations.  The lost
** counter is a double, as in Octave, so that its comparison with
** hold_samples is the same for every value of hold_samples.  The
** statistics take |Range - d_set| from the same difference the look-up is
** given, so they are the Octave summary's numbers over the full log.
** The checks for divergence and contact read the state and write only the
** statistics, so the periods they let through keep every bit.
*/
#include "loop.h"

#include "interrupt.h"
#include "contact.h"
#include "lookup.h"
#include "measure.h"

#include <cmath>

namespace {

/* Periods between two interrupt polls: about 2.5 ms of the loop at 2.4 us a
** period, against a poll of one load. */
const size_t kInterruptPollPeriods = 1024;

/* Counts one period into the statistics; error is |Range - d_set|, lost
** the periods without a valid measurement up to this one. */
void count_period(WALL_LOOP_STATS *s, bool valid, bool settled, double error, double lost) {
  s->Steps = s->Steps + 1.0;
  if (!valid) {
    if (lost > s->LongestLost) s->LongestLost = lost;
    return;
  }
  s->Valid = s->Valid + 1.0;
  if (!settled) return;
  s->Settled = s->Settled + 1.0;
  /* Summed in period order, as Octave's sum over the logged errors does. */
  s->ErrorSum = s->ErrorSum + error;
  if (s->Settled == 1.0 || error > s->WorstError) s->WorstError = error;
}

/* Whether every component of the state is finite. */
bool state_finite(VEHICLE_STATE *pState) {
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k)
    if (!std::isfinite(*VEHICLE_STATE_COMPONENT(pState, k))) return false;
  return true;
}

/* Records the body's first contact, in period n (from 1), when there is
** one at the state's position; returns whether there was. */
bool note_contact(WALL_LOOP_STATS *s, const VEHICLE_STATE *pState, double radius, size_t n) {
  CONTACT c;
  if (!CONTACT_FIRST(&c, WallTable, size_t(WallCount), ArcTable, size_t(ArcCount), pState->X1, pState->X2, radius))
    return false;
  s->CollisionStep = double(n);
  s->CollisionKind = c.Kind;
  s->CollisionIndex = double(c.Index);
  s->CollisionX = pState->X1;
  s->CollisionY = pState->X2;
  return true;
}

/* Writes row n / Every of the log for period n (from 0). */
void log_period(const WALL_LOG *pLog, size_t n, double time, VEHICLE_STATE *pState, double Range, double Angle,
                int valid, double u1, double u2, double deltaw) {
  const size_t rows = pLog->Rows;
  double *row = pLog->Data + n / pLog->Every;
  row[LOG_TIME * rows] = time;
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) row[(LOG_X1 + k - 1) * rows] = *VEHICLE_STATE_COMPONENT(pState, k);
  row[LOG_RANGE * rows] = Range;
  row[LOG_ANGLE * rows] = Angle;
  row[LOG_VALID * rows] = valid != 0 ? 1.0 : 0.0;
  row[LOG_U1 * rows] = u1;
  row[LOG_U2 * rows] = u2;
  row[LOG_DELTAW * rows] = deltaw;
}

} // namespace

void WALL_LOOP_RUN(const WALL_LOG *pLog, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams,
                   double T, const WALL_SENSORS *pSensors, const WALL_CONTROLLER *pController, double SettleTime,
                   const WALL_BODY *pBody, WALL_LOOP_STATS *pStats) {
  const WALL_CONTROLLER *c = pController;
  *pStats = WALL_LOOP_STATS{0.0, 0.0, 0.0, 0.0, NAN, 0.0, NAN, NAN, CONTACT_NONE, NAN, NAN, NAN};
  /* A negative radius touches nothing in CONTACT_FIRST; skipping the call
  ** saves its time, not a result. */
  bool check_contact = pBody->Radius >= 0.0;
  double deltaw = 0.0;
  double lost = 0.0;
  size_t n = 0;
  for (; n < Steps; ++n) {
    if (n % kInterruptPollPeriods == 0) MEX_END_CALL_IF_INTERRUPTED("wall_loop");
    if (!state_finite(pState)) break;
    /* Only the first contact is recorded. */
    const bool stop = check_contact && note_contact(pStats, pState, pBody->Radius, n + 1) && pBody->StopAtContact;
    if (pStats->CollisionKind != CONTACT_NONE) check_contact = false;
    /* What rangepair returns when a sensor saw nothing. */
    double Range = NAN;
    double Angle = NAN;
    const int valid = SENSOR_PAIR_MEASURE(&Range, &Angle, pState->X1, pState->X2, pState->X3,
                                          pSensors->RangeLimit, pSensors->Spacing, pSensors->Reach);
    const double gama = Range - c->d_set;
    if (valid) {
      deltaw = LUT_LOOKUP(c->Table, c->TableRows, gama, Angle, c->GamaMax, c->TetaMax);
      lost = 0.0;
    } else {
      lost = lost + 1.0;
      if (lost > c->hold_samples) deltaw = c->u_search;
    }
    const double u1 = c->u_base + deltaw;
    const double u2 = c->u_base - deltaw;
    const double time = double(n) * T;
    count_period(pStats, valid != 0, time >= SettleTime, std::fabs(gama), lost);
    if (n % pLog->Every == 0) log_period(pLog, n, time, pState, Range, Angle, valid, u1, u2, deltaw);
    if (stop) return;

    VEHICLE_FUSED_STEP(pState, pParams, u1, u2, T);
  }
  /* Period n + 1 would have started from this state (n = Steps: the state
  ** after the last period). */
  if (!state_finite(pState)) pStats->DivergedStep = double(n) + 1.0;
}
