/*
** pseudoinverse.cpp -- quantities of a rectangular m x n matrix derived from
** its singular value decomposition (Moore-Penrose pseudo-inverse, numerical
** rank) and from its normal equations (left pseudo-inverse (S'S)^-1 S' of a
** matrix of full column rank, and its derivative along a parameter x).
**
** The SVD-based operations hold their U, W, V records in a scope of their
** own (decompose_unsorted to release_factors), so a failure of the
** decomposition frees them.
*/
#include "numbra/numbra_private.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPseudoinverseTolerance = 1e-12; /* relative, drops w(i) from A+ */
const double kRankTolerance = 1e-16;          /* relative, counts w(i) in the rank */

/* The factors of an unsorted decomposition, owned by the calling operation. */
typedef struct {
  NUMBRA *pMatU; /* m x n */
  NUMBRA *pMatW; /* n x n, the singular values on its diagonal */
  NUMBRA *pMatV; /* n x n */
} SVD_FACTORS;

/* Allocates U, W, V for the m x n pMat (m, n >= 1) and decomposes it
** unsorted.  The factors belong to a scope that release_factors ends, so a
** failure in between frees them. */
SVD_FACTORS decompose_unsorted(const NUMBRA *pMat) {
  SVD_FACTORS f;
  NUMBRA_SCOPE_BEGIN();
  f.pMatU = NUMBRA_ALLOC(pMat->Nl, pMat->Nc);
  f.pMatW = NUMBRA_ALLOC(pMat->Nc, pMat->Nc);
  f.pMatV = NUMBRA_ALLOC(pMat->Nc, pMat->Nc);
  NUMBRA_SVD(f.pMatU, f.pMatW, f.pMatV, pMat, 0);
  return f;
}

void release_factors(SVD_FACTORS f) {
  NUMBRA_FREE(f.pMatU);
  NUMBRA_FREE(f.pMatW);
  NUMBRA_FREE(f.pMatV);
  NUMBRA_SCOPE_END();
}

} // namespace

void NUMBRA_PSEUDOINVERSE(NUMBRA *pMatResult, NUMBRA *pA, NUMBRA *pMatDummy) {
  if (pA->Nl <= 0) NUMBRA_FAIL("pA->Nl <= 0", "NUMBRA_PSEUDOINVERSE");
  if (pA->Nc <= 0) NUMBRA_FAIL("pA->Nc <= 0", "NUMBRA_PSEUDOINVERSE");
  if (pMatDummy->MaxSize < pA->Nl * pA->Nc)
    NUMBRA_FAIL("pMatDummy->MaxSize < pA->Nl*pA->Nc", "NUMBRA_PSEUDOINVERSE");
  const int m = pA->Nl;
  const int n = pA->Nc;
  SVD_FACTORS f = decompose_unsorted(pA);
  NUMBRA *pMatW = f.pMatW;

  double wmax = std::fabs(NUMBRA_ELEMENT(pMatW, 1, 1));
  for (int i = 2; i <= n; i++)
    if (std::fabs(NUMBRA_ELEMENT(pMatW, i, i)) >= wmax) wmax = std::fabs(NUMBRA_ELEMENT(pMatW, i, i));
  /* max(m, n) * wmax is rounded first: which value sits exactly on the
  ** boundary, and so is dropped, depends on that rounding. */
  const double tol = kPseudoinverseTolerance * (double(std::max(m, n)) * wmax);
  /* W becomes W+: a value at or below the tolerance counts as zero. */
  for (int i = 1; i <= n; i++) {
    double &w = NUMBRA_ELEMENT(pMatW, i, i);
    w = (std::fabs(w) <= tol) ? 0.0 : 1.0 / w;
  }

  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy, pMatW, 0, f.pMatU, 1);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatResult != nullptr ? pMatResult : pA, f.pMatV, 0, pMatDummy, 0);
  release_factors(f);
}

