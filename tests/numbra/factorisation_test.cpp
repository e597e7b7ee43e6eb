// LU decomposition, Gauss-Jordan elimination, Cholesky factorisation and
// determinants: exact small cases (pivot ties, the tiny pivots, in-place
// use), properties on seeded random matrices of orders 1 to 8 judged by
// residual ratios, and the table of reports.
#include "tests/numbra/matrix_test_support.h"

#include <cmath>
#include <vector>

namespace {

// Tests the factorising routines in two ways: small matrices whose results are known exactly, and
// random matrices of orders 1 to 8 judged by how well the results satisfy their defining
// equations. The helpers supply what the library does not return: they rebuild L U, recover the
// row permutation from it, and compute a determinant independently in long double. An error is
// divided by a scale made of the order, norms and the machine epsilon, and the ratio must stay
// below 30. The last test pairs each failure with its exact text. The kinds listed here serve LU,
// Gauss-Jordan and the determinant, while Cholesky uses SPD matrices.
const RandomKind kGeneralKinds[] = {UNIFORM, GRADED, NEARLY_SINGULAR};

/* L U rebuilt from the packed factors: unit lower L below the diagonal, U on
** and above. */
Matrix RebuildFromLU(const NUMBRA *lu) {
  const int n = lu->Nl;
  Matrix l = Make(n, n), u = Make(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      // The unit diagonal of L is not stored, because that place holds U. The packed factors 2 1.5
      // / 1 -0.5 unpack to L = 1 0 / 1 1 and U = 2 1.5 / 0 -0.5, whose product is 2 1.5 / 2 1.
      NUMBRA_ELEMENT(l.get(), r, c) = r > c ? NUMBRA_ELEMENT(lu, r, c) : (r == c ? 1.0 : 0.0);
      NUMBRA_ELEMENT(u.get(), r, c) = r <= c ? NUMBRA_ELEMENT(lu, r, c) : 0.0;
    }
  return Reference(l.get(), false, u.get(), false);
}

/* For each row of `product`, the row of `a` nearest to it, each row of a
** used once: the row permutation the factorisation applied. */
std::vector<int> MatchRows(const NUMBRA *product, const NUMBRA *a) {
  const int n = a->Nl;
  // Rows count from 1, so entry 0 is only padding; PermutationSign and PermuteRows expect the same
  // layout.
  std::vector<int> from(n + 1, 0);
  std::vector<bool> used(n + 1, false);
  for (int r = 1; r <= n; ++r) {
    // Starting from infinity lets the first finite distance win. With no finite distance at all,
    // from[r] would stay 0, which is not a row number.
    double best = INFINITY;
    for (int s = 1; s <= n; ++s) {
      if (used[s]) continue;
      double d = 0.0;
      // The distance is the sum of absolute differences along the row. The rebuilt rows differ
      // from the originals by rounding, so an exact comparison would not find them.
      for (int c = 1; c <= n; ++c) d += std::fabs(NUMBRA_ELEMENT(product, r, c) - NUMBRA_ELEMENT(a, s, c));
      // Strictly smaller, so of two equally near rows the one with the lower number is taken and
      // the other remains for a later row.
      if (d < best) {
        best = d;
        from[r] = s;
      }
    }
    used[from[r]] = true;
  }
  return from;
}

/* +1 for an even permutation, -1 for an odd one (entries 1..n). */
double PermutationSign(std::vector<int> p) {
  // Sorts its own copy of the permutation by exchanges, each of which flips the sign. For 2 3 1
  // the steps are 3 2 1 and then 1 2 3: two exchanges, hence +1.
  double sign = 1.0;
  for (size_t i = 1; i < p.size(); ++i)
    while (p[i] != int(i)) {
      // Each exchange brings the value p[i] to its own index, so the loop ends as long as every
      // number from 1 to n occurs once. A repeated number would keep it running; MatchRows
      // prevents that by using each row once.
      std::swap(p[i], p[p[i]]);
      sign = -sign;
    }
  return sign;
}

/* The row-permuted matrix: row r is row from[r] of a. */
Matrix PermuteRows(const NUMBRA *a, const std::vector<int> &from) {
  Matrix p = Make(a->Nl, a->Nc);
  for (int r = 1; r <= a->Nl; ++r)
    for (int c = 1; c <= a->Nc; ++c) NUMBRA_ELEMENT(p.get(), r, c) = NUMBRA_ELEMENT(a, from[r], c);
  return p;
}

/* The determinant by Gaussian elimination with partial pivoting in long
** double, the reference for the library's. */
long double ReferenceDeterminant(const NUMBRA *a) {
  const int n = a->Nl;
  // The working copy is stored row by row and counted from 0, unlike the library's records, hence
  // the + 1 when reading a. The input stays unchanged.
  std::vector<long double> m(size_t(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) m[r * n + c] = NUMBRA_ELEMENT(a, r + 1, c + 1);
  long double det = 1.0L;
  for (int j = 0; j < n; ++j) {
    int p = j;
    // Partial pivoting: the element of largest magnitude on or below the diagonal becomes the
    // pivot, which keeps every factor f at magnitude 1 or less. Equal candidates leave the upper
    // row in place.
    for (int r = j + 1; r < n; ++r)
      if (std::fabs(m[r * n + j]) > std::fabs(m[p * n + j])) p = r;
    if (p != j) {
      for (int c = 0; c < n; ++c) std::swap(m[j * n + c], m[p * n + c]);
      // Exchanging two rows changes the sign of the determinant, while subtracting multiples of
      // one row from another, as below, leaves it alone.
      det = -det;
    }
    // Once the rows below are eliminated the matrix is triangular, so its determinant is the
    // product of these pivots. For 3 5 / 2 7 they are 3 and 7 - 10/3 = 11/3, giving 11.
    det *= m[j * n + j];
    for (int r = j + 1; r < n; ++r) {
      // Needs a nonzero pivot: in a column that is zero from the diagonal down, this would be 0/0.
      const long double f = m[r * n + j] / m[j * n + j];
      for (int c = j; c < n; ++c) m[r * n + c] -= f * m[j * n + c];
    }
  }
  return det;
}

/* The product of the Euclidean norms of the rows: Hadamard's bound on
** |det|, the scale of a determinant's rounding error. */
double HadamardBound(const NUMBRA *a) {
  double bound = 1.0;
  for (int r = 1; r <= a->Nl; ++r) {
    double s = 0.0;
    for (int c = 1; c <= a->Nc; ++c) s += NUMBRA_ELEMENT(a, r, c) * NUMBRA_ELEMENT(a, r, c);
    // For the rows 3 4 and 0 2 the norms are 5 and 2, so the bound is 10 while the determinant is
    // 6.
    bound *= std::sqrt(s);
  }
  return bound;
}

} // namespace

TEST(NumbraLU, SmallCasesPivotTieAndTinyPivot) {
  struct Case {
    const char *name;
    int n;
    std::vector<double> rows;     /* input, row by row */
    double parity;                /* returned */
    std::vector<double> factors;  /* packed L\U, row by row */
  };
  // Parity is -1 after an odd number of row exchanges; the cycle of three takes two and returns 1.
  // In the tie, both rows have the largest element 2, so both first elements scale to 1. Taking
  // the lower row gives the pivot row 2 1.5, the multiplier 1 and the second pivot 1 - 1.5 = -0.5.
  // In the singular case the rows tie again, and 2 - 0.5 * 4 = 0 is replaced by 1e-20.
  const Case cases[] = {
      {"identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"one swap", 2, {0, 1, 1, 0}, -1.0, {1, 0, 0, 1}},
      {"cycle of three", 3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"equal scaled candidates: the lower row wins", 2, {2, 1, 2, 1.5}, -1.0, {2, 1.5, 1, -0.5}},
      {"exactly singular: zero pivot becomes 1e-20", 2, {1, 2, 2, 4}, -1.0, {2, 4, 0.5, 1e-20}},
      {"order 1", 1, {-3}, 1.0, {-3}},
  };
  for (const Case &c : cases) {
    // The result starts as 1 x 1 with room for 16 elements, so the routine has to set the shape
    // itself.
    Matrix a = Make(c.n, c.n, c.rows), result = Make(1, 1, {}, 16);
    double parity = 0.0;
    ASSERT_FALSE(mex_run([&] { parity = NUMBRA_LUDCMP(result.get(), a.get()); }).failed) << c.name;
    EXPECT_EQ(parity, c.parity) << c.name;
    EXPECT_EQ(Rows(result), Shaped(c.n, c.n, c.factors)) << c.name;
    EXPECT_EQ(Rows(a), Shaped(c.n, c.n, c.rows)) << c.name << ": the input is only read";
    EXPECT_EQ(a->i, -7) << c.name << ": the input's cursors are left alone";
    EXPECT_EQ(a->j, -7) << c.name;
    EXPECT_EQ(a->k, -7) << c.name;

    // With input and result in one record, the factors must equal those of the separate call
    // exactly, not merely within rounding.
    Matrix same = Make(c.n, c.n, c.rows);
    ASSERT_FALSE(mex_run([&] { parity = NUMBRA_LUDCMP(same.get(), same.get()); }).failed) << c.name;
    EXPECT_EQ(parity, c.parity) << c.name << " in place";
    EXPECT_EQ(Rows(same), Rows(result)) << c.name << " in place";
  }
}

TEST(NumbraLU, FactorsRebuildTheRowPermutedMatrixAndParityIsItsSign) {
  for (RandomKind kind : kGeneralKinds)
    for (int n = 1; n <= 8; ++n) {
      Matrix a = RandomSquare(n, kind), result = Make(n, n);
      double parity = 0.0;
      ASSERT_FALSE(mex_run([&] { parity = NUMBRA_LUDCMP(result.get(), a.get()); }).failed);
      Matrix lu = RebuildFromLU(result.get());
      // NUMBRA_LUDCMP returns only the parity, so the row order it chose is recovered by comparing
      // L U with the input.
      const std::vector<int> from = MatchRows(lu.get(), a.get());
      // The residual of L U against the permuted input, relative to n times the norm of A times
      // epsilon. Dividing by the norm makes one limit serve small and large matrices alike.
      const double ratio = Distance1(lu.get(), PermuteRows(a.get(), from).get()) / (n * Norm1(a.get()) * kEps);
      EXPECT_LT(ratio, 30.0) << KindName(kind) << " order " << n;
      // An independent check of the returned sign: the parity of the recovered permutation has to
      // agree with it.
      EXPECT_EQ(parity, PermutationSign(from)) << KindName(kind) << " order " << n;
    }
}

TEST(NumbraGaussJordan, SolvesAndInvertsExactSmallCases) {
  // A unimodular 4 x 4: inverse and solution come out in integers.
  const std::vector<double> a = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
  const std::vector<double> inverse = {1, -1, 1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 0, 0, 0, 1};
  // Both result records start as 1 x 1 with more room than needed, 20 for 16 elements and 9 for 8,
  // so the shapes have to come from the call.
  Matrix pa = Make(4, 4, a), pb = Make(4, 2, {1, 0, 2, 1, 3, 0, 4, 1}), inv = Make(1, 1, {}, 20),
         sol = Make(1, 1, {}, 9);
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), sol.get(), pa.get(), pb.get()); }).failed);
  EXPECT_EQ(Rows(inv), Shaped(4, 4, inverse));
  // The first column follows from the inverse's rows applied to 1 2 3 4: 1 - 2 + 3 - 4 = -2, then
  // 2 - 3 + 4 = 3, 3 - 4 = -1 and 4.
  EXPECT_EQ(Rows(sol), Shaped(4, 2, {-2, -2, 3, 2, -1, -1, 4, 1}));
  EXPECT_EQ(Rows(pa), Shaped(4, 4, a));
  EXPECT_EQ(Rows(pb), Shaped(4, 2, {1, 0, 2, 1, 3, 0, 4, 1}));

  // In place, and with the solution written over the right-hand sides.
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(pa.get(), pb.get(), pa.get(), pb.get()); }).failed);
  EXPECT_EQ(Rows(pa), Shaped(4, 4, inverse));
  EXPECT_EQ(Rows(pb), Shaped(4, 2, {-2, -2, 3, 2, -1, -1, 4, 1}));

  // Only one of the solution record and pB: the inverse alone, pB never
  // checked, the solution record never touched.
  Matrix c = Make(2, 2, {2, 1, 1, 1}), wrongRows = Make(3, 1), solution = Make(2, 1);
  // The snapshot taken by State covers the cursors as well as the elements, so even a loop over
  // the solution record would be noticed.
  const std::vector<double> untouched = State(solution.get());
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), nullptr, c.get(), wrongRows.get()); }).failed);
  EXPECT_EQ(Rows(inv), Shaped(2, 2, {1, -1, -1, 2}));
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), solution.get(), c.get(), nullptr); }).failed);
  EXPECT_EQ(Rows(inv), Shaped(2, 2, {1, -1, -1, 2}));
  EXPECT_EQ(State(solution.get()), untouched);

  // Zero columns of right-hand sides.
  Matrix none = Make(2, 0, {}, 1), empty = Make(1, 1, {}, 1);
  // With 0 columns there is nothing to solve, yet the solution record must still take the shape 2
  // x 0 and the inverse must come out as before.
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), empty.get(), c.get(), none.get()); }).failed);
  EXPECT_EQ(Rows(inv), Shaped(2, 2, {1, -1, -1, 2}));
  EXPECT_EQ(empty->Nl, 2);
  EXPECT_EQ(empty->Nc, 0);
}

