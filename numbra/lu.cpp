/*
** lu.cpp -- LU decomposition by Crout's method with implicit (scaled)
** partial pivoting.
**
** Invariant: when column j is finished, the result holds in its first j
** columns the factors of the row-permuted matrix, U on and above the
** diagonal and the multipliers of the unit lower triangle L below it (the
** unit diagonal is not stored); the columns right of j still hold the
** permuted input.  scale[i] is 1 / (largest |element|) of the row now at
** position i, and moves with that row.
*/
#include "numbra/numbra_private.h"

#include <cmath>

namespace {

const char *const kSingular = "NUMBRA_LUDCMP: Singular matrix";

/* The pivot that stands in for an exact zero, so that a singular matrix
** without a zero row still factorises. */
const double kTinyPivot = 1e-20;

/* a(i, j) less a(i, k) a(k, j) for k = 1 .. last, the products subtracted
** from the element one by one in increasing k; the new value is stored and
** returned. */
double eliminate_element(NUMBRA *a, int i, int j, int last) {
  double sum = NUMBRA_ELEMENT(a, i, j);
  for (int k = 1; k <= last; k++) sum = sum - NUMBRA_ELEMENT(a, i, k) * NUMBRA_ELEMENT(a, k, j);
  NUMBRA_ELEMENT(a, i, j) = sum;
  return sum;
}

/* scale[i] = 1 / the largest |a(i, c)| of row i; a row of zeros (or of
** NaN only) is singular. */
void scale_rows(const NUMBRA *a, int n, double *scale) {
  for (int i = 1; i <= n; i++) {
    double big = 0.0;
    for (int c = 1; c <= n; c++) {
      const double t = std::fabs(NUMBRA_ELEMENT(a, i, c));
      if (t > big) big = t;
    }
    if (big == 0.0) NUMBRA_FAIL("1", kSingular);
    scale[i] = 1.0 / big;
  }
}

} // namespace

double NUMBRA_LUDCMP(NUMBRA *pMatResult, const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, "UMBRA_LUDCMP");
  NUMBRA_COPY(pMatResult, pMat);
  NUMBRA *a = pMatResult;
  const int n = a->Nl;
  /* The scales live in a record of the operation's scope (numbra.h). */
  NUMBRA_SCOPE_BEGIN();
  NUMBRA *scales = NUMBRA_ALLOC(n + 1, 1);
  double *scale = scales->Data; /* entry 0 unused */
  scale_rows(a, n, scale);

  double d = 1.0;
  for (int j = 1; j <= n; j++) {
    for (int i = 1; i < j; i++) eliminate_element(a, i, j, i - 1);
    double big = 0.0;
    int imax = 0; /* stays 0 only when every candidate is NaN */
    for (int i = j; i <= n; i++) {
      const double t = scale[i] * std::fabs(eliminate_element(a, i, j, j - 1));
      if (t >= big) { /* >=: a tie goes to the larger row index */
        big = t;
        imax = i;
      }
    }
    if (imax == 0) NUMBRA_FAIL("1", kSingular);
    if (imax != j) {
      NUMBRA_EXCHANGE_ROWS(a, imax, j);
      d = -d;
      scale[imax] = scale[j];
    }
    if (NUMBRA_ELEMENT(a, j, j) == 0.0) NUMBRA_ELEMENT(a, j, j) = kTinyPivot;
    if (j != n) {
      /* One reciprocal, then a multiplication per element. */
      const double r = 1.0 / NUMBRA_ELEMENT(a, j, j);
      for (int i = j + 1; i <= n; i++) NUMBRA_ELEMENT(a, i, j) = NUMBRA_ELEMENT(a, i, j) * r;
    }
  }
  NUMBRA_FREE(scales);
  NUMBRA_SCOPE_END();
  return d;
}
