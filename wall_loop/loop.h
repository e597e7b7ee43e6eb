/*
** loop.h -- the wall-following loop in one call: the sensor pair, the
** table look-up, the lost-wall rule and the model step, period after
** period, with a log of every period.
**
** The loop is the toolkit's Octave loop (wall_following) written out, so
** both give the same log to the last bit.  In every sample period n
** (counted from 0), with X the state at its start:
**   [Range, Angle, Valid] = the sensor pair at (X1, X2, X3), Range and
**                           Angle NaN when a sensor saw nothing;
**   when Valid: deltaw = look-up (Range - d_set, Angle), lost = 0;
**   else: lost = lost + 1 and, when lost > hold_samples, deltaw = u_search
**         (otherwise deltaw keeps its value);
**   u1 = u_base + deltaw, u2 = u_base - deltaw;
**   log row n = [n T, X1 .. X7, Range, Angle, Valid, u1, u2, deltaw];
**   X = the model step of X over T with u1, u2.
** deltaw and lost start at 0.  The log may keep only every k-th row
** (WALL_LOOP_LOG); the counts of WALL_LOOP_STATS cover every period.
**
** Two checks come first in every period, on the state at its start (the
** state its log row shows), before the measurement:
**   divergence  a state with a component that is not finite ends the run
**               before period n, which is not simulated; the state after
**               the last period is checked too;
**   contact     the robot's body, a disc around (X1, X2), against the map
**               (CONTACT_TOUCHED, which finds CONTACT_FIRST's wall or
**               arc, with the arcs' end points made once for the run);
**               the first period with a contact is recorded and, when
**               asked, the run ends after its log row, without its model
**               step.
** Neither changes a period it lets through, so a run without divergence
** or contact gives the same log whether the checks are on or not.
**
** Seeded noise (WALL_LOOP_NOISE), when asked for, enters at two places, with
** d1 .. d4 the four standard normal draws of period n (NOISE_PERIOD_DRAWS
** of the run's seed and n):
**   the sensors' readings: RangeNoise d1 is added to the rear sensor's
**     reading and RangeNoise d2 to the front one's, before the pair forms
**     Range and Angle and applies its validity rules to them
**     (RANGEPAIR_SENSOR_PAIR_MEASURE_WITH_ERRORS);
**   the inputs: u1 = (u_base + deltaw) + InputNoise d3 and u2 = (u_base -
**     deltaw) + InputNoise d4, logged as applied; deltaw is logged without
**     noise.
** A standard deviation of 0 adds nothing at its place, not even 0.0, so a
** run without noise gives the log of the loop above bit for bit.
**
** Nothing a run uses outlives it or is shared with another run but what
** it only reads (the map, the parameters, the table): runs may go on
** several threads at once.
*/
#ifndef WALL_LOOP_LOOP_H
#define WALL_LOOP_LOOP_H

#include "contact/contact.h"
#include "rangepair/measure.h"
#include "velostep/model.h"

#include <cstddef>
#include <cstdint>

/* Columns of the log, counted from 0. */
enum {
  WALL_LOOP_LOG_TIME,                                             /* n T */
  WALL_LOOP_LOG_X1, WALL_LOOP_LOG_X2, WALL_LOOP_LOG_X3, WALL_LOOP_LOG_X4, /* the state at the period's start */
  WALL_LOOP_LOG_X5, WALL_LOOP_LOG_X6, WALL_LOOP_LOG_X7,
  WALL_LOOP_LOG_RANGE, WALL_LOOP_LOG_ANGLE, WALL_LOOP_LOG_VALID,  /* the measurement */
  WALL_LOOP_LOG_U1, WALL_LOOP_LOG_U2, WALL_LOOP_LOG_DELTAW,       /* the drive inputs and their difference */
  WALL_LOOP_LOG_COLUMNS
};

/* The sensor pair's geometry, as rangepair takes it; lengths in the map's unit. */
typedef struct {
  double RangeLimit; /* |Range| must be below it for a valid measurement */
  double Spacing;    /* distance between the two sensors along the heading */
  double Reach;      /* how far each beam reaches to either side */
} WALL_LOOP_SENSORS;

/* The controller: FUZGRID's table and the rules around it. */
typedef struct {
  const double *Table;  /* the table, column-major, TableRows x (at least TableRows), in volts */
  size_t TableRows;     /* its rows, at least LUT_LOOKUP_MIN_ROWS */
  double d_set;         /* distance to keep from the wall; Gama = Range - d_set */
  double GamaMax;       /* scale of Gama the table spans */
  double TetaMax;       /* scale of Teta (the wall angle) the table spans, radians */
  double u_base;        /* drive input of both wheels on a straight course */
  double u_search;      /* difference used once the wall is lost for longer than hold_samples */
  double hold_samples;  /* invalid periods that keep the last difference */
} WALL_LOOP_CONTROLLER;

/* A run's seeded noise; all zero for none. */
typedef struct {
  double RangeNoise; /* standard deviation added to each sensor's reading, in the map's unit */
  double InputNoise; /* standard deviation added to u1 and to u2, volts */
  uint64_t Seed;     /* 0 .. NOISE_LARGEST_COUNT; the draws depend on it and the period only */
} WALL_LOOP_NOISE;

