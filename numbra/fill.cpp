/*
** fill.cpp -- fill patterns and special matrices.
**
** The pattern fills are one template, fill_row_by_row, over a pattern
** function; the random fills draw one number per element in its row-by-row
** order, so the loop order is part of their result.
*/
#include "numbra/numbra_private.h"

#include <cmath>
#include <cstdlib>

namespace {

/* The pi of the sine and cosine test matrices, as the double written here. */
const double kOrthogonalPi = 3.141592653589793;

/* Largest value of a draw: draws are integers 0 .. kRandDrawMax. */
const int kRandDrawMax = 32767;

/* One draw R in 0 .. 32767 from one rand() call: the high-order part of
** rand()'s 0 .. RAND_MAX range scaled onto 32768 equal bins.  Exact in 64-bit
** integers; rand() = 0 gives 0 and rand() = RAND_MAX gives 32767, and where
** RAND_MAX is 32767 the draw is rand() itself. */
int rand_draw() {
  const long long value = std::rand();
  return int((value * (kRandDrawMax + 1LL)) / (RAND_MAX + 1LL));
}

/* Sets every element of pMat to pattern(r, c), row by row on pMat's cursors.
** The pattern is a template argument so that it is inlined into the loop. */
template <double (*pattern)(int r, int c)>
void fill_row_by_row(NUMBRA *pMat) {
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = pattern(pMat->i, pMat->j);
}

double zero_pattern(int, int) { return 0.0; }
double one_pattern(int, int) { return 1.0; }
double index_sum_pattern(int r, int c) { return double(r + c); }
double rand_pattern(int, int) { return rand_draw() / 32767.0; }
double rand_signed_pattern(int, int) { return 2.0 * (rand_draw() / 32767.0) - 1.0; }

/* Element (r, c) of the sine or cosine test matrix Type of order n.  Each
** expression is written in the order of operations that fixes its last bit;
** the parentheses are that order, not decoration. */
double orthogonal_element(int Type, double n, int r, int c) {
  const double pi = kOrthogonalPi;
  switch (Type) {
  case 1: {
    const double s = std::sqrt(2.0 / (n + 1));
    return s * std::sin((pi * double(r * c)) / (n + 1));
  }
  case 2: {
    const double d = std::sqrt(2.0 * n + 1);
    return (2.0 / d) * std::sin((pi * ((2.0 * r) * c)) / (2.0 * n + 1));
  }
  case -1:
    return std::cos((pi * ((r - 1.0) * (c - 1.0))) / (n - 1.0));
  default: /* -2, the only other Type that passes the check */
    return std::cos((pi * ((r - 1.0) * (c - 0.5))) / n);
  }
}

} // namespace

void NUMBRA_ZEROS(NUMBRA *pMat) { fill_row_by_row<zero_pattern>(pMat); }

void NUMBRA_ONES(NUMBRA *pMat) { fill_row_by_row<one_pattern>(pMat); }

void NUMBRA_INDEXSUM(NUMBRA *pMat) { fill_row_by_row<index_sum_pattern>(pMat); }

void NUMBRA_RAND(NUMBRA *pMat) { fill_row_by_row<rand_pattern>(pMat); }

void NUMBRA_RAND_SIGNED(NUMBRA *pMat) { fill_row_by_row<rand_signed_pattern>(pMat); }

void NUMBRA_IDENTITY(NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, "NUMBRA_IDENTITY");
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++) {
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++) NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = 0.0;
    NUMBRA_ELEMENT(pMat, pMat->i, pMat->i) = 1.0;
  }
}

void NUMBRA_WILKINSON(NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, "NUMBRA_WILKINSON");
  if ((pMat->Nl % 2) == 0)
    NUMBRA_FAIL("(pMat->Nl % 2) == 0",
                "In NUMBRA_WILKINSON, the matrix must have an odd number of columns");
  const int m = (pMat->Nl - 1) / 2;
  NUMBRA_ZEROS(pMat);
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++) {
      const int r = pMat->i, c = pMat->j;
      double &element = NUMBRA_ELEMENT(pMat, r, c);
      if (r == c) {
        element = std::fabs(double(r - m - 1));
      } else {
        if (r == c - 1 && c > 1) element = 1.0;
        if (c == r - 1 && r > 1) element = 1.0;
      }
    }
}

void NUMBRA_ORTHOGONAL(NUMBRA *pMat, int Type) {
  const double n = pMat->Nl;
  NUMBRA_REQUIRE_SQUARE(pMat, "NUMBRA_ORTHOGONAL");
  if ((Type != 1) && (Type != 2) && (Type != -1) && (Type != -2))
    NUMBRA_FAIL("(Type!=1)&&(Type!=2)&&(Type!=-1)&&(Type!=-2)",
                "NUMBRA_ORTHOGONAL, Type is not a valid value");
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = orthogonal_element(Type, n, pMat->i, pMat->j);
}
