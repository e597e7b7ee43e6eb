/*
** gateway.cpp -- the MATLAB entry point of wall_batch: many wall_loop runs
** in one call, on a pool of threads.
**
** [runs, stats] = wall_batch(X0, P, Settings, Walls, Arcs, Maps, Tables, threads)
**   X0        7 x N: run k's start state in column k.
**   P         14 x N: its model parameters.
**   Settings  20 x N: its scalars, by row (kSet... below): T, steps,
**             RangeLimit, Spacing, Reach, d_set, GamaMax, TetaMax, u_base,
**             u_search, hold_samples, log_every (0: no log), settle_time,
**             range_noise, input_noise, seed, body_radius, stop_at_contact
**             (as wall_loop takes them), map, table.
**   Walls     the walls of every map, stacked: W x 4 (or 0 x anything).
**   Arcs      the arcs of every map, stacked: A x 5 (or 0 x anything).
**   Maps      4 x M: map m is the Maps(2, m) walls from row Maps(1, m) of
**             Walls and the Maps(4, m) arcs from row Maps(3, m) of Arcs.
**   Tables    R x (R K): K square tables side by side, table k in columns
**             (k - 1) R + 1 .. k R.
**   threads   most threads to run on, a whole number from 1.
** runs is a 1 x N struct: log (as wall_loop's, 0 x 14 without a log) and
** report (the library's report when the run failed, as the codes of its
** characters, since the host interface here has no strings; empty when
** none).  stats is one struct of rows, element k run k's: X (7 x N, the
** final states), the fields of wall_loop's stats (WALL_LOOP_STATS_FIELDS)
** and failed (1 when the matrix library failed in the run, whose figures
** are then those of no period).
**
** The call checks every input, then refuses results larger than the memory
** rule allows, before anything is allocated; then it builds each map once,
** creates every log, and runs the runs (batch.h).  All it allocates are
** host arrays, which the host releases however the call ends.  Ctrl-C:
** the host's thread polls the host every few milliseconds; an interrupt
** request stops every run at its next poll, the threads end, and only
** then does the call end the host's way.  A signal that is not an
** interrupt lets the runs that were stopped start again from the start.
** Nothing outlives a call but the text of a refused input.
*/
#include "wall_batch/batch.h"

#include "mexhost/end_call.h"
#include "mexhost/host_memory.h"
#include "mexhost/input_checks.h"
#include "mexhost/interrupt.h"
#include "lut_lookup/interpolation.h"
#include "noise/noise.h"
#include "rangepair/world.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

/* Positions of the inputs, counted from 0. */
enum { kInState, kInParams, kInSettings, kInWalls, kInArcs, kInMaps, kInTables, kInThreads, kInputCount };

/* Rows of Settings, counted from 0. */
enum {
  kSetT, kSetSteps, kSetRangeLimit, kSetSpacing, kSetReach, kSetDSet, kSetGamaMax, kSetTetaMax, kSetUBase,
  kSetUSearch, kSetHoldSamples, kSetLogEvery, kSetSettleTime, kSetRangeNoise, kSetInputNoise, kSetSeed,
  kSetBodyRadius, kSetStopAtContact, kSetMap, kSetTable, kSettingCount
};

const char *const kSettingNames[kSettingCount] = {
    "T",           "steps",      "RangeLimit",  "Spacing",     "Reach", "d_set", "GamaMax", "TetaMax", "u_base",
    "u_search",    "hold_samples", "log_every", "settle_time", "range_noise", "input_noise", "seed",
    "body_radius", "stop_at_contact", "map", "table"};

const char *const kInputNames[kInputCount] = {"X0", "P", "Settings", "Walls", "Arcs", "Maps", "Tables", "threads"};

/* Exactly eight inputs and up to two outputs; errors "wall_batch:nargin",
** "wall_batch:nargout" and "wall_batch:input". */
const MEX_GATEWAY kGateway = {"wall_batch", kInputCount, kInputCount, 0, 2, kInputNames};

/* The fields of an element of the first output, one a run: log, report. */
const char *const kRunFields[] = {"log", "report"};

/* The fields of the second output, a row (X: a column) for every run: X,
** the statistics (WALL_LOOP_STATS_FIELDS), failed.  One struct of rows
** is handed to the host as a few arrays where a struct a run would be
** many. */
enum { kStatsX, kStatsCounts, kStatsFailed = kStatsCounts + WALL_LOOP_STATS_FIELD_COUNT, kStatsFieldCount };

