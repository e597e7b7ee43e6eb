// wall_batch through the standalone host.  Each run of a batch must give, to
// the last bit, what the loop gives for that run alone on the test's own
// thread (WALL_LOOP_RUN, the matrix library's failures trapped), whatever
// the number of threads: a batch mixes maps, tables, logs, seeds, noise on
// and off and runs whose model fails.  Then the stop on an interrupt
// request, and the inputs the gateway refuses.
#include "wall_batch/batch.h"
#include "tests/same_bits.h"
#include "mexhost/standalone/standalone_host.h"
#include "rangepair/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const size_t kSide = 41;
const size_t kSettings = 20;
const std::vector<double> kRobot = {1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1};
// Wheel gains and wheel inertia zero: a singular mass matrix, which the
// library reports from its elimination.
const std::vector<double> kSingularRobot = {0, 0, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 0, 0.005, 1e-5, 1.0, 0.1};

// Two maps stacked: the demo's 3 x 2 room with round corners (4 walls, 4
// arcs), then one long wall and no arc.
const std::vector<double> kWallRows = {0.6, 0, 2.4, 0,   3, 0.6, 3, 1.4, 2.4, 2, 0.6, 2,
                                       0,   1.4, 0, 0.6, -10, 0.3, 100, 0.3};
const std::vector<double> kArcRows = {2.4, 0.6, 0.6, 3 * M_PI / 2, 2 * M_PI, 2.4, 1.4, 0.6, 0, M_PI / 2,
                                      0.6, 1.4, 0.6, M_PI / 2,     M_PI,     0.6, 0.6, 0.6, M_PI, 3 * M_PI / 2};
const std::vector<double> kMaps = {1, 4, 1, 4, 5, 1, 1, 0};

// Two tables side by side: steering against the distance error and the
// angle, and the same twice as hard.
std::vector<double> tables() {
  std::vector<double> t(kSide * kSide * 2);
  for (size_t page = 0; page < 2; ++page)
    for (size_t c = 0; c < kSide; ++c)
      for (size_t r = 0; r < kSide; ++r)
        t[r + kSide * (c + kSide * page)] =
            double(page + 1) * (-0.06 * (double(r) - 20.0) - 0.04 * (double(c) - 20.0));
  return t;
}

struct RunCase {
  const char *what;
  double steps, d_set, log_every, range_noise, input_noise, seed, map, table;
  bool singular;
  double body_radius = -1, stop_at_contact = 0;
};

const RunCase kRuns[] = {
    {"room, every period logged", 700, 0.3, 1, 0, 0, 0, 1, 1, false},
    {"room, summaries only", 700, 0.25, 0, 0, 0, 0, 1, 1, false},
    {"room, every third period, sensor noise", 700, 0.3, 3, 0.01, 0, 11, 1, 2, false},
    {"long wall, input noise", 500, 0.3, 1, 0, 0.3, 12, 2, 1, false},
    {"singular model", 300, 0.3, 1, 0, 0, 0, 1, 1, true},
    {"room, both noises, a large seed", 900, 0.35, 2, 0.005, 0.2, 9007199254740991.0, 1, 2, false},
    {"long wall, no period", 0, 0.3, 1, 0, 0, 0, 2, 1, false},
    {"room, same seed as another", 700, 0.3, 1, 0.01, 0, 11, 1, 2, false},
    {"singular model with noise", 300, 0.3, 0, 0.01, 0.1, 3, 2, 2, true},
    {"room, a log of one row", 650, 0.3, 1000, 0, 0.1, 5, 1, 1, false},
    {"room, contacts recorded", 700, 0.3, 1, 0.01, 0.1, 21, 1, 1, false, 0.35, 0},
    {"room, stopped at the first contact", 700, 0.3, 2, 0, 0, 0, 1, 2, false, 0.8, 1},
};
const size_t kRunCount = sizeof kRuns / sizeof kRuns[0];

std::vector<double> column(const RunCase &c) {
  return {0.02, c.steps, 1.0, 0.2, 1.0, c.d_set, 0.1, 0.2, 3.0, 0.5, 10, c.log_every, 2.0,
          c.range_noise, c.input_noise, c.seed, c.body_radius, c.stop_at_contact, c.map, c.table};
}

std::vector<double> start(size_t k) {
  return {2.0, 0.6 + 0.01 * double(k), M_PI, 0, 0, 0, 0};
}

