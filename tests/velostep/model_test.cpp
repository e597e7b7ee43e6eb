// The vehicle's model step: its layout, its edge cases, and a bit-for-bit
// comparison with a plain-double implementation of the same equations.
//
// That implementation is a second transcription of the model, kept on
// purpose beside tests/reference/velostep_ref.m, the tests' reference of the
// step: the Octave reference reaches VEHICLE_STEP only through the MEX file
// and only where Octave runs, while this one checks VEHICLE_STEP itself,
// with its records, scopes and failure paths, in every C++ build: under the
// sanitizers and valgrind, in the cross builds and with no host at all.
#include "velostep/model.h"
#include "numbra/numbra.h"
#include "tests/same_bits.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

typedef std::array<double, 7> State;   // X1 .. X7 in state order
typedef std::array<double, 14> Params; // P1 .. P14

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A small robot: wheel-sized gains, a 0.3 wheel base, light body.
const Params kRobot = {0.05, 0.05, 0.3, 0.02, 0.03, 0.03, 10.0, 0.001, 1.0, 0.01, 0.002, 0.001, 4.0, 0.3};
// The same robot with unequal wheels and a heavier drive.
const Params kAsymmetric = {0.06, 0.045, 0.42, -0.015, 0.08, 0.05, 19.0, 0.0025, 2.2, 0.003, 0.01, 0.0005, 7.5, 0.25};

// ---- The model written out with plain doubles -----------------------------
// Straight loops over full 7 x 7 and 2 x 2 arrays, every product summed from
// the first index up and starting at 0.0, and every expression in the order
// of the model's definition, so that it must agree with the library-based
// step to the last bit (structural zeros included: they decide the sign of
// zero results and turn inf into NaN).

typedef double Mat2[2][2];

void Multiply2(const Mat2 a, const Mat2 b, Mat2 c) {
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 2; ++col) {
      double sum = 0.0;
      for (int k = 0; k < 2; ++k) sum = sum + a[r][k] * b[k][col];
      c[r][col] = sum;
    }
}

State ReferenceStep(State X, const Params &P, double u1, double u2, double T) {
  const double P1 = P[0], P2 = P[1], P3 = P[2], P4 = P[3], P5 = P[4], P6 = P[5], P7 = P[6];
  const double P8 = P[7], P9 = P[8], P10 = P[9], P11 = P[10], P12 = P[11], P13 = P[12], P14 = P[13];

  const double mt = P13 + 2.0 * P14;
  const double It = ((P13 * P4 * P4 + P14 * P3 * P3 / 2.0) + P11) + 2.0 * P12;
  const double q = ((mt * P3) * P3) / 4.0;
  const Mat2 M = {{(P1 / (P3 * P3)) * (q + It) + P10, (P2 / (P3 * P3)) * (q - It)},
                  {(P1 / (P3 * P3)) * (q - It), (P2 / (P3 * P3)) * (q + It) + P10}};
  const double det = M[1][1] * M[0][0] - M[0][1] * M[1][0];
  // The cases of this file keep the closed-form inverse; a smaller |det|
  // takes the library's elimination path, which this reference does not copy.
  EXPECT_FALSE(std::fabs(det) < 1e-12) << "case leaves the closed-form inverse";
  const Mat2 Minv = {{M[1][1] / det, -M[0][1] / det}, {-M[1][0] / det, M[0][0] / det}};
  const Mat2 G = {{P1, 0.0}, {0.0, P2}};
  const double h = T / 10;

  for (int step = 0; step < 10; ++step) {
    const double d = X[3] - X[4];
    const Mat2 V = {{0.0, (((P2 * P13) * P4) / P3) * d / P3}, {((((-P1) * P13) * P4) / P3) * d / P3, 0.0}};
    double A[7][7] = {};
    A[0][3] = 0.5 * std::cos(X[2]);
    A[0][4] = 0.5 * std::cos(X[2]);
    A[1][3] = 0.5 * std::sin(X[2]);
    A[1][4] = 0.5 * std::sin(X[2]);
    A[2][3] = 1.0 / P3;
    A[2][4] = -1.0 / P3;
    Mat2 W, MinvG;
    Multiply2(Minv, V, W);
    Multiply2(Minv, G, MinvG);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        A[3 + r][3 + c] = W[r][c] * -1.0;
        A[3 + r][5 + c] = MinvG[r][c];
      }
    A[5][3] = ((((-P5) * P6) / P8) / P7) / P1;
    A[6][4] = ((((-P5) * P6) / P8) / P7) / P2;
    A[5][5] = (-P9) / P8;
    A[6][6] = (-P9) / P8;

    double F[7];
    for (int r = 0; r < 7; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 7; ++k) sum = sum + A[r][k] * X[k];
      F[r] = sum;
    }
    const double g = (P5 / P8) / P7;
    F[5] = F[5] + g * u1;
    F[6] = F[6] + g * u2;
    for (int r = 0; r < 7; ++r) X[r] = X[r] + F[r] * h;
  }
  return X;
}