TEST(NumbraGaussJordan, PivotSearchScansRowsOuterAndTiesGoToTheLastCandidate) {
  // Three elements share the largest magnitude 1.3.  The expected bits come
  // from an independent run of the elimination with rows scanned outer and
  // ties to the candidate met last; scanning columns outer, or keeping the
  // first of equal candidates, changes the last bit of several elements.
  Matrix a = Make(3, 3, {0.3, 0.7, 0.7, 1.3, 0.7, 1.3, 1.3, 0.9, -0.3}), inv = Make(3, 3);
  ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), nullptr, a.get(), nullptr); }).failed);
  // The comparison is exact to the last bit, so a rearranged elimination can fail here even when
  // its result is equally accurate.
  EXPECT_EQ(Rows(inv), Shaped(3, 3,
                              {-1.1274509803921569, 0.6862745098039214, 0.3431372549019608,
                               1.6993464052287581, -0.8169934640522875, 0.42483660130718953,
                               0.21241830065359485, 0.522875816993464, -0.5718954248366013}));
}

TEST(NumbraGaussJordan, InverseAndSolutionSatisfyTheirEquations) {
  for (RandomKind kind : kGeneralKinds)
    for (int n = 1; n <= 8; ++n) {
      Matrix a = RandomSquare(n, kind), b = Make(n, 3), inv = Make(n, n), x = Make(n, 3);
      const std::vector<double> input = State(a.get());
      ASSERT_FALSE(mex_run([&] { NUMBRA_GAUSSJORDAN(inv.get(), x.get(), a.get(), b.get()); }).failed);
      EXPECT_EQ(State(a.get()), input) << "the input is only read, its cursors included";
      // The common part of the three limits; each check multiplies it by the norm of the computed
      // inverse or solution. A nearly singular matrix has a large inverse, and its residual may
      // grow in the same proportion.
      const double scale = n * Norm1(a.get()) * kEps;
      Matrix ax = Reference(a.get(), false, inv.get(), false);
      EXPECT_LT(Distance1(ax.get(), Identity(n).get()) / (scale * Norm1(inv.get())), 30.0)
          << KindName(kind) << " order " << n << ": A A^-1 = I";
      // The product from the other side is a separate condition, since an inverse with a small
      // residual on one side can have a larger one on the other.
      Matrix xa = Reference(inv.get(), false, a.get(), false);
      EXPECT_LT(Distance1(xa.get(), Identity(n).get()) / (scale * Norm1(inv.get())), 30.0)
          << KindName(kind) << " order " << n << ": A^-1 A = I (the columns are unscrambled)";
      // The solution is checked by putting it back into the equations, independently of the
      // computed inverse.
      Matrix bx = Reference(a.get(), false, x.get(), false);
      EXPECT_LT(Distance1(bx.get(), b.get()) / (scale * Norm1(x.get())), 30.0)
          << KindName(kind) << " order " << n << ": A X = B";
    }
}

