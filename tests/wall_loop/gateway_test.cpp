// The wall_loop gateway through the standalone host: what a call returns
// and how a failed model step ends it.  The log's numbers are compared with
// the Octave loop in tests/octave/test_wall_loop.m; here the host's view:
// the outputs asked for, and a call the library ends leaving no array of
// the host and no record of the library behind (the memory checks and the
// sanitizer build run these tests too).
#include "mexhost/mexhost.h"
#include "numbra/numbra.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The demo's robot, a room of one long wall 0.3 m to the left of the
// start, and FUZGRID-sized table of zeros.
const std::vector<double> kParams = {1, 1, 0.15, 0.02, 0.096, 20, 1, 0.05, 1, 1e-4, 0.005, 1e-5, 1.0, 0.1};
const std::vector<double> kStart = {0, 0, 0, 0, 0, 0, 0};

std::vector<MexValue> Inputs(const std::vector<double> &params, double steps) {
  return {mex_matrix(7, 1, kStart),
          mex_matrix(14, 1, params),
          mex_scalar(0.02),
          mex_scalar(steps),
          mex_rows(1, 4, {-10, 0.3, 100, 0.3}),
          mex_empty(),
          mex_scalar(1.0),
          mex_scalar(0.2),
          mex_scalar(1.0),
          mex_matrix(41, 41, std::vector<double>(41 * 41, 0.0)),
          mex_scalar(0.3),
          mex_scalar(0.1),
          mex_scalar(0.2),
          mex_scalar(3.0),
          mex_scalar(0.5),
          mex_scalar(10)};
}

} // namespace

TEST(WallLoopGateway, ReturnsTheLogAndTheFinalStateAskedFor) {
  for (int outputs = 0; outputs <= 2; ++outputs) {
    const MexCallResult r = mex_call(mexFunction, Inputs(kParams, 25), outputs);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(r.outputs.size(), size_t(outputs == 0 ? 1 : outputs));
    const MexValue &log = r.outputs[0];
    ASSERT_EQ(log.m, 25u);
    ASSERT_EQ(log.n, 14u);
    for (size_t n = 0; n < 25; ++n) {
      EXPECT_EQ(log.re[n], double(n) * 0.02) << "time of period " << n;
      EXPECT_EQ(log.re[n + 10 * 25], 1.0) << "the wall is seen in period " << n;
      EXPECT_EQ(log.re[n + 11 * 25], 3.0) << "u1 of period " << n;
    }
    if (outputs == 2) {
      const MexValue &X = r.outputs[1];
      ASSERT_EQ(X.m, 7u);
      ASSERT_EQ(X.n, 1u);
      EXPECT_GT(X.re[0], log.re[24 + 1 * 25]) << "the robot moved on in the last period";
    }
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(WallLoopGateway, NoPeriodGivesAnEmptyLogAndTheStartState) {
  const MexCallResult r = mex_call(mexFunction, Inputs(kParams, 0), 2);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.outputs[0].m, 0u);
  EXPECT_EQ(r.outputs[0].n, 14u);
  EXPECT_EQ(r.outputs[1].re, kStart);
}

TEST(WallLoopGateway, AFailedModelStepEndsTheCallWithTheLibrarysReportAndLeavesNothing) {
  // P4 = P10 = P11 = P12 = P14 = 0: the mass matrix is exactly singular.
  std::vector<double> singular = kParams;
  for (int k : {4, 10, 11, 12, 14}) singular[size_t(k - 1)] = 0.0;
  const size_t arrays_before = mex_live_arrays();
  const MexCallResult r = mex_call(mexFunction, Inputs(singular, 100), 1);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.error, "Aborting...");
  EXPECT_EQ(r.identifier, "wall_loop:numbra");
  EXPECT_NE(r.printed.find("Singular matrix"), std::string::npos) << r.printed;
  EXPECT_TRUE(r.outputs.empty());
  EXPECT_EQ(mex_live_arrays(), arrays_before);
  // A run without a model step never inverts M.
  const MexCallResult none = mex_call(mexFunction, Inputs(singular, 0), 2);
  EXPECT_FALSE(none.failed) << none.error;
  EXPECT_EQ(none.outputs[1].re, kStart);
  // The next call works.
  EXPECT_FALSE(mex_call(mexFunction, Inputs(kParams, 3), 1).failed);
}

