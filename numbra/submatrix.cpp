/*
** submatrix.cpp -- operations on a rectangular block inside a matrix:
** placing a smaller matrix into it (as stored or transposed, copied or
** added) and filling or scaling a block given by its row and column ranges.
**
** The target's shape never changes.  The loops run row by row on the
** target's cursors i, j and are bounded both by the block's end and by the
** target's size; once the checks hold, the target's size never ends a loop
** first.  The block placed is only read and its cursors are not touched.
*/
#include "numbra_private.h"

#include <algorithm>

namespace {

/* The checks of a block position, made first by every placing operation. */
void RequirePosition(int nl, int nc, const char *operation) {
  if (nl < 1) NUMBRA_FAIL("nl<1", operation);
  if (nc < 1) NUMBRA_FAIL("nc<1", operation);
}

/* The last row (column) reached by a block of count rows (columns) placed
** from position on.  Formed in 64 bits: near the largest int the 32-bit sum
** would wrap around and pass the check of the block's end. */
int64_t BlockEnd(int position, int count) { return int64_t(position) + count - 1; }

/* The checks that pMatOrigin, as stored, fits in pMat from (nl, nc). */
void RequireBlockInside(const NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin,
                        const char *operation) {
  if (pMat->Nl < BlockEnd(nl, pMatOrigin->Nl)) NUMBRA_FAIL("pMat->Nl < (nl+pMatOrigin->Nl-1)", operation);
  if (pMat->Nc < BlockEnd(nc, pMatOrigin->Nc)) NUMBRA_FAIL("pMat->Nc < (nc+pMatOrigin->Nc-1)", operation);
}

/* The checks of a block given by its row range nlb..nle and column range
** ncb..nce.  An empty range (nle < nlb or nce < ncb) is not refused. */
void RequireRangeInside(const NUMBRA *pMat, int nlb, int nle, int ncb, int nce, const char *operation) {
  if (nlb < 1) NUMBRA_FAIL("nlb<1", operation);
  if (ncb < 1) NUMBRA_FAIL("ncb<1", operation);
  if (pMat->Nl < nle) NUMBRA_FAIL("pMat->Nl < nle", operation);
  if (pMat->Nc < nce) NUMBRA_FAIL("pMat->Nc < nce", operation);
}

/* How a placed element combines with the target's element. */
enum PLACEMENT { PLACE_COPY, PLACE_ADD };

/* Writes pMatOrigin (transposed when transposed is true) into pMat with its
** element (1, 1) at (nl, nc), replacing or adding to the target's elements.
** Row by row on pMat's cursors; the caller has made the checks.  Both
** choices are template arguments, so that no loop tests them. */
template <bool transposed, PLACEMENT placement>
void PlaceBlock(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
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
      target = placement == PLACE_ADD ? target + origin : origin;
    }
}

/* How a block's elements change: set to the value, or multiplied by it. */
enum BLOCK_UPDATE { BLOCK_FILL, BLOCK_SCALE };

/* Applies the update with Value to rows nlb..nle, columns ncb..nce of pMat,
** row by row on pMat's cursors; the caller has made the checks.  The update
** is a template argument, so that no loop tests it. */
template <BLOCK_UPDATE update>
void UpdateRange(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  /* Each loop's two bounds, the range's end and the target's size, as one. */
  const int lastRow = std::min(nle, pMat->Nl), lastColumn = std::min(nce, pMat->Nc);
  for (pMat->i = nlb; pMat->i <= lastRow; pMat->i++)
    for (pMat->j = ncb; pMat->j <= lastColumn; pMat->j++) {
      double &target = NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
      target = update == BLOCK_SCALE ? target * Value : Value;
    }
}

} // namespace

void NUMBRA_SUBMATRIX_COPY(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
  RequirePosition(nl, nc, "NUMBRA_SUBMATRIX_COPY");
  RequireBlockInside(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_COPY");
  PlaceBlock<false, PLACE_COPY>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_ADD(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin) {
  RequirePosition(nl, nc, "NUMBRA_SUBMATRIX_ADD");
  RequireBlockInside(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_ADD");
  PlaceBlock<false, PLACE_ADD>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_COPY_EXTENDED(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin,
                                    int TransposeOrigin) {
  RequirePosition(nl, nc, "NUMBRA_SUBMATRIX_COPY_EXTENDED");
  if (TransposeOrigin == 0) {
    RequireBlockInside(pMat, nl, nc, pMatOrigin, "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is not transposed)");
    PlaceBlock<false, PLACE_COPY>(pMat, nl, nc, pMatOrigin);
    return;
  }
  const char *operation = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is transposed)";
  if (pMat->Nl < BlockEnd(nl, pMatOrigin->Nc)) NUMBRA_FAIL("pMat->Nl < (nl+pMatOrigin->Nc-1)", operation);
  if (pMat->Nc < BlockEnd(nc, pMatOrigin->Nl)) NUMBRA_FAIL("pMat->Nc < (nc+pMatOrigin->Nl-1)", operation);
  PlaceBlock<true, PLACE_COPY>(pMat, nl, nc, pMatOrigin);
}

void NUMBRA_SUBMATRIX_FILL(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  RequireRangeInside(pMat, nlb, nle, ncb, nce, "NUMBRA_SUBMATRIX_FILL");
  UpdateRange<BLOCK_FILL>(pMat, nlb, nle, ncb, nce, Value);
}

void NUMBRA_SUBMATRIX_MULTIPLY_CONST(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value) {
  RequireRangeInside(pMat, nlb, nle, ncb, nce, "NUMBRA_SUBMATRIX_MULTIPLY_CONST");
  UpdateRange<BLOCK_SCALE>(pMat, nlb, nle, ncb, nce, Value);
}
