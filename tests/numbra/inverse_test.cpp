// Inverses: the reciprocal of order 1 and its strict 1e-16 limit, the closed
// forms of orders 2 and 3 with one division per element, the switch to
// elimination below |det| 1e-12, the in-place inverse that always
// eliminates, residual ratios on random matrices of orders 1 to 8, and the
// reports.
#include "tests/numbra/matrix_test_support.h"

#include <cmath>
#include <vector>

namespace {

/* The inverse by elimination alone, for comparing the paths. */
Matrix EliminatedInverse(const Matrix &a) {
  // The result takes its shape from the input, and the input stays unchanged because elimination
  // writes to a separate record. A failure inside mex_run is dropped here, so the input must be
  // regular; otherwise the caller sees only a mismatch in its comparison.
  Matrix inv = Make(a->Nl, a->Nc);
  mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), nullptr, a.get(), nullptr); });
  return inv;
}

} // namespace

// Runs one table through the general entry, then repeats the order 2 and 3 cases through their own
// entries. All comparisons are exact, so the inputs are chosen to make the last bit predictable on
// each path.
TEST(NumbraInverse, ExactCasesOfEveryPath) {
  struct Case {
    const char *name;
    int n;
    std::vector<double> rows;     /* input */
    std::vector<double> inverse;  /* expected, row by row */
  };
  // The determinants select the path. {2, 1, 1, 1} has 2 * 1 - 1 * 1 = 1 and {5, 1, 2, 1} has 5 *
  // 1 - 1 * 2 = 3, both far above the limit. The 2, 4, 8 diagonal has 64, so its first element is
  // 32 / 64 = 0.5. The small order 3 case has 1e-5 * 1e-4 * 1e-4 = 1e-13 and eliminates.
  const Case cases[] = {
      {"reciprocal", 1, {4}, {0.25}},
      {"reciprocal at the limit (the test is strict)", 1, {1e-16}, {1.0 / 1e-16}},
      {"closed form", 2, {2, 1, 1, 1}, {1, -1, -1, 2}},
      // 5 / 3 is 1.6666666666666667; 5 * (1 / 3) would be 1.6666666666666665.
      {"closed form divides every element", 2, {5, 1, 2, 1}, {1.0 / 3, -1.0 / 3, -2.0 / 3, 5.0 / 3}},
      {"adjugate divides every entry", 3, {5, 1, 0, 2, 1, 0, 0, 0, 1},
       {1.0 / 3, -1.0 / 3, 0, -2.0 / 3, 5.0 / 3, 0, 0, 0, 1}},
      {"adjugate", 3, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}},
      // det 1e-13 < 1e-12: elimination, whose pivots here give the
      // reciprocals exactly.
      {"small determinant eliminates, order 2", 2, {1e-7, 0, 0, 1e-6}, {1.0 / 1e-7, 0, 0, 1.0 / 1e-6}},
      {"small determinant eliminates, order 3", 3, {1e-5, 0, 0, 0, 1e-4, 0, 0, 0, 1e-4},
       {1.0 / 1e-5, 0, 0, 0, 1.0 / 1e-4, 0, 0, 0, 1.0 / 1e-4}},
      {"order 4 eliminates", 4, {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1},
       {1, -1, 1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 0, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    // The result starts as 1 x 3 with room for 20 elements, so a pass needs the operation to set
    // the shape itself. The largest case, order 4, needs 16; a row of order 5 would need more room
    // here.
    Matrix a = Make(c.n, c.n, c.rows), result = Make(1, 3, {}, 20);
    // Taken before the call, as the later comparison has to detect a write to the input.
    const std::vector<double> input = State(a.get());
    ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE_COPY(result.get(), a.get()); }).failed) << c.name;
    EXPECT_EQ(Rows(result), Shaped(c.n, c.n, c.inverse)) << c.name;
    EXPECT_EQ(State(a.get()), input) << c.name << ": the input is only read";
  }
  // The same path through the entries of orders 2 and 3.
  Matrix a2 = Make(2, 2, {5, 1, 2, 1}), a3 = Make(3, 3, {5, 1, 0, 2, 1, 0, 0, 0, 1}), result = Make(3, 3);
  // The result is declared 3 x 3 and must come back as 2 x 2; the order 3 call below then has to
  // enlarge it again within the same room.
  ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE2_COPY(result.get(), a2.get()); }).failed);
  EXPECT_EQ(Rows(result), Shaped(2, 2, {1.0 / 3, -1.0 / 3, -2.0 / 3, 5.0 / 3}));
  ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE3_COPY(result.get(), a3.get()); }).failed);
  EXPECT_EQ(Rows(result), Shaped(3, 3, {1.0 / 3, -1.0 / 3, 0, -2.0 / 3, 5.0 / 3, 0, 0, 0, 1}));

  // Orders 1 and above 3 may invert a record onto itself.
  Matrix self1 = Make(1, 1, {8}), self4 = Make(4, 4, {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1});
  // The reciprocal of 8 is exactly 0.125. The order 4 matrix has ones on its diagonal and just
  // above it, so its inverse has alternating signs above the diagonal and no rounding.
  ASSERT_FALSE(mex_run([&] {
    NUMBRA_INVERSE_COPY(self1.get(), self1.get());
    NUMBRA_INVERSE_COPY(self4.get(), self4.get());
  }).failed);
  EXPECT_EQ(Rows(self1), Shaped(1, 1, {0.125}));
  EXPECT_EQ(Rows(self4), Shaped(4, 4, {1, -1, 1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 0, 0, 0, 1}));
}

