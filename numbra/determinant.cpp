/*
** determinant.cpp -- determinants of square matrices: the closed forms of
** orders 2 and 3 (also used by the closed-form inverses) and the general
** determinant, which goes through the LU factors above order 3.
**
** The closed forms are written product by product in a fixed order and
** summed from left to right; that order fixes the last bit, and the inverses
** compare the result against their threshold, so it must not be rearranged.
*/
#include "numbra/numbra_private.h"

namespace {

/* The one operation text of every determinant's report. */
const char kDeterminant[] = "NUMBRA_DETERMINANT";

} // namespace

double NUMBRA_DETERMINANT2(const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, kDeterminant);
  if (pMat->Nl != 2) NUMBRA_FAIL("pMat->Nl != 2", kDeterminant);
  const double a11 = NUMBRA_ELEMENT(pMat, 1, 1), a12 = NUMBRA_ELEMENT(pMat, 1, 2);
  const double a21 = NUMBRA_ELEMENT(pMat, 2, 1), a22 = NUMBRA_ELEMENT(pMat, 2, 2);
  return a22 * a11 - a12 * a21;
}

double NUMBRA_DETERMINANT3(const NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, kDeterminant);
  if (pMat->Nl != 3) NUMBRA_FAIL("pMat->Nl != 3", kDeterminant);
  auto a = [pMat](int r, int c) { return NUMBRA_ELEMENT(pMat, r, c); };
  /* Expansion along the first column; each triple product is formed left to
  ** right and the six are summed left to right. */
  return a(1, 1) * a(2, 2) * a(3, 3) - a(1, 1) * a(2, 3) * a(3, 2) - a(2, 1) * a(1, 2) * a(3, 3) +
         a(2, 1) * a(1, 3) * a(3, 2) + a(3, 1) * a(1, 2) * a(2, 3) - a(3, 1) * a(1, 3) * a(2, 2);
}

double NUMBRA_DETERMINANT(const NUMBRA *pMat, NUMBRA *pMatScratch) {
  NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(pMat, kDeterminant);
  if (pMat->Nl == 1) return NUMBRA_ELEMENT(pMat, 1, 1);
  if (pMat->Nl == 2) return NUMBRA_DETERMINANT2(pMat);
  if (pMat->Nl == 3) return NUMBRA_DETERMINANT3(pMat);
  /* The parity first, then the pivots of U from the top down. */
  double d = NUMBRA_LUDCMP(pMatScratch, pMat);
  for (pMatScratch->j = 1; pMatScratch->j <= pMatScratch->Nl; pMatScratch->j++)
    d = d * NUMBRA_ELEMENT(pMatScratch, pMatScratch->j, pMatScratch->j);
  return d;
}