std::vector<MexValue> batch_inputs(double threads) {
  std::vector<double> X0, P, settings;
  for (size_t k = 0; k < kRunCount; ++k) {
    const std::vector<double> x = start(k), s = column(kRuns[k]);
    const std::vector<double> &p = kRuns[k].singular ? kSingularRobot : kRobot;
    X0.insert(X0.end(), x.begin(), x.end());
    P.insert(P.end(), p.begin(), p.end());
    settings.insert(settings.end(), s.begin(), s.end());
  }
  return {mex_matrix(7, kRunCount, X0),       mex_matrix(14, kRunCount, P),    mex_matrix(kSettings, kRunCount, settings),
          mex_rows(5, 4, kWallRows),          mex_rows(4, 5, kArcRows),        mex_matrix(4, 2, kMaps),
          mex_matrix(kSide, 2 * kSide, tables()), mex_scalar(threads)};
}

// What the loop gives for run k alone, on this thread.
struct Alone {
  std::vector<double> log;
  VEHICLE_STATE state;
  WALL_LOOP_STATS stats;
  bool failed;
  std::string report;
};

int never(void *) { return 0; }

struct AloneCall {
  WALL_LOOP_LOG log;
  size_t steps;
  VEHICLE_STATE *state;
  VEHICLE_PARAMS params;
  RANGEPAIR_SENSOR_MAP map;
  WALL_LOOP_SENSORS sensors;
  WALL_LOOP_CONTROLLER controller;
  WALL_LOOP_NOISE noise;
  bool noisy;
  WALL_LOOP_BODY body;
  WALL_LOOP_STATS *stats;
};

void run_alone_body(void *context) {
  AloneCall *a = static_cast<AloneCall *>(context);
  const WALL_LOOP_STOP_POLL poll = {never, nullptr};
  WALL_LOOP_RUN(&a->log, a->steps, a->state, &a->params, 0.02, &a->map, &a->sensors, &a->controller,
                a->noisy ? &a->noise : nullptr, 2.0, &a->body, a->stats, &poll);
  WALL_LOOP_LOG_BLANK_UNSIMULATED(&a->log, size_t(a->stats->Steps));
}

Alone run_alone(size_t k, const std::vector<double> &table) {
  const RunCase &c = kRuns[k];
  Alone out;
  const size_t every = size_t(c.log_every);
  const size_t steps = size_t(c.steps);
  const size_t rows = every == 0 || steps == 0 ? 0 : (steps - 1) / every + 1;
  out.log.assign(rows * WALL_LOOP_LOG_COLUMNS, 0.0);
  AloneCall a;
  a.log = WALL_LOOP_LOG{every == 0 ? nullptr : out.log.data(), rows, every == 0 ? 1 : every};
  a.steps = steps;
  VEHICLE_STATE_FROM_ARRAY(&out.state, start(k).data());
  a.state = &out.state;
  VEHICLE_PARAMS_FROM_ARRAY(&a.params, (c.singular ? kSingularRobot : kRobot).data());
  // The map alone, from its own rows.
  const size_t m = size_t(c.map) - 1;
  const size_t firstWall = size_t(kMaps[4 * m]) - 1, walls = size_t(kMaps[4 * m + 1]);
  const size_t firstArc = size_t(kMaps[4 * m + 2]) - 1, arcs = size_t(kMaps[4 * m + 3]);
  std::vector<double> w(walls * 4), r(arcs * 5);
  for (size_t i = 0; i < walls; ++i)
    for (size_t j = 0; j < 4; ++j) w[i + walls * j] = kWallRows[(firstWall + i) * 4 + j];
  for (size_t i = 0; i < arcs; ++i)
    for (size_t j = 0; j < 5; ++j) r[i + arcs * j] = kArcRows[(firstArc + i) * 5 + j];
  RANGEPAIR_LOAD_WALLS(&a.map, w.data(), walls);
  RANGEPAIR_LOAD_ARCS(&a.map, r.data(), arcs);
  a.sensors = WALL_LOOP_SENSORS{1.0, 0.2, 1.0};
  a.controller = WALL_LOOP_CONTROLLER{table.data() + (size_t(c.table) - 1) * kSide * kSide, kSide, c.d_set, 0.1, 0.2,
                                 3.0, 0.5, 10};
  a.noise = WALL_LOOP_NOISE{c.range_noise, c.input_noise, uint64_t(c.seed)};
  a.noisy = c.range_noise != 0 || c.input_noise != 0;
  a.body = WALL_LOOP_BODY{c.body_radius, int(c.stop_at_contact)};
  a.stats = &out.stats;
  NUMBRA_FAILURE failure;
  out.failed = NUMBRA_CALL_TRAPPED(run_alone_body, &a, &failure) == 0;
  out.report = out.failed ? failure.Report : "";
  return out;
}

