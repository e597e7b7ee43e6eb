/*
** noise_test.cpp -- the seeded noise: the generator against its published
** known answers, the transform's own functions against the C library, and
** the draws' distribution on a seeded sample.
*/
#include "noise/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#if __has_include(<Random123/philox.h>)
#include <Random123/philox.h>
// Defined only when the Random123 header is on the include path. Without it the comparison with
// that library is left out and the known answers alone check the generator.
#define HAVE_RANDOM123 1
#endif

namespace {

// One block of the generator: four counter words and two key words in, four words out.
struct PhiloxCase {
  uint32_t counter[4];
  uint32_t key[2];
  uint32_t expected[4];
};

/* The published known-answer vectors of Philox4x32-10. */
const PhiloxCase kPhiloxCases[] = {
    {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
    {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, {0xffffffff, 0xffffffff},
     {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
    {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344}, {0xa4093822, 0x299f31d0},
     {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
};

TEST(CounterGenerator, KnownAnswers) {
  for (const PhiloxCase &c : kPhiloxCases) {
    uint32_t out[4];
    NOISE_PHILOX4X32(out, c.counter, c.key);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.expected[k]) << "word " << k;
  }
}

#ifdef HAVE_RANDOM123
// The seed is fixed and braced initialisers are evaluated left to right, so each run compares the
// same 2000 counter and key pairs.
TEST(CounterGenerator, SameAsTheLibraryOnSeededCounters) {
  std::mt19937 rng(20261231);
  r123::Philox4x32 library;
  for (int n = 0; n < 2000; ++n) {
    const uint32_t counter[4] = {uint32_t(rng()), uint32_t(rng()), uint32_t(rng()), uint32_t(rng())};
    const uint32_t key[2] = {uint32_t(rng()), uint32_t(rng())};
    uint32_t out[4];
    NOISE_PHILOX4X32(out, counter, key);
    const auto expected = library({{counter[0], counter[1], counter[2], counter[3]}}, {{key[0], key[1]}});
    for (int k = 0; k < 4; ++k) ASSERT_EQ(out[k], expected[k]);
  }
}
#endif

TEST(Uniform, EndsAndExactness) {
  // The expected values fit (k + 0.5) * 2^-52 for a 52-bit k. k = 0 gives 2^-53 and the largest k
  // gives 1 - 2^-53, so neither end reaches 0, where the logarithm would be infinite, or 1.
  EXPECT_EQ(NOISE_UNIFORM(0, 0), 0x1p-53);
  EXPECT_EQ(NOISE_UNIFORM(0xffffffff, 0xffffffff), 1.0 - 0x1p-53);
  /* The low 12 bits of the second word are not used. */
  EXPECT_EQ(NOISE_UNIFORM(1, 0xfff), NOISE_UNIFORM(1, 0));
  // 0x1000 is the lowest bit of the second word that counts, so here k = 1 and the result is 1.5 *
  // 2^-52.
  EXPECT_EQ(NOISE_UNIFORM(0, 0x1000), 1.5 * 0x1p-52);
}

/* Units in the last place between a and b. */
double ulps(double a, double b) { return std::fabs(a - b) / std::ldexp(1.0, std::ilogb(b) - 52); }

TEST(OwnLogarithm, WithinTwoUlpsOfTheLibrary) {
  // Checked apart from the rest because the true value is 0, which has no unit in the last place
  // to measure by.
  EXPECT_EQ(NOISE_LOG(1.0), 0.0);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double fixed[] = {0x1p-53, 0x1p-52, 0.5, std::sqrt(0.5), 0.7071067811865476, 1.0 - 0x1p-53, 2.0, 1e300};
  for (double x : fixed) EXPECT_LE(ulps(NOISE_LOG(x), std::log(x)), 2.0) << x;
  for (int n = 0; n < 100000; ++n) {
    // Scaling by 2^0 down to 2^-53 spreads the sample over small magnitudes too, which a plain
    // uniform draw would rarely reach.
    const double x = std::ldexp(unit(rng), -int(rng() % 54));
    // unit can return exactly 0, whose logarithm is infinite. The second condition skips x above
    // about 0.905, a stretch the next loop covers with its steps from 0.9999 down to 0.9001.
    if (x == 0.0 || std::fabs(std::log(x)) < 0.1) continue; /* near 1 the error is relative to |log x| below */
    ASSERT_LE(ulps(NOISE_LOG(x), std::log(x)), 2.0) << x;
  }
  for (int n = 1; n < 1000; ++n) {
    const double x = 1.0 - n * 1e-4;
    ASSERT_LE(std::fabs(NOISE_LOG(x) - std::log(x)), 4e-16 * std::fabs(std::log(x))) << x;
  }
}

// Angles are in turns, so 0.25 is a quarter circle and the quadrant points are exact doubles,
// which radians could not offer.
TEST(OwnCosineSine, ExactAtTheQuadrantsAndCloseElsewhere) {
  struct Exact { double t, c, s; };
  const Exact exact[] = {{0.0, 1.0, 0.0}, {0.25, -0.0, 1.0}, {0.5, -1.0, -0.0}, {0.75, 0.0, -1.0}};
  for (const Exact &e : exact) {
    double c, s;
    NOISE_COS_SIN_TURNS(e.t, &c, &s);
    EXPECT_EQ(c, e.c) << e.t;
    EXPECT_EQ(s, e.s) << e.t;
    // -0.0 and 0.0 compare equal, so the sign of a zero cosine needs a check of its own.
    EXPECT_EQ(std::signbit(c), std::signbit(e.c)) << e.t;
  }
  const double two_pi = 6.283185307179586;
  for (int n = 0; n < 100000; ++n) {
    const double t = n / 100000.0;
    double c, s;
    NOISE_COS_SIN_TURNS(t, &c, &s);
    // The tolerance is absolute because the reference carries the rounding of two_pi * t, which
    // near a zero crossing is large relative to the result.
    ASSERT_NEAR(c, std::cos(two_pi * t), 1e-15) << t;
    ASSERT_NEAR(s, std::sin(two_pi * t), 1e-15) << t;
  }
}

// Comparing bit patterns tells apart values that == treats as equal, such as 0.0 and -0.0.
uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(PeriodDraws, PinnedBitsAndIndependentStreams) {
  /* Seed 0, period 0, to the bit: the Octave function pins the same. */
  double d[NOISE_DRAWS];
  NOISE_PERIOD_DRAWS(d, 0, 0);
  const uint64_t expected[NOISE_DRAWS] = {0xbfbf1bcd549837c2u, 0xbff599bbd8a9eda7u, 0x3ff1238695223c91u,
                                          0x3fdaa3a53d259d41u};
  for (int k = 0; k < NOISE_DRAWS; ++k) EXPECT_EQ(bits(d[k]), expected[k]) << k;
  /* The high halves of seed and period count: 2^32 is not 0. */
  double e[NOISE_DRAWS];
  NOISE_PERIOD_DRAWS(e, uint64_t(1) << 32, 0);
  EXPECT_NE(bits(e[0]), bits(d[0]));
  NOISE_PERIOD_DRAWS(e, 0, uint64_t(1) << 32);
  EXPECT_NE(bits(e[0]), bits(d[0]));
}

// The seed is fixed, so the outcome does not vary from run to run. With four draws a period the
// sample holds 400000 values, and the mean's standard error is about 0.0016, roughly a third of
// the 0.005 allowed.
TEST(PeriodDraws, StandardNormalOnASeededSample) {
  const int periods = 100000;
  double sum = 0.0, squares = 0.0;
  int beyond = 0, count = 0;
  double largest = 0.0;
  for (int p = 0; p < periods; ++p) {
    double d[NOISE_DRAWS];
    NOISE_PERIOD_DRAWS(d, 12345, uint64_t(p));
    for (double x : d) {
      sum += x;
      squares += x * x;
      // Adds 1 for each draw outside the two-sided 5 % limits of a standard normal, hence the
      // expected share of 0.05 below.
      beyond += std::fabs(x) > 1.959963984540054;
      largest = std::max(largest, std::fabs(x));
      ++count;
    }
  }
  const double mean = sum / count;
  EXPECT_NEAR(mean, 0.0, 0.005);
  // The variance, as the mean of the squares less the square of the mean.
  EXPECT_NEAR(squares / count - mean * mean, 1.0, 0.01);
  EXPECT_NEAR(double(beyond) / count, 0.05, 0.002);
  /* Box-Muller with 52-bit uniforms reaches at most sqrt(-2 log 2^-53). */
  EXPECT_LT(largest, 8.58);
}

} // namespace