TEST(NumbraCholesky, SmallCasesUpperTriangleAndSemiDefinite) {
  struct Case {
    const char *name;
    int n;
    std::vector<double> rows;  /* input */
    std::vector<double> l;     /* L, row by row */
  };
  // The 3 x 3 case runs 2, then 12/2 = 6 and -16/2 = -8, then sqrt(37 - 36) = 1 and (-43 + 48)/1 =
  // 5, and finally sqrt(98 - 64 - 25) = 3. The 999 lies below the diagonal and must have no
  // influence: 2/2 = 1 and sqrt(5 - 1) = 2. The pivot replaced by 1e-50 appears in L as its square
  // root, 1e-25.
  const Case cases[] = {
      {"textbook 3 x 3", 3, {4, 12, -16, 12, 37, -43, -16, -43, 98}, {2, 0, 0, 6, 1, 0, -8, 5, 3}},
      {"only the upper triangle is read", 2, {4, 2, 999, 5}, {2, 0, 1, 2}},
      {"a zero pivot becomes 1e-50", 2, {4, 0, 0, 0}, {2, 0, 0, 1e-25}},
      {"order 1", 1, {9}, {3}},
  };
  for (const Case &c : cases) {
    Matrix a = Make(c.n, c.n, c.rows), result = Make(1, 1, {}, 9);
    ASSERT_FALSE(mex_run([&] { NUMBRA_CHOLESKY(result.get(), a.get()); }).failed) << c.name;
    EXPECT_EQ(Rows(result), Shaped(c.n, c.n, c.l)) << c.name;
    // Runs after the separate call because it overwrites a with L. The upper triangle, which held
    // the input, must end up as zeros.
    ASSERT_FALSE(mex_run([&] { NUMBRA_CHOLESKY(a.get(), a.get()); }).failed) << c.name;
    EXPECT_EQ(Rows(a), Shaped(c.n, c.n, c.l)) << c.name << " in place";
  }
}