void stats_fields(const char *names[kStatsFieldCount]) {
  names[kStatsX] = "X";
  for (int f = 0; f < WALL_LOOP_STATS_FIELD_COUNT; ++f) names[kStatsCounts + f] = WALL_LOOP_STATS_FIELDS[f];
  names[kStatsFailed] = "failed";
}

/* Most periods of a run and most rows between logged ones: the log's rows
** are counted in an int, as in wall_loop. */
const double kCountLimit = double(INT_MAX);

/* The most threads a call starts. */
const double kThreadLimit = 1024.0;


/* The message of a refused batch, kept until the host has shown it. */
char memory_message[400];

/* Rejects input unless it is a real double matrix of rows rows (any rows
** when rows is 0) and, when columns is not 0, columns columns. */
void check_matrix(const MEX_INPUTS *inputs, int input, size_t rows, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  const mxArray *a = inputs->prhs[input];
  if ((rows != 0 && mxGetM(a) != rows) || (columns != 0 && mxGetN(a) != columns)) {
    if (columns == 0)
      MEX_REJECT_INPUT(inputs, input, "ter %d linhas.", int(rows));
    MEX_REJECT_INPUT(inputs, input, "ter %d linhas e %d colunas.", int(rows), int(columns));
  }
}

/* Rejects the walls or arcs of the maps stacked unless they are a real
** double matrix with at least columns columns (any, without rows). */
void check_stacked_map(const MEX_INPUTS *inputs, int input, size_t columns) {
  MEX_CHECK_REAL_DOUBLE(inputs, input);
  if (mxGetM(inputs->prhs[input]) > 0 && mxGetN(inputs->prhs[input]) < columns)
    MEX_REJECT_INPUT(inputs, input, "ter ao menos %d colunas.", int(columns));
}

/* Rejects Settings when row's value in column run is not a whole number from
** least to most. */
void check_whole_setting(const MEX_INPUTS *inputs, const double *settings, size_t run, int row, double least,
                         double most) {
  const double v = settings[row + run * kSettingCount];
  if (!(v >= least && v <= most && std::floor(v) == v))
    MEX_REJECT_INPUT(inputs, kInSettings, "ter %s (linha %d) inteiro de %.0f a %.0f; a coluna %zu traz %g.",
                     kSettingNames[row], row + 1, least, most, run + 1, v);
}

/* Rejects Settings when row's value in column run is not finite and >= 0. */
void check_deviation_setting(const MEX_INPUTS *inputs, const double *settings, size_t run, int row) {
  const double v = settings[row + run * kSettingCount];
  if (!(v >= 0.0 && std::isfinite(v)))
    MEX_REJECT_INPUT(inputs, kInSettings, "ter %s (linha %d) finito e >= 0; a coluna %zu traz %g.",
                     kSettingNames[row], row + 1, run + 1, v);
}

/* Rejects Maps when a map's rows lie outside Walls or Arcs, or it holds
** more than RANGEPAIR_MAP_CAPACITY walls or arcs. */
void check_maps(const MEX_INPUTS *inputs) {
  const mxArray *maps = inputs->prhs[kInMaps];
  const double *m = mxGetPr(maps);
  const double available[2] = {double(mxGetM(inputs->prhs[kInWalls])), double(mxGetM(inputs->prhs[kInArcs]))};
  for (size_t k = 0; k < mxGetN(maps); ++k) {
    for (int part = 0; part < 2; ++part) {
      const double first = m[2 * part + 4 * k], count = m[2 * part + 1 + 4 * k];
      const bool whole = std::floor(first) == first && std::floor(count) == count;
      if (!(whole && first >= 1.0 && count >= 0.0 && count <= double(RANGEPAIR_MAP_CAPACITY) &&
            first - 1.0 + count <= available[part]))
        MEX_REJECT_INPUT(inputs, kInMaps,
                         "indicar em cada coluna de 1 a %d %s dentro de %s; a coluna %zu pede %g a partir da %g.",
                         RANGEPAIR_MAP_CAPACITY, part == 0 ? "paredes" : "arcos", part == 0 ? "Walls" : "Arcs", k + 1,
                         count, first);
    }
  }
}