// Checks both sides of the 1e-12 limit with values near it, telling the paths apart by exact
// equality with either the eliminated inverse or the written-out quotients.
TEST(NumbraInverse, BelowTheThresholdEliminationAgreesWithTheClosedForm) {
  Matrix a = Make(2, 2, {1e-7, 0, 0, 1e-6}), result = Make(2, 2);
  ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE2_COPY(result.get(), a.get()); }).failed);
  // About 1e-13, below the limit, so the library eliminates. The closed form, worked out here only
  // for comparison, gives about 1e7 and 1e6 on the diagonal.
  const double det = 1e-6 * 1e-7;
  const double closed[4] = {1e-6 / det, 0, 0, 1e-7 / det};
  EXPECT_EQ(Rows(result), Rows(EliminatedInverse(a)));
  // Element e maps to row e / 2 + 1 and column e % 2 + 1, so e = 2 is (2,1). The tolerance is
  // relative, which makes it zero for the off-diagonal elements: they must be exactly zero, though
  // of either sign.
  for (int e = 0; e < 4; ++e)
    EXPECT_NEAR(At(result, e / 2 + 1, e % 2 + 1), closed[e], 4 * kEps * std::fabs(closed[e]));

  // Nearly singular but regular matrices of orders 2 and 3 with |det| just
  // below 1e-12 take elimination; just above, the closed form.
  for (double det2 : {0.9e-12, 1.1e-12}) {
    Matrix b = Make(2, 2, {1, 1, 1, 1 + det2}), inv = Make(2, 2);
    ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE_COPY(inv.get(), b.get()); }).failed);
    // Rounding 1 + det2 to a double can shift it by about 1.1e-16, roughly one part in 10^4 of
    // this determinant. Dividing by det2 would therefore miss the expected elements, so the
    // library's own determinant is used, both to pick the path and as the divisor.
    const double d = NUMBRA_DETERMINANT2(b.get());
    if (std::fabs(d) < 1e-12) {
      EXPECT_EQ(Rows(inv), Rows(EliminatedInverse(b))) << det2;
    } else {
      EXPECT_EQ(Rows(inv), Shaped(2, 2, {(1 + det2) / d, -1 / d, -1 / d, 1 / d})) << det2;
    }
  }
}