/* Field name of element k of the struct array runs (the first output). */
const MexValue &run_field(const MexValue &runs, size_t k, const std::string &name) {
  for (size_t f = 0; f < runs.field_names.size(); ++f)
    if (runs.field_names[f] == name) return runs.fields[k * runs.field_names.size() + f];
  static const MexValue none;
  ADD_FAILURE() << "no field " << name;
  return none;
}

/* Run k's column of the field name of stats (the second output, one
** struct of rows): its one element for a row, its column for X. */
std::vector<double> stats_column(const MexValue &stats, size_t k, const std::string &name) {
  const MexValue *rows = mex_field(stats, name);
  if (rows == nullptr || k >= rows->n) {
    ADD_FAILURE() << "no column " << k << " of field " << name;
    return {NAN};
  }
  return std::vector<double>(rows->re.begin() + std::ptrdiff_t(k * rows->m),
                             rows->re.begin() + std::ptrdiff_t((k + 1) * rows->m));
}

double stats_field(const MexValue &stats, size_t k, const std::string &name) {
  return stats_column(stats, k, name).at(0);
}

} // namespace

TEST(WallBatchGateway, EveryRunEqualsTheLoopAloneAtAnyThreadCount) {
  const std::vector<double> table = tables();
  std::vector<Alone> alone;
  for (size_t k = 0; k < kRunCount; ++k) alone.push_back(run_alone(k, table));
  ASSERT_TRUE(alone[4].failed && alone[8].failed) << "the singular model must fail";
  ASSERT_FALSE(alone[0].failed);
  ASSERT_FALSE(std::isnan(alone[10].stats.CollisionStep)) << "the body touches the room";
  ASSERT_LT(alone[11].stats.Steps, 700.0) << "the run stops at the contact";

  const double all = double(std::thread::hardware_concurrency() == 0 ? 4 : std::thread::hardware_concurrency());
  for (const double threads : {1.0, 2.0, 7.0, all}) {
    SCOPED_TRACE("threads " + std::to_string(int(threads)));
    const MexCallResult r = mex_call(mexFunction, batch_inputs(threads), 2);
    ASSERT_FALSE(r.failed) << r.error;
    const MexValue &runs = r.outputs[0];
    const MexValue &stats_rows = r.outputs[1];
    ASSERT_EQ(runs.n, kRunCount);
    ASSERT_EQ(stats_rows.m * stats_rows.n, 1u) << "one struct of rows";
    for (size_t k = 0; k < kRunCount; ++k) {
      SCOPED_TRACE(kRuns[k].what);
      const Alone &a = alone[k];
      ASSERT_EQ(stats_field(stats_rows, k, "failed"), a.failed ? 1.0 : 0.0);
      const MexValue &report = run_field(runs, k, "report");
      EXPECT_EQ(std::string(report.re.begin(), report.re.end()), a.report);
      const MexValue &log = run_field(runs, k, "log");
      EXPECT_EQ(log.n, size_t(WALL_LOOP_LOG_COLUMNS));
      if (a.failed) {
        EXPECT_EQ(log.m, 0u) << "a failed run returns no log";
        EXPECT_TRUE(std::isnan(stats_field(stats_rows, k, "worst_error")));
        continue;
      }
      ASSERT_EQ(log.re.size(), a.log.size());
      EXPECT_TRUE(SameBits(log.re.data(), a.log.size(), a.log.data(), a.log.size())) << "the log differs";
      double X[VEHICLE_STATE_COUNT];
      VEHICLE_STATE state = a.state;
      VEHICLE_STATE_TO_ARRAY(X, &state);
      EXPECT_TRUE(SameBits(stats_column(stats_rows, k, "X").data(), VEHICLE_STATE_COUNT, X, VEHICLE_STATE_COUNT));
      double stats[WALL_LOOP_STATS_FIELD_COUNT], got[WALL_LOOP_STATS_FIELD_COUNT];
      WALL_LOOP_STATS_VALUES(stats, &a.stats);
      for (int f = 0; f < WALL_LOOP_STATS_FIELD_COUNT; ++f) got[f] = stats_field(stats_rows, k, WALL_LOOP_STATS_FIELDS[f]);
      EXPECT_TRUE(SameBits(got, WALL_LOOP_STATS_FIELD_COUNT, stats, WALL_LOOP_STATS_FIELD_COUNT)) << "the statistics differ";
    }
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(WallBatchGateway, NoiseOfZeroDeviationLeavesTheRunAsItWasAndTheSeedDecidesTheRest) {
  // The loop alone over the room, its noise given as deviations and a seed.
  auto logged = [](double range_noise, double input_noise, double seed, bool noise_given) {
    static const std::vector<double> table = tables();
    RunCase c = kRuns[0];
    c.range_noise = range_noise;
    c.input_noise = input_noise;
    c.seed = seed;
    AloneCall a;
    std::vector<double> log(size_t(c.steps) * WALL_LOOP_LOG_COLUMNS);
    VEHICLE_STATE state;
    WALL_LOOP_STATS stats;
    a.log = WALL_LOOP_LOG{log.data(), size_t(c.steps), 1};
    a.steps = size_t(c.steps);
    VEHICLE_STATE_FROM_ARRAY(&state, start(0).data());
    a.state = &state;
    VEHICLE_PARAMS_FROM_ARRAY(&a.params, kRobot.data());
    std::vector<double> w(16), r(20);
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = 0; j < 4; ++j) w[i + 4 * j] = kWallRows[i * 4 + j];
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = 0; j < 5; ++j) r[i + 4 * j] = kArcRows[i * 5 + j];
    RANGEPAIR_LOAD_WALLS(&a.map, w.data(), 4);
    RANGEPAIR_LOAD_ARCS(&a.map, r.data(), 4);
    a.sensors = WALL_LOOP_SENSORS{1.0, 0.2, 1.0};
    a.controller = WALL_LOOP_CONTROLLER{table.data(), kSide, c.d_set, 0.1, 0.2, 3.0, 0.5, 10};
    a.noise = WALL_LOOP_NOISE{range_noise, input_noise, uint64_t(seed)};
    a.noisy = noise_given;
    a.body = WALL_LOOP_BODY{-1, 0};
    a.stats = &stats;
    run_alone_body(&a);
    return log;
  };
  const std::vector<double> clean = logged(0, 0, 0, false);
  EXPECT_TRUE(SameBits(logged(0, 0, 77, true), clean)) << "zero deviations add nothing";
  const std::vector<double> noisy = logged(0.01, 0.2, 77, true);
  EXPECT_FALSE(SameBits(noisy, clean));
  EXPECT_TRUE(SameBits(logged(0.01, 0.2, 77, true), noisy)) << "the same seed, the same run";
  EXPECT_FALSE(SameBits(logged(0.01, 0.2, 78, true), noisy)) << "another seed, another run";
  // Sensor noise alone moves the first Range and leaves the inputs
  // u_base +- deltaw.
  const std::vector<double> sensed = logged(0.01, 0, 77, true);
  EXPECT_NE(sensed[WALL_LOOP_LOG_RANGE * 700], clean[WALL_LOOP_LOG_RANGE * 700]);
  for (size_t row = 0; row < 700; ++row) {
    ASSERT_EQ(sensed[row + WALL_LOOP_LOG_U1 * 700], 3.0 + sensed[row + WALL_LOOP_LOG_DELTAW * 700]);
    ASSERT_EQ(sensed[row + WALL_LOOP_LOG_U2 * 700], 3.0 - sensed[row + WALL_LOOP_LOG_DELTAW * 700]);
  }
}

