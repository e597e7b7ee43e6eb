// Block operations: placement (copied, added, transposed) and range fill and
// scaling against a straightforward loop at every edge of the target, the
// cursors they leave alone, and the reports with the order of their checks.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>


namespace {

// Copies the Nl*Nc elements of the current shape in stored order, column by column, so element (r,
// c) sits at (r-1) + (c-1)*Nl. Spare capacity beyond the shape is left out, and a record with no
// rows or no columns gives an empty vector.
std::vector<double> Elements(const NUMBRA *a) { return std::vector<double>(a->Data, a->Data + a->Nl * a->Nc); }

// The enumerators keep their default numbers 0 to 3, because a failure message prints the
// placement as that number.
enum Placement { COPY, ADD, EXTENDED_AS_STORED, EXTENDED_TRANSPOSED };

// Gives the four placements one signature so that a single table of cases can drive them. It
// catches nothing itself: a refused placement has to be caught by the mex_run around the call.
void Place(Placement how, NUMBRA *target, int nl, int nc, const NUMBRA *block) {
  switch (how) {
  case COPY: NUMBRA_SUBMATRIX_COPY(target, nl, nc, block); break;
  case ADD: NUMBRA_SUBMATRIX_ADD(target, nl, nc, block); break;
  case EXTENDED_AS_STORED: NUMBRA_SUBMATRIX_COPY_EXTENDED(target, nl, nc, block, 0); break;
  // The flag is -3 rather than 1 to pin down that every nonzero value, negative ones included,
  // selects the transposed placement.
  case EXTENDED_TRANSPOSED: NUMBRA_SUBMATRIX_COPY_EXTENDED(target, nl, nc, block, -3); break;
  }
}

} // namespace

// Computes the expected target with a plain loop, then compares all 30 elements, so a stray write
// outside the block fails as surely as a wrong value inside it.
TEST(NumbraSubmatrix, PlacedBlocksMatchAStraightforwardLoopAtEveryEdge) {
  struct Case {
    int bm, bn;  /* block shape as stored */
    int nl, nc;  /* where its element (1, 1) goes */
  };
  // Target 5 x 6.  Positions at the first row and column, flush with the
  // last ones, a block filling the target, and empty blocks just past an end.
  const Case cases[] = {{2, 2, 1, 1}, {2, 3, 4, 4}, {1, 1, 5, 6}, {5, 6, 1, 1}, {3, 1, 2, 6}, {1, 4, 5, 2},
                        {0, 3, 6, 1}, {2, 0, 1, 7}, {0, 0, 6, 7}};
  // Each case must pass the bounds check nl + rows - 1 <= 5 and the same for columns against 6. An
  // empty block may therefore start one past the end: no rows at row 6 gives 6 + 0 - 1 = 5, which
  // is still accepted.
  for (Placement how : {COPY, ADD, EXTENDED_AS_STORED, EXTENDED_TRANSPOSED})
    for (const Case &c : cases) {
      const bool transposed = how == EXTENDED_TRANSPOSED;
      // A transposed placement takes the block stored the other way round,
      // so every case covers the same target elements.
      Matrix target = Make(5, 6), block = transposed ? Make(c.bn, c.bm) : Make(c.bm, c.bn);
      std::vector<double> expected = Elements(target.get());
      // r and col run over the block as it lies in the target. For an empty block the loop body
      // never runs, so the target is expected to stay as it was.
      for (int r = 1; r <= c.bm; ++r)
        for (int col = 1; col <= c.bn; ++col) {
          // The transposed block is stored as bn x bm, so target position (r, col) reads its
          // element (col, r).
          const double origin = transposed ? NUMBRA_ELEMENT(block.get(), col, r) : NUMBRA_ELEMENT(block.get(), r, col);
          // Both positions are 1-based, hence the two subtractions, and 5 is the number of target
          // rows. For the 2 x 3 block at (4, 4), its last element r = 2, col = 3 lands at 4 + 5*5
          // = 29, the last of the 30 elements.
          double &e = expected[(c.nl + r - 2) + (c.nc + col - 2) * 5];
          e = how == ADD ? e + origin : origin;
        }
      // Taken before the call, since a snapshot taken afterwards could not show a change to the
      // block.
      const std::vector<double> blockBefore = State(block.get());
      MexCallResult result = mex_run([&] { Place(how, target.get(), c.nl, c.nc, block.get()); });
      const std::string what = "placement " + std::to_string(how) + ", " + std::to_string(c.bm) + "x" +
                               std::to_string(c.bn) + " at (" + std::to_string(c.nl) + "," + std::to_string(c.nc) + ")";
      ASSERT_FALSE(result.failed) << what << result.printed;
      EXPECT_EQ(Elements(target.get()), expected) << what;
      EXPECT_EQ(target->Nl, 5) << what;
      EXPECT_EQ(target->Nc, 6) << what;
      // The target's cursor must still hold the -7 it had before the call; a placement that used k
      // as its own loop counter would fail here.
      EXPECT_EQ(target->k, -7) << what;
      EXPECT_EQ(State(block.get()), blockBefore) << what << ": the block is only read, its cursors untouched";
    }
}