/* Checks every input; returns the number of runs. */
size_t check_inputs(const MEX_INPUTS *inputs) {
  MEX_CHECK_REAL_DOUBLE(inputs, kInState);
  const size_t runs = mxGetN(inputs->prhs[kInState]);
  check_matrix(inputs, kInState, VEHICLE_STATE_COUNT, 0);
  check_matrix(inputs, kInParams, VEHICLE_PARAMS_COUNT, runs);
  check_matrix(inputs, kInSettings, kSettingCount, runs);
  check_stacked_map(inputs, kInWalls, RANGEPAIR_WALL_COLUMNS);
  check_stacked_map(inputs, kInArcs, RANGEPAIR_ARC_COLUMNS);
  check_matrix(inputs, kInMaps, 4, 0);
  check_maps(inputs);
  MEX_CHECK_REAL_DOUBLE(inputs, kInTables);
  const mxArray *tables = inputs->prhs[kInTables];
  const size_t side = mxGetM(tables);
  if (side < LUT_LOOKUP_MIN_ROWS || mxGetN(tables) % side != 0)
    MEX_REJECT_INPUT(inputs, kInTables, "ter tabelas quadradas de ao menos %d linhas lado a lado.", int(LUT_LOOKUP_MIN_ROWS));
  MEX_CHECK_SCALAR(inputs, kInThreads);
  const double threads = mxGetScalar(inputs->prhs[kInThreads]);
  if (!(threads >= 1.0 && threads <= kThreadLimit && std::floor(threads) == threads))
    MEX_REJECT_INPUT(inputs, kInThreads, "ser um inteiro de 1 a %.0f.", kThreadLimit);

  const double *settings = mxGetPr(inputs->prhs[kInSettings]);
  const double mapCount = double(mxGetN(inputs->prhs[kInMaps]));
  const double tableCount = double(mxGetN(tables) / side);
  for (size_t k = 0; k < runs; ++k) {
    check_whole_setting(inputs, settings, k, kSetSteps, 0.0, kCountLimit);
    check_whole_setting(inputs, settings, k, kSetLogEvery, 0.0, kCountLimit);
    check_deviation_setting(inputs, settings, k, kSetRangeNoise);
    check_deviation_setting(inputs, settings, k, kSetInputNoise);
    check_whole_setting(inputs, settings, k, kSetSeed, 0.0, NOISE_LARGEST_COUNT);
    check_whole_setting(inputs, settings, k, kSetStopAtContact, 0.0, 1.0);
    check_whole_setting(inputs, settings, k, kSetMap, 1.0, mapCount);
    check_whole_setting(inputs, settings, k, kSetTable, 1.0, tableCount);
  }
  return runs;
}

/* Rows of run k's log: ceil(steps / log_every), none without a log. */
uint64_t log_rows(const double *settings, size_t k) {
  const uint64_t steps = uint64_t(settings[kSetSteps + k * kSettingCount]);
  const uint64_t every = uint64_t(settings[kSetLogEvery + k * kSettingCount]);
  return every == 0 || steps == 0 ? 0 : (steps - 1) / every + 1;
}

/* Ends the call when the logs together take more than the memory rule
** allows, before anything is allocated. */
void refuse_logs_beyond_memory(const double *settings, size_t runs) {
  uint64_t rows = 0;
  for (size_t k = 0; k < runs; ++k) rows += log_rows(settings, k);
  uint64_t bytes, limit;
  if (MEX_LOGS_FIT(rows, WALL_LOOP_LOG_COLUMNS, &bytes, &limit)) return;
  std::snprintf(memory_message, sizeof memory_message,
                "Os registros das %zu execucoes (%llu linhas de %d colunas) ocupariam %llu bytes, mais que o "
                "limite de %llu bytes (um quarto da memoria fisica); um log_every maior, menos registros ou "
                "horizontes mais curtos pedem menos.",
                runs, (unsigned long long)rows, int(WALL_LOOP_LOG_COLUMNS), (unsigned long long)bytes,
                (unsigned long long)limit);
  MEX_END_CALL("wall_batch:memory", memory_message);
}

/* Host memory for count records of type T, released by the host however
** the call ends; the records start zeroed. */
template <typename T> T *host_records(size_t count, mxArray **holder) {
  const uint64_t words = (uint64_t(count) * sizeof(T) + sizeof(double) - 1) / sizeof(double);
  *holder = MEX_CREATE_DOUBLE_MATRIX("wall_batch", words == 0 ? 1 : words, 1);
  T *records = reinterpret_cast<T *>(mxGetPr(*holder));
  for (size_t i = 0; i < count; ++i) new (&records[i]) T();
  return records;
}