TEST(NumbraCholesky, LowerFactorRebuildsPositiveDefiniteMatrices) {
  for (int n = 1; n <= 8; ++n) {
    Matrix a = RandomSquare(n, SPD), l = Make(n, n);
    ASSERT_FALSE(mex_run([&] { NUMBRA_CHOLESKY(l.get(), a.get()); }).failed);
    for (int r = 1; r <= n; ++r) {
      // The product below cannot show a wrong sign, since negating a whole column of L leaves L
      // L^T the same; the positive diagonal therefore needs its own check.
      EXPECT_GT(At(l, r, r), 0.0);
      for (int c = r + 1; c <= n; ++c) EXPECT_EQ(At(l, r, c), 0.0);
    }
    // The last argument transposes the second operand, so this is L times its own transpose.
    Matrix llt = Reference(l.get(), false, l.get(), true);
    EXPECT_LT(Distance1(llt.get(), a.get()) / (n * Norm1(a.get()) * kEps), 30.0) << "order " << n;
  }
}

TEST(NumbraDeterminant, ClosedFormsLUAndExactCases) {
  // The six products 1e16, 1, 1, 0, 1, 0 summed left to right: every step
  // rounds back to 1e16, whereas grouping the two subtracted ones first
  // would give 1e16 - 2.
  Matrix rounding = Make(3, 3, {1, 1, 0, 1, 1e16, 1, 1, 1, 1});
  // Passed as the scratch record for orders 1 to 3, whose determinants need no factors; its state
  // is compared after the last of those calls.
  Matrix unused = Make(3, 3);
  const std::vector<double> scratch = State(unused.get());
  double d = 0.0;
  ASSERT_FALSE(mex_run([&] { d = NUMBRA_DETERMINANT3(rounding.get()); }).failed);
  EXPECT_EQ(d, 1e16);
  ASSERT_FALSE(mex_run([&] { d = NUMBRA_DETERMINANT(rounding.get(), unused.get()); }).failed);
  EXPECT_EQ(d, 1e16);

  struct Case {
    int n;
    std::vector<double> rows;
    double det;
  };
  // By hand, 3 * 7 - 5 * 2 = 11 for the second matrix of order 2. All the expected values are
  // integers or simple binary fractions, so they are compared exactly.
  const Case cases[] = {{1, {-2.5}, -2.5},       {2, {2, 1, 1, 1}, 1.0},
                        {2, {3, 5, 2, 7}, 11.0}, {3, {2, 0, 0, 0, 3, 0, 0, 0, 4}, 24.0},
                        {3, {0, 0, 0, 1, 2, 3, 4, 5, 6}, 0.0}};  // a zero row of order 3 is fine
  for (const Case &c : cases) {
    Matrix a = Make(c.n, c.n, c.rows);
    ASSERT_FALSE(mex_run([&] { d = NUMBRA_DETERMINANT(a.get(), unused.get()); }).failed);
    EXPECT_EQ(d, c.det) << "order " << c.n;
  }
  EXPECT_EQ(State(unused.get()), scratch) << "orders 1 to 3 leave the scratch record alone";

  // Singular of order 4 without a zero row: the tiny pivot gives a tiny
  // determinant instead of a failure.
  Matrix singular = Make(4, 4, {1, 2, 3, 4, 2, 4, 6, 8, 1, 0, 1, 0, 0, 1, 0, 2}), lu = Make(4, 4);
  ASSERT_FALSE(mex_run([&] { d = NUMBRA_DETERMINANT(singular.get(), lu.get()); }).failed);
  // An exact 0 would mean that the vanishing pivot had not been replaced; with the replacement,
  // the product is tiny but not zero.
  EXPECT_NE(d, 0.0);
  EXPECT_LT(std::fabs(d), 1e-15);

  // The scratch record may be the input, which then holds its factors.
  Matrix a = RandomSquare(5, UNIFORM), copy = Make(5, 5), factors = Make(5, 5);
  NUMBRA_COPY(copy.get(), a.get());
  double viaScratch = 0.0;
  ASSERT_FALSE(mex_run([&] { viaScratch = NUMBRA_DETERMINANT(a.get(), factors.get()); }).failed);
  ASSERT_FALSE(mex_run([&] { d = NUMBRA_DETERMINANT(copy.get(), copy.get()); }).failed);
  EXPECT_EQ(d, viaScratch);
  EXPECT_EQ(Rows(copy), Rows(factors));
}

