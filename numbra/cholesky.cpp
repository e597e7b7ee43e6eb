/*
** cholesky.cpp -- Cholesky factorisation A = L L' of a symmetric positive
** (semi-)definite matrix.
**
** Only the diagonal and the upper triangle of the input are read; L is built
** column by column in the strict lower triangle of the result while its
** diagonal is kept aside in p, and at the end the diagonal is put in place
** and the upper triangle cleared.
*/
#include "numbra/numbra_private.h"

#include <cmath>

namespace {

/* The pivot that stands in for an exact zero, so that a semi-definite
** matrix still factorises (diagonal element sqrt(1e-50) = 1e-25). */
const double kTinyPivot = 1e-50;

} // namespace

void NUMBRA_CHOLESKY(NUMBRA *pMatResult, const NUMBRA *pA) {
  if (pA->Nl != pA->Nc) NUMBRA_FAIL("pA->Nl != pA->Nc", "NUMBRA_CHOLESKY");
  NUMBRA_COPY(pMatResult, pA);
  NUMBRA *a = pMatResult;
  const int n = a->Nl;
  /* The diagonal lives in a record of the operation's scope (numbra.h). */
  NUMBRA_SCOPE_BEGIN();
  NUMBRA *diagonal = NUMBRA_ALLOC(n + 1, 1);
  double *p = diagonal->Data; /* the diagonal of L; entry 0 unused */

  for (int i = 1; i <= n; i++) {
    for (int j = i; j <= n; j++) {
      /* The products are subtracted from k = i - 1 down to 1. */
      double s = NUMBRA_ELEMENT(a, i, j);
      for (int k = i - 1; k >= 1; k--) s = s - NUMBRA_ELEMENT(a, i, k) * NUMBRA_ELEMENT(a, j, k);
      if (i == j) {
        if (s == 0.0) s = kTinyPivot;
        if (!(s > 0.0)) NUMBRA_FAIL("1", "NUMBRA_CHOLESKY: Failed (Singular or non-positive definite matrix");
        p[i] = std::sqrt(s);
      } else {
        NUMBRA_ELEMENT(a, j, i) = s / p[i];
      }
    }
  }

  for (int i = 1; i <= n; i++) {
    NUMBRA_ELEMENT(a, i, i) = p[i];
    for (int j = i + 1; j <= a->Nc; j++) NUMBRA_ELEMENT(a, i, j) = 0.0;
  }
  NUMBRA_FREE(diagonal);
  NUMBRA_SCOPE_END();
}
