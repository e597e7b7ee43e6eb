/*
** copy.cpp -- data movement and reductions: whole copies, single columns and
** rows, the transposing copy, the trace, the two sums and the row and column
** swaps.
*/
#include "numbra/numbra_private.h"

#include <cmath>
#include <utility>

namespace {

/* Where the element at 0-based linear position p of an m x n column-major
** matrix goes in its n x m transpose.  Element (r, c) sits at p = r + c m
** and goes to c + r n, which equals p n modulo m n - 1 for every position
** but the last, which stays put.  Requires m n >= 2 and p < m n - 1. */
long long transposed_position(long long p, long long m, long long n) { return (p * n) % (m * n - 1); }

/* Transposes the m x n matrix held in the first m n doubles of Data in
** place, one permutation cycle at a time.  A cycle is moved only from its
** smallest position (its leader), so each is moved exactly once and no
** extra storage is needed.  Positions here are linear indices, not rows and
** columns, so the walk counts in locals. */
void transpose_in_place(double *Data, long long m, long long n) {
  const long long count = m * n;
  if (count < 2) return;
  for (long long start = 1; start < count - 1; start++) {
    long long next = transposed_position(start, m, n);
    while (next > start) next = transposed_position(next, m, n);
    if (next != start) continue; /* the cycle has a smaller leader */
    double carried = Data[start];
    long long position = start;
    do {
      position = transposed_position(position, m, n);
      const double displaced = Data[position];
      Data[position] = carried;
      carried = displaced;
    } while (position != start);
  }
}

} // namespace

void NUMBRA_COPY(NUMBRA *pMatResult, const NUMBRA *pMat) {
  if (pMatResult->MaxSize < (pMat->Nl * pMat->Nc))
    NUMBRA_FAIL("pMatResult->MaxSize < (pMat->Nl*pMat->Nc)", "NUMBRA_COPY");
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  for (pMatResult->i = 1; pMatResult->i <= pMatResult->Nl; pMatResult->i++)
    for (pMatResult->j = 1; pMatResult->j <= pMatResult->Nc; pMatResult->j++)
      NUMBRA_ELEMENT(pMatResult, pMatResult->i, pMatResult->j) =
          NUMBRA_ELEMENT(pMat, pMatResult->i, pMatResult->j);
}

void NUMBRA_COPY_COLUMN(NUMBRA *pMatResult, int ncResult, const NUMBRA *pMat, int nc) {
  const char *operation = "NUMBRA_COPY_COLUMN";
  if (pMatResult->Nl != pMat->Nl) NUMBRA_FAIL("pMatResult->Nl != pMat->Nl", operation);
  if (ncResult < 1) NUMBRA_FAIL("ncResult<1", operation);
  if (pMatResult->Nc < ncResult) NUMBRA_FAIL("pMatResult->Nc < ncResult", operation);
  if (nc < 1) NUMBRA_FAIL("nc<1", operation);
  if (pMat->Nc < nc) NUMBRA_FAIL("pMat->Nc < nc", operation);
  for (pMatResult->i = 1; pMatResult->i <= pMatResult->Nl; pMatResult->i++)
    NUMBRA_ELEMENT(pMatResult, pMatResult->i, ncResult) = NUMBRA_ELEMENT(pMat, pMatResult->i, nc);
}

void NUMBRA_COPY_ROW(NUMBRA *pMatResult, int nlResult, const NUMBRA *pMat, int nl) {
  const char *operation = "NUMBRA_COPY_ROW";
  if (pMatResult->Nc != pMat->Nc) NUMBRA_FAIL("pMatResult->Nc != pMat->Nc", operation);
  if (nlResult < 1) NUMBRA_FAIL("nlResult<1", operation);
  if (pMatResult->Nl < nlResult) NUMBRA_FAIL("pMatResult->Nl < nlResult", operation);
  if (nl < 1) NUMBRA_FAIL("nl<1", operation);
  if (pMat->Nl < nl) NUMBRA_FAIL("pMat->Nl < nl", operation);
  /* i counts columns here */
  for (pMatResult->i = 1; pMatResult->i <= pMatResult->Nc; pMatResult->i++)
    NUMBRA_ELEMENT(pMatResult, nlResult, pMatResult->i) = NUMBRA_ELEMENT(pMat, nl, pMatResult->i);
}

void NUMBRA_TRANSPOSE_COPY(NUMBRA *pMatResult, NUMBRA *pMat) {
  if (pMatResult == pMat) {
    /* One record: reading (r, c) after (c, r) was written would read the
    ** new value, so the elements are permuted in place instead. */
    const int m = pMat->Nl, n = pMat->Nc;
    NUMBRA_SETSIZE(pMatResult, n, m);
    transpose_in_place(pMat->Data, m, n);
    return;
  }
  NUMBRA_SETSIZE(pMatResult, pMat->Nc, pMat->Nl);
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMatResult, pMat->j, pMat->i) = NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
}

double NUMBRA_TRACE(NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, "UMBRA_TRACE");
  double s = 0.0;
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++) s = s + NUMBRA_ELEMENT(pMat, pMat->i, pMat->i);
  return s;
}

/* The additions run row by row into one double; that order fixes the last
** bit of both sums. */
double NUMBRA_SUM(NUMBRA *pMat) {
  double s = 0.0;
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++) s = s + NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
  return s;
}

double NUMBRA_SUM_ABS(NUMBRA *pMat) {
  double s = 0.0;
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      s = s + std::fabs(NUMBRA_ELEMENT(pMat, pMat->i, pMat->j));
  return s;
}

void NUMBRA_SWAP_ROW(NUMBRA *pMat, int i, int j) {
  const char *operation = "NUMBRA_SWAP_ROW";
  if (pMat->Nl <= 0) NUMBRA_FAIL("pMat->Nl <= 0", operation);
  if (pMat->Nl < i) NUMBRA_FAIL("pMat->Nl < i", operation);
  if (pMat->Nl < j) NUMBRA_FAIL("pMat->Nl < j", operation);
  if (i <= 0) NUMBRA_FAIL("i <= 0", operation);
  if (j <= 0) NUMBRA_FAIL("j <= 0", operation);
  if (i == j) return;
  for (pMat->k = 1; pMat->k <= pMat->Nc; pMat->k++)
    std::swap(NUMBRA_ELEMENT(pMat, i, pMat->k), NUMBRA_ELEMENT(pMat, j, pMat->k));
}

void NUMBRA_SWAP_COLUMN(NUMBRA *pMat, int i, int j) {
  const char *operation = "NUMBRA_SWAP_COLUMN";
  if (pMat->Nc <= 0) NUMBRA_FAIL("pMat->Nc <= 0", operation);
  if (pMat->Nc < i) NUMBRA_FAIL("pMat->Nc < i", operation);
  if (pMat->Nc < j) NUMBRA_FAIL("pMat->Nc < j", operation);
  if (i <= 0) NUMBRA_FAIL("i <= 0", operation);
  if (j <= 0) NUMBRA_FAIL("j <= 0", operation);
  if (i == j) return;
  for (pMat->k = 1; pMat->k <= pMat->Nl; pMat->k++)
    std::swap(NUMBRA_ELEMENT(pMat, pMat->k, i), NUMBRA_ELEMENT(pMat, pMat->k, j));
}
