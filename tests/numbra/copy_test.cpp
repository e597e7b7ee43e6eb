// Copies, single columns and rows, the transposing copy, traces, sums and
// swaps: results against straightforward loops, the cursor convention, and
// the reports with the order of their checks.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Checks the matrix copies, the transpose, the trace, the sums and the swaps against element loops
// written out in the tests, and then against a table of failures. Records are built by Make, the
// operation runs inside mex_run, and its result is compared through At or directly in the Data
// array. The cursors i, j and k belong to the record itself, so the tests also check which of them
// an operation may move: a caller may be looping on them. Those cursor checks rely on -7 being the
// value before the call.
TEST(NumbraCopy, CopyTakesShapeAndElementsWithinTheCapacity) {
  struct Case {
    int m, n;          /* source shape */
    int capacity;      /* result MaxSize */
    int rm, rn;        /* result shape before the copy */
  };
  // The capacities cover an exact fit (2 x 3 into 6), spare room (3 x 2 into 10, whose old shape 2
  // x 5 is full) and a source without elements. In that last case, 0 x 4, the result must still
  // take the shape although nothing is copied.
  const Case cases[] = {{2, 3, 6, 1, 1}, {3, 2, 10, 2, 5}, {1, 1, 1, 1, 1}, {0, 4, 1, 1, 1}, {4, 4, 16, 4, 4}};
  for (const Case &c : cases) {
    Matrix a = Make(c.m, c.n), result = Make(c.rm, c.rn, {}, c.capacity);
    ASSERT_FALSE(mex_run([&] { NUMBRA_COPY(result.get(), a.get()); }).failed);
    EXPECT_EQ(result->Nl, c.m);
    EXPECT_EQ(result->Nc, c.n);
    for (int r = 1; r <= c.m; ++r)
      for (int col = 1; col <= c.n; ++col) EXPECT_EQ(At(result, r, col), At(a, r, col));
    EXPECT_EQ(a->i, -7) << "the copy loops on the result's cursors only";
    EXPECT_EQ(a->j, -7);
  }
  // Source and result share both data and cursors here, so only the elements are compared.
  Matrix self = Make(3, 2);
  const std::vector<double> before(self->Data, self->Data + 6);
  ASSERT_FALSE(mex_run([&] { NUMBRA_COPY(self.get(), self.get()); }).failed);
  EXPECT_EQ(std::vector<double>(self->Data, self->Data + 6), before) << "a copy onto itself changes nothing";
}

TEST(NumbraCopy, ColumnAndRowCopiesChangeOnlyTheirTarget) {
  struct Case {
    bool row;          /* copy a row (else a column) */
    int target, from;  /* the numbers in the result and in the source */
    bool sameRecord;   /* source and result are one record */
  };
  // The cases with sameRecord set copy within the 3 x 4 result, including column 2 onto itself,
  // which must leave the whole matrix as it was.
  const Case cases[] = {{false, 4, 2, false}, {false, 1, 1, false}, {false, 3, 1, true}, {false, 2, 2, true},
                        {true, 3, 1, false},  {true, 1, 2, false},  {true, 1, 3, true}};
  for (const Case &c : cases) {
    // The other record matches the result only in the dimension that the copy runs along: 4
    // columns for a row copy, 3 rows for a column copy. The remaining dimension, 2, differs on
    // purpose from the result's.
    Matrix result = Make(3, 4), other = c.row ? Make(2, 4) : Make(3, 2);
    const Matrix &source = c.sameRecord ? result : other;
    // The expected elements start as a snapshot of the whole result, so a write outside the target
    // row or column shows up as well.
    std::vector<double> expected(result->Data, result->Data + 12);
    for (int t = 1; t <= (c.row ? 4 : 3); ++t) {
      const int r = c.row ? c.target : t, col = c.row ? t : c.target;
      // Data is stored column by column, so element (r, col) of the 3-row result lies at (r - 1) +
      // (col - 1) * 3; row 2, column 4 is at 1 + 9 = 10. The source is read before the copy runs,
      // which matters when it is the result itself.
      expected[(r - 1) + (col - 1) * 3] = c.row ? At(source, c.from, t) : At(source, t, c.from);
    }
    ASSERT_FALSE(mex_run([&] {
      if (c.row) NUMBRA_COPY_ROW(result.get(), c.target, source.get(), c.from);
      else NUMBRA_COPY_COLUMN(result.get(), c.target, source.get(), c.from);
    }).failed);
    EXPECT_EQ(std::vector<double>(result->Data, result->Data + 12), expected)
        << (c.row ? "row " : "column ") << c.from << " to " << c.target;
    EXPECT_EQ(result->j, -7) << "one loop, on the result's i";
    if (!c.sameRecord) {
      EXPECT_EQ(other->i, -7);
    }
  }
}

