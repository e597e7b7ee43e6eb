/*
** loop.cpp -- the wall-following loop in one call.
**
** Every number goes through the same operations, in the same order, as in
** the Octave loop with the MEX files: the measurement and the model step
** are rangepair's and velostep's own code, the look-up is lut_lookup's,
** and the few operations of the loop itself (Range - d_set, u_base +-
** deltaw, (n - 1) T, lost + 1) are single double operations.  The lost
** counter is a double, as in Octave, so that its comparison with
** hold_samples is the same for every value of hold_samples.  The noise's
** products and sums are single double operations too, in the order loop.h
** gives, as in the Octave loop.  The statistics take |Range - d_set| from
** the same difference the look-up is given, so they are the Octave
** summary's numbers over the full log.  The checks for divergence and
** contact read the state and write only the statistics, so the periods
** they let through keep every bit.  The model step's factors of the
** parameters are formed once per run, not once per period: they are the
** same bits every period (the parameters do not change during a run).
*/
#include "wall_loop/loop.h"

#include "contact/contact.h"
#include "lut_lookup/interpolation.h"
#include "rangepair/measure.h"
#include "noise/noise.h"

#include <cmath>

namespace {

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
** one at the state's position; returns whether there was.  ends holds
** CONTACT_ARC_ENDS_OF of each of the map's arcs. */
bool note_contact(WALL_LOOP_STATS *s, const RANGEPAIR_SENSOR_MAP *pMap, const CONTACT_ARC_ENDS *ends,
                  const VEHICLE_STATE *pState, double radius, size_t n) {
  size_t index;
  const int kind = CONTACT_TOUCHED(&index, pMap->Walls, size_t(pMap->WallCount), pMap->Arcs, ends,
                                   size_t(pMap->ArcCount), pState->X1, pState->X2, radius);
  if (kind == CONTACT_NONE) return false;
  s->CollisionStep = double(n);
  s->CollisionKind = kind;
  s->CollisionIndex = double(index);
  s->CollisionX = pState->X1;
  s->CollisionY = pState->X2;
  return true;
}

/* Writes row n / Every of the log for period n (from 0). */
void log_period(const WALL_LOOP_LOG *pLog, size_t n, double time, VEHICLE_STATE *pState, double Range, double Angle,
                int valid, double u1, double u2, double deltaw) {
  const size_t rows = pLog->Rows;
  double *row = pLog->Data + n / pLog->Every;
  row[WALL_LOOP_LOG_TIME * rows] = time;
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) row[(WALL_LOOP_LOG_X1 + k - 1) * rows] = *VEHICLE_STATE_COMPONENT(pState, k);
  row[WALL_LOOP_LOG_RANGE * rows] = Range;
  row[WALL_LOOP_LOG_ANGLE * rows] = Angle;
  row[WALL_LOOP_LOG_VALID * rows] = valid != 0 ? 1.0 : 0.0;
  row[WALL_LOOP_LOG_U1 * rows] = u1;
  row[WALL_LOOP_LOG_U2 * rows] = u2;
  row[WALL_LOOP_LOG_DELTAW * rows] = deltaw;
}

} // namespace

