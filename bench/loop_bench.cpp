// One period of the compiled wall-following loop on the demo's settings,
// as the loop runs now (WALL_LOOP_RUN: the reordered measurement and the
// fused model step, its factors of the parameters prepared once per run)
// and as it ran before (the plain-order measurement kept in tests/rangepair
// and VEHICLE_STEP), with the per-part profile of a period: the
// measurement, the table look-up, the model step (the fused step forming
// its factors in every call, the fused step with them prepared once, and
// VEHICLE_STEP) and the body's contact check, each timed alone on the
// poses, look-ups and inputs of the demo run.  The loop runs without the contact check (body radius
// -1) and with it, at the toolkit's default body (radius 0.1425 m,
// contacts recorded, not stopping), as wall_following runs it.
//
// The demo: room_map (3, 2, 0.6), wall_following's robot, start state,
// sensors and controller rules, and the controller tabulated on FUZGRID's
// 41 x 41 grid times DeltawMax (in memory, without the program's rounding
// to six decimals, so the path is near the demo's, not the same).  Before
// timing, both loops are checked to give the same log bit for bit.
#include "contact/contact.h"
#include "fuzgrid/fuzzy.h"
#include "wall_loop/loop.h"
#include "lut_lookup/interpolation.h"
#include "rangepair/measure.h"
#include "tests/rangepair/measure_reference.h"
#include "rangepair/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t kSteps = 6000; // the demo's 120 s at T = 0.02
const double kT = 0.02;
const size_t kGrid = 41;

const double kRobot[14] = {1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1};
const double kStart[7] = {2.0, 0.6, M_PI, 0, 0, 0, 0};
const WALL_LOOP_SENSORS kSensors = {1.0, 0.2, 1.0}; // RangeLimit, Spacing, Reach

// The demo room: 3 x 2 with corners of radius 0.6, as room_map builds it.
RANGEPAIR_SENSOR_MAP gMap;
void LOAD_DEMO_MAP() {
  const double w = 3.0, h = 2.0, c = 0.6;
  const double walls[4][4] = {{c, 0, w - c, 0}, {w, c, w, h - c}, {w - c, h, c, h}, {0, h - c, 0, c}};
  const double arcs[4][5] = {{w - c, c, c, 3 * M_PI / 2, 2 * M_PI}, {w - c, h - c, c, 0, M_PI / 2},
                             {c, h - c, c, M_PI / 2, M_PI}, {c, c, c, M_PI, 3 * M_PI / 2}};
  double wallColumns[16], arcColumns[20];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) wallColumns[i + 4 * j] = walls[i][j];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 5; ++j) arcColumns[k + 4 * j] = arcs[k][j];
  RANGEPAIR_LOAD_WALLS(&gMap, wallColumns, 4);
  RANGEPAIR_LOAD_ARCS(&gMap, arcColumns, 4);
}

struct Demo {
  VEHICLE_PARAMS params;
  std::vector<double> table; // 41 x 41, column-major, volts
  WALL_LOOP_CONTROLLER controller;
};

Demo MAKE_DEMO() {
  Demo d;
  VEHICLE_PARAMS_FROM_ARRAY(&d.params, kRobot);
  InitRules();
  d.table.resize(kGrid * kGrid);
  for (size_t r = 0; r < kGrid; ++r)
    for (size_t c = 0; c < kGrid; ++c)
      d.table[r + kGrid * c] =
          FuzzyController(double(r) * 0.05 - 1.0, double(c) * 0.05 - 1.0, 1.0, 1.0, 1.0) * 3.0;
  d.controller = {nullptr, kGrid, 0.3, 0.1, 0.2, 3.0, 0.5, 10};
  return d;
}

// The loop as it was: the same rules, the plain-order measurement and the
// library's model step.
void PLAIN_LOOP(double *Log, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double T,
                const WALL_LOOP_SENSORS *s, const WALL_LOOP_CONTROLLER *c) {
  double deltaw = 0.0, lost = 0.0;
  for (size_t n = 0; n < Steps; ++n) {
    double Range = NAN, Angle = NAN;
    const int valid = REFERENCE_SENSOR_PAIR_MEASURE(&gMap, &Range, &Angle, pState->X1, pState->X2, pState->X3,
                                                    s->RangeLimit, s->Spacing, s->Reach);
    if (valid) {
      deltaw = LUT_LOOKUP_INTERPOLATE(c->Table, c->TableRows, Range - c->d_set, Angle, c->GamaMax, c->TetaMax);
      lost = 0.0;
    } else {
      lost = lost + 1.0;
      if (lost > c->hold_samples) deltaw = c->u_search;
    }
    const double u1 = c->u_base + deltaw, u2 = c->u_base - deltaw;
    double *row = Log + n;
    row[WALL_LOOP_LOG_TIME * Steps] = double(n) * T;
    for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) row[(WALL_LOOP_LOG_X1 + k - 1) * Steps] = *VEHICLE_STATE_COMPONENT(pState, k);
    row[WALL_LOOP_LOG_RANGE * Steps] = Range;
    row[WALL_LOOP_LOG_ANGLE * Steps] = Angle;
    row[WALL_LOOP_LOG_VALID * Steps] = valid != 0 ? 1.0 : 0.0;
    row[WALL_LOOP_LOG_U1 * Steps] = u1;
    row[WALL_LOOP_LOG_U2 * Steps] = u2;
    row[WALL_LOOP_LOG_DELTAW * Steps] = deltaw;
    VEHICLE_STEP(pState, pParams, u1, u2, T);
  }
}