TEST(WallBatchGateway, AnInterruptStopsEveryThreadAndEndsTheCall) {
  std::vector<MexValue> inputs = batch_inputs(4);
  // Long runs without logs: minutes each natively (days under a memory
  // checker), unless the stop reaches them.
  for (size_t k = 0; k < kRunCount; ++k) {
    inputs[2].re[1 + kSettings * k] = 2e8;
    inputs[2].re[11 + kSettings * k] = 0;
    inputs[1].re[14 * k] = 1; // no singular model: every run goes on
    inputs[1].re[14 * k + 1] = 1;
    inputs[1].re[14 * k + 9] = 1e-4;
  }
  // The host's thread polls once per wait of a few milliseconds: at its
  // first poll the threads have just started; by its third they are
  // inside their runs.  The count is of those polls, not of time, so it
  // stays small: a checker that runs one thread at a time stretches each
  // wait to a large fraction of a second.
  for (long polls : {0L, 2L}) {
    SCOPED_TRACE("interrupt at poll " + std::to_string(polls));
    const auto started = std::chrono::steady_clock::now();
    mex_request_interrupt_after(polls);
    const MexCallResult r = mex_call(mexFunction, inputs, 1);
    mex_request_interrupt_after(-1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.identifier, "wall_batch:interrupted");
    EXPECT_EQ(r.error, "Interrompido pelo usuario (Ctrl-C).");
    // A correctness bound, not a speed figure: a stop that did not reach
    // the threads would leave them running for minutes.
    EXPECT_LT(seconds, 60.0) << "the stop took " << seconds << " s";
    EXPECT_EQ(mex_live_arrays(), 0u);
  }
}