namespace {

// The inputs with log_every and settle_time appended.
std::vector<MexValue> InputsEvery(double steps, double every, double settle_time) {
  std::vector<MexValue> in = Inputs(kParams, steps);
  in.push_back(mex_scalar(every));
  in.push_back(mex_scalar(settle_time));
  return in;
}

// A wall that ends 1 m ahead, a start turned towards it and a table that
// steers: the errors vary, and the periods after the wall's end are invalid.
std::vector<MexValue> TurningInputs(double steps, double every, double settle_time) {
  std::vector<MexValue> in = InputsEvery(steps, every, settle_time);
  in[0] = mex_matrix(7, 1, {0, 0, 0.2, 0, 0, 0, 0});
  in[4] = mex_rows(1, 4, {-10, 0.3, 1, 0.3});
  std::vector<double> lut(41 * 41);
  for (size_t e = 0; e < lut.size(); ++e) lut[e] = 0.05 * double(int(e % 41) - 20) / 20.0;
  in[9] = mex_matrix(41, 41, lut);
  return in;
}

double Field(const MexValue &stats, const char *name) {
  const MexValue *f = mex_field(stats, name);
  return f != nullptr && f->re.size() == 1 ? f->re[0] : -12345.0;
}

} // namespace

// log_every keeps rows 0, k, 2k, ... of the full log, bit for bit; the
// stats cover every period and are the Octave summary's numbers over the
// full log (the error sum accumulated in period order).
TEST(WallLoopGateway, EveryKthRowIsLoggedAndTheStatsCoverEveryPeriod) {
  const size_t steps = 437;
  const double settle_time = 2.0;
  const MexCallResult full = mex_call(mexFunction, TurningInputs(double(steps), 1, settle_time), 3);
  ASSERT_FALSE(full.failed) << full.error;
  const MexValue &all = full.outputs[0];
  ASSERT_EQ(all.m, steps);
  double valid = 0, settled = 0, sum = 0, worst = NAN;
  for (size_t n = 0; n < steps; ++n) {
    if (all.re[n + 10 * steps] != 1.0) continue;
    ++valid;
    if (all.re[n] < settle_time) continue;
    const double e = std::fabs(all.re[n + 8 * steps] - 0.3);
    ++settled;
    sum = sum + e;
    if (settled == 1 || e > worst) worst = e;
  }
  ASSERT_GT(valid, 0.0);
  ASSERT_LT(valid, double(steps)) << "the case needs invalid periods";
  ASSERT_GT(settled, 0.0);
  for (double every : {1.0, 2.0, 7.0, 436.0, 437.0, 1e6}) {
    const MexCallResult r = mex_call(mexFunction, TurningInputs(double(steps), every, settle_time), 3);
    ASSERT_FALSE(r.failed) << r.error;
    const MexValue &log = r.outputs[0];
    const size_t k = size_t(every);
    const size_t rows = (steps - 1) / k + 1;
    ASSERT_EQ(log.m, rows) << "log_every " << every;
    ASSERT_EQ(log.n, 14u);
    for (size_t row = 0; row < rows; ++row)
      for (size_t c = 0; c < 14; ++c)
        ASSERT_EQ(std::memcmp(&log.re[row + c * rows], &all.re[row * k + c * steps], sizeof(double)), 0)
            << "log_every " << every << ", row " << row << ", column " << c;
    EXPECT_EQ(r.outputs[1].re, full.outputs[1].re) << "the final state does not depend on the log";
    const MexValue &stats = r.outputs[2];
    ASSERT_EQ(stats.cls, MEX_STRUCT);
    EXPECT_EQ(Field(stats, "steps"), double(steps));
    EXPECT_EQ(Field(stats, "valid"), valid);
    EXPECT_EQ(Field(stats, "settled"), settled);
    EXPECT_EQ(Field(stats, "error_sum"), sum);
    EXPECT_EQ(Field(stats, "worst_error"), worst);
  }
  // Without the optional inputs: every row, settle time 0.
  const MexCallResult plain = mex_call(mexFunction, TurningInputs(double(steps), 1, 0), 3);
  std::vector<MexValue> sixteen = TurningInputs(double(steps), 1, 0);
  sixteen.resize(16);
  const MexCallResult defaults = mex_call(mexFunction, sixteen, 3);
  ASSERT_FALSE(defaults.failed) << defaults.error;
  ASSERT_EQ(defaults.outputs[0].re.size(), plain.outputs[0].re.size());
  EXPECT_EQ(std::memcmp(defaults.outputs[0].re.data(), plain.outputs[0].re.data(),
                        plain.outputs[0].re.size() * sizeof(double)),
            0);
  EXPECT_EQ(Field(defaults.outputs[2], "error_sum"), Field(plain.outputs[2], "error_sum"));
  // No settled period: a worst error of NaN, a sum of 0.
  const MexCallResult none = mex_call(mexFunction, TurningInputs(double(steps), 1, 1e9), 3);
  EXPECT_EQ(Field(none.outputs[2], "settled"), 0.0);
  EXPECT_EQ(Field(none.outputs[2], "error_sum"), 0.0);
  EXPECT_TRUE(std::isnan(Field(none.outputs[2], "worst_error")));
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(WallLoopGateway, OptionalInputsAreChecked) {
  const struct {
    int input; // counted from 0
    MexValue value;
    const char *message;
  } cases[] = {
      {16, mex_scalar(0), "A entrada 17 (log_every) deve ser um inteiro de 1 a 2147483647."},
      {16, mex_scalar(1.5), "A entrada 17 (log_every) deve ser um inteiro de 1 a 2147483647."},
      {16, mex_scalar(NAN), "A entrada 17 (log_every) deve ser um inteiro de 1 a 2147483647."},
      {16, mex_scalar(2147483648.0), "A entrada 17 (log_every) deve ser um inteiro de 1 a 2147483647."},
      {16, mex_empty(), "A entrada 17 (log_every) deve ter ao menos um elemento."},
      {17, mex_empty(1, 0), "A entrada 18 (settle_time) deve ter ao menos um elemento."},
  };
  for (const auto &c : cases) {
    std::vector<MexValue> in = InputsEvery(10, 1, 0);
    in[size_t(c.input)] = c.value;
    const MexCallResult r = mex_call(mexFunction, in, 1);
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.identifier, "wall_loop:input");
    EXPECT_EQ(r.error, c.message);
  }
  std::vector<MexValue> in = InputsEvery(10, 1, 0);
  in[17].cls = MEX_CHAR;
  EXPECT_EQ(mex_call(mexFunction, in, 1).error, "A entrada 18 (settle_time) deve ser double, real e nao esparsa.");
  EXPECT_EQ(mex_live_arrays(), 0u);
}