// ---- Helpers -----------------------------------------------------------------

// Runs VEHICLE_STEP on records filled from X and P by state and parameter number.
State LibraryStep(const State &X, const Params &P, double u1, double u2, double T) {
  VEHICLE_STATE state;
  VEHICLE_PARAMS params;
  for (int k = 1; k <= 7; ++k) *VEHICLE_STATE_COMPONENT(&state, k) = X[k - 1];
  for (int k = 1; k <= 14; ++k) *VEHICLE_PARAMS_COMPONENT(&params, k) = P[k - 1];
  MexCallResult r = mex_run([&] { VEHICLE_STEP(&state, &params, u1, u2, T); });
  EXPECT_FALSE(r.failed) << r.printed << r.error;
  State out;
  for (int k = 1; k <= 7; ++k) out[k - 1] = *VEHICLE_STATE_COMPONENT(&state, k);
  return out;
}

std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

} // namespace

// ---- Layout --------------------------------------------------------------------

TEST(VehicleRecords, StateFieldsAreDeclaredX1X2X3X6X7X4X5) {
  EXPECT_LT(offsetof(VEHICLE_STATE, X1), offsetof(VEHICLE_STATE, X2));
  EXPECT_LT(offsetof(VEHICLE_STATE, X2), offsetof(VEHICLE_STATE, X3));
  EXPECT_LT(offsetof(VEHICLE_STATE, X3), offsetof(VEHICLE_STATE, X6));
  EXPECT_LT(offsetof(VEHICLE_STATE, X6), offsetof(VEHICLE_STATE, X7));
  EXPECT_LT(offsetof(VEHICLE_STATE, X7), offsetof(VEHICLE_STATE, X4));
  EXPECT_LT(offsetof(VEHICLE_STATE, X4), offsetof(VEHICLE_STATE, X5));
  EXPECT_EQ(sizeof(VEHICLE_STATE), 7 * sizeof(double));
  EXPECT_EQ(sizeof(VEHICLE_PARAMS), 14 * sizeof(double));
}

TEST(VehicleRecords, ComponentsAreFoundByStateAndParameterNumber) {
  VEHICLE_STATE s;
  double *const byName[7] = {&s.X1, &s.X2, &s.X3, &s.X4, &s.X5, &s.X6, &s.X7};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(VEHICLE_STATE_COMPONENT(&s, k), byName[k - 1]) << "X" << k;
  VEHICLE_PARAMS p;
  double *const params[14] = {&p.P1, &p.P2, &p.P3,  &p.P4,  &p.P5,  &p.P6,  &p.P7,
                              &p.P8, &p.P9, &p.P10, &p.P11, &p.P12, &p.P13, &p.P14};
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(VEHICLE_PARAMS_COMPONENT(&p, k), params[k - 1]) << "P" << k;
}

// ---- Edge cases of the model -----------------------------------------------------

TEST(VehicleStep, ZeroPeriodReturnsTheStateUnchanged) {
  const State states[] = {{0, 0, 0, 0, 0, 0, 0},
                          {1.5, -2.25, 0.7, 0.4, 0.3, 0.2, -0.1},
                          {-30.0, 12.0, -3.0, -1.2, 2.5, 5.0, 4.0}};
  for (const State &X : states) {
    const State out = LibraryStep(X, kRobot, 3.0, -2.0, 0.0);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(out[k], X[k]) << "X" << k + 1;
  }
}

TEST(VehicleStep, AtRestWithoutDriveTheStateStaysWhateverThePose) {
  const double poses[][3] = {{0, 0, 0}, {3.25, -7.5, 1.0}, {-1e6, 2e5, -42.0}, {0.1, 0.2, 3.141592653589793}};
  for (const auto &pose : poses)
    for (const Params &P : {kRobot, kAsymmetric}) {
      const State X = {pose[0], pose[1], pose[2], 0.0, 0.0, 0.0, 0.0};
      const State out = LibraryStep(X, P, 0.0, 0.0, 0.05);
      for (int k = 0; k < 7; ++k) EXPECT_EQ(out[k], X[k]) << "X" << k + 1 << " at heading " << pose[2];
    }
}