TEST(NumbraDeterminant, AgreesWithTheFactorsAndAnIndependentElimination) {
  for (RandomKind kind : kGeneralKinds)
    for (int n = 1; n <= 8; ++n) {
      Matrix a = RandomSquare(n, kind), scratch = Make(n, n), lu = Make(n, n);
      double d = 0.0, parity = 0.0;
      ASSERT_FALSE(mex_run([&] {
        d = NUMBRA_DETERMINANT(a.get(), scratch.get());
        parity = NUMBRA_LUDCMP(lu.get(), a.get());
      }).failed);
      // Multiplies in the same order as the library, parity first and then the pivots from top to
      // bottom, since the check for orders above 3 allows no rounding difference.
      double fromFactors = parity;
      for (int j = 1; j <= n; ++j) fromFactors = fromFactors * At(lu, j, j);
      // Orders 1 to 3 use closed forms, which may round differently from the product of the
      // pivots; for them only the limits below apply.
      if (n > 3) {
        EXPECT_EQ(d, fromFactors) << "parity times the pivots, top down";
        // A loop over the n diagonal elements leaves its counter one past the end, so for order 4
        // the cursor stands at 5.
        EXPECT_EQ(scratch->j, n + 1) << "the diagonal is walked on the scratch record's cursor j";
      }
      // The limit follows Hadamard's bound rather than the determinant itself, because for a
      // nearly singular matrix the value can be far smaller than the rounding errors of the terms
      // it is made from.
      const double bound = n * kEps * HadamardBound(a.get());
      EXPECT_LT(std::fabs(d - fromFactors) / bound, 30.0) << KindName(kind) << " order " << n;
      EXPECT_LT(std::fabs(d - double(ReferenceDeterminant(a.get()))) / bound, 30.0)
          << KindName(kind) << " order " << n;
    }
}