int NUMBRA_RANK_FROM_SVD(const NUMBRA *pMatU, const NUMBRA *pS, const NUMBRA *pMatV) {
  if (pS->Nl == 0) NUMBRA_FAIL("pS->Nl==0", "NUMBRA_RANK");
  if (pS->Nc == 0) NUMBRA_FAIL("pS->Nc==0", "NUMBRA_RANK");
  /* The singular values are taken signed, as the decomposition leaves them. */
  double wmax = -1.0;
  for (int i = 1; i <= pS->Nl; i++)
    if (NUMBRA_ELEMENT(pS, i, i) >= wmax) wmax = NUMBRA_ELEMENT(pS, i, i);
  const double tol = kRankTolerance * (double(std::max(pMatU->Nl, pMatV->Nl)) * wmax); /* same order */
  int rank = 0;
  for (int i = 1; i <= pS->Nl; i++)
    if (NUMBRA_ELEMENT(pS, i, i) > tol) rank++;
  return rank;
}

int NUMBRA_RANK(const NUMBRA *pMat) {
  if (pMat->Nl == 0) NUMBRA_FAIL("pMat->Nl==0", "NUMBRA_RANK");
  if (pMat->Nc == 0) NUMBRA_FAIL("pMat->Nc==0", "NUMBRA_RANK");
  SVD_FACTORS f = decompose_unsorted(pMat);
  int rank = NUMBRA_RANK_FROM_SVD(f.pMatU, f.pMatW, f.pMatV);
  release_factors(f);
  return rank;
}

void NUMBRA_LEFT_PSEUDOINVERSE(NUMBRA *pSpinv, NUMBRA *pS, NUMBRA *pMatDummy) {
  if (pSpinv->Nl != pS->Nc) NUMBRA_FAIL("pSpinv->Nl!=pS->Nc", "NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE");
  if (pSpinv->Nc != pS->Nl) NUMBRA_FAIL("pSpinv->Nc!=pS->Nl", "NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE");
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy, pS, 1, pS, 0);
  NUMBRA_INVERSE(pMatDummy);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pSpinv, pMatDummy, 0, pS, 1);
}

/* dS+/dx = -S+ dS S+ - (S'S)^-1 dS' (S S+ - I), built as
** -(S+ (dS S+) + (S'S)^-1 (dS' (S S+ - I))). */
void NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(NUMBRA *pMatResult, NUMBRA *pdSdx, NUMBRA *pS, NUMBRA *pSpinv,
                                          NUMBRA *pMatDummy1, NUMBRA *pMatDummy2) {
  const char *operation = "NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE";
  if (pdSdx->Nl != pS->Nl) NUMBRA_FAIL("pdSdx->Nl!=pS->Nl", operation);
  if (pdSdx->Nc != pS->Nc) NUMBRA_FAIL("pdSdx->Nc!=pS->Nc", operation);
  if (pSpinv->Nl != pS->Nc) NUMBRA_FAIL("pSpinv->Nl!=pS->Nc", operation);
  if (pSpinv->Nc != pS->Nl) NUMBRA_FAIL("pSpinv->Nc!=pS->Nl", operation);
  NUMBRA_SETSIZE(pMatResult, pSpinv->Nl, pSpinv->Nc);
  NUMBRA_TRIPLEMULTIPLY_COPY(pMatResult, pSpinv, pdSdx, pSpinv, pMatDummy1);
  NUMBRA_MULTIPLY_COPY(pMatDummy1, pS, pSpinv);
  NUMBRA_SUBSTRACT_IDENTITY(pMatDummy1);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy2, pdSdx, 1, pMatDummy1, 0);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy1, pS, 1, pS, 0);
  NUMBRA_INVERSE(pMatDummy1);
  NUMBRA_MULTIPLY_ADD(pMatResult, pMatDummy1, pMatDummy2);
  NUMBRA_MULTIPLY_CONST(pMatResult, -1.0);
}
