// The model step's cost: VEHICLE_STEP, built on the matrix library, beside
// VEHICLE_FUSED_STEP, the same operations on plain doubles that the
// compiled loop uses.  Before timing, the
// two are checked to give bit-identical states along a simulated run; at
// the end the ratio of their times per call is printed.
//
// The heap allocations of each step are counted in a run of their own,
// never in the timed one: run with the counting library preloaded
// (LD_PRELOAD=.../libheap_count.so, bench/heap_count.cpp), the program
// makes kCountedCalls calls of each step, prints the allocations per call
// and times nothing.  The step allocates its eight work records once per
// call, so fewer than its ten sub-steps means none is made inside a
// sub-step.
#include "velostep/model.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A small robot and a state in motion: the benchmark's inputs.
const VEHICLE_PARAMS kRobot = {0.05, 0.05, 0.3, 0.02, 0.03, 0.03, 10.0, 0.001, 1.0, 0.01, 0.002, 0.001, 4.0, 0.3};
const double kState[7] = {0.5, -0.2, 0.3, 1.2, 0.8, 0.05, 0.02}; // X1 .. X7
const double kU1 = 1.1, kU2 = 0.8, kT = 0.01;

// ---- Checking that both steps agree ------------------------------------------------

// Runs both steps along 1000 periods of a simulated run with changing
// inputs, from the benchmark's state; returns false at the first state in
// which they differ in any bit.
bool STEPS_AGREE() {
  VEHICLE_STATE state;
  double X[7];
  for (int k = 1; k <= 7; ++k) *VEHICLE_STATE_COMPONENT(&state, k) = X[k - 1] = kState[k - 1];
  for (int n = 0; n < 1000; ++n) {
    const double u1 = kU1 * std::cos(0.01 * n), u2 = kU2 + 0.5 * std::sin(0.02 * n);
    VEHICLE_STEP(&state, &kRobot, u1, u2, kT);
    VEHICLE_STATE fused;
    VEHICLE_STATE_FROM_ARRAY(&fused, X);
    VEHICLE_FUSED_STEP(&fused, &kRobot, u1, u2, kT);
    VEHICLE_STATE_TO_ARRAY(X, &fused);
    for (int k = 1; k <= 7; ++k)
      if (std::memcmp(VEHICLE_STATE_COMPONENT(&state, k), &X[k - 1], sizeof(double)) != 0) {
        std::fprintf(stderr, "period %d: X%d is %a with the library, %a fused\n", n, k,
                     *VEHICLE_STATE_COMPONENT(&state, k), X[k - 1]);
        return false;
      }
  }
  return true;
}

// ---- The benchmarks ---------------------------------------------------------------

// The inputs of one call, as a caller passes them at run time: laundered
// through DoNotOptimize, so that the compiler cannot fold the benchmark's
// constant robot into either step (with link-time optimisation it could
// otherwise specialise VEHICLE_STEP for it, which no MEX call allows).
struct CALL_INPUTS {
  VEHICLE_PARAMS robot; // the robot's parameters
  double X[7];          // the state, X1 .. X7
  double u1, u2, T;     // the drive inputs and the sample period, s
};

CALL_INPUTS OPAQUE_INPUTS() {
  CALL_INPUTS in;
  in.robot = kRobot;
  std::memcpy(in.X, kState, sizeof in.X);
  in.u1 = kU1;
  in.u2 = kU2;
  in.T = kT;
  benchmark::DoNotOptimize(in);
  return in;
}

// One call of each step from the benchmark's state.
void LIBRARY_CALL() {
  CALL_INPUTS in = OPAQUE_INPUTS();
  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, in.X);
  VEHICLE_STEP(&state, &in.robot, in.u1, in.u2, in.T);
  benchmark::DoNotOptimize(state);
}

void FUSED_CALL() {
  CALL_INPUTS in = OPAQUE_INPUTS();
  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, in.X);
  VEHICLE_FUSED_STEP(&state, &in.robot, in.u1, in.u2, in.T);
  benchmark::DoNotOptimize(state);
}

void BM_VehicleStep(benchmark::State &st) {
  for (auto _ : st) LIBRARY_CALL();
}
BENCHMARK(BM_VehicleStep)->Unit(benchmark::kNanosecond);

void BM_FusedStep(benchmark::State &st) {
  for (auto _ : st) FUSED_CALL();
}
BENCHMARK(BM_FusedStep)->Unit(benchmark::kNanosecond);

// ---- Counting the heap allocations, in a run of their own -------------------------

// Calls of each step in the counting run.
const long kCountedCalls = 1000;

// The counter of the preloaded counting library, or null when the program
// runs without it.
typedef long (*HeapCounter)(void);
HeapCounter FIND_HEAP_COUNTER() {
  return reinterpret_cast<HeapCounter>(dlsym(RTLD_DEFAULT, "velo_heap_allocations"));
}

// Allocations per call of a step: kCountedCalls calls between two readings.
double ALLOCATIONS_PER_CALL(HeapCounter count, void (*call)()) {
  const long before = count();
  for (long n = 0; n < kCountedCalls; ++n) call();
  return double(count() - before) / double(kCountedCalls);
}

// The console report, keeping the time per call of each benchmark: the
// median when repetitions are asked for, else the one run's.
struct RatioReporter : benchmark::ConsoleReporter {
  double library_ns = 0.0; // VEHICLE_STEP, ns per call
  double fused_ns = 0.0;   // VEHICLE_FUSED_STEP, ns per call

  void ReportRuns(const std::vector<Run> &runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(single || median)) continue;
      const std::string name = run.run_name.function_name;
      if (name == "BM_VehicleStep") library_ns = run.GetAdjustedRealTime();
      if (name == "BM_FusedStep") fused_ns = run.GetAdjustedRealTime();
    }
  }
};

} // namespace

int main(int argc, char **argv) {
  if (HeapCounter count = FIND_HEAP_COUNTER()) {
    std::printf("heap allocations per call: VEHICLE_STEP %g, fused step %g\n",
                ALLOCATIONS_PER_CALL(count, LIBRARY_CALL), ALLOCATIONS_PER_CALL(count, FUSED_CALL));
    return 0;
  }
  if (!STEPS_AGREE()) {
    std::fprintf(stderr, "the library step and the fused step differ; nothing timed\n");
    return 1;
  }
  std::printf("library step and fused step agree bit for bit over 1000 periods\n");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.library_ns > 0.0 && reporter.fused_ns > 0.0)
    std::printf("VEHICLE_STEP / fused step: %.2f (goal: at most 3)\n", reporter.library_ns / reporter.fused_ns);
  return 0;
}