TEST(VehicleStep, WithoutDriveCouplingEqualWheelSpeedsRunStraightInTenEqualSteps) {
  Params P = kAsymmetric;
  P[4] = 0.0; // P5 = 0: no feedback into the drive states and no input gain
  const double T = 0.04;
  for (double heading : {0.0, 0.6, -2.0, 3.0})
    for (double v : {0.5, -1.25}) {
      const State X = {1.0, -2.0, heading, v, v, 0.0, 0.0};
      const State out = LibraryStep(X, P, 1.0, -1.0, T);
      for (int k = 2; k < 7; ++k) EXPECT_EQ(out[k], X[k]) << "X" << k + 1;
      // Each sub-step adds the same increment, h times the speed along each
      // axis; the ten roundings of the sums keep the total near T v cos(X3).
      double x = X[0], y = X[1];
      for (int step = 0; step < 10; ++step) {
        x = x + (v * std::cos(heading)) * (T / 10);
        y = y + (v * std::sin(heading)) * (T / 10);
      }
      EXPECT_EQ(out[0], x);
      EXPECT_EQ(out[1], y);
      EXPECT_NEAR(out[0] - X[0], T * v * std::cos(heading), 1e-14);
      EXPECT_NEAR(out[1] - X[1], T * v * std::sin(heading), 1e-14);
    }
}

// ---- Bit-for-bit against the plain-double implementation ---------------------------

namespace {

struct StepCase {
  const char *name;
  State X;
  Params P;
  double u1, u2, T;
};

Params With(Params P, int number, double value) {
  P[number - 1] = value;
  return P;
}

const StepCase kCases[] = {
    {"robot at rest, driven", {0, 0, 0, 0, 0, 0, 0}, kRobot, 1.0, 1.0, 0.01},
    {"robot turning", {0.5, -0.2, 0.3, 1.2, 0.8, 0.05, 0.02}, kRobot, 2.0, 0.5, 0.01},
    {"robot reversing", {-3.0, 4.0, -2.5, -0.6, -0.9, -0.01, 0.03}, kRobot, -1.0, -1.5, 0.02},
    {"robot long period", {10.0, 20.0, 12.0, 2.0, 2.1, 0.3, 0.31}, kRobot, 0.0, 0.0, 0.5},
    {"asymmetric spinning", {0, 0, 1.0, 3.0, -3.0, 0.2, -0.2}, kAsymmetric, 5.0, -5.0, 0.01},
    {"asymmetric braking", {1.0, 1.0, -0.4, 1.5, 1.4, 0.0, 0.0}, kAsymmetric, -3.0, -3.0, 0.005},
    {"negative period", {0.2, 0.1, 0.5, 0.7, 0.6, 0.1, 0.1}, kAsymmetric, 1.0, 2.0, -0.01},
    {"huge state", {1e12, -1e12, 1e3, 1e6, -1e6, 1e8, -1e8}, kRobot, 1e5, -1e5, 0.01},
    {"tiny state", {1e-300, -1e-300, 1e-200, 1e-150, 3e-151, 1e-160, -1e-160}, kRobot, 1e-300, 0.0, 1e-3},
    {"wild parameters", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0},
     {1e3, -2e-3, 7.0, 1e2, -5.0, 1e4, 3e-2, 9.0, -4e5, 1e6, -2.0, 3e3, 1e-4, 8e2}, 0.5, -0.25, 0.1},
    {"negative masses", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7},
     {-0.05, 0.07, 0.3, 0.02, 0.03, 0.03, 10.0, 0.001, 1.0, -0.01, -0.002, 0.001, -4.0, 0.3}, 1.0, 1.0, 0.01},
    {"zero wheel base", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, With(kRobot, 3, 0.0), 1.0, 1.0, 0.01},
    {"zero P7", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, With(kRobot, 7, 0.0), 1.0, 1.0, 0.01},
    {"zero P8", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, With(kRobot, 8, 0.0), 1.0, 1.0, 0.01},
    {"zero P2", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, With(With(kRobot, 2, 0.0), 10, 0.5), 1.0, 1.0, 0.01},
    {"infinite speed", {0.0, 0.0, 0.0, kInf, 1.0, 0.0, 0.0}, kRobot, 0.0, 0.0, 0.01},
    {"NaN heading", {0.0, 0.0, kNaN, 1.0, 1.0, 0.0, 0.0}, kRobot, 0.0, 0.0, 0.01},
    {"negative zeros", {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, kRobot, -0.0, -0.0, 0.01},
};

} // namespace

