// The wall_loop gateway through the standalone host: what a call returns
// and how a failed model step ends it.  The log's numbers are compared with
// the Octave loop in tests/octave/test_wall_loop.m; here the host's view:
// the outputs asked for, and a call the library ends leaving no array of
// the host and no record of the library behind (the memory checks and the
// sanitizer build run these tests too).
#include "mexhost.h"
#include "standalone_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
  // The next call works.
  EXPECT_FALSE(mex_call(mexFunction, Inputs(kParams, 3), 1).failed);
}
