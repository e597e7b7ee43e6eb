// The model step's results to the last bit on a large seeded set of
// states, parameters, inputs and periods, wild values among them (zeros of
// both signs, subnormals, the smallest and largest normals, products that
// overflow, infinities, NaN): every output bit of every draw is folded into
// one digest per block of draws.  The digests were recorded from a build
// without link-time optimisation; every build (optimised with LTO and wide
// inlining, Debug, sanitizers) must give the same bits.  A draw the library
// ends (a singular mass matrix) folds its report text instead.
//
// NaN outputs fold as one canonical NaN: which operand's NaN an operation
// on two NaNs passes on is the register order the compiler chose, not a
// result of the model.
#include "velostep/model.h"
#include "mexhost/standalone/standalone_host.h"
#include "tests/same_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

const int kBlocks = 20;           // blocks of draws, one digest each
const int kDrawsPerBlock = 1000;  // draws of one block

// The digest of each block, from a build without link-time optimisation.
const uint64_t kBlockDigests[kBlocks] = {
    0xd13d208993f552d8ull, 0x65f514ebd0c8becaull, 0x8fff329e19369591ull, 0x21d989c781d917feull,
    0x87afe3dc9eeacf75ull, 0x126b9a59b79b3fb7ull, 0x3347493a83202de0ull, 0x9ab5bef9f997972cull,
    0x4f939b3fccbb1c77ull, 0x75c88a627110515dull, 0x77e9d42cb81d0d59ull, 0xbbf42fced2cfcb25ull,
    0xb916ab5d9e2271d4ull, 0x5f02cd8c062c399full, 0xa1d91c8be561cbd7ull, 0x77669989b42a82a0ull,
    0x5ced1eb27cdc10eeull, 0x6048b8358846cabfull, 0xd1aa95c0e44f0b69ull, 0xb102cd204c4cbeccull};
// Draws of all blocks the library ended, and draws with a non-finite
// output: the set reaches both.
const int kFailedDraws = 133;
const int kNonFiniteDraws = 4049;

// FNV-1a over 64-bit words.
struct Digest {
  uint64_t value = 0xcbf29ce484222325ull;
  void add(uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) {
      value ^= (word >> (8 * byte)) & 0xffu;
      value *= 0x100000001b3ull;
    }
  }
  void add(double x) {
    uint64_t word = 0x7ff8000000000000ull; // every NaN alike
    if (!std::isnan(x)) std::memcpy(&word, &x, sizeof word);
    add(word);
  }
  void add(const std::string &text) {
    for (unsigned char c : text) add(uint64_t(c));
  }
};

// The draws: the standard's mt19937_64 and doubles formed from its words
// here, so every standard library draws the same set.
struct Draws {
  std::mt19937_64 bits{20261224u};

  double uniform() { return double(bits() >> 11) * 0x1.0p-53; } // [0, 1)

  // A value that decides a branch or an overflow, or one of any magnitude.
  double wild() {
    static const double kWild[] = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, -1e-300,
                                   1e300, -1e300, 1e154, -1e154, 1.7976931348623157e308,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0};
    const uint64_t pick = bits() % 20;
    if (pick < sizeof kWild / sizeof kWild[0]) return kWild[pick];
    const double sign = (bits() & 1) ? -1.0 : 1.0;
    return sign * std::ldexp(1.0 + uniform(), int(bits() % 240) - 120);
  }

  // base scaled by a factor from 0.5 to 2; in a wild draw, with
  // probability 1/8 a wild value instead.
  double around(double base, bool wild_draw) {
    return (wild_draw && bits() % 8 == 0) ? wild() : base * (0.5 + 1.5 * uniform());
  }
};

// The small robot and a state in motion, around which the draws are made.
const double kRobot[14] = {0.05, 0.05, 0.3, 0.02, 0.03, 0.03, 10.0, 0.001, 1.0, 0.01, 0.002, 0.001, 4.0, 0.3};
const double kState[7] = {0.5, -0.2, 0.3, 1.2, 0.8, 0.05, 0.02};

// A model step: VEHICLE_STEP or VEHICLE_FUSED_STEP.
typedef void (*StepFunction)(VEHICLE_STATE *, const VEHICLE_PARAMS *, double, double, double);

struct BlockResult {
  uint64_t digest;
  int failed;
  int non_finite;
};

// What a step is given besides the parameters.
struct StepInputs {
  VEHICLE_STATE state;
  double u1, u2, T;
};

VEHICLE_STATE DRAW_STATE(Draws *draws, bool wild_draw) {
  double X[7];
  for (int k = 0; k < 7; ++k) X[k] = draws->around(kState[k], wild_draw);
  VEHICLE_STATE state;
  VEHICLE_STATE_FROM_ARRAY(&state, X);
  return state;
}

// u1, u2 and T, in that order.
void DRAW_DRIVE(Draws *draws, bool wild_draw, StepInputs *in) {
  in->u1 = draws->around(1.1, wild_draw);
  in->u2 = draws->around(0.8, wild_draw);
  in->T = draws->around(0.01, wild_draw);
}

// One draw of the set: whether it is wild, the state, the parameters, then
// u1, u2 and T.
struct Draw {
  bool wild;
  VEHICLE_PARAMS params;
  StepInputs inputs;
};

Draw DRAW(Draws *draws) {
  Draw d;
  // Three draws in ten are wild ones.
  d.wild = draws->bits() % 10 < 3;
  d.inputs.state = DRAW_STATE(draws, d.wild);
  double P[14];
  for (int k = 0; k < 14; ++k) P[k] = draws->around(kRobot[k], d.wild);
  VEHICLE_PARAMS_FROM_ARRAY(&d.params, P);
  DRAW_DRIVE(draws, d.wild, &d.inputs);
  return d;
}