/* Each map of Maps, loaded once. */
RANGEPAIR_SENSOR_MAP *load_maps(const MEX_INPUTS *inputs, mxArray **holder) {
  const mxArray *maps = inputs->prhs[kInMaps];
  const double *m = mxGetPr(maps);
  const mxArray *walls = inputs->prhs[kInWalls], *arcs = inputs->prhs[kInArcs];
  const size_t wallRows = mxGetM(walls), arcRows = mxGetM(arcs);
  RANGEPAIR_SENSOR_MAP *loaded = host_records<RANGEPAIR_SENSOR_MAP>(mxGetN(maps), holder);
  /* A map of rows first .. first + count - 1 is loaded from a copy of those
  ** rows, column-major, as RANGEPAIR_LOAD_WALLS and RANGEPAIR_LOAD_ARCS read them. */
  for (size_t k = 0; k < mxGetN(maps); ++k) {
    double rows[RANGEPAIR_MAP_CAPACITY * RANGEPAIR_ARC_COLUMNS];
    const size_t firstWall = size_t(m[4 * k]) - 1, wallCount = size_t(m[1 + 4 * k]);
    for (size_t i = 0; i < wallCount; ++i)
      for (size_t c = 0; c < RANGEPAIR_WALL_COLUMNS; ++c) rows[i + c * wallCount] = mxGetPr(walls)[firstWall + i + c * wallRows];
    RANGEPAIR_LOAD_WALLS(&loaded[k], rows, wallCount);
    const size_t firstArc = size_t(m[2 + 4 * k]) - 1, arcCount = size_t(m[3 + 4 * k]);
    for (size_t i = 0; i < arcCount; ++i)
      for (size_t c = 0; c < RANGEPAIR_ARC_COLUMNS; ++c) rows[i + c * arcCount] = mxGetPr(arcs)[firstArc + i + c * arcRows];
    RANGEPAIR_LOAD_ARCS(&loaded[k], rows, arcCount);
  }
  return loaded;
}

/* Run k's inputs from column k of the inputs; its log, a host array, is
** created here and attached to the results at the end. */
void prepare_run(WALL_BATCH_RUN *run, mxArray **log, const MEX_INPUTS *inputs, size_t k, const RANGEPAIR_SENSOR_MAP *maps) {
  const double *s = mxGetPr(inputs->prhs[kInSettings]) + k * kSettingCount;
  const mxArray *tables = inputs->prhs[kInTables];
  const size_t side = mxGetM(tables);
  VEHICLE_STATE_FROM_ARRAY(&run->Start, mxGetPr(inputs->prhs[kInState]) + k * VEHICLE_STATE_COUNT);
  VEHICLE_PARAMS_FROM_ARRAY(&run->Params, mxGetPr(inputs->prhs[kInParams]) + k * VEHICLE_PARAMS_COUNT);
  run->T = s[kSetT];
  run->Steps = size_t(s[kSetSteps]);
  run->Map = &maps[size_t(s[kSetMap]) - 1];
  run->Sensors = WALL_LOOP_SENSORS{s[kSetRangeLimit], s[kSetSpacing], s[kSetReach]};
  run->Controller = WALL_LOOP_CONTROLLER{mxGetPr(tables) + (size_t(s[kSetTable]) - 1) * side * side,
                                    side,
                                    s[kSetDSet],
                                    s[kSetGamaMax],
                                    s[kSetTetaMax],
                                    s[kSetUBase],
                                    s[kSetUSearch],
                                    s[kSetHoldSamples]};
  run->Noise = WALL_LOOP_NOISE{s[kSetRangeNoise], s[kSetInputNoise], uint64_t(s[kSetSeed])};
  run->SettleTime = s[kSetSettleTime];
  run->Body = WALL_LOOP_BODY{s[kSetBodyRadius], int(s[kSetStopAtContact])};
  const size_t every = size_t(s[kSetLogEvery]);
  const uint64_t rows = log_rows(mxGetPr(inputs->prhs[kInSettings]), k);
  *log = MEX_CREATE_DOUBLE_MATRIX("wall_batch", rows, WALL_LOOP_LOG_COLUMNS);
  run->Log = WALL_LOOP_LOG{every == 0 ? nullptr : mxGetPr(*log), size_t(rows), every == 0 ? 1 : every};
  run->Status = WALL_BATCH_RUN_PENDING;
}

