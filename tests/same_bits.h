/*
** same_bits.h -- the one bit comparison of the C++ tests.
**
** Two doubles are the same when they have the same bits, the sign of zero
** included, with one exception: any NaN equals any NaN.  Which NaN an
** operation returns when two meet (its sign and payload) depends on the
** compiler's order of the operands, so a NaN's bits carry no meaning;
** that a result is NaN does, and is compared.
*/
#ifndef TESTS_SAME_BITS_H
#define TESTS_SAME_BITS_H

#include <cmath>
#include <cstring>
#include <vector>

inline bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

/* Same count, and every element the same by SameBits. */
inline bool SameBits(const double *a, size_t count_a, const double *b, size_t count_b) {
  if (count_a != count_b) return false;
  for (size_t e = 0; e < count_a; ++e)
    if (!SameBits(a[e], b[e])) return false;
  return true;
}

inline bool SameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return SameBits(a.data(), a.size(), b.data(), b.size());
}

#endif /* TESTS_SAME_BITS_H */
