/*
** batch.h -- many wall-following runs at once, on a pool of threads.
**
** Each run is one WALL_LOOP_RUN (loop.h) on records of its own: its state,
** its statistics, its log and its failure report are written by the one
** thread that runs it and read by the caller only after every thread has
** ended.  What runs share is only read while they run: the maps, the
** tables and the parameters, made by the caller before the pool starts.
** So a run's log and statistics are those of the run alone, bit for bit,
** whatever the number of threads and the order in which runs finish.
**
** The threads never call the host: a failure of the matrix library in a
** run is trapped (NUMBRA_CALL_TRAPPED) and becomes that run's failure, and
** a stop request reaches the runs through a flag the pool's threads poll
** every WALL_LOOP_POLL_PERIODS periods.  The caller's thread waits meanwhile,
** asking its own poll whether to stop every few milliseconds, so it can
** forward an interrupt request of the host.
*/
#ifndef WALL_BATCH_BATCH_H
#define WALL_BATCH_BATCH_H

#include "wall_loop/loop.h"
#include "numbra/numbra.h"

#include <cstddef>

/* Where a run stands. */
enum { WALL_BATCH_RUN_PENDING, WALL_BATCH_RUN_DONE, WALL_BATCH_RUN_FAILED };

/* One run: its inputs, then what the pool writes. */
typedef struct {
  WALL_LOOP_LOG Log;                 /* Data null: no log */
  size_t Steps;                 /* periods to simulate */
  VEHICLE_STATE Start;          /* the state at the first period's start */
  VEHICLE_PARAMS Params;
  double T;                     /* sample period, s */
  const RANGEPAIR_SENSOR_MAP *Map;        /* shared, only read */
  WALL_LOOP_SENSORS Sensors;
  WALL_LOOP_CONTROLLER Controller;   /* its Table shared, only read */
  WALL_LOOP_NOISE Noise;
  double SettleTime;
  WALL_LOOP_BODY Body;               /* the contact check */
  /* Written by the run's thread: */
  VEHICLE_STATE State;          /* the state after the last period simulated */
  WALL_LOOP_STATS Stats;
  int Status;                   /* WALL_BATCH_RUN_PENDING, _DONE or _FAILED */
  NUMBRA_FAILURE Failure;       /* the library's report when failed */
} WALL_BATCH_RUN;

/* The caller's poll while the pool runs: non-zero asks every run to stop. */
typedef int (*WALL_BATCH_STOP)(void *context);

/*
** WALL_BATCH_RUN_ALL runs every pending run of runs[0 .. count - 1] on at
** most threads threads (at least one; never more than the pending runs).
** A run that was pending when the pool started is done or failed when it
** returns 1, its log's rows not simulated NaN
** (WALL_LOOP_LOG_BLANK_UNSIMULATED).  When stop (context) answers non-zero
** (asked about every few milliseconds), every run still going stops at its next poll and goes
** back to pending, with its outputs to be overwritten by a later call, and
** the call returns 0 once every thread has ended.  Returns -1 when not even
** one thread could be started (nothing ran).
*/
int WALL_BATCH_RUN_ALL(WALL_BATCH_RUN *runs, size_t count, unsigned threads, WALL_BATCH_STOP stop, void *context);

#endif /* WALL_BATCH_BATCH_H */