TEST(NumbraSubmatrix, TransposedPlacementOccupiesTheBlocksColumnsAsRows) {
  // A 2 x 3 block transposed into a 5 x 5 target at (1, 1) fills rows 1-3 and
  // columns 1-2; as stored, the same block fits at (4, 1).
  Matrix target = Make(5, 5), block = Make(2, 3);
  // Six different values make a swapped row and column visible.
  for (int e = 0; e < 6; ++e) block->Data[e] = e + 1; /* rows 1 3 5 / 2 4 6 */
  ASSERT_FALSE(mex_run([&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(target.get(), 1, 1, block.get(), 1); }).failed);
  // Row r here is column r of the block: its first column 1, 2 becomes the first row.
  const double transposedRows[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(NUMBRA_ELEMENT(target.get(), r, c), transposedRows[r - 1][c - 1]);
  // Transposed, the block would need rows 4 to 6 and not fit; as stored it needs only rows 4 and
  // 5. Element (4, 3) is then the block's (1, 3), which is 5, and (5, 1) is its (2, 1), which is
  // 2.
  ASSERT_FALSE(mex_run([&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(target.get(), 4, 1, block.get(), 0); }).failed);
  EXPECT_EQ(NUMBRA_ELEMENT(target.get(), 4, 3), 5.0);
  EXPECT_EQ(NUMBRA_ELEMENT(target.get(), 5, 1), 2.0);
}

TEST(NumbraSubmatrix, RangeFillAndScalingMatchAStraightforwardLoop) {
  // First and last row, then first and last column, all 1-based and inclusive.
  struct Case {
    int nlb, nle, ncb, nce;
  };
  // Target 4 x 5: whole, single elements at the corners, one row, one
  // column, and empty ranges (last before first) that change nothing.
  const Case cases[] = {{1, 4, 1, 5}, {1, 1, 1, 1}, {4, 4, 5, 5}, {2, 3, 1, 1}, {3, 3, 2, 5},
                        {1, 4, 4, 4}, {3, 2, 1, 5}, {1, 4, 5, 4}, {4, 0, 2, 1}};
  for (bool scale : {false, true})
    for (const Case &c : cases) {
      // A fresh target for each case, so no fill or scaling carries over into the next comparison.
      Matrix target = Make(4, 5);
      std::vector<double> expected = Elements(target.get());
      // A last index below the first skips the loop, so the whole target is expected unchanged.
      // The range 4..0 shows that a last row of 0 is no failure either.
      for (int r = c.nlb; r <= c.nle; ++r)
        for (int col = c.ncb; col <= c.nce; ++col) {
          // The stride is the 4 rows of the target: the corner (4, 5) is 3 + 4*4 = 19, the last of
          // 20 elements.
          double &e = expected[(r - 1) + (col - 1) * 4];
          e = scale ? e * -2.5 : -2.5;
        }
      ASSERT_FALSE(mex_run([&] {
        if (scale) NUMBRA_SUBMATRIX_MULTIPLY_CONST(target.get(), c.nlb, c.nle, c.ncb, c.nce, -2.5);
        else NUMBRA_SUBMATRIX_FILL(target.get(), c.nlb, c.nle, c.ncb, c.nce, -2.5);
      }).failed);
      EXPECT_EQ(Elements(target.get()), expected)
          << (scale ? "scale " : "fill ") << c.nlb << ".." << c.nle << ", " << c.ncb << ".." << c.nce;
      EXPECT_EQ(target->k, -7);
    }
}

// Several calls break more than one rule at once, and the condition reported shows which check
// comes first: first row, first column, last row, last column.
TEST(NumbraSubmatrix, FailuresReportTheFirstFailedCheckAndChangeNothing) {
  // The cases share these records, which works only because a refused call leaves them as they
  // were.
  Matrix t44 = Make(4, 4), b22 = Make(2, 2), t55 = Make(5, 5), b23 = Make(2, 3), t33 = Make(3, 3);
  // An empty block is still bounded: at row 6 of the 4-row target, 6 + 0 - 1 = 5 exceeds 4.
  Matrix noRows = Make(0, 2);
  const char *copy = "NUMBRA_SUBMATRIX_COPY", *add = "NUMBRA_SUBMATRIX_ADD", *ext = "NUMBRA_SUBMATRIX_COPY_EXTENDED";
  // The extended copy reports a start below 1 under its plain name, but an overrun under a name
  // that tells which orientation was being placed.
  const char *asStored = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is not transposed)";
  const char *transposed = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is transposed)";
  const char *fill = "NUMBRA_SUBMATRIX_FILL", *scale = "NUMBRA_SUBMATRIX_MULTIPLY_CONST";
  // These serve blocks placed as stored. The transposed cases spell out their own conditions,
  // where the block's Nl and Nc change places.
  const char *rowsPast = "pMat->Nl < (nl+pMatOrigin->Nl-1)", *columnsPast = "pMat->Nc < (nc+pMatOrigin->Nc-1)";
  // At (0, 9) the columns overrun too, yet nl<1 is reported; at (9, 0) nc<1 comes before the row
  // overrun; at (4, 4) both ends overrun, 4 + 2 - 1 = 5 > 4, and the rows are named. Transposed,
  // the 2 x 3 block at (4, 1) needs row 4 + 3 - 1 = 6 of 5.
  const std::vector<FailureCase> cases = {
      {"NUMBRA_SUBMATRIX_COPY(t44, 0, 0, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 0, 0, b22.get()); }, "nl<1", copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 0, 9, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 0, 9, b22.get()); }, "nl<1", copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 9, 0, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 9, 0, b22.get()); }, "nc<1", copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 4, 4, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 4, 4, b22.get()); }, rowsPast, copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 4, 3, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 4, 3, b22.get()); }, rowsPast, copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 3, 4, b22)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 3, 4, b22.get()); }, columnsPast, copy},
      {"NUMBRA_SUBMATRIX_COPY(t44, 6, 1, noRows)", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 6, 1, noRows.get()); }, rowsPast, copy},
      {"NUMBRA_SUBMATRIX_ADD(t44, -1, 1, b22)", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), -1, 1, b22.get()); }, "nl<1", add},
      {"NUMBRA_SUBMATRIX_ADD(t44, 1, 0, b22)", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), 1, 0, b22.get()); }, "nc<1", add},
      {"NUMBRA_SUBMATRIX_ADD(t44, 4, 1, b22)", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), 4, 1, b22.get()); }, rowsPast, add},
      {"NUMBRA_SUBMATRIX_ADD(t44, 1, 4, b22)", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), 1, 4, b22.get()); }, columnsPast, add},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 0, 1, b23, 1)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 0, 1, b23.get(), 1); }, "nl<1", ext},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 9, 0, b23, 0)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 9, 0, b23.get(), 0); }, "nc<1", ext},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 5, 1, b23, 0)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 5, 1, b23.get(), 0); }, rowsPast, asStored},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 1, 4, b23, 0)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 1, 4, b23.get(), 0); }, columnsPast, asStored},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 4, 1, b23, 1)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 4, 1, b23.get(), 1); }, "pMat->Nl < (nl+pMatOrigin->Nc-1)", transposed},
      {"NUMBRA_SUBMATRIX_COPY_EXTENDED(t55, 1, 5, b23, 7)", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t55.get(), 1, 5, b23.get(), 7); }, "pMat->Nc < (nc+pMatOrigin->Nl-1)", transposed},
      {"NUMBRA_SUBMATRIX_FILL(t33, 0, 1, 0, 1, 1.0)", [&] { NUMBRA_SUBMATRIX_FILL(t33.get(), 0, 1, 0, 1, 1.0); }, "nlb<1", fill},
      {"NUMBRA_SUBMATRIX_FILL(t33, 1, 9, 0, 1, 1.0)", [&] { NUMBRA_SUBMATRIX_FILL(t33.get(), 1, 9, 0, 1, 1.0); }, "ncb<1", fill},
      {"NUMBRA_SUBMATRIX_FILL(t33, 1, 4, 1, 4, 1.0)", [&] { NUMBRA_SUBMATRIX_FILL(t33.get(), 1, 4, 1, 4, 1.0); }, "pMat->Nl < nle", fill},
      {"NUMBRA_SUBMATRIX_FILL(t33, 1, 3, 1, 4, 1.0)", [&] { NUMBRA_SUBMATRIX_FILL(t33.get(), 1, 3, 1, 4, 1.0); }, "pMat->Nc < nce", fill},
      {"NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33, 0, 3, 1, 3, 2.0)", [&] { NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33.get(), 0, 3, 1, 3, 2.0); }, "nlb<1", scale},
      {"NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33, 2, 3, -1, 3, 2.0)", [&] { NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33.get(), 2, 3, -1, 3, 2.0); }, "ncb<1", scale},
      {"NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33, 2, 4, 1, 1, 2.0)", [&] { NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33.get(), 2, 4, 1, 1, 2.0); }, "pMat->Nl < nle", scale},
      {"NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33, 2, 3, 1, 5, 2.0)", [&] { NUMBRA_SUBMATRIX_MULTIPLY_CONST(t33.get(), 2, 3, 1, 5, 2.0); }, "pMat->Nc < nce", scale},
  };
  // Targets and blocks are both listed, so a refused call may alter neither side.
  ExpectFailures(cases, {t44.get(), b22.get(), t55.get(), b23.get(), t33.get(), noRows.get()});
}