TEST(NumbraInverse, ThresholdsExactlyAtTheirValues) {
  // |det| exactly 1e-12 keeps the closed form, whose off-diagonal -0 / det
  // is -0.0; the next double below eliminates, which writes +0.0 there.
  const double below = std::nextafter(1e-12, 0.0);
  // The determinant of diag(det, 1) or diag(det, 1, 1) is det itself without rounding, so the two
  // neighbouring doubles really land on either side of the limit.
  for (int n : {2, 3}) {
    for (double det : {1e-12, below}) {
      SCOPED_TRACE(::testing::Message() << "order " << n << ", det " << det);
      Matrix a = n == 2 ? Make(2, 2, {det, 0, 0, 1}) : Make(3, 3, {det, 0, 0, 0, 1, 0, 0, 0, 1});
      Matrix inv = Make(n, n), entry = Make(n, n);
      ASSERT_FALSE(mex_run([&] {
        NUMBRA_INVERSE_COPY(inv.get(), a.get());
        if (n == 2)
          NUMBRA_INVERSE2_COPY(entry.get(), a.get());
        else
          NUMBRA_INVERSE3_COPY(entry.get(), a.get());
      }).failed);
      const Matrix eliminated = EliminatedInverse(a);
      EXPECT_EQ(std::signbit(At(inv, 1, 2)), det == 1e-12) << "the sign of zero shows the path";
      // The values alone cannot separate the paths, because -0.0 == 0.0; the comparison has to be
      // made on the bits.
      if (det == 1e-12) {
        EXPECT_NE(Bits(Rows(inv)), Bits(Rows(eliminated)));
      } else {
        EXPECT_EQ(Bits(Rows(inv)), Bits(Rows(eliminated)));
      }
      // The general entry and the entry for the fixed order must choose the same path and agree to
      // the bit, signed zeros included.
      EXPECT_EQ(Bits(Rows(entry)), Bits(Rows(inv)));
    }
  }
  // The sum of order 2 takes the same paths: -0.0 added to +0.0 is +0.0, so
  // the sign shows in a result that starts at -0.0.
  for (double det : {1e-12, below}) {
    // Element (1,2) starts at -0.0. The closed form adds -0.0 and leaves -0.0, while elimination
    // adds +0.0 and gives +0.0. A start at +0.0 would give +0.0 on both paths and hide the
    // difference.
    Matrix a = Make(2, 2, {det, 0, 0, 1}), sum = Make(2, 2, {0, -0.0, 0, 0});
    ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE2_ADD(sum.get(), a.get()); }).failed);
    EXPECT_EQ(std::signbit(At(sum, 1, 2)), det == 1e-12) << det;
  }
  // Order 1: 1e-16 itself is inverted, the next double below is singular.
  Matrix limit = Make(1, 1, {1e-16}), under = Make(1, 1, {std::nextafter(1e-16, 0.0)}), r = Make(1, 1);
  EXPECT_FALSE(mex_run([&] { NUMBRA_INVERSE_COPY(r.get(), limit.get()); }).failed);
  EXPECT_TRUE(mex_run([&] { NUMBRA_INVERSE_COPY(r.get(), under.get()); }).failed);
}

TEST(NumbraInverse, AddingTheInverseSetsTheShapeWithoutClearing) {
  // The identity stored as a 4 x 1 column reads as the 2 x 2 identity.
  Matrix result = Make(4, 1, {1, 0, 0, 1}), a = Make(2, 2, {2, 1, 1, 1});
  // The inverse of {2, 1, 1, 1} is {1, -1, -1, 2}; added to the identity it gives {2, -1, -1, 3}.
  // Clearing the result while reshaping it would lose the ones.
  ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE2_ADD(result.get(), a.get()); }).failed);
  EXPECT_EQ(Rows(result), Shaped(2, 2, {2, -1, -1, 3}));

  // The determinant is 1e-13, so this covers the elimination path of the sum: it too must add to
  // the old elements, and the zeros of the inverse leave 2 and 3 as they were.
  Matrix start = Make(2, 2, {1, 2, 3, 4}), tiny = Make(2, 2, {1e-7, 0, 0, 1e-6});
  ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE2_ADD(start.get(), tiny.get()); }).failed);
  EXPECT_EQ(Rows(start), Shaped(2, 2, {1 + 1.0 / 1e-7, 2, 3, 4 + 1.0 / 1e-6}));
}