TEST(NumbraCopy, TransposeOfEveryShapeIntoAnotherRecordAndInPlace) {
  const int shapes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 7}, {7, 5}, {6, 9}, {0, 3}};
  for (const auto &shape : shapes) {
    const int m = shape[0], n = shape[1];
    Matrix a = Make(m, n), result = Make(1, 1, {}, m * n), inPlace = Make(m, n);
    // Both transposes are compared with a, so inPlace has to start with the same elements; a
    // itself is never a result and keeps the original order.
    for (int e = 0; e < m * n; ++e) inPlace->Data[e] = a->Data[e];
    ASSERT_FALSE(mex_run([&] {
      NUMBRA_TRANSPOSE_COPY(result.get(), a.get());
      // In place, a shape that is not square needs more than pairwise exchanges. For 2 x 3 the
      // element at offset 1 goes to 3, 3 goes to 4, 4 to 2 and 2 to 1, a single cycle of four,
      // while offsets 0 and 5 stay.
      NUMBRA_TRANSPOSE_COPY(inPlace.get(), inPlace.get());
    }).failed);
    for (const Matrix *t : {&result, &inPlace}) {
      EXPECT_EQ((*t)->Nl, n);
      EXPECT_EQ((*t)->Nc, m);
      for (int r = 1; r <= m; ++r)
        for (int c = 1; c <= n; ++c)
          EXPECT_EQ(At(*t, c, r), At(a, r, c)) << m << "x" << n << (t == &inPlace ? " in place" : "");
    }
    EXPECT_EQ(result->i, -7) << "the transpose loops on the operand's cursors";
  }
}

TEST(NumbraCopy, TraceAndSumsAddInTheirOrder) {
  // The nines lie off the diagonal, so a trace that picked up a wrong element would miss 1 + 2.5 -
  // 4 = -0.5.
  Matrix empty = Make(0, 0), one = Make(1, 1, {-2.5}), square = Make(3, 3, {1, 9, 9, 9, 2.5, 9, 9, 9, -4});
  Matrix signs = Make(2, 2, {1, -2, 3, -4});
  // Row by row, 1 + 2^53 rounds back to 2^53 and the second 1 is lost too;
  // column by column the two ones would first make 2 and survive.
  Matrix order = Make(2, 2, {1, 9007199254740992.0, 1, 0}), orderAbs = Make(2, 2, {-1, -9007199254740992.0, 1, 0});
  mex_run([&] {
    EXPECT_EQ(NUMBRA_TRACE(empty.get()), 0.0);
    EXPECT_EQ(NUMBRA_TRACE(one.get()), -2.5);
    EXPECT_EQ(NUMBRA_TRACE(square.get()), -0.5);
    EXPECT_EQ(NUMBRA_SUM(signs.get()), -2.0);
    EXPECT_EQ(NUMBRA_SUM_ABS(signs.get()), 10.0);
    EXPECT_EQ(NUMBRA_SUM(order.get()), 9007199254740992.0);
    // The two negative elements come first in row order, so their absolute values repeat the
    // rounding of the plain sum: 1 + 2^53 gives 2^53, and adding 1 again gives 2^53. Summing by
    // columns would end at 2^53 + 2.
    EXPECT_EQ(NUMBRA_SUM_ABS(orderAbs.get()), 9007199254740992.0);
    EXPECT_EQ(NUMBRA_SUM(empty.get()), 0.0);
  });
  for (int m : {1, 3, 8})
    for (int n : {1, 4, 7}) {
      Matrix a = Make(m, n);
      double sum = 0.0, sumAbs = 0.0;
      // The comparison below is exact, so this loop has to add in the library's order, rows outer
      // and columns inner; another order could round differently.
      for (int r = 1; r <= m; ++r)
        for (int c = 1; c <= n; ++c) sum += At(a, r, c), sumAbs += std::fabs(At(a, r, c));
      mex_run([&] {
        EXPECT_EQ(NUMBRA_SUM(a.get()), sum);
        EXPECT_EQ(NUMBRA_SUM_ABS(a.get()), sumAbs);
      });
      EXPECT_EQ(a->k, -7);
    }
}

