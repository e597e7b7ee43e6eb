/*
** product.cpp -- dense matrix products and the operations built on them:
** the triple product, covariance propagation G P G' and the squared
** Mahalanobis distance r' S^-1 r.
**
** Every product runs one kernel, product_kernel, instantiated per pair of
** transposition flags and way of combining, so no loop tests them.  Its dot
** product is summed in a local double and only the whole sum is combined
** with the result element (element + sum, never a running update): that
** order fixes the last bit.
*/
#include "numbra/numbra_private.h"

namespace {

/* How the finished dot product enters the result element. */
enum PRODUCT_COMBINE {
  kStore,    /* element = sum */
  kAdd,      /* element = element + sum */
  kSubtract  /* element = element - sum */
};

/* Element (r, c) of op(X): X(r, c) as stored, X(c, r) when transposed.
** The flag is a template argument so that each kernel below reads its
** operands without a branch per element. */
template <bool transposed>
double operand_element(const NUMBRA *pMat, int r, int c) {
  return transposed ? NUMBRA_ELEMENT(pMat, c, r) : NUMBRA_ELEMENT(pMat, r, c);
}

/* Combines the whole dot product sum with the result element: stores it,
** or forms element + sum or element - sum. */
template <PRODUCT_COMBINE combine>
void combine_sum(double &element, double sum) {
  if (combine == kStore)
    element = sum;
  else if (combine == kAdd)
    element = element + sum;
  else
    element = element - sum;
}

/* pMatResult (combine) op(A) * op(B).  The callers have checked that the
** inner dimensions agree and shaped the result as rows of op(A) x columns
** of op(B).  Cursors: i of pMatA, j of pMatB; pMatA may be pMatB.  One
** instance per pair of flags and way of combining, so no loop tests them. */
template <bool transposeA, bool transposeB, PRODUCT_COMBINE combine>
void product_kernel(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB) {
  const int rows = transposeA ? pMatA->Nc : pMatA->Nl;
  const int columns = transposeB ? pMatB->Nl : pMatB->Nc;
  const int inner = transposeA ? pMatA->Nl : pMatA->Nc;
  for (pMatA->i = 1; pMatA->i <= rows; pMatA->i++) {
    for (pMatB->j = 1; pMatB->j <= columns; pMatB->j++) {
      double sum = 0.0;
      for (int k = 1; k <= inner; k++)
        sum = sum + operand_element<transposeA>(pMatA, pMatA->i, k) *
                        operand_element<transposeB>(pMatB, k, pMatB->j);
      combine_sum<combine>(NUMBRA_ELEMENT(pMatResult, pMatA->i, pMatB->j), sum);
    }
  }
}

/* The checks shared by both covariance propagations, and their first step:
** pMatDummy = P * G'. */
void covariance_times_gain_transposed(NUMBRA *pMatGain, NUMBRA *pMatCov, NUMBRA *pMatDummy,
                                   const char *operation) {
  if (pMatGain->Nc != pMatCov->Nl) NUMBRA_FAIL("pMatGain->Nc != pMatCov->Nl", operation);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy, pMatCov, 0, pMatGain, 1);
}

} // namespace

void NUMBRA_MULTIPLY_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB) {
  if (pMatA->Nc != pMatB->Nl) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", "NUMBRA_MULTIPLY_COPY");
  NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatB->Nc);
  product_kernel<false, false, kStore>(pMatResult, pMatA, pMatB);
}

void NUMBRA_MULTIPLY_COPY_EXTENDED(NUMBRA *pMatResult, NUMBRA *pMatA, int TransposeA, NUMBRA *pMatB,
                                   int TransposeB) {
  const bool transposeA = TransposeA != 0, transposeB = TransposeB != 0;
  if (!transposeA && !transposeB) {
    if (pMatA->Nc != pMatB->Nl) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", "NUMBRA_MULTIPLY_COPY_EXTENDED");
    NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatB->Nc);
    product_kernel<false, false, kStore>(pMatResult, pMatA, pMatB);
  } else if (!transposeA) {
    if (pMatA->Nc != pMatB->Nc)
      NUMBRA_FAIL("pMatA->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatB is transposed)");
    NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatB->Nl);
    product_kernel<false, true, kStore>(pMatResult, pMatA, pMatB);
  } else if (!transposeB) {
    if (pMatA->Nl != pMatB->Nl)
      NUMBRA_FAIL("pMatA->Nl != pMatB->Nl", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA is transposed)");
    NUMBRA_SETSIZE(pMatResult, pMatA->Nc, pMatB->Nc);
    product_kernel<true, false, kStore>(pMatResult, pMatA, pMatB);
  } else {
    if (pMatA->Nl != pMatB->Nc)
      NUMBRA_FAIL("pMatA->Nl != pMatB->Nc",
                  "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA and pMatB are transposed)");
    NUMBRA_SETSIZE(pMatResult, pMatA->Nc, pMatB->Nl);
    product_kernel<true, true, kStore>(pMatResult, pMatA, pMatB);
  }
}

