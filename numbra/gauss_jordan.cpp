/*
** gauss_jordan.cpp -- Gauss-Jordan elimination with full pivoting: the
** general inverse of the library, optionally solving A X = B on the way.
**
** Invariant of the elimination: after pass p the inverse record holds, in
** the columns of the p pivots chosen so far, the columns of the inverse of
** the row-permuted matrix, and in the other columns what is left of A; the
** solution record holds the right-hand sides transformed by the same row
** operations.  The column order of the inverse is restored at the end from
** the pivot rows and columns recorded per pass; the solution needs none.
*/
#include "numbra/numbra_private.h"

#include <cmath>
#include <utility>

namespace {

const char *const kSingularInSearch = "NUMBRA_GAUSSJORDAN: Singular matrix (step 1)";
const char *const kZeroPivot = "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)";

/* Where one pass pivots. */
struct PIVOT {
  int Row;    /* row of the chosen element before it is brought to the diagonal */
  int Column; /* its column; also the diagonal position it is brought to */
};

/* The pivot search of one pass: the largest |a(r, c)| over rows not yet
** pivoted (count != 1) and columns not yet pivoted (count 0), rows in the
** outer loop, columns in the inner, a tie going to the candidate met last.
** count is one array indexed by row number in the row test and by column
** number in the column test.  A column pivoted twice, or a pass in which no
** candidate compares (every one is NaN), is reported as singular before
** anything of the pass is changed. */
PIVOT search_pivot(const NUMBRA *a, int n, const double *count) {
  double big = 0.0;
  PIVOT pivot = {0, 0};
  for (int r = 1; r <= n; r++) {
    if (count[r] == 1) continue;
    for (int c = 1; c <= n; c++) {
      if (count[c] == 0 && std::fabs(NUMBRA_ELEMENT(a, r, c)) >= big) {
        big = std::fabs(NUMBRA_ELEMENT(a, r, c));
        pivot.Row = r;
        pivot.Column = c;
      } else if (count[c] > 1) {
        NUMBRA_FAIL("1", kSingularInSearch);
      }
    }
  }
  if (pivot.Column == 0) NUMBRA_FAIL("1", kSingularInSearch);
  return pivot;
}

/* Row `row` of x (its Nc columns) times factor, element by element. */
void scale_row(NUMBRA *x, int row, double factor) {
  for (int c = 1; c <= x->Nc; c++) NUMBRA_ELEMENT(x, row, c) = NUMBRA_ELEMENT(x, row, c) * factor;
}

/* Row ll of x less factor times row `row` of x, over x's Nc columns. */
void subtract_row_multiple(NUMBRA *x, int ll, int row, double factor) {
  for (int c = 1; c <= x->Nc; c++)
    NUMBRA_ELEMENT(x, ll, c) = NUMBRA_ELEMENT(x, ll, c) - NUMBRA_ELEMENT(x, row, c) * factor;
}

/* Exchanges columns p and q of x over its Nl rows. */
void exchange_columns(NUMBRA *x, int p, int q) {
  for (int r = 1; r <= x->Nl; r++) std::swap(NUMBRA_ELEMENT(x, r, p), NUMBRA_ELEMENT(x, r, q));
}

} // namespace

void NUMBRA_GAUSSJORDAN(NUMBRA *pMatInverse, NUMBRA *pMatSolution, const NUMBRA *pA, const NUMBRA *pB) {
  if (pA->Nl != pA->Nc) NUMBRA_FAIL("pA->Nl != pA->Nc", "NUMBRA_GAUSSJORDAN");
  const bool solving = pMatSolution != nullptr && pB != nullptr;
  if (solving && pA->Nl != pB->Nl) NUMBRA_FAIL("pA->Nl != pB->Nl", "NUMBRA_GAUSSJORDAN");
  if (pMatInverse != pA) NUMBRA_COPY(pMatInverse, pA);
  if (solving) NUMBRA_COPY(pMatSolution, pB);

  NUMBRA *a = pMatInverse;
  NUMBRA *b = solving ? pMatSolution : nullptr;
  const int n = a->Nl;
  /* The bookkeeping lives in a record of the operation's scope (numbra.h).
  ** Its three columns hold the pivot columns, the pivot rows and the counts,
  ** small whole numbers that doubles hold exactly; entry 0 of each unused. */
  NUMBRA_SCOPE_BEGIN();
  NUMBRA *book = NUMBRA_ALLOC(n + 1, 3);
  double *pivotColumn = book->Data, *pivotRow = pivotColumn + (n + 1), *count = pivotRow + (n + 1);
  for (int k = 0; k <= n; k++) count[k] = 0.0;

  for (int p = 1; p <= n; p++) {
    const PIVOT pivot = search_pivot(a, n, count);
    const int icol = pivot.Column;
    count[icol] = count[icol] + 1.0;
    if (pivot.Row != icol) {
      NUMBRA_EXCHANGE_ROWS(a, pivot.Row, icol);
      if (b != nullptr) NUMBRA_EXCHANGE_ROWS(b, pivot.Row, icol);
    }
    pivotRow[p] = pivot.Row;
    pivotColumn[p] = icol;
    if (NUMBRA_ELEMENT(a, icol, icol) == 0.0) NUMBRA_FAIL("1", kZeroPivot);

    const double inv = 1.0 / NUMBRA_ELEMENT(a, icol, icol);
    NUMBRA_ELEMENT(a, icol, icol) = 1.0;
    scale_row(a, icol, inv);
    if (b != nullptr) scale_row(b, icol, inv);
    for (int ll = 1; ll <= n; ll++) {
      if (ll == icol) continue;
      const double f = NUMBRA_ELEMENT(a, ll, icol);
      NUMBRA_ELEMENT(a, ll, icol) = 0.0;
      subtract_row_multiple(a, ll, icol, f);
      if (b != nullptr) subtract_row_multiple(b, ll, icol, f);
    }
  }

  /* Undo the column interchanges implied by the row swaps, last pass first. */
  for (int p = n; p >= 1; p--)
    if (pivotRow[p] != pivotColumn[p]) exchange_columns(a, int(pivotRow[p]), int(pivotColumn[p]));
  NUMBRA_FREE(book);
  NUMBRA_SCOPE_END();
}