// A log beyond a quarter of the physical memory is refused before anything
// is allocated, naming the bytes, the limit and how to ask for less; the
// same count with a log that fits runs, here until an interrupt ends it.
TEST(WallLoopGateway, ALogBeyondTheMemoryRuleIsRefusedAndAnInterruptEndsALongRun) {
  const double most = 2147483647.0;
  for (double every : {1.0, 2.0}) {
    const MexCallResult r = mex_call(mexFunction, InputsEvery(most, every, 0), 1);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.identifier, "wall_loop:memory");
    const unsigned long long rows = every == 1.0 ? 2147483647ull : 1073741824ull;
    EXPECT_NE(r.error.find(std::to_string(rows * 14 * 8) + " bytes"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("um quarto da memoria fisica"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("um log_every maior ou menos passos"), std::string::npos) << r.error;
  }
  EXPECT_EQ(mex_live_arrays(), 0u);

  for (long polls : {0L, 3L}) {
    mex_request_interrupt_after(polls);
    const MexCallResult r = mex_call(mexFunction, InputsEvery(most, most, 0), 3);
    mex_request_interrupt_after(-1);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.identifier, "wall_loop:interrupted");
    EXPECT_EQ(r.error, "Interrompido pelo usuario (Ctrl-C).");
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(mex_live_arrays(), 0u);
    EXPECT_EQ(NUMBRA_LIVE_RECORDS(), 0);
  }
  EXPECT_FALSE(mex_call(mexFunction, InputsEvery(3, 1, 0), 1).failed) << "the next call runs";
}

