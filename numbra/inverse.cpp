/*
** inverse.cpp -- inverses of square matrices: a reciprocal for order 1,
** closed forms for orders 2 and 3, Gauss-Jordan elimination above, and the
** in-place inverse that always eliminates.
**
** The closed forms divide each entry by the determinant, one division per
** element and never a multiplication by 1 / det: that fixes their last
** bits.
*/
#include "numbra/numbra_private.h"

#include <cmath>

namespace {

/* Below this magnitude a 1 x 1 matrix is refused as singular. */
const double kSingularScalar = 1e-16;

/* Below this |determinant| the closed forms give way to elimination. */
const double kClosedFormDeterminant = 1e-12;

/* The operation text under which both general inverses report. */
const char kInverseCopy[] = "NUMBRA_INVERSE_COPY";

/* The closed-form inverse of a 2 x 2 pMat with determinant det, in the
** order (1,1), (1,2), (2,1), (2,2); each value a negation (exact) and one
** division. */
void closed_form_inverse2(const NUMBRA *pMat, double det, double value[4]) {
  value[0] = NUMBRA_ELEMENT(pMat, 2, 2) / det;
  value[1] = -NUMBRA_ELEMENT(pMat, 1, 2) / det;
  value[2] = -NUMBRA_ELEMENT(pMat, 2, 1) / det;
  value[3] = NUMBRA_ELEMENT(pMat, 1, 1) / det;
}

} // namespace

void NUMBRA_INVERSE_COPY(NUMBRA *pMatResult, const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, kInverseCopy);
  const int n = pMat->Nc;
  if (n == 1) {
    const double a11 = NUMBRA_ELEMENT(pMat, 1, 1);
    if (std::fabs(a11) < kSingularScalar) NUMBRA_FAIL("1", "NUMBRA_INVERSE_COPY: Singular matrix");
    NUMBRA_SETSIZE(pMatResult, 1, 1);
    NUMBRA_ELEMENT(pMatResult, 1, 1) = 1.0 / a11;
  } else if (n == 2) {
    NUMBRA_INVERSE2_COPY(pMatResult, pMat);
  } else if (n == 3) {
    NUMBRA_INVERSE3_COPY(pMatResult, pMat);
  } else {
    NUMBRA_GAUSSJORDAN(pMatResult, nullptr, pMat, nullptr);
  }
}

void NUMBRA_INVERSE2_COPY(NUMBRA *pMatResult, const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, "NUMBRA_INVERSE2_COPY");
  if (pMat->Nl != 2) NUMBRA_FAIL("pMat->Nl != 2", "NUMBRA_INVERSE2_COPY");
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  const double det = NUMBRA_DETERMINANT2(pMat);
  if (std::fabs(det) < kClosedFormDeterminant) {
    NUMBRA_GAUSSJORDAN(pMatResult, nullptr, pMat, nullptr);
    return;
  }
  double value[4];
  closed_form_inverse2(pMat, det, value);
  NUMBRA_ELEMENT(pMatResult, 1, 1) = value[0];
  NUMBRA_ELEMENT(pMatResult, 1, 2) = value[1];
  NUMBRA_ELEMENT(pMatResult, 2, 1) = value[2];
  NUMBRA_ELEMENT(pMatResult, 2, 2) = value[3];
}

void NUMBRA_INVERSE2_ADD(NUMBRA *pMatResult, const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, "NUMBRA_INVERSE2_ADD");
  if (pMat->Nl != 2) NUMBRA_FAIL("pMat->Nl != 2", "NUMBRA_INVERSE2_ADD");
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc); /* the recorded size only */
  const double det = NUMBRA_DETERMINANT2(pMat);
  if (std::fabs(det) < kClosedFormDeterminant) {
    /* A 2 x 2 temporary on the stack receives the eliminated inverse. */
    double inverse[4];
    NUMBRA temporary = {2, 2, 4, inverse, 0, 0, 0};
    NUMBRA_GAUSSJORDAN(&temporary, nullptr, pMat, nullptr);
    NUMBRA_ADD(pMatResult, &temporary);
    return;
  }
  double value[4];
  closed_form_inverse2(pMat, det, value);
  NUMBRA_ELEMENT(pMatResult, 1, 1) = NUMBRA_ELEMENT(pMatResult, 1, 1) + value[0];
  NUMBRA_ELEMENT(pMatResult, 1, 2) = NUMBRA_ELEMENT(pMatResult, 1, 2) + value[1];
  NUMBRA_ELEMENT(pMatResult, 2, 1) = NUMBRA_ELEMENT(pMatResult, 2, 1) + value[2];
  NUMBRA_ELEMENT(pMatResult, 2, 2) = NUMBRA_ELEMENT(pMatResult, 2, 2) + value[3];
}

void NUMBRA_INVERSE3_COPY(NUMBRA *pMatResult, const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, "NUMBRA_INVERSE3_COPY");
  if (pMat->Nl != 3) NUMBRA_FAIL("pMat->Nl != 3", "NUMBRA_INVERSE3_COPY");
  NUMBRA_SETSIZE(pMatResult, 3, 3);
  const double det = NUMBRA_DETERMINANT3(pMat);
  if (std::fabs(det) < kClosedFormDeterminant) {
    NUMBRA_GAUSSJORDAN(pMatResult, nullptr, pMat, nullptr);
    return;
  }
  auto a = [pMat](int r, int c) { return NUMBRA_ELEMENT(pMat, r, c); };
  /* The adjugate row by row of the result: each difference first, negated
  ** where the cofactor's sign is minus, then divided by det. */
  NUMBRA_ELEMENT(pMatResult, 1, 1) = (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) / det;
  NUMBRA_ELEMENT(pMatResult, 1, 2) = -(a(1, 2) * a(3, 3) - a(1, 3) * a(3, 2)) / det;
  NUMBRA_ELEMENT(pMatResult, 1, 3) = (a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2)) / det;
  NUMBRA_ELEMENT(pMatResult, 2, 1) = -(a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) / det;
  NUMBRA_ELEMENT(pMatResult, 2, 2) = (a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1)) / det;
  NUMBRA_ELEMENT(pMatResult, 2, 3) = -(a(1, 1) * a(2, 3) - a(1, 3) * a(2, 1)) / det;
  NUMBRA_ELEMENT(pMatResult, 3, 1) = (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1)) / det;
  NUMBRA_ELEMENT(pMatResult, 3, 2) = -(a(1, 1) * a(3, 2) - a(1, 2) * a(3, 1)) / det;
  NUMBRA_ELEMENT(pMatResult, 3, 3) = (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) / det;
}

void NUMBRA_INVERSE(NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, kInverseCopy);
  NUMBRA_GAUSSJORDAN(pMat, nullptr, pMat, nullptr);
}