int WALL_LOOP_RUN(const WALL_LOOP_LOG *pLog, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams,
                  double T, const RANGEPAIR_SENSOR_MAP *pMap, const WALL_LOOP_SENSORS *pSensors,
                  const WALL_LOOP_CONTROLLER *pController, const WALL_LOOP_NOISE *pNoise, double SettleTime,
                  const WALL_LOOP_BODY *pBody, WALL_LOOP_STATS *pStats, const WALL_LOOP_STOP_POLL *pPoll) {
  const WALL_LOOP_CONTROLLER *c = pController;
  const bool rangeNoise = pNoise != nullptr && pNoise->RangeNoise != 0.0;
  const bool inputNoise = pNoise != nullptr && pNoise->InputNoise != 0.0;
  *pStats = WALL_LOOP_STATS{0.0, 0.0, 0.0, 0.0, NAN, 0.0, NAN, NAN, CONTACT_NONE, NAN, NAN, NAN};
  /* A negative radius touches nothing in CONTACT_TOUCHED; skipping the call
  ** saves its time, not a result. */
  bool check_contact = pBody->Radius >= 0.0;
  /* What the contact check needs of each arc alone, made once for the run
  ** (the map does not change during it), on this run's own stack.  The check
  ** runs on finite states only, but the map may hold any value its gateway
  ** let through: CONTACT_TOUCHED finds CONTACT_FIRST's wall or arc for NaN
  ** and infinite entries too. */
  CONTACT_ARC_ENDS arcEnds[RANGEPAIR_MAP_CAPACITY];
  if (check_contact)
    for (int k = 0; k < pMap->ArcCount; ++k) arcEnds[k] = CONTACT_ARC_ENDS_OF(&pMap->Arcs[k]);
  /* The model's factors of the parameters alone (VEHICLE_FUSED_PREPARE),
  ** made on this run's stack right before its first model step: a run that
  ** ends before one (no period, a state not finite at the start, a contact
  ** stop or a stop request in period 0) never inverts M, and a singular M
  ** ends the run where a step that forms them itself would, in the first
  ** period's step after that period's log row and counts. */
  VEHICLE_FUSED_FACTORS factors;
  bool prepared = false;
  double deltaw = 0.0;
  double lost = 0.0;
  size_t n = 0;
  for (; n < Steps; ++n) {
    if (n % WALL_LOOP_POLL_PERIODS == 0 && pPoll->Stop(pPoll->Context) != 0) return 0;
    if (!state_finite(pState)) break;
    /* Only the first contact is recorded. */
    const bool stop =
        check_contact && note_contact(pStats, pMap, arcEnds, pState, pBody->Radius, n + 1) && pBody->StopAtContact;
    if (pStats->CollisionKind != CONTACT_NONE) check_contact = false;
    double draws[NOISE_DRAWS];
    if (rangeNoise || inputNoise) NOISE_PERIOD_DRAWS(draws, pNoise->Seed, n);
    /* What rangepair returns when a sensor saw nothing. */
    double Range = NAN;
    double Angle = NAN;
    int valid;
    if (rangeNoise) {
      const RANGEPAIR_SENSOR_READING_ERRORS errors = {pNoise->RangeNoise * draws[NOISE_REAR_SENSOR],
                                            pNoise->RangeNoise * draws[NOISE_FRONT_SENSOR]};
      valid = RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS(pMap, &Range, &Angle, pState->X1, pState->X2, pState->X3,
                                              pSensors->RangeLimit, pSensors->Spacing, pSensors->Reach, &errors);
    } else {
      valid = SENSOR_PAIR_MEASURE(pMap, &Range, &Angle, pState->X1, pState->X2, pState->X3, pSensors->RangeLimit,
                                  pSensors->Spacing, pSensors->Reach);
    }
    const double gama = Range - c->d_set;
    if (valid) {
      deltaw = LUT_LOOKUP_INTERPOLATE(c->Table, c->TableRows, gama, Angle, c->GamaMax, c->TetaMax);
      lost = 0.0;
    } else {
      lost = lost + 1.0;
      if (lost > c->hold_samples) deltaw = c->u_search;
    }
    double u1 = c->u_base + deltaw;
    double u2 = c->u_base - deltaw;
    if (inputNoise) {
      u1 = u1 + pNoise->InputNoise * draws[NOISE_WHEEL_U1];
      u2 = u2 + pNoise->InputNoise * draws[NOISE_WHEEL_U2];
    }
    const double time = double(n) * T;
    count_period(pStats, valid != 0, time >= SettleTime, std::fabs(gama), lost);
    if (pLog->Data != nullptr && n % pLog->Every == 0)
      log_period(pLog, n, time, pState, Range, Angle, valid, u1, u2, deltaw);
    if (stop) return 1;

    if (!prepared) {
      VEHICLE_FUSED_PREPARE(&factors, pParams);
      prepared = true;
    }
    VEHICLE_FUSED_STEP_PREPARED(pState, &factors, u1, u2, T);
  }
  /* Period n + 1 would have started from this state (n = Steps: the state
  ** after the last period). */
  if (!state_finite(pState)) pStats->DivergedStep = double(n) + 1.0;
  return 1;
}

const char *const WALL_LOOP_STATS_FIELDS[WALL_LOOP_STATS_FIELD_COUNT] = {
    "steps",          "valid",           "settled",     "error_sum",   "worst_error", "longest_lost",
    "diverged_step",  "collision_step",  "collision_kind", "collision_index", "collision_x", "collision_y"};

void WALL_LOOP_STATS_VALUES(double values[WALL_LOOP_STATS_FIELD_COUNT], const WALL_LOOP_STATS *s) {
  const double kind = s->CollisionKind == CONTACT_NONE ? NAN : double(s->CollisionKind);
  const double all[WALL_LOOP_STATS_FIELD_COUNT] = {s->Steps,        s->Valid,         s->Settled,       s->ErrorSum,
                                              s->WorstError,   s->LongestLost,   s->DivergedStep,  s->CollisionStep,
                                              kind,            s->CollisionIndex, s->CollisionX,   s->CollisionY};
  for (int f = 0; f < WALL_LOOP_STATS_FIELD_COUNT; ++f) values[f] = all[f];
}

void WALL_LOOP_LOG_BLANK_UNSIMULATED(const WALL_LOOP_LOG *pLog, size_t simulated) {
  if (pLog->Data == nullptr) return;
  const size_t first = simulated == 0 ? 0 : (simulated - 1) / pLog->Every + 1;
  for (size_t c = 0; c < WALL_LOOP_LOG_COLUMNS; ++c)
    for (size_t row = first; row < pLog->Rows; ++row) pLog->Data[row + c * pLog->Rows] = NAN;
}