void NUMBRA_MULTIPLY_ADD(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB) {
  NUMBRA_REQUIRE_PRODUCT_INTO(pMatResult, pMatA, pMatB, "NUMBRA_MULTIPLY_ADD");
  product_kernel<false, false, kAdd>(pMatResult, pMatA, pMatB);
}

void NUMBRA_MULTIPLY_SUBSTRACT(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB) {
  NUMBRA_REQUIRE_PRODUCT_INTO(pMatResult, pMatA, pMatB, "NUMBRA_MULTIPLY_SUBSTRACT");
  product_kernel<false, false, kSubtract>(pMatResult, pMatA, pMatB);
}

void NUMBRA_TRIPLEMULTIPLY_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB, NUMBRA *pMatC,
                                NUMBRA *pMatDummy) {
  if (pMatA->Nc != pMatB->Nl) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY");
  if (pMatB->Nc != pMatC->Nl) NUMBRA_FAIL("pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY");
  NUMBRA_MULTIPLY_COPY(pMatDummy, pMatB, pMatC);
  NUMBRA_MULTIPLY_COPY(pMatResult, pMatA, pMatDummy);
}

void NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(NUMBRA *pMatResult, NUMBRA *pMatA, int TransposeA,
                                         NUMBRA *pMatB, int TransposeB, NUMBRA *pMatC,
                                         int TransposeC, NUMBRA *pMatDummy) {
  const int columnsOfA = TransposeA != 0 ? pMatA->Nl : pMatA->Nc;
  const int rowsOfB = TransposeB != 0 ? pMatB->Nc : pMatB->Nl;
  const int columnsOfB = TransposeB != 0 ? pMatB->Nl : pMatB->Nc;
  const int rowsOfC = TransposeC != 0 ? pMatC->Nc : pMatC->Nl;
  /* Both reports carry the texts of the untransposed triple product. */
  if (columnsOfA != rowsOfB) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY");
  if (columnsOfB != rowsOfC) NUMBRA_FAIL("pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY");
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy, pMatB, TransposeB, pMatC, TransposeC);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatResult, pMatA, TransposeA, pMatDummy, 0);
}

void NUMBRA_TRIPLEMULTIPLY_ADD(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB, NUMBRA *pMatC,
                               NUMBRA *pMatDummy) {
  if (pMatA->Nc != pMatB->Nl) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD");
  if (pMatB->Nc != pMatC->Nl) NUMBRA_FAIL("pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD");
  if (pMatResult->Nl != pMatA->Nl) NUMBRA_FAIL("pMatResult->Nl != pMatA->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD");
  if (pMatResult->Nc != pMatC->Nc) NUMBRA_FAIL("pMatResult->Nc != pMatC->Nc", "NUMBRA_TRIPLEMULTIPLY_ADD");
  NUMBRA_MULTIPLY_COPY(pMatDummy, pMatB, pMatC);
  NUMBRA_MULTIPLY_ADD(pMatResult, pMatA, pMatDummy);
}

void NUMBRA_COVARIANCE_PROPAGATION_COPY(NUMBRA *pMatResult, NUMBRA *pMatGain, NUMBRA *pMatCov,
                                        NUMBRA *pMatDummy) {
  covariance_times_gain_transposed(pMatGain, pMatCov, pMatDummy, "NUMBRA_COVARIANCE_PROPAGATION_COPY");
  /* P is no longer read from here on, so pMatResult may be pMatCov. */
  NUMBRA_MULTIPLY_COPY(pMatResult, pMatGain, pMatDummy);
}

void NUMBRA_COVARIANCE_PROPAGATION_ADD(NUMBRA *pMatResult, NUMBRA *pMatGain, NUMBRA *pMatCov,
                                       NUMBRA *pMatDummy) {
  covariance_times_gain_transposed(pMatGain, pMatCov, pMatDummy, "NUMBRA_COVARIANCE_PROPAGATION_ADD");
  NUMBRA_MULTIPLY_ADD(pMatResult, pMatGain, pMatDummy);
}

double NUMBRA_MAHALANOBIS_DISTANCE(NUMBRA *pMatResidual, NUMBRA *pMatCovResidual, NUMBRA *pMatDummy1,
                                   NUMBRA *pMatDummy2) {
  if (pMatCovResidual->Nc != pMatCovResidual->Nl)
    NUMBRA_FAIL("pMatCovResidual->Nc != pMatCovResidual->Nl", "NUMBRA_MAHALANOBIS_DISTANCE");
  if (pMatResidual->Nl != pMatCovResidual->Nl)
    NUMBRA_FAIL("pMatResidual->Nl != pMatCovResidual->Nl", "NUMBRA_MAHALANOBIS_DISTANCE");
  if (pMatResidual->Nc != 1) NUMBRA_FAIL("pMatResidual->Nc != 1", "NUMBRA_MAHALANOBIS_DISTANCE");
  NUMBRA_INVERSE_COPY(pMatDummy1, pMatCovResidual);
  NUMBRA_MULTIPLY_COPY(pMatDummy2, pMatDummy1, pMatResidual);
  NUMBRA_MULTIPLY_COPY_EXTENDED(pMatDummy1, pMatResidual, 1, pMatDummy2, 0);
  return NUMBRA_ELEMENT(pMatDummy1, 1, 1);
}
