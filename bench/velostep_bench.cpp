// The model step's cost: VEHICLE_STEP, built on the matrix library, beside
// a fused step of the same equations on plain doubles.  Before timing, the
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
#include "model.h"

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

// ---- The fused step -------------------------------------------------------------
// The same equations with every structural zero of A(X), V(X) and G left
// out, and each remaining product and sum in the order the library forms
// it.  Leaving out a term that is +-0.0 changes nothing but the sign of a
// zero result, so for states and parameters without zero products the two
// steps agree bit for bit.

void FUSED_STEP(double X[7], const VEHICLE_PARAMS *p, double u1, double u2, double T) {
  const double mt = p->P13 + 2.0 * p->P14;
  const double It = p->P13 * p->P4 * p->P4 + p->P14 * p->P3 * p->P3 / 2.0 + p->P11 + 2.0 * p->P12;
  const double q = ((mt * p->P3) * p->P3) / 4.0;
  const double m11 = (p->P1 / (p->P3 * p->P3)) * (q + It) + p->P10;
  const double m12 = (p->P2 / (p->P3 * p->P3)) * (q - It);
  const double m21 = (p->P1 / (p->P3 * p->P3)) * (q - It);
  const double m22 = (p->P2 / (p->P3 * p->P3)) * (q + It) + p->P10;
  const double det = m22 * m11 - m12 * m21;
  const double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
  const double g11 = i11 * p->P1, g12 = i12 * p->P2, g21 = i21 * p->P1, g22 = i22 * p->P2; // M^-1 G
  const double a64 = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P1;
  const double a75 = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P2;
  const double decay = (-p->P9) / p->P8;
  const double g = (p->P5 / p->P8) / p->P7;
  const double c12 = ((p->P2 * p->P13) * p->P4) / p->P3;
  const double c21 = (((-p->P1) * p->P13) * p->P4) / p->P3;
  const double j31 = 1.0 / p->P3, j32 = -1.0 / p->P3;
  const double h = T / 10;

  for (int step = 0; step < 10; ++step) {
    const double d = X[3] - X[4];
    const double v12 = c12 * d / p->P3, v21 = c21 * d / p->P3;
    const double w11 = (i12 * v21) * -1.0, w12 = (i11 * v12) * -1.0; // -M^-1 V
    const double w21 = (i22 * v21) * -1.0, w22 = (i21 * v12) * -1.0;
    const double c = 0.5 * std::cos(X[2]), s = 0.5 * std::sin(X[2]);
    double F[7];
    F[0] = c * X[3] + c * X[4];
    F[1] = s * X[3] + s * X[4];
    F[2] = j31 * X[3] + j32 * X[4];
    F[3] = w11 * X[3] + w12 * X[4] + g11 * X[5] + g12 * X[6];
    F[4] = w21 * X[3] + w22 * X[4] + g21 * X[5] + g22 * X[6];
    F[5] = a64 * X[3] + decay * X[5];
    F[6] = a75 * X[4] + decay * X[6];
    F[5] = F[5] + g * u1;
    F[6] = F[6] + g * u2;
    for (int r = 0; r < 7; ++r) X[r] = X[r] + F[r] * h;
  }
}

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
    FUSED_STEP(X, &kRobot, u1, u2, kT);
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
  FUSED_STEP(in.X, &in.robot, in.u1, in.u2, in.T);
  benchmark::DoNotOptimize(in.X);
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
  double fused_ns = 0.0;   // FUSED_STEP, ns per call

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