TEST(VehicleStep, AgreesBitForBitWithThePlainDoubleModel) {
  for (const StepCase &c : kCases) {
    const State expected = ReferenceStep(c.X, c.P, c.u1, c.u2, c.T);
    const State got = LibraryStep(c.X, c.P, c.u1, c.u2, c.T);
    for (int k = 0; k < 7; ++k)
      EXPECT_TRUE(SameBits(got[k], expected[k]))
          << c.name << ": X" << k + 1 << " is " << Hex(got[k]) << ", expected " << Hex(expected[k]);
  }
}

TEST(VehicleStep, AgreesBitForBitOverSeededRandomRobots) {
  // Every parameter and state component scaled independently around the
  // small robot, so that no rounding can agree by the accident of round
  // numbers.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> scale(0.5, 2.0), unit(-1.0, 1.0);
  for (int n = 0; n < 300; ++n) {
    Params P = kRobot;
    for (double &p : P) p = p * scale(rng);
    State X;
    for (double &x : X) x = 3.0 * unit(rng);
    const double u1 = 5.0 * unit(rng), u2 = 5.0 * unit(rng), T = 0.05 * scale(rng);
    const State expected = ReferenceStep(X, P, u1, u2, T);
    const State got = LibraryStep(X, P, u1, u2, T);
    for (int k = 0; k < 7; ++k)
      ASSERT_TRUE(SameBits(got[k], expected[k]))
          << "draw " << n << ": X" << k + 1 << " is " << Hex(got[k]) << ", expected " << Hex(expected[k]);
  }
}

TEST(VehicleStep, ChainedStepsStayBitForBitWithThePlainDoubleModel) {
  // A simulation loop feeds each new state back in: 200 steps of a robot
  // driven by a changing input.
  State lib = {0, 0, 0, 0, 0, 0, 0}, ref = lib;
  for (int n = 0; n < 200; ++n) {
    const double u1 = std::sin(0.05 * n), u2 = 0.8 * std::cos(0.03 * n);
    lib = LibraryStep(lib, kAsymmetric, u1, u2, 0.01);
    ref = ReferenceStep(ref, kAsymmetric, u1, u2, 0.01);
  }
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(SameBits(lib[k], ref[k])) << "X" << k + 1;
  EXPECT_NE(lib[0], 0.0) << "the robot has moved";
}

// ---- Failures ---------------------------------------------------------------------

TEST(VehicleStep, SingularMassMatrixEndsTheCallThroughTheLibrary) {
  // P1 = 0 and P10 = 0 clear the first column of M: exactly singular.
  Params P = With(With(kRobot, 1, 0.0), 10, 0.0);
  VEHICLE_STATE state;
  VEHICLE_PARAMS params;
  for (int k = 1; k <= 7; ++k) *VEHICLE_STATE_COMPONENT(&state, k) = 0.5 * k;
  for (int k = 1; k <= 14; ++k) *VEHICLE_PARAMS_COMPONENT(&params, k) = P[k - 1];
  const VEHICLE_STATE before = state;
  const int live = NUMBRA_LIVE_RECORDS();
  // Repeated: a failed step frees its eight work records, every time.
  for (int call = 0; call < 1000; ++call) {
    MexCallResult r = mex_run([&] { VEHICLE_STEP(&state, &params, 1.0, 1.0, 0.01); });
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_NE(r.printed.find("NUMBRA_GAUSSJORDAN: Singular matrix"), std::string::npos) << r.printed;
    ASSERT_EQ(NUMBRA_LIVE_RECORDS(), live) << "call " << call;
  }
  EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << "the state is not touched";
  // and a step after them succeeds and frees its records as usual
  for (int k = 1; k <= 14; ++k) *VEHICLE_PARAMS_COMPONENT(&params, k) = kRobot[k - 1];
  EXPECT_FALSE(mex_run([&] { VEHICLE_STEP(&state, &params, 1.0, 1.0, 0.01); }).failed);
  EXPECT_EQ(NUMBRA_LIVE_RECORDS(), live);
}