TEST(NumbraInverse, InPlaceInverseAlwaysEliminates) {
  for (int n = 1; n <= 5; ++n) {
    // The expected inverse must be computed first, since the in-place call overwrites a. Orders 1
    // to 3 matter most here, because the copying entry has other paths for them.
    Matrix a = RandomSquare(n, UNIFORM), expected = EliminatedInverse(a);
    ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE(a.get()); }).failed);
    EXPECT_EQ(Rows(a), Rows(expected)) << "order " << n;
  }
}

TEST(NumbraInverse, TimesTheMatrixGivesTheIdentity) {
  for (RandomKind kind : {UNIFORM, GRADED, NEARLY_SINGULAR, SPD})
    for (int n = 1; n <= 8; ++n) {
      Matrix a = RandomSquare(n, kind), inv = Make(n, n);
      const std::vector<double> input = State(a.get());
      ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE_COPY(inv.get(), a.get()); }).failed);
      EXPECT_EQ(State(a.get()), input) << "the input is only read, its cursors included";
      Matrix identity = Identity(n);
      // The residual of a backward-stable inverse is of the order of
      // eps ||A|| ||A^-1||, which grows with the condition.
      const double scale = n * kEps * Norm1(a.get()) * Norm1(inv.get());
      EXPECT_LT(Distance1(Reference(a.get(), false, inv.get(), false).get(), identity.get()) / scale, 30.0)
          << KindName(kind) << " order " << n;
      // Inverts a copy, because the residual still needs the original matrix. The scale from the
      // copied inverse is reused, so both inverses are held to the same bound.
      Matrix inPlace = Make(n, n);
      NUMBRA_COPY(inPlace.get(), a.get());
      ASSERT_FALSE(mex_run([&] { NUMBRA_INVERSE(inPlace.get()); }).failed);
      EXPECT_LT(Distance1(Reference(a.get(), false, inPlace.get(), false).get(), identity.get()) / scale, 30.0)
          << KindName(kind) << " order " << n << " in place";
    }
}

