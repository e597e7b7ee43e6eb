/*
** fill.cpp -- fill patterns and special matrices.
**
** Every fill overwrites exactly the Nl x Nc elements in use and never changes
** the shape.  The loops run on the record's own cursors, i over the rows
** (outer) and j over the columns (inner), so elements are visited row by
** row; the random fills draw their numbers in that order.
*/
#include "numbra_private.h"

#include <cmath>
#include <cstdlib>

namespace {

/* The pi of the sine and cosine test matrices, as the double written here. */
const double ORTHOGONAL_PI = 3.141592653589793;

/* Largest value of a draw: draws are integers 0 .. RAND_DRAW_MAX. */
const int RAND_DRAW_MAX = 32767;

/* One draw R in 0 .. 32767 from one rand() call: the high-order part of
** rand()'s 0 .. RAND_MAX range scaled onto 32768 equal bins.  Exact in 64-bit
** integers; rand() = 0 gives 0 and rand() = RAND_MAX gives 32767, and where
** RAND_MAX is 32767 the draw is rand() itself. */
int RandDraw() {
  const long long value = std::rand();
  return int((value * (RAND_DRAW_MAX + 1LL)) / (RAND_MAX + 1LL));
}

/* Sets every element of pMat to pattern(r, c), row by row on pMat's cursors.
** The pattern is a template argument so that it is inlined into the loop. */
template <double (*pattern)(int r, int c)>
void FillRowByRow(NUMBRA *pMat) {
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = pattern(pMat->i, pMat->j);
}

double ZeroPattern(int, int) { return 0.0; }
double OnePattern(int, int) { return 1.0; }
double IndexSumPattern(int r, int c) { return double(r + c); }
double RandPattern(int, int) { return RandDraw() / 32767.0; }
double RandSignedPattern(int, int) { return 2.0 * (RandDraw() / 32767.0) - 1.0; }

/* Element (r, c) of the sine or cosine test matrix Type of order n.  Each
** expression is written in the order of operations that fixes its last bit;
** the parentheses are that order, not decoration. */
double OrthogonalElement(int Type, double n, int r, int c) {
  const double pi = ORTHOGONAL_PI;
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

void RequireSquare(const NUMBRA *pMat, const char *operation) {
  if (pMat->Nl != pMat->Nc) NUMBRA_FAIL("pMat->Nl != pMat->Nc", operation);
}

} // namespace

void NUMBRA_ZEROS(NUMBRA *pMat) { FillRowByRow<ZeroPattern>(pMat); }

void NUMBRA_ONES(NUMBRA *pMat) { FillRowByRow<OnePattern>(pMat); }

void NUMBRA_INDEXSUM(NUMBRA *pMat) { FillRowByRow<IndexSumPattern>(pMat); }

void NUMBRA_RAND(NUMBRA *pMat) { FillRowByRow<RandPattern>(pMat); }

void NUMBRA_RAND_SIGNED(NUMBRA *pMat) { FillRowByRow<RandSignedPattern>(pMat); }

void NUMBRA_IDENTITY(NUMBRA *pMat) {
  RequireSquare(pMat, "NUMBRA_IDENTITY");
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++) {
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++) NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = 0.0;
    NUMBRA_ELEMENT(pMat, pMat->i, pMat->i) = 1.0;
  }
}

void NUMBRA_WILKINSON(NUMBRA *pMat) {
  RequireSquare(pMat, "NUMBRA_WILKINSON");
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
  RequireSquare(pMat, "NUMBRA_ORTHOGONAL");
  if ((Type != 1) && (Type != 2) && (Type != -1) && (Type != -2))
    NUMBRA_FAIL("(Type!=1)&&(Type!=2)&&(Type!=-1)&&(Type!=-2)",
                "NUMBRA_ORTHOGONAL, Type is not a valid value");
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMat, pMat->i, pMat->j) = OrthogonalElement(Type, n, pMat->i, pMat->j);
}