TEST(NumbraCopy, SwapsExchangeRowsAndColumns) {
  struct Case {
    bool rows;
    int i, j;
    std::vector<double> expected; /* of the 3 x 2 matrix 1 2 / 3 4 / 5 6, row by row */
  };
  // The cases include numbers given in descending order (2, 1) and a row or column exchanged with
  // itself, which must change nothing.
  const std::vector<Case> cases = {{true, 1, 3, {5, 6, 3, 4, 1, 2}}, {true, 2, 1, {3, 4, 1, 2, 5, 6}},
                                   {true, 2, 2, {1, 2, 3, 4, 5, 6}}, {false, 1, 2, {2, 1, 4, 3, 6, 5}},
                                   {false, 2, 2, {1, 2, 3, 4, 5, 6}}};
  for (const Case &c : cases) {
    Matrix a = Make(3, 2, {1, 2, 3, 4, 5, 6});
    // Both values lie outside the 3 x 2 shape, so a swap that used i or j as its counter would
    // leave a different number behind.
    a->i = 11, a->j = 12;
    ASSERT_FALSE(mex_run([&] {
      if (c.rows) NUMBRA_SWAP_ROW(a.get(), c.i, c.j);
      else NUMBRA_SWAP_COLUMN(a.get(), c.i, c.j);
    }).failed);
    Matrix expected = Make(3, 2, c.expected);
    for (int e = 0; e < 6; ++e) EXPECT_EQ(a->Data[e], expected->Data[e]) << c.i << " " << c.j;
    EXPECT_EQ(a->i, 11) << "swaps count in k only";
    EXPECT_EQ(a->j, 12);
  }
}

TEST(NumbraCopy, CallersLoopOnTheSameMatrixSurvivesItsSwaps) {
  // A selection sort of the rows by their first element, and of the columns
  // by their first row, run on the matrix's own i and j.
  // The rows are checked before the column sort, which moves the first
  // column elsewhere.
  Matrix a = Make(6, 5);
  ASSERT_FALSE(mex_run([&] {
    // After the pass for i, row i holds the smallest first element of rows i to 6. The swap
    // receives i and j as its arguments while both loops are still running on them; if it moved
    // either one, rows would be skipped or visited again.
    for (a->i = 1; a->i <= a->Nl; a->i++)
      for (a->j = a->i + 1; a->j <= a->Nl; a->j++)
        if (NUMBRA_ELEMENT(a.get(), a->j, 1) < NUMBRA_ELEMENT(a.get(), a->i, 1)) NUMBRA_SWAP_ROW(a.get(), a->i, a->j);
  }).failed);
  for (int r = 2; r <= 6; ++r) EXPECT_LE(At(a, r - 1, 1), At(a, r, 1));
  // The same sort over columns, bounded by Nc = 5 instead of Nl = 6, so that NUMBRA_SWAP_COLUMN is
  // exercised under the caller's loops too.
  ASSERT_FALSE(mex_run([&] {
    for (a->i = 1; a->i <= a->Nc; a->i++)
      for (a->j = a->i + 1; a->j <= a->Nc; a->j++)
        if (NUMBRA_ELEMENT(a.get(), 1, a->j) < NUMBRA_ELEMENT(a.get(), 1, a->i)) NUMBRA_SWAP_COLUMN(a.get(), a->i, a->j);
  }).failed);
  for (int c = 2; c <= 5; ++c) EXPECT_LE(At(a, 1, c - 1), At(a, 1, c));
}