typedef void (*LoopFunction)(double *, size_t, VEHICLE_STATE *, const VEHICLE_PARAMS *, double,
                             const WALL_LOOP_SENSORS *, const WALL_LOOP_CONTROLLER *);

int never_stop(void *) { return 0; }

// The toolkit's default body: body_radius of the demo robot.
const double kBodyRadius = 0.02 + std::sqrt(0.015);

// The loop as it runs now, every period logged, without noise, for the body.
void LOOP_WITH_BODY(double *Log, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double T,
                    const WALL_LOOP_SENSORS *s, const WALL_LOOP_CONTROLLER *c, const WALL_LOOP_BODY *body) {
  const WALL_LOOP_LOG log = {Log, Steps, 1};
  const WALL_LOOP_STOP_POLL poll = {never_stop, nullptr};
  WALL_LOOP_STATS stats;
  WALL_LOOP_RUN(&log, Steps, pState, pParams, T, &gMap, s, c, nullptr, 0.0, body, &stats, &poll);
}

// Without the contact check.
void LOOP_NOW(double *Log, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double T,
              const WALL_LOOP_SENSORS *s, const WALL_LOOP_CONTROLLER *c) {
  const WALL_LOOP_BODY body = {-1.0, 0};
  LOOP_WITH_BODY(Log, Steps, pState, pParams, T, s, c, &body);
}

// With it, as wall_following's defaults ask.
void LOOP_NOW_CONTACT(double *Log, size_t Steps, VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double T,
                      const WALL_LOOP_SENSORS *s, const WALL_LOOP_CONTROLLER *c) {
  const WALL_LOOP_BODY body = {kBodyRadius, 0};
  LOOP_WITH_BODY(Log, Steps, pState, pParams, T, s, c, &body);
}

std::vector<double> RUN_DEMO(LoopFunction loop, Demo *d) {
  std::vector<double> log(kSteps * WALL_LOOP_LOG_COLUMNS);
  d->controller.Table = d->table.data();
  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, kStart);
  loop(log.data(), kSteps, &state, &d->params, kT, &kSensors, &d->controller);
  return log;
}

Demo gDemo;
std::vector<double> gLog; // the demo run's log, for the parts' inputs

// A whole demo run per iteration; time per period.
void BM_Loop(benchmark::State &st, LoopFunction loop) {
  std::vector<double> log(kSteps * WALL_LOOP_LOG_COLUMNS);
  for (auto _ : st) {
    VEHICLE_STATE state;
    VEHICLE_STATE_FROM_ARRAY(&state, kStart);
    loop(log.data(), kSteps, &state, &gDemo.params, kT, &kSensors, &gDemo.controller);
    benchmark::DoNotOptimize(log.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kSteps));
}
BENCHMARK_CAPTURE(BM_Loop, now, LOOP_NOW)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Loop, now_with_contact, LOOP_NOW_CONTACT)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Loop, before, PLAIN_LOOP)->Unit(benchmark::kMicrosecond);

double LOGGED(size_t n, int column) { return gLog[n + kSteps * size_t(column)]; }

typedef int (*MeasureFunction)(const RANGEPAIR_SENSOR_MAP *, double *, double *, double, double, double, double, double,
                               double);

// The parts, each over the demo run's periods, time per period.
void BM_PartMeasure(benchmark::State &st, MeasureFunction measure) {
  for (auto _ : st)
    for (size_t n = 0; n < kSteps; ++n) {
      double Range = NAN, Angle = NAN;
      benchmark::DoNotOptimize(measure(&gMap, &Range, &Angle, LOGGED(n, WALL_LOOP_LOG_X1), LOGGED(n, WALL_LOOP_LOG_X2), LOGGED(n, WALL_LOOP_LOG_X3),
                                       kSensors.RangeLimit, kSensors.Spacing, kSensors.Reach));
      benchmark::DoNotOptimize(Range);
    }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kSteps));
}
BENCHMARK_CAPTURE(BM_PartMeasure, now, SENSOR_PAIR_MEASURE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartMeasure, before, REFERENCE_SENSOR_PAIR_MEASURE)->Unit(benchmark::kMicrosecond);

