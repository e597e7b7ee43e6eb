/*
** copy.cpp -- data movement and reductions: whole copies, single columns and
** rows, the transposing copy, the trace, the two sums and the row and column
** swaps.
**
** Each operation loops on the cursors of the one record named in its
** declaration and leaves every other record's cursors alone; the swaps count
** in k only, so a caller's loop on the swapped matrix's i and j survives.
** Every check is made before any element or shape changes.
*/
#include "numbra_private.h"

#include <cmath>

namespace {

/* Where the element at 0-based linear position p of an m x n column-major
** matrix goes in its n x m transpose.  Element (r, c) sits at p = r + c m
** and goes to c + r n, which equals p n modulo m n - 1 for every position
** but the last, which stays put.  Requires m n >= 2 and p < m n - 1. */
long long TransposedPosition(long long p, long long m, long long n) { return (p * n) % (m * n - 1); }

/* Transposes the m x n matrix held in the first m n doubles of Data in
** place, one permutation cycle at a time.  A cycle is moved only from its
** smallest position (its leader), so each is moved exactly once and no
** extra storage is needed.  Positions here are linear indices, not rows and
** columns, so the walk counts in locals. */
void TransposeInPlace(double *Data, long long m, long long n) {
  const long long count = m * n;
  if (count < 2) return;
  for (long long start = 1; start < count - 1; start++) {
    long long next = TransposedPosition(start, m, n);
    while (next > start) next = TransposedPosition(next, m, n);
    if (next != start) continue; /* the cycle has a smaller leader */
    double carried = Data[start];
    long long position = start;
    do {
      position = TransposedPosition(position, m, n);
      const double displaced = Data[position];
      Data[position] = carried;
      carried = displaced;
    } while (position != start);
  }
}

/* Reports the first of count checks that failed, in table order, with its
** condition text; returns if none failed.  The checks are all evaluated
** first: they only read integers. */
void ReportFirstFailed(const bool failed[], const char *const conditions[], int count, const char *operation) {
  for (int check = 0; check < count; check++)
    if (failed[check]) NUMBRA_FAIL(conditions[check], operation);
}

/* The checks of a single column or row copy: matching counts first, then the
** number in the result, then the number in the source. */
const char *const COPY_COLUMN_CONDITIONS[5] = {"pMatResult->Nl != pMat->Nl", "ncResult<1",
                                               "pMatResult->Nc < ncResult", "nc<1", "pMat->Nc < nc"};
const char *const COPY_ROW_CONDITIONS[5] = {"pMatResult->Nc != pMat->Nc", "nlResult<1",
                                            "pMatResult->Nl < nlResult", "nl<1", "pMat->Nl < nl"};

/* The checks of a swap: the matrix has a row (column) at all, i and j are
** not past the last one, i and j are positive. */
const char *const SWAP_ROW_CONDITIONS[5] = {"pMat->Nl <= 0", "pMat->Nl < i", "pMat->Nl < j", "i <= 0", "j <= 0"};
const char *const SWAP_COLUMN_CONDITIONS[5] = {"pMat->Nc <= 0", "pMat->Nc < i", "pMat->Nc < j", "i <= 0", "j <= 0"};

/* Exchanges two elements through a temporary double. */
void Exchange(double &first, double &second) {
  const double held = first;
  first = second;
  second = held;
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
  const bool failed[5] = {pMatResult->Nl != pMat->Nl, ncResult < 1, pMatResult->Nc < ncResult, nc < 1,
                          pMat->Nc < nc};
  ReportFirstFailed(failed, COPY_COLUMN_CONDITIONS, 5, "NUMBRA_COPY_COLUMN");
  for (pMatResult->i = 1; pMatResult->i <= pMatResult->Nl; pMatResult->i++)
    NUMBRA_ELEMENT(pMatResult, pMatResult->i, ncResult) = NUMBRA_ELEMENT(pMat, pMatResult->i, nc);
}

void NUMBRA_COPY_ROW(NUMBRA *pMatResult, int nlResult, const NUMBRA *pMat, int nl) {
  const bool failed[5] = {pMatResult->Nc != pMat->Nc, nlResult < 1, pMatResult->Nl < nlResult, nl < 1,
                          pMat->Nl < nl};
  ReportFirstFailed(failed, COPY_ROW_CONDITIONS, 5, "NUMBRA_COPY_ROW");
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
    TransposeInPlace(pMat->Data, m, n);
    return;
  }
  NUMBRA_SETSIZE(pMatResult, pMat->Nc, pMat->Nl);
  for (pMat->i = 1; pMat->i <= pMat->Nl; pMat->i++)
    for (pMat->j = 1; pMat->j <= pMat->Nc; pMat->j++)
      NUMBRA_ELEMENT(pMatResult, pMat->j, pMat->i) = NUMBRA_ELEMENT(pMat, pMat->i, pMat->j);
}

double NUMBRA_TRACE(NUMBRA *pMat) {
  if (pMat->Nl != pMat->Nc) NUMBRA_FAIL("pMat->Nl != pMat->Nc", "UMBRA_TRACE");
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
  const bool failed[5] = {pMat->Nl <= 0, pMat->Nl < i, pMat->Nl < j, i <= 0, j <= 0};
  ReportFirstFailed(failed, SWAP_ROW_CONDITIONS, 5, "NUMBRA_SWAP_ROW");
  if (i == j) return;
  for (pMat->k = 1; pMat->k <= pMat->Nc; pMat->k++)
    Exchange(NUMBRA_ELEMENT(pMat, i, pMat->k), NUMBRA_ELEMENT(pMat, j, pMat->k));
}

void NUMBRA_SWAP_COLUMN(NUMBRA *pMat, int i, int j) {
  const bool failed[5] = {pMat->Nc <= 0, pMat->Nc < i, pMat->Nc < j, i <= 0, j <= 0};
  ReportFirstFailed(failed, SWAP_COLUMN_CONDITIONS, 5, "NUMBRA_SWAP_COLUMN");
  if (i == j) return;
  for (pMat->k = 1; pMat->k <= pMat->Nl; pMat->k++)
    Exchange(NUMBRA_ELEMENT(pMat, pMat->k, i), NUMBRA_ELEMENT(pMat, pMat->k, j));
}