BlockResult RUN_BLOCK(Draws *draws, StepFunction step) {
  BlockResult result = {0, 0, 0};
  Digest digest;
  for (int n = 0; n < kDrawsPerBlock; ++n) {
    Draw d = DRAW(draws);
    VEHICLE_STATE state = d.inputs.state;
    const MexCallResult call = mex_run([&] { step(&state, &d.params, d.inputs.u1, d.inputs.u2, d.inputs.T); });
    if (call.failed) {
      ++result.failed;
      digest.add(call.printed);
      digest.add(call.error);
      continue;
    }
    double X[7];
    VEHICLE_STATE_TO_ARRAY(X, &state);
    bool finite = true;
    for (double x : X) {
      digest.add(x);
      finite = finite && std::isfinite(x);
    }
    if (!finite) ++result.non_finite;
  }
  result.digest = digest.value;
  return result;
}

// Each step over the whole set against the recorded digests.
void EXPECT_RECORDED_BITS(StepFunction step) {
  Draws draws;
  int failed = 0, non_finite = 0;
  std::string digests;
  for (int block = 0; block < kBlocks; ++block) {
    const BlockResult r = RUN_BLOCK(&draws, step);
    failed += r.failed;
    non_finite += r.non_finite;
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx, ", (unsigned long long)r.digest);
    digests += text;
    EXPECT_EQ(r.digest, kBlockDigests[block]) << "block " << block << " (draws " << block * kDrawsPerBlock
                                              << " to " << (block + 1) * kDrawsPerBlock - 1 << ")";
  }
  EXPECT_EQ(failed, kFailedDraws);
  EXPECT_EQ(non_finite, kNonFiniteDraws);
  if (::testing::Test::HasFailure())
    std::printf("digests: %s\nfailed %d, non-finite %d\n", digests.c_str(), failed, non_finite);
}

TEST(VehicleStepBits, EveryBlockOfDrawsGivesItsRecordedBits) { EXPECT_RECORDED_BITS(VEHICLE_STEP); }

// The loop's step on plain doubles: the same bits, and the same report
// where the library ends the call.
TEST(VehicleStepBits, TheFusedStepGivesTheSameBitsAndReports) { EXPECT_RECORDED_BITS(VEHICLE_FUSED_STEP); }

// The loop's form of the fused step: the factors of each draw's parameters
// prepared once, then periods stepped with them from several states, inputs
// and periods (the draw's own first, then fresh ones as wild as it, from a
// stream of their own, so the set's draws stay those of the recorded
// digests), each against VEHICLE_STEP from the same state, and each chained
// on from the state the period before left (as the loop steps).  Parameters
// the library ends VEHICLE_STEP for must end the preparation with the same
// report.
TEST(VehicleStepBits, OnePreparationStepsEveryPeriodAsTheStepDoes) {
  const int kPeriodsPerPreparation = 4;
  Draws draws, periods;
  periods.bits.seed(20261225u);
  int prepared = 0, failed = 0, chained_finite = 0;
  for (int n = 0; n < kBlocks * kDrawsPerBlock; ++n) {
    const Draw d = DRAW(&draws);
    VEHICLE_FUSED_FACTORS factors;
    const MexCallResult preparation = mex_run([&] { VEHICLE_FUSED_PREPARE(&factors, &d.params); });
    StepInputs in = d.inputs;
    VEHICLE_STATE chained = d.inputs.state, chained_reference = d.inputs.state;
    for (int period = 0; period < kPeriodsPerPreparation; ++period) {
      if (period > 0) {
        in.state = DRAW_STATE(&periods, d.wild);
        DRAW_DRIVE(&periods, d.wild, &in);
      }
      VEHICLE_STATE reference = in.state;
      const MexCallResult step = mex_run([&] { VEHICLE_STEP(&reference, &d.params, in.u1, in.u2, in.T); });
      ASSERT_EQ(step.failed, preparation.failed) << "draw " << n << ", period " << period;
      if (step.failed) {
        EXPECT_EQ(preparation.printed, step.printed) << "draw " << n;
        EXPECT_EQ(preparation.identifier, step.identifier) << "draw " << n;
        EXPECT_EQ(preparation.error, step.error) << "draw " << n;
        continue;
      }
      VEHICLE_STATE state = in.state;
      VEHICLE_FUSED_STEP_PREPARED(&state, &factors, in.u1, in.u2, in.T);
      VEHICLE_FUSED_STEP_PREPARED(&chained, &factors, in.u1, in.u2, in.T);
      ASSERT_FALSE(mex_run([&] { VEHICLE_STEP(&chained_reference, &d.params, in.u1, in.u2, in.T); }).failed);
      for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) {
        ASSERT_TRUE(SameBits(*VEHICLE_STATE_COMPONENT(&state, k), *VEHICLE_STATE_COMPONENT(&reference, k)))
            << "draw " << n << ", period " << period << ", X" << k;
        ASSERT_TRUE(SameBits(*VEHICLE_STATE_COMPONENT(&chained, k), *VEHICLE_STATE_COMPONENT(&chained_reference, k)))
            << "draw " << n << ", chained period " << period << ", X" << k;
      }
    }
    if (preparation.failed) {
      ++failed;
      continue;
    }
    ++prepared;
    bool finite = true;
    for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) finite = finite && std::isfinite(*VEHICLE_STATE_COMPONENT(&chained, k));
    chained_finite += finite ? 1 : 0;
  }
  // The set reaches the library's failures, and chains that stay finite
  // through every period as well as chains that do not.
  EXPECT_EQ(failed, kFailedDraws);
  EXPECT_GT(chained_finite, 0);
  EXPECT_LT(chained_finite, prepared);
}

} // namespace