TEST(WallBatchGateway, RefusesInputsItCannotRunInTheCallersTerms) {
  struct Case {
    const char *what;
    size_t input, element;
    double value;
    const char *words;
  };
  const Case cases[] = {
      {"steps not whole", 2, 1, 2.5, "steps (linha 2) inteiro de 0 a 2147483647; a coluna 1 traz 2.5"},
      {"negative seed", 2, 15 + kSettings, -1, "seed (linha 16)"},
      {"seed past 2^53 - 1", 2, 15, 9007199254740992.0, "seed (linha 16)"},
      {"map beyond Maps", 2, 18, 3, "map (linha 19) inteiro de 1 a 2"},
      {"table 0", 2, 19, 0, "table (linha 20)"},
      {"stop_at_contact 2", 2, 17, 2, "stop_at_contact (linha 18) inteiro de 0 a 1"},
      {"noise NaN", 2, 13, NAN, "range_noise (linha 14) finito e >= 0"},
      {"negative input noise", 2, 14, -0.1, "input_noise (linha 15)"},
      {"a map past the walls", 5, 5, 2, "paredes dentro de Walls; a coluna 2 pede 2 a partir da 5"},
      {"a map of too many arcs", 5, 3, 21, "de 1 a 20 arcos"},
      {"no thread", 7, 0, 0, "(threads) deve ser um inteiro de 1 a 1024"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MexValue> inputs = batch_inputs(2);
    inputs[c.input].re[c.element] = c.value;
    const MexCallResult r = mex_call(mexFunction, inputs, 1);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.identifier, "wall_batch:input");
    EXPECT_NE(r.error.find(c.words), std::string::npos) << r.error;
  }
  std::vector<MexValue> shapes = batch_inputs(2);
  shapes[6] = mex_matrix(kSide, 2 * kSide - 1, std::vector<double>(kSide * (2 * kSide - 1), 0.0));
  EXPECT_EQ(mex_call(mexFunction, shapes, 1).identifier, "wall_batch:input") << "tables not side by side";
  shapes = batch_inputs(2);
  shapes[1] = mex_matrix(13, kRunCount, std::vector<double>(13 * kRunCount, 1.0));
  EXPECT_EQ(mex_call(mexFunction, shapes, 1).identifier, "wall_batch:input") << "P of 13 rows";
  shapes = batch_inputs(2);
  shapes.pop_back();
  EXPECT_EQ(mex_call(mexFunction, shapes, 1).identifier, "wall_batch:nargin");
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(WallBatchGateway, RefusesLogsBeyondTheMemoryRuleBeforeAllocating) {
  std::vector<MexValue> inputs = batch_inputs(2);
  for (size_t k = 0; k < kRunCount; ++k) {
    inputs[2].re[1 + kSettings * k] = 2147483647.0;
    inputs[2].re[11 + kSettings * k] = 1;
  }
  const MexCallResult r = mex_call(mexFunction, inputs, 1);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.identifier, "wall_batch:memory");
  EXPECT_NE(r.error.find("um quarto da memoria fisica"), std::string::npos) << r.error;
}
