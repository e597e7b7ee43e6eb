/*
** submatrix.cpp -- operations on a rectangular block inside a matrix:
** placing a smaller matrix into it (as stored or transposed, copied or
** added) and filling or scaling a block given by its row and column ranges.
**
** The loops are bounded both by the block's end and by the target's size;
** once the checks hold, the target's size never ends a loop first, so the
** second bound changes nothing in a checked call; it keeps every write
** inside the target.
*/
#include "numbra/numbra_private.h"

#include <algorithm>

namespace {

/* How a placed element combines with the target's element. */
enum PLACEMENT { kPlaceCopy, kPlaceAdd };

/* Writes pMatOrigin (transposed when transposed is true) into pMat with its
** element (1, 1) at (nl, nc), replacing or adding to the target's elements.
** Row by row on pMat's cursors; the caller has made the checks.  Both
** choices are template arguments, so that no loop tests them. */
template <bool transposed, PLACEMENT placement>
void place_block(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
  const int blockRows = transposed ? pMatOrigin->Nc : pMatOrigin->Nl;
  const int blockColumns = transposed ? pMatOrigin->Nl : pMatOrigin->Nc;
  /* Each loop's two bounds, the block's end and the target's size, as one. */
  const int lastRow = std::min(nl + blockRows - 1, pMat->Nl);
  const int lastColumn = std::min(nc + blockColumns - 1, pMat->Nc);
  for (pMat->i = nl; pMat->i <= lastRow; pMat->i++)
    for (pMat->j = nc; pMat->j <= lastColumn; pMat->j++) {
      const int r = pMat->i - nl + 1, c = pMat->j - nc + 1;
      const double origin = transposed ? NUMBRA_ELEMENT(pMatOrigin, c, r) : NUMBRA_ELEMENT(pMatOrigin, r, c);
      double &target = NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
      target = placement == kPlaceAdd ? target + origin : origin;
    }
}

/* How a block's elements change: set to the value, or multiplied by it. */
enum BLOCK_UPDATE { kBlockFill, kBlockScale };

/* Applies the update with Value to rows nlb..nle, columns ncb..nce of pMat,
** row by row on pMat's cursors; the caller has made the checks.  The update
** is a template argument, so that no loop tests it. */
template <BLOCK_UPDATE update>
void update_range(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  /* Each loop's two bounds, the range's end and the target's size, as one. */
  const int lastRow = std::min(nle, pMat->Nl), lastColumn = std::min(nce, pMat->Nc);
  for (pMat->i = nlb; pMat->i <= lastRow; pMat->i++)
    for (pMat->j = ncb; pMat->j <= lastColumn; pMat->j++) {
      double &target = NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
      target = update == kBlockScale ? target * Value : Value;
    }
}

} // namespace

void NUMBRA_SUBMATRIX_COPY(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
  NUMBRA_REQUIRE_BLOCK_POSITION(nl, nc, "NUMBRA_SUBMATRIX_COPY");
  NUMBRA_REQUIRE_BLOCK_INSIDE(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_COPY");
  place_block<false, kPlaceCopy>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_ADD(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
  NUMBRA_REQUIRE_BLOCK_POSITION(nl, nc, "NUMBRA_SUBMATRIX_ADD");
  NUMBRA_REQUIRE_BLOCK_INSIDE(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_ADD");
  place_block<false, kPlaceAdd>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_COPY_EXTENDED(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin,
                                    int TransposeOrigin) {
  NUMBRA_REQUIRE_BLOCK_POSITION(nl, nc, "NUMBRA_SUBMATRIX_COPY_EXTENDED");
  if (TransposeOrigin == 0) {
    NUMBRA_REQUIRE_BLOCK_INSIDE(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is not transposed)");
    place_block<false, kPlaceCopy>(pMat, nl, nc, pMatOrigin);
    return;
  }
  const char *operation = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is transposed)";
  /* The block's ends in 64 bits, as in NUMBRA_REQUIRE_BLOCK_INSIDE. */
  if (pMat->Nl < int64_t(nl) + pMatOrigin->Nc - 1) NUMBRA_FAIL("pMat->Nl < (nl+pMatOrigin->Nc-1)", operation);
  if (pMat->Nc < int64_t(nc) + pMatOrigin->Nl - 1) NUMBRA_FAIL("pMat->Nc < (nc+pMatOrigin->Nl-1)", operation);
  place_block<true, kPlaceCopy>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_FILL(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  NUMBRA_REQUIRE_RANGE_INSIDE(pMat, nlb, nle, ncb, nce, "NUMBRA_SUBMATRIX_FILL");
  update_range<kBlockFill>(pMat, nlb, nle, ncb, nce, Value);
}

void NUMBRA_SUBMATRIX_MULTIPLY_CONST(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  NUMBRA_REQUIRE_RANGE_INSIDE(pMat, nlb, nle, ncb, nce, "NUMBRA_SUBMATRIX_MULTIPLY_CONST");
  update_range<kBlockScale>(pMat, nlb, nle, ncb, nce, Value);
}