/* How a loop learns that it must stop: every WALL_LOOP_POLL_PERIODS periods,
** from period 0 on, it calls Stop (Context); a non-zero answer ends the
** loop before that period.  Stop may instead end the MEX call itself. */
typedef struct {
  int (*Stop)(void *Context);
  void *Context;
} WALL_LOOP_STOP_POLL;

/* Periods between two polls: about 2.5 ms of the loop at 2.4 us a
** period, against a poll of one load. */
const size_t WALL_LOOP_POLL_PERIODS = 1024;

/* Where the loop writes its log: the rows of periods 0, Every, 2 Every, ...
** (n counted from 0), so Rows = ceil(Steps / Every); with Every = 1 a row
** for every period. */
typedef struct {
  double *Data; /* Rows x WALL_LOOP_LOG_COLUMNS doubles, column-major: (row, column) at row + column * Rows;
                   null: nothing is logged */
  size_t Rows;  /* ceil(Steps / Every) */
  size_t Every; /* at least 1 */
} WALL_LOOP_LOG;

/* The robot's body for the contact check. */
typedef struct {
  double Radius;     /* of the disc around (X1, X2), in the map's unit; negative: no check */
  int StopAtContact; /* 1: the run ends with the first period in contact */
} WALL_LOOP_BODY;

/* What the loop counts over every period it simulates, logged or not.
** Periods are counted from 1 in the fields that name one. */
typedef struct {
  double Steps;          /* periods simulated */
  double Valid;          /* periods with a valid measurement */
  double Settled;        /* valid periods whose time n T is at least the settle time */
  double ErrorSum;       /* sum of |Range - d_set| over the settled periods, in period order */
  double WorstError;     /* the largest of those; NaN while there is none */
  double LongestLost;    /* most consecutive periods without a valid measurement */
  double DivergedStep;   /* the period whose starting state is not finite (Steps + 1: the
                            state after the last one); NaN when every state is finite */
  double CollisionStep;  /* the first period whose starting position is in contact; NaN: none */
  int CollisionKind;     /* CONTACT_WALL or CONTACT_ARC; CONTACT_NONE without a contact */
  double CollisionIndex; /* the row of that wall or arc, from 1; NaN without a contact */
  double CollisionX;     /* X1 and X2 of that period's state; NaN without a contact */
  double CollisionY;
} WALL_LOOP_STATS;

/*
** WALL_LOOP_RUN runs the loop for at most Steps sample periods: fewer when
** a state is not finite or the body stops at a contact.
**   pLog         out: its Data, as WALL_LOOP_LOG lays it out, for the periods
**                simulated; the rows of the periods that were not are
**                left as they were.
**   pState       in: the state at the first period's start; out: the
**                state after the last period simulated (the one found not
**                finite, or the state of the contact period when the run
**                stopped there).
**   pParams      the model's parameters, only read.
**   T            sample period.
**   pMap         the walls and arcs the sensors see, only read.
**   pSensors, pController  only read.
**   pNoise       the run's noise; null for none.
**   SettleTime   errors count from the periods with n T >= SettleTime.
**   pBody        the body for the contact check, only read.
**   pStats       out: the counts over every period simulated.
**   pPoll        asked whether to stop (WALL_LOOP_STOP_POLL).
** Returns 1 when the loop ended by itself (every period ran, a state was
** not finite, or the body stopped at a contact), 0 when the poll stopped
** it (pStats->Steps periods ran then).  The contact check reads pMap too.
** A model step that fails ends the MEX call through the library's report,
** as velostep's does, unless the caller traps the library's failures
** (NUMBRA_CALL_TRAPPED); the loop itself allocates nothing.  The step's
** factors of the parameters are formed once, in the first period's model
** step: a singular M fails there, after that period's log row and counts,
** and a run that ends before any model step never inverts M.
*/
int WALL_LOOP_RUN(const WALL_LOOP_LOG *pLog, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams,
                  double T, const RANGEPAIR_SENSOR_MAP *pMap, const WALL_LOOP_SENSORS *pSensors,
                  const WALL_LOOP_CONTROLLER *pController, const WALL_LOOP_NOISE *pNoise, double SettleTime,
                  const WALL_LOOP_BODY *pBody, WALL_LOOP_STATS *pStats, const WALL_LOOP_STOP_POLL *pPoll);

/* The statistics as the gateways return them: WALL_LOOP_STATS_FIELDS names
** them, WALL_LOOP_STATS_VALUES gives their values in that order (the contact's
** kind as CONTACT_WALL or CONTACT_ARC, NaN without a contact). */
enum { WALL_LOOP_STATS_FIELD_COUNT = 12 };
extern const char *const WALL_LOOP_STATS_FIELDS[WALL_LOOP_STATS_FIELD_COUNT];
void WALL_LOOP_STATS_VALUES(double values[WALL_LOOP_STATS_FIELD_COUNT], const WALL_LOOP_STATS *pStats);

/* WALL_LOOP_LOG_BLANK_UNSIMULATED sets the rows of the periods from simulated
** on (counted from 0) to NaN: the log of a run that ended early.  Nothing
** without a log (Data null). */
void WALL_LOOP_LOG_BLANK_UNSIMULATED(const WALL_LOOP_LOG *pLog, size_t simulated);

#endif /* WALL_LOOP_LOOP_H */