#ifndef _WIN32
// A log the process cannot allocate ends the call with the extension's
// identifier, never with the host's own error.
TEST(WallLoopGateway, ALogTheHeapRefusesEndsTheCallWithAnIdentifier) {
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  ASSERT_TRUE(statm >> pages);
  rlimit limited = saved;
  // 256 MB beyond what the process maps now, far below the 1.1 GB log of
  // 10^7 periods, which the memory rule allows on any machine of 4.5 GB
  limited.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  const MexCallResult r = mex_call(mexFunction, InputsEvery(1e7, 1, 0), 1);
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.identifier, "wall_loop:memory") << r.error;
  EXPECT_NE(r.error.find("10000000 x 14"), std::string::npos) << r.error;
  EXPECT_EQ(mex_live_arrays(), 0u);
}
#endif

namespace {

// The inputs of a run of steps periods at T with log_every every, then the
// body's radius and stop_at_contact.
std::vector<MexValue> BodyInputs(const std::vector<double> &params, double T, double steps, double every,
                                 double radius, double stop) {
  std::vector<MexValue> in = Inputs(params, steps);
  in[2] = mex_scalar(T);
  in.push_back(mex_scalar(every));
  in.push_back(mex_scalar(0.0));
  in.push_back(mex_scalar(radius));
  in.push_back(mex_scalar(stop));
  return in;
}

// Rows 0 .. rows - 1 of a log of shape `of` equal, bit for bit, those of a
// log `from`; every further row of `of` is NaN.
void ExpectRowsThenNaN(const MexValue &of, const MexValue &from, size_t rows, const char *what) {
  ASSERT_LE(rows, of.m) << what;
  ASSERT_LE(rows, from.m) << what;
  for (size_t c = 0; c < 14; ++c) {
    for (size_t row = 0; row < rows; ++row)
      ASSERT_EQ(std::memcmp(&of.re[row + c * of.m], &from.re[row + c * from.m], sizeof(double)), 0)
          << what << ": row " << row << ", column " << c;
    for (size_t row = rows; row < of.m; ++row)
      ASSERT_TRUE(std::isnan(of.re[row + c * of.m])) << what << ": row " << row << " was not simulated";
  }
}

bool AllFinite(const std::vector<double> &values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

} // namespace

// A robot whose drive the sub-steps cannot integrate at this T (armature
// inductance 1 mH: stable up to T = 0.020064 s) ends its run at the first
// period whose state is not finite; that period is not simulated, and the
// periods before it are those of a run that stops just there.
TEST(WallLoopGateway, ARunEndsBeforeTheFirstPeriodWhoseStateIsNotFinite) {
  std::vector<double> fast = kParams;
  fast[7] = 1e-3;
  const double steps = 4000;
  const MexCallResult stable = mex_call(mexFunction, BodyInputs(fast, 0.02, steps, 1, -1, 0), 3);
  ASSERT_FALSE(stable.failed) << stable.error;
  EXPECT_TRUE(std::isnan(Field(stable.outputs[2], "diverged_step"))) << "T = 0.02 s is stable";
  EXPECT_TRUE(AllFinite(stable.outputs[0].re));

  const MexCallResult full = mex_call(mexFunction, BodyInputs(fast, 0.0201, steps, 1, -1, 0), 3);
  ASSERT_FALSE(full.failed) << full.error;
  const double diverged = Field(full.outputs[2], "diverged_step");
  ASSERT_GT(diverged, 1.0);
  ASSERT_LE(diverged, steps) << "the case must diverge within the run";
  const size_t simulated = size_t(diverged) - 1;
  EXPECT_EQ(Field(full.outputs[2], "steps"), double(simulated));
  EXPECT_FALSE(AllFinite(full.outputs[1].re)) << "the state returned is the one found not finite";
  for (size_t c = 1; c <= 7; ++c)
    EXPECT_TRUE(std::isfinite(full.outputs[0].re[simulated - 1 + c * full.outputs[0].m])) << "X" << c;

  // The same periods as a run of exactly that length, which then finds the
  // state after its last period not finite.
  const MexCallResult exact = mex_call(mexFunction, BodyInputs(fast, 0.0201, double(simulated), 1, -1, 0), 3);
  ASSERT_FALSE(exact.failed) << exact.error;
  EXPECT_EQ(Field(exact.outputs[2], "diverged_step"), diverged);
  EXPECT_EQ(Field(exact.outputs[2], "steps"), double(simulated));
  ExpectRowsThenNaN(full.outputs[0], exact.outputs[0], simulated, "the full horizon");
  const MexCallResult shorter = mex_call(mexFunction, BodyInputs(fast, 0.0201, double(simulated - 1), 1, -1, 0), 3);
  EXPECT_TRUE(std::isnan(Field(shorter.outputs[2], "diverged_step"))) << "one period less is all finite";

  for (double every : {7.0, 1e6}) {
    const MexCallResult r = mex_call(mexFunction, BodyInputs(fast, 0.0201, steps, every, -1, 0), 3);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(Field(r.outputs[2], "diverged_step"), diverged) << "log_every " << every;
    EXPECT_EQ(Field(r.outputs[2], "valid"), Field(full.outputs[2], "valid")) << "log_every " << every;
    EXPECT_EQ(Field(r.outputs[2], "error_sum"), Field(full.outputs[2], "error_sum")) << "log_every " << every;
    const size_t k = size_t(every);
    const size_t logged = (simulated - 1) / k + 1;
    ASSERT_EQ(r.outputs[0].m, (size_t(steps) - 1) / k + 1);
    for (size_t row = 0; row < r.outputs[0].m; ++row)
      for (size_t c = 0; c < 14; ++c) {
        const double got = r.outputs[0].re[row + c * r.outputs[0].m];
        if (row < logged)
          ASSERT_EQ(std::memcmp(&got, &full.outputs[0].re[row * k + c * full.outputs[0].m], sizeof got), 0)
              << "log_every " << every << ", row " << row;
        else
          ASSERT_TRUE(std::isnan(got)) << "log_every " << every << ", row " << row;
      }
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

namespace {

// The robot runs along the wall 0.3 m to its left on the table's zero, at
// about 0.15 m/s, towards an obstacle across its path at x = 0.5: a wall
// (row 2 of Walls) or the left half of a circle of radius 0.5 around
// (1, 0) (row 1 of Arcs), so the body of radius r touches it once
// 0.5 - X1 <= r.
struct Obstacle {
  const char *name;
  MexValue walls;
  MexValue arcs;
  double kind;  // 1 wall, 2 arc
  double index; // its row
};

std::vector<Obstacle> Obstacles() {
  const double pi = 3.14159265358979323846;
  return {{"a wall", mex_rows(2, 4, {-10, 0.3, 100, 0.3, 0.5, -1, 0.5, 0.25}), mex_empty(), 1, 2},
          {"an arc", mex_rows(1, 4, {-10, 0.3, 100, 0.3}), mex_rows(1, 5, {1, 0, 0.5, pi / 2, 3 * pi / 2}), 2, 1}};
}

} // namespace

// The first period whose starting position is within the body's radius of
// the map is recorded; 'record' leaves the run as it is without the check,
// and a stop ends it after that period's log row, without its step.
TEST(WallLoopGateway, TheFirstContactIsRecordedAndAStopEndsTheRunAfterItsRow) {
  const double radius = 0.1425;
  const double steps = 800;
  for (const Obstacle &o : Obstacles()) {
    std::vector<MexValue> base = BodyInputs(kParams, 0.02, steps, 1, -1, 0);
    base[4] = o.walls;
    base[5] = o.arcs;
    const MexCallResult unchecked = mex_call(mexFunction, base, 3);
    ASSERT_FALSE(unchecked.failed) << unchecked.error;
    EXPECT_TRUE(std::isnan(Field(unchecked.outputs[2], "collision_step"))) << o.name;
    const MexValue &all = unchecked.outputs[0];

    base[18] = mex_scalar(radius);
    const MexCallResult record = mex_call(mexFunction, base, 3);
    ASSERT_FALSE(record.failed) << record.error;
    const MexValue &stats = record.outputs[2];
    const double step = Field(stats, "collision_step");
    ASSERT_GT(step, 1.0) << o.name;
    ASSERT_LT(step, steps) << o.name << ": the body must reach the obstacle within the run";
    const size_t row = size_t(step) - 1;
    EXPECT_LE(0.5 - all.re[row + 1 * all.m], radius) << o.name << ": in contact";
    EXPECT_GT(0.5 - all.re[row - 1 + 1 * all.m], radius) << o.name << ": the period before is clear";
    EXPECT_EQ(Field(stats, "collision_kind"), o.kind) << o.name;
    EXPECT_EQ(Field(stats, "collision_index"), o.index) << o.name;
    EXPECT_EQ(Field(stats, "collision_x"), all.re[row + 1 * all.m]) << o.name;
    EXPECT_EQ(Field(stats, "collision_y"), all.re[row + 2 * all.m]) << o.name;
    EXPECT_EQ(Field(stats, "steps"), steps) << o.name << ": 'record' goes on";
    ExpectRowsThenNaN(record.outputs[0], all, size_t(steps), o.name);
    EXPECT_EQ(record.outputs[1].re, unchecked.outputs[1].re) << o.name;

    for (double every : {1.0, 4.0}) {
      std::vector<MexValue> in = base;
      in[16] = mex_scalar(every);
      in[19] = mex_scalar(1);
      const MexCallResult stop = mex_call(mexFunction, in, 3);
      ASSERT_FALSE(stop.failed) << stop.error;
      EXPECT_EQ(Field(stop.outputs[2], "steps"), step) << o.name;
      EXPECT_EQ(Field(stop.outputs[2], "collision_step"), step) << o.name;
      const size_t k = size_t(every);
      ASSERT_EQ(stop.outputs[0].m, (size_t(steps) - 1) / k + 1);
      const size_t logged = row / k + 1;
      for (size_t r = 0; r < stop.outputs[0].m; ++r) {
        const double time = stop.outputs[0].re[r];
        if (r < logged)
          EXPECT_EQ(time, all.re[r * k]) << o.name << ", log_every " << every << ", row " << r;
        else
          EXPECT_TRUE(std::isnan(time)) << o.name << ", log_every " << every << ", row " << r;
      }
      for (size_t c = 0; c < 7; ++c)
        EXPECT_EQ(stop.outputs[1].re[c], all.re[row + (c + 1) * all.m]) << o.name << ": the contact state, X" << c + 1;
    }
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}

// The longest stretch of periods without a valid measurement, over every
// period whatever log_every: the wall ends 1 m ahead and the robot turns.
TEST(WallLoopGateway, TheLongestLostStretchCountsEveryPeriod) {
  const size_t steps = 437;
  const MexCallResult full = mex_call(mexFunction, TurningInputs(double(steps), 1, 0), 3);
  ASSERT_FALSE(full.failed) << full.error;
  double run = 0, longest = 0;
  for (size_t n = 0; n < steps; ++n) {
    run = full.outputs[0].re[n + 10 * steps] == 1.0 ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  ASSERT_GT(longest, 1.0);
  for (double every : {1.0, 5.0, 1e6}) {
    const MexCallResult r = mex_call(mexFunction, TurningInputs(double(steps), every, 0), 3);
    EXPECT_EQ(Field(r.outputs[2], "longest_lost"), longest) << "log_every " << every;
  }
}

TEST(WallLoopGateway, TheBodyInputsAreChecked) {
  const struct {
    int input; // counted from 0
    MexValue value;
    const char *message;
  } cases[] = {
      {18, mex_empty(), "A entrada 19 (body_radius) deve ter ao menos um elemento."},
      {19, mex_scalar(2), "A entrada 20 (stop_at_contact) deve ser 0 ou 1."},
      {19, mex_scalar(NAN), "A entrada 20 (stop_at_contact) deve ser 0 ou 1."},
      {19, mex_empty(), "A entrada 20 (stop_at_contact) deve ter ao menos um elemento."},
  };
  for (const auto &c : cases) {
    std::vector<MexValue> in = BodyInputs(kParams, 0.02, 10, 1, 0.1, 0);
    in[size_t(c.input)] = c.value;
    const MexCallResult r = mex_call(mexFunction, in, 1);
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.identifier, "wall_loop:input");
    EXPECT_EQ(r.error, c.message);
  }
  EXPECT_EQ(mex_live_arrays(), 0u);
}