TEST(NumbraCopy, FailuresReportTheFirstFailedCheckAndChangeNothing) {
  // The capacity of small is 5, one less than the 6 elements of a23, so copying or transposing a23
  // into it must fail.
  Matrix a34 = Make(3, 4), b32 = Make(3, 2), c24 = Make(2, 4), small = Make(2, 2, {}, 5), a23 = Make(2, 3);
  Matrix noRows = Make(0, 3, {}, 9), noColumns = Make(3, 0, {}, 9);
  // Several cases break more than one rule, and the expected text fixes which check comes first.
  // Swapping rows 4 and 0 of b32 reports the upper bound on i before the lower bound on j, and
  // rows 0 and 4 report the upper bound on j before the lower bound on i. The transpose reports
  // its lack of room through NUMBRA_SETSIZE, not under its own name.
  const std::vector<FailureCase> cases = {
      {"NUMBRA_COPY(small, a23)", [&] { NUMBRA_COPY(small.get(), a23.get()); }, "pMatResult->MaxSize < (pMat->Nl*pMat->Nc)", "NUMBRA_COPY"},
      {"NUMBRA_COPY_COLUMN(a34, 0, c24, 0)", [&] { NUMBRA_COPY_COLUMN(a34.get(), 0, c24.get(), 0); }, "pMatResult->Nl != pMat->Nl", "NUMBRA_COPY_COLUMN"},
      {"NUMBRA_COPY_COLUMN(a34, 0, b32, 0)", [&] { NUMBRA_COPY_COLUMN(a34.get(), 0, b32.get(), 0); }, "ncResult<1", "NUMBRA_COPY_COLUMN"},
      {"NUMBRA_COPY_COLUMN(a34, 5, b32, 3)", [&] { NUMBRA_COPY_COLUMN(a34.get(), 5, b32.get(), 3); }, "pMatResult->Nc < ncResult", "NUMBRA_COPY_COLUMN"},
      {"NUMBRA_COPY_COLUMN(a34, 4, b32, 0)", [&] { NUMBRA_COPY_COLUMN(a34.get(), 4, b32.get(), 0); }, "nc<1", "NUMBRA_COPY_COLUMN"},
      {"NUMBRA_COPY_COLUMN(a34, 1, b32, 3)", [&] { NUMBRA_COPY_COLUMN(a34.get(), 1, b32.get(), 3); }, "pMat->Nc < nc", "NUMBRA_COPY_COLUMN"},
      {"NUMBRA_COPY_ROW(a34, 0, b32, 0)", [&] { NUMBRA_COPY_ROW(a34.get(), 0, b32.get(), 0); }, "pMatResult->Nc != pMat->Nc", "NUMBRA_COPY_ROW"},
      {"NUMBRA_COPY_ROW(a34, -1, c24, 0)", [&] { NUMBRA_COPY_ROW(a34.get(), -1, c24.get(), 0); }, "nlResult<1", "NUMBRA_COPY_ROW"},
      {"NUMBRA_COPY_ROW(a34, 4, c24, 3)", [&] { NUMBRA_COPY_ROW(a34.get(), 4, c24.get(), 3); }, "pMatResult->Nl < nlResult", "NUMBRA_COPY_ROW"},
      {"NUMBRA_COPY_ROW(a34, 3, c24, 0)", [&] { NUMBRA_COPY_ROW(a34.get(), 3, c24.get(), 0); }, "nl<1", "NUMBRA_COPY_ROW"},
      {"NUMBRA_COPY_ROW(a34, 3, c24, 3)", [&] { NUMBRA_COPY_ROW(a34.get(), 3, c24.get(), 3); }, "pMat->Nl < nl", "NUMBRA_COPY_ROW"},
      {"NUMBRA_TRANSPOSE_COPY(small, a23)", [&] { NUMBRA_TRANSPOSE_COPY(small.get(), a23.get()); }, "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      {"NUMBRA_TRACE(a23)", [&] { NUMBRA_TRACE(a23.get()); }, "pMat->Nl != pMat->Nc", "UMBRA_TRACE"},
      {"NUMBRA_SWAP_ROW(noRows, 1, 1)", [&] { NUMBRA_SWAP_ROW(noRows.get(), 1, 1); }, "pMat->Nl <= 0", "NUMBRA_SWAP_ROW"},
      {"NUMBRA_SWAP_ROW(b32, 4, 0)", [&] { NUMBRA_SWAP_ROW(b32.get(), 4, 0); }, "pMat->Nl < i", "NUMBRA_SWAP_ROW"},
      {"NUMBRA_SWAP_ROW(b32, 0, 4)", [&] { NUMBRA_SWAP_ROW(b32.get(), 0, 4); }, "pMat->Nl < j", "NUMBRA_SWAP_ROW"},
      {"NUMBRA_SWAP_ROW(b32, 0, 0)", [&] { NUMBRA_SWAP_ROW(b32.get(), 0, 0); }, "i <= 0", "NUMBRA_SWAP_ROW"},
      {"NUMBRA_SWAP_ROW(b32, 3, -2)", [&] { NUMBRA_SWAP_ROW(b32.get(), 3, -2); }, "j <= 0", "NUMBRA_SWAP_ROW"},
      {"NUMBRA_SWAP_COLUMN(noColumns, 1, 1)", [&] { NUMBRA_SWAP_COLUMN(noColumns.get(), 1, 1); }, "pMat->Nc <= 0", "NUMBRA_SWAP_COLUMN"},
      {"NUMBRA_SWAP_COLUMN(b32, 3, 0)", [&] { NUMBRA_SWAP_COLUMN(b32.get(), 3, 0); }, "pMat->Nc < i", "NUMBRA_SWAP_COLUMN"},
      {"NUMBRA_SWAP_COLUMN(b32, 0, 3)", [&] { NUMBRA_SWAP_COLUMN(b32.get(), 0, 3); }, "pMat->Nc < j", "NUMBRA_SWAP_COLUMN"},
      {"NUMBRA_SWAP_COLUMN(b32, -1, 0)", [&] { NUMBRA_SWAP_COLUMN(b32.get(), -1, 0); }, "i <= 0", "NUMBRA_SWAP_COLUMN"},
      {"NUMBRA_SWAP_COLUMN(b32, 2, 0)", [&] { NUMBRA_SWAP_COLUMN(b32.get(), 2, 0); }, "j <= 0", "NUMBRA_SWAP_COLUMN"},
  };
  // The list holds each record used by the cases, sources as well as results, so none may be
  // changed by a refused call.
  ExpectFailures(cases, {a34.get(), b32.get(), c24.get(), small.get(), a23.get(), noRows.get(), noColumns.get()});
}
