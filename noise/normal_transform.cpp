/*
** normal_transform.cpp -- uniform and normal numbers from Philox blocks.
**
** Every function here is a fixed sequence of IEEE double operations (+, -,
** *, /, sqrt, and frexp, which is exact), so its results do not depend on
** the C library; the coefficients are reciprocals of factorials and odd
** numbers, each one correctly rounded division of exact integers.  The
** toolkit's seeded_normals.m performs the same operations in the same
** order; change both together.
*/
#include "noise/noise.h"

#include <cmath>

namespace {

/* (2k+1) of the logarithm's series, k = 0 .. kLogTerms - 1. */
const int kLogTerms = 12;
/* Terms of the sine's and the cosine's Taylor series (to x^17 and x^16). */
const int kTrigTerms = 9;
const double kLn2 = 0.6931471805599453;       /* ln 2, rounded */
const double kHalfPi = 1.5707963267948966;    /* pi / 2, rounded */

constexpr double factorial(int n) { return n <= 1 ? 1.0 : double(n) * factorial(n - 1); }

/* sin (x) and cos (x) for x in [0, pi / 4]: Horner's rule in z = x^2 from the
** highest term down, the signs alternating. */
double sine_near_zero(double x) {
  const double z = x * x;
  double sum = 0.0;
  for (int k = kTrigTerms - 1; k >= 0; --k) {
    const double term = 1.0 / factorial(2 * k + 1);
    sum = sum * z + (k % 2 == 0 ? term : -term);
  }
  return x * sum;
}

double cosine_near_zero(double x) {
  const double z = x * x;
  double sum = 0.0;
  for (int k = kTrigTerms - 1; k >= 0; --k) {
    const double term = 1.0 / factorial(2 * k);
    sum = sum * z + (k % 2 == 0 ? term : -term);
  }
  return sum;
}

} // namespace

double NOISE_UNIFORM(uint32_t hi, uint32_t lo) {
  const uint64_t top52 = (uint64_t(hi) << 20) | (lo >> 12);
  /* k + 0.5 has at most 53 significant bits, and the scaling is by a power
  ** of two: both exact. */
  return (double(top52) + 0.5) * 0x1p-52;
}

double NOISE_LOG(double x) {
  int exponent = 0;
  double m = std::frexp(x, &exponent); /* x = m 2^exponent, m in [1/2, 1) */
  if (m < std::sqrt(0.5)) {
    m = m * 2.0;
    exponent = exponent - 1;
  }
  /* m in [sqrt(1/2), sqrt(2)): log m = 2 atanh (s), |s| < 0.172, whose odd
  ** series s (1 + z/3 + z^2/5 + ...) has converged below half an ulp by
  ** its twelfth term. */
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double sum = 0.0;
  for (int k = kLogTerms - 1; k >= 0; --k) sum = sum * z + 1.0 / double(2 * k + 1);
  const double log_m = 2.0 * s * sum;
  return double(exponent) * kLn2 + log_m;
}

void NOISE_COS_SIN_TURNS(double t, double *pCos, double *pSin) {
  /* The quadrant and the fraction of it are exact: 4 t scales by a power of
  ** two and loses no bit subtracting its whole part. */
  const double quarters = 4.0 * t;
  const double quadrant = std::floor(quarters);
  double f = quarters - quadrant;
  /* Past the octant the complement is exact too (Sterbenz), and the roles
  ** of sine and cosine swap: cos (pi/2 - x) = sin x. */
  const bool complement = f > 0.5;
  if (complement) f = 1.0 - f;
  const double x = f * kHalfPi;
  double c = cosine_near_zero(x);
  double s = sine_near_zero(x);
  if (complement) {
    const double swap = c;
    c = s;
    s = swap;
  }
  switch (int(quadrant)) {
  case 0: *pCos = c; *pSin = s; break;
  case 1: *pCos = -s; *pSin = c; break;
  case 2: *pCos = -c; *pSin = -s; break;
  default: *pCos = s; *pSin = -c; break;
  }
}

void NOISE_NORMAL_PAIR(double out[2], const uint32_t block[4]) {
  const double u1 = NOISE_UNIFORM(block[0], block[1]);
  const double u2 = NOISE_UNIFORM(block[2], block[3]);
  const double radius = std::sqrt(-2.0 * NOISE_LOG(u1));
  double c = 0.0, s = 0.0;
  NOISE_COS_SIN_TURNS(u2, &c, &s);
  out[0] = radius * c;
  out[1] = radius * s;
}

void NOISE_PERIOD_DRAWS(double draws[NOISE_DRAWS], uint64_t seed, uint64_t period) {
  const uint32_t key[2] = {uint32_t(seed), uint32_t(seed >> 32)};
  for (uint32_t stream = 0; stream < 2; ++stream) {
    const uint32_t counter[4] = {uint32_t(period), uint32_t(period >> 32), stream, 0u};
    uint32_t block[4];
    NOISE_PHILOX4X32(block, counter, key);
    NOISE_NORMAL_PAIR(draws + 2 * stream, block);
  }
}