TEST(NumbraInverse, ReportsWithTheirExactTexts) {
  Matrix a23 = Make(2, 3), a00 = Make(0, 0, {}, 1), a22 = Make(2, 2), a33 = Make(3, 3), result = Make(4, 4);
  // 9e-17 lies just under the 1e-16 limit of order 1. In singular2 the determinant is 1 * 4 - 2 *
  // 2 = 0, and singular3 has a second row twice its first.
  Matrix tiny = Make(1, 1, {9e-17}), zero1 = Make(1, 1, {0.0}), singular2 = Make(2, 2, {1, 2, 2, 4});
  Matrix singular3 = Make(3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}), a44 = Make(4, 4), a11 = Make(1, 1, {2.0});
  // The last argument of Make sets the room: 3 elements are one short of a 2 x 2 result, and none
  // at all cannot hold even order 1.
  Matrix none = Make(0, 0, {}, 1), small = Make(1, 1, {}, 3), noRoom = Make(0, 0, {}, 0), limit = Make(1, 1, {1e-16});
  Matrix four = Make(2, 2, {}, 4), diagonal3 = Make(3, 3, {2, 0, 0, 0, 3, 0, 0, 0, 4});
  // The cases pin the order of the checks: square, then empty, then the required order, so an
  // empty record is reported as "pMat->Nl == 0" and not as the wrong order. The two noRoom cases
  // show that the singularity test of order 1 comes before the resize. In-place failures carry the
  // name NUMBRA_INVERSE_COPY.
  ExpectFailures({
      {"copy: not square", [&] { NUMBRA_INVERSE_COPY(result.get(), a23.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_INVERSE_COPY"},
      {"copy: empty", [&] { NUMBRA_INVERSE_COPY(result.get(), a00.get()); }, "pMat->Nl == 0", "NUMBRA_INVERSE_COPY"},
      {"copy: below 1e-16", [&] { NUMBRA_INVERSE_COPY(result.get(), tiny.get()); }, "1",
       "NUMBRA_INVERSE_COPY: Singular matrix"},
      {"copy: zero of order 1", [&] { NUMBRA_INVERSE_COPY(result.get(), zero1.get()); }, "1",
       "NUMBRA_INVERSE_COPY: Singular matrix"},
      {"order 2 entry: not square", [&] { NUMBRA_INVERSE2_COPY(result.get(), a23.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_INVERSE2_COPY"},
      {"order 2 entry: empty", [&] { NUMBRA_INVERSE2_COPY(result.get(), a00.get()); }, "pMat->Nl == 0",
       "NUMBRA_INVERSE2_COPY"},
      {"order 2 entry: of order 3", [&] { NUMBRA_INVERSE2_COPY(result.get(), a33.get()); }, "pMat->Nl != 2",
       "NUMBRA_INVERSE2_COPY"},
      {"order 2 add: not square", [&] { NUMBRA_INVERSE2_ADD(result.get(), a23.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_INVERSE2_ADD"},
      {"order 2 add: empty", [&] { NUMBRA_INVERSE2_ADD(result.get(), a00.get()); }, "pMat->Nl == 0",
       "NUMBRA_INVERSE2_ADD"},
      {"order 2 add: of order 1", [&] { NUMBRA_INVERSE2_ADD(result.get(), a11.get()); }, "pMat->Nl != 2",
       "NUMBRA_INVERSE2_ADD"},
      {"order 2 add: of order 3", [&] { NUMBRA_INVERSE2_ADD(result.get(), a33.get()); }, "pMat->Nl != 2",
       "NUMBRA_INVERSE2_ADD"},
      {"order 3 entry: not square", [&] { NUMBRA_INVERSE3_COPY(result.get(), a23.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_INVERSE3_COPY"},
      {"order 3 entry: empty", [&] { NUMBRA_INVERSE3_COPY(result.get(), a00.get()); }, "pMat->Nl == 0",
       "NUMBRA_INVERSE3_COPY"},
      {"order 3 entry: of order 2", [&] { NUMBRA_INVERSE3_COPY(result.get(), a22.get()); }, "pMat->Nl != 3",
       "NUMBRA_INVERSE3_COPY"},
      {"in place: not square", [&] { NUMBRA_INVERSE(a23.get()); }, "pMat->Nl != pMat->Nc", "NUMBRA_INVERSE_COPY"},
      {"in place: empty", [&] { NUMBRA_INVERSE(none.get()); }, "pMat->Nl == 0", "NUMBRA_INVERSE_COPY"},
      {"copy: below 1e-16 into no room, refused before the resize",
       [&] { NUMBRA_INVERSE_COPY(noRoom.get(), tiny.get()); }, "1", "NUMBRA_INVERSE_COPY: Singular matrix"},
      {"copy: 1e-16 into no room, accepted, then resized", [&] { NUMBRA_INVERSE_COPY(noRoom.get(), limit.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      {"order 3 entry: result too small", [&] { NUMBRA_INVERSE3_COPY(four.get(), diagonal3.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
  }, {result.get(), a23.get(), a00.get(), a22.get(), a33.get(), tiny.get(), zero1.get(), a11.get(), none.get(),
      noRoom.get(), limit.get(), four.get(), diagonal3.get()});

  // These reports come from the routines called underneath. Zero of order 1 now gives the
  // elimination's text, unlike the copying entry above, since the in-place inverse has no
  // reciprocal path. With room for 3, order 2 stops in NUMBRA_SETSIZE (4 needed) and order 4 in
  // NUMBRA_COPY (16 needed), so a change in how either path prepares its result alters the
  // expected text.
  ExpectFailures({
      {"in place: zero of order 1 eliminates", [&] { NUMBRA_INVERSE(zero1.get()); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
      {"exactly singular of order 2", [&] { NUMBRA_INVERSE_COPY(result.get(), singular2.get()); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
      {"exactly singular of order 2, add", [&] { NUMBRA_INVERSE2_ADD(result.get(), singular2.get()); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
      {"exactly singular of order 3", [&] { NUMBRA_INVERSE_COPY(result.get(), singular3.get()); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
      {"result too small, order 2", [&] { NUMBRA_INVERSE_COPY(small.get(), a22.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      {"result too small, order 4", [&] { NUMBRA_INVERSE_COPY(small.get(), a44.get()); },
       "pMatResult->MaxSize < (pMat->Nl*pMat->Nc)", "NUMBRA_COPY"},
  }, {singular2.get(), singular3.get(), a22.get(), a44.get(), small.get()});
}