TEST(NumbraFactorisation, ReportsWithTheirExactTexts) {
  Matrix a23 = Make(2, 3), a00 = Make(0, 0, {}, 1), a22 = Make(2, 2), a33 = Make(3, 3), a44 = Make(4, 4);
  // In each of these a single row prevents the scaling: all zeros in zeroRow, all NaN in nanRow.
  // Comparisons with NaN are false, so no largest element is found there.
  Matrix zeroRow = Make(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}), nanRow = Make(2, 2, {1, 2, kNaN, kNaN});
  Matrix nanColumn = Make(2, 2, {kNaN, 1, kNaN, 1}), allNaN = Make(2, 2, {kNaN, kNaN, kNaN, kNaN});
  // In nanLater the 1 can serve as the first pivot, and only NaN is left for the second pass. In
  // singular the largest element 4 is taken first, and 1 - 2 * 2/4 = 0 remains as an exactly zero
  // pivot. The steps named in the reports tell these checks apart rather than counting passes:
  // nanLater fails in its second pass with step 1.
  Matrix nanLater = Make(2, 2, {1, kNaN, kNaN, kNaN}), singular = Make(2, 2, {1, 2, 2, 4});
  // A zero row needs order 4 to be reported by NUMBRA_DETERMINANT, since order 3 goes through the
  // closed form and simply yields 0. The result record is watched for changes only in the first
  // table, where the shapes and capacities are refused.
  Matrix zero4 = Make(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1, 3, 5, 7}), result = Make(4, 4);
  // With room for 3 elements, small cannot take even an order 2 result, which needs 4. The second
  // pivot of negative is -1, which has no real square root.
  Matrix small = Make(1, 1, {}, 3), b31 = Make(3, 1), b21 = Make(2, 1), negative = Make(2, 2, {4, 0, 0, -1});
  Matrix nanPivot = Make(1, 1, {kNaN}), solution = Make(3, 3), a32 = Make(3, 2);
  const char *const notPositive = "NUMBRA_CHOLESKY: Failed (Singular or non-positive definite matrix";
  // The capacity is tested by NUMBRA_COPY, which the factorisations call to bring the input into
  // the result, so these reports carry its name and its parameter names.
  const char *const tooSmall = "pMatResult->MaxSize < (pMat->Nl*pMat->Nc)";

  // Shapes and capacities, checked before anything is written.
  ExpectFailures({
      {"LU: not square", [&] { NUMBRA_LUDCMP(result.get(), a23.get()); }, "pMat->Nl != pMat->Nc", "UMBRA_LUDCMP"},
      {"LU: not square, more rows than columns", [&] { NUMBRA_LUDCMP(result.get(), a32.get()); },
       "pMat->Nl != pMat->Nc", "UMBRA_LUDCMP"},
      {"LU: result too small", [&] { NUMBRA_LUDCMP(small.get(), a22.get()); }, tooSmall, "NUMBRA_COPY"},
      {"Gauss-Jordan: not square", [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, a23.get(), nullptr); },
       "pA->Nl != pA->Nc", "NUMBRA_GAUSSJORDAN"},
      {"Gauss-Jordan: not square, before the right-hand sides",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), result.get(), a23.get(), b21.get()); }, "pA->Nl != pA->Nc",
       "NUMBRA_GAUSSJORDAN"},
      {"Gauss-Jordan: not square, more rows than columns",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, a32.get(), nullptr); }, "pA->Nl != pA->Nc",
       "NUMBRA_GAUSSJORDAN"},
      {"Gauss-Jordan: right-hand sides of fewer rows",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), solution.get(), a33.get(), b21.get()); }, "pA->Nl != pB->Nl",
       "NUMBRA_GAUSSJORDAN"},
      {"Gauss-Jordan: right-hand sides of another row count",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), solution.get(), a22.get(), b31.get()); }, "pA->Nl != pB->Nl",
       "NUMBRA_GAUSSJORDAN"},
      {"Gauss-Jordan: inverse record too small", [&] { NUMBRA_GAUSSJORDAN(small.get(), nullptr, a22.get(), nullptr); },
       tooSmall, "NUMBRA_COPY"},
      {"Cholesky: not square", [&] { NUMBRA_CHOLESKY(result.get(), a23.get()); }, "pA->Nl != pA->Nc", "NUMBRA_CHOLESKY"},
      {"Cholesky: not square, more rows than columns", [&] { NUMBRA_CHOLESKY(result.get(), a32.get()); },
       "pA->Nl != pA->Nc", "NUMBRA_CHOLESKY"},
      {"Cholesky: result too small", [&] { NUMBRA_CHOLESKY(small.get(), a22.get()); }, tooSmall, "NUMBRA_COPY"},
      {"determinant 2: not square", [&] { NUMBRA_DETERMINANT2(a23.get()); }, "pMat->Nl != pMat->Nc", "NUMBRA_DETERMINANT"},
      {"determinant 2: empty", [&] { NUMBRA_DETERMINANT2(a00.get()); }, "pMat->Nl == 0", "NUMBRA_DETERMINANT"},
      {"determinant 2: of order 3", [&] { NUMBRA_DETERMINANT2(a33.get()); }, "pMat->Nl != 2", "NUMBRA_DETERMINANT"},
      {"determinant 3: not square", [&] { NUMBRA_DETERMINANT3(a23.get()); }, "pMat->Nl != pMat->Nc", "NUMBRA_DETERMINANT"},
      {"determinant 3: empty", [&] { NUMBRA_DETERMINANT3(a00.get()); }, "pMat->Nl == 0", "NUMBRA_DETERMINANT"},
      {"determinant 3: of order 2", [&] { NUMBRA_DETERMINANT3(a22.get()); }, "pMat->Nl != 3", "NUMBRA_DETERMINANT"},
      {"determinant: not square", [&] { NUMBRA_DETERMINANT(a23.get(), result.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_DETERMINANT"},
      {"determinant: not square, more rows than columns", [&] { NUMBRA_DETERMINANT(a32.get(), result.get()); },
       "pMat->Nl != pMat->Nc", "NUMBRA_DETERMINANT"},
      {"determinant 2: not square, more rows than columns", [&] { NUMBRA_DETERMINANT2(a32.get()); },
       "pMat->Nl != pMat->Nc", "NUMBRA_DETERMINANT"},
      {"determinant 3: not square, more rows than columns", [&] { NUMBRA_DETERMINANT3(a32.get()); },
       "pMat->Nl != pMat->Nc", "NUMBRA_DETERMINANT"},
      {"determinant: empty", [&] { NUMBRA_DETERMINANT(a00.get(), result.get()); }, "pMat->Nl == 0", "NUMBRA_DETERMINANT"},
      {"determinant: scratch too small", [&] { NUMBRA_DETERMINANT(a44.get(), small.get()); }, tooSmall, "NUMBRA_COPY"},
  }, {a23.get(), a00.get(), a22.get(), a33.get(), a44.get(), result.get(), small.get(), b31.get(), b21.get(),
      solution.get(), a32.get()});

  // Singular matrices, found while the result is being worked on: the inputs stay as they were.
  ExpectFailures({
      {"LU: a row of zeros", [&] { NUMBRA_LUDCMP(result.get(), zeroRow.get()); }, "1", "NUMBRA_LUDCMP: Singular matrix"},
      {"LU: a row of NaN scales like zeros", [&] { NUMBRA_LUDCMP(result.get(), nanRow.get()); }, "1",
       "NUMBRA_LUDCMP: Singular matrix"},
      {"LU: every pivot candidate NaN", [&] { NUMBRA_LUDCMP(result.get(), nanColumn.get()); }, "1",
       "NUMBRA_LUDCMP: Singular matrix"},
      {"Gauss-Jordan: no candidate compares (all NaN)",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, allNaN.get(), nullptr); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 1)"},
      {"Gauss-Jordan: no candidate compares in the second pass",
       [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, nanLater.get(), nullptr); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 1)"},
      {"Gauss-Jordan: NaN pivot of order 1", [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, nanPivot.get(), nullptr); },
       "1", "NUMBRA_GAUSSJORDAN: Singular matrix (step 1)"},
      {"Gauss-Jordan: exactly zero pivot", [&] { NUMBRA_GAUSSJORDAN(result.get(), nullptr, singular.get(), nullptr); },
       "1", "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
      {"Cholesky: negative pivot", [&] { NUMBRA_CHOLESKY(result.get(), negative.get()); }, "1", notPositive},
      {"Cholesky: NaN pivot", [&] { NUMBRA_CHOLESKY(result.get(), nanPivot.get()); }, "1", notPositive},
      {"determinant: a zero row of order 4", [&] { NUMBRA_DETERMINANT(zero4.get(), result.get()); }, "1",
       "NUMBRA_LUDCMP: Singular matrix"},
  }, {zeroRow.get(), nanRow.get(), nanColumn.get(), allNaN.get(), nanLater.get(), nanPivot.get(), singular.get(),
      negative.get(), zero4.get()});
}