void BM_PartLookup(benchmark::State &st) {
  const WALL_LOOP_CONTROLLER *c = &gDemo.controller;
  for (auto _ : st)
    for (size_t n = 0; n < kSteps; ++n)
      benchmark::DoNotOptimize(LUT_LOOKUP_INTERPOLATE(c->Table, c->TableRows, LOGGED(n, WALL_LOOP_LOG_RANGE) - c->d_set,
                                          LOGGED(n, WALL_LOOP_LOG_ANGLE), c->GamaMax, c->TetaMax));
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kSteps));
}
BENCHMARK(BM_PartLookup)->Unit(benchmark::kMicrosecond);

void BM_PartStep(benchmark::State &st, void (*step)(VEHICLE_STATE *, const VEHICLE_PARAMS *, double, double, double)) {
  for (auto _ : st)
    for (size_t n = 0; n < kSteps; ++n) {
      double X[7];
      for (int k = 0; k < 7; ++k) X[k] = LOGGED(n, WALL_LOOP_LOG_X1 + k);
      VEHICLE_STATE state;
      VEHICLE_STATE_FROM_ARRAY(&state, X);
      step(&state, &gDemo.params, LOGGED(n, WALL_LOOP_LOG_U1), LOGGED(n, WALL_LOOP_LOG_U2), kT);
      benchmark::DoNotOptimize(state);
    }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kSteps));
}
BENCHMARK_CAPTURE(BM_PartStep, now, VEHICLE_FUSED_STEP)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartStep, before, VEHICLE_STEP)->Unit(benchmark::kMicrosecond);

// The step as the loop makes it now: the factors of the demo robot's
// parameters prepared once (in main), then every period stepped with them.
VEHICLE_FUSED_FACTORS gFactors;
void STEP_PREPARED(VEHICLE_STATE *pState, const VEHICLE_PARAMS *, double u1, double u2, double T) {
  VEHICLE_FUSED_STEP_PREPARED(pState, &gFactors, u1, u2, T);
}
BENCHMARK_CAPTURE(BM_PartStep, prepared, STEP_PREPARED)->Unit(benchmark::kMicrosecond);

// The contact check of every period at the default body: the loop's, with
// the arcs' ends made once per run as the loop makes them, and
// CONTACT_FIRST, which the loop called before.  Returns the contacts found.
size_t CONTACTS_NOW() {
  CONTACT_ARC_ENDS ends[RANGEPAIR_MAP_CAPACITY];
  for (int k = 0; k < gMap.ArcCount; ++k) ends[k] = CONTACT_ARC_ENDS_OF(&gMap.Arcs[k]);
  size_t found = 0;
  for (size_t n = 0; n < kSteps; ++n) {
    size_t index;
    found += CONTACT_TOUCHED(&index, gMap.Walls, size_t(gMap.WallCount), gMap.Arcs, ends, size_t(gMap.ArcCount),
                             LOGGED(n, WALL_LOOP_LOG_X1), LOGGED(n, WALL_LOOP_LOG_X2), kBodyRadius) != CONTACT_NONE;
  }
  return found;
}

size_t CONTACTS_BEFORE() {
  size_t found = 0;
  for (size_t n = 0; n < kSteps; ++n) {
    CONTACT c;
    found += size_t(CONTACT_FIRST(&c, gMap.Walls, size_t(gMap.WallCount), gMap.Arcs, size_t(gMap.ArcCount),
                                  LOGGED(n, WALL_LOOP_LOG_X1), LOGGED(n, WALL_LOOP_LOG_X2), kBodyRadius));
  }
  return found;
}

void BM_PartContact(benchmark::State &st, size_t (*contacts)()) {
  for (auto _ : st) benchmark::DoNotOptimize(contacts());
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kSteps));
}
BENCHMARK_CAPTURE(BM_PartContact, now, CONTACTS_NOW)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartContact, before, CONTACTS_BEFORE)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  LOAD_DEMO_MAP();
  gDemo = MAKE_DEMO();
  VEHICLE_FUSED_PREPARE(&gFactors, &gDemo.params);
  gLog = RUN_DEMO(LOOP_NOW, &gDemo);
  const std::vector<double> plain = RUN_DEMO(PLAIN_LOOP, &gDemo);
  if (std::memcmp(gLog.data(), plain.data(), gLog.size() * sizeof(double)) != 0) {
    std::fprintf(stderr, "the loop and the plain-order loop give different logs; nothing timed\n");
    return 1;
  }
  // The check reads the state only: the loop gives the same log with it.
  const std::vector<double> withContact = RUN_DEMO(LOOP_NOW_CONTACT, &gDemo);
  if (std::memcmp(gLog.data(), withContact.data(), gLog.size() * sizeof(double)) != 0) {
    std::fprintf(stderr, "the loop gives another log with the contact check; nothing timed\n");
    return 1;
  }
  double valid = 0;
  for (size_t n = 0; n < kSteps; ++n) valid += LOGGED(n, WALL_LOOP_LOG_VALID);
  std::printf("the loop and the plain-order loop give the same log bit for bit (%zu periods, %.1f %% valid)\n",
              kSteps, 100.0 * valid / double(kSteps));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