/* The pool's poll on the host's thread: a signal the host caught. */
int host_signalled(void *) { return MEX_INTERRUPT_SIGNALLED(); }

/* Run k's log and report into element k of runs. */
void store_run(mxArray *runs, size_t k, const WALL_BATCH_RUN *run, mxArray *log) {
  const bool failed = run->Status == WALL_BATCH_RUN_FAILED;
  /* A failed run's log is left unfinished: none is returned. */
  mxSetField(runs, k, kRunFields[0], failed ? MEX_CREATE_DOUBLE_MATRIX("wall_batch", 0, WALL_LOOP_LOG_COLUMNS) : log);
  const size_t length = failed ? std::strlen(run->Failure.Report) : 0;
  mxArray *report = MEX_CREATE_DOUBLE_MATRIX("wall_batch", length == 0 ? 0 : 1, length);
  for (size_t i = 0; i < length; ++i) mxGetPr(report)[i] = double((unsigned char)run->Failure.Report[i]);
  mxSetField(runs, k, kRunFields[1], report);
}

/* The second output: every run's final state, statistics and failure, a
** column each; a failed run's figures are those of no period and its
** state the one it started from. */
mxArray *stats_of(const WALL_BATCH_RUN *runs, size_t count) {
  const char *names[kStatsFieldCount];
  stats_fields(names);
  mxArray *stats = mxCreateStructMatrix(1, 1, kStatsFieldCount, names);
  mxArray *fields[kStatsFieldCount];
  fields[kStatsX] = MEX_CREATE_DOUBLE_MATRIX("wall_batch", VEHICLE_STATE_COUNT, count);
  for (int f = kStatsCounts; f < kStatsFieldCount; ++f) fields[f] = MEX_CREATE_DOUBLE_MATRIX("wall_batch", 1, count);
  const WALL_LOOP_STATS none = {0.0, 0.0, 0.0, 0.0, NAN, 0.0, NAN, NAN, CONTACT_NONE, NAN, NAN, NAN};
  for (size_t k = 0; k < count; ++k) {
    const bool failed = runs[k].Status == WALL_BATCH_RUN_FAILED;
    VEHICLE_STATE final = failed ? runs[k].Start : runs[k].State;
    VEHICLE_STATE_TO_ARRAY(mxGetPr(fields[kStatsX]) + k * VEHICLE_STATE_COUNT, &final);
    double values[WALL_LOOP_STATS_FIELD_COUNT];
    WALL_LOOP_STATS_VALUES(values, failed ? &none : &runs[k].Stats);
    for (int f = 0; f < WALL_LOOP_STATS_FIELD_COUNT; ++f) mxGetPr(fields[kStatsCounts + f])[k] = values[f];
    mxGetPr(fields[kStatsFailed])[k] = failed ? 1.0 : 0.0;
  }
  for (int f = 0; f < kStatsFieldCount; ++f) mxSetField(stats, 0, names[f], fields[f]);
  return stats;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
  const size_t count = check_inputs(&inputs);
  refuse_logs_beyond_memory(mxGetPr(prhs[kInSettings]), count);

  mxArray *mapHolder, *runHolder, *logHolder;
  const RANGEPAIR_SENSOR_MAP *maps = load_maps(&inputs, &mapHolder);
  WALL_BATCH_RUN *runs = host_records<WALL_BATCH_RUN>(count, &runHolder);
  mxArray **logs = host_records<mxArray *>(count, &logHolder);
  for (size_t k = 0; k < count; ++k) prepare_run(&runs[k], &logs[k], &inputs, k, maps);

  const unsigned threads = unsigned(mxGetScalar(prhs[kInThreads]));
  for (;;) {
    const int finished = WALL_BATCH_RUN_ALL(runs, count, threads, host_signalled, nullptr);
    if (finished < 0) MEX_END_CALL("wall_batch:threads", "Nao foi possivel iniciar uma thread.");
    if (finished == 1) break;
    /* Every thread has ended: an interrupt ends the call here; any other
    ** signal was handled, and the stopped runs start again. */
    MEX_END_CALL_IF_INTERRUPTED("wall_batch");
  }

  plhs[0] = mxCreateStructMatrix(1, count, 2, const_cast<const char **>(kRunFields));
  for (size_t k = 0; k < count; ++k) store_run(plhs[0], k, &runs[k], logs[k]);
  if (nlhs > 1) plhs[1] = stats_of(runs, count);
}
