// Matrix products, triple products, covariance propagation and the
// Mahalanobis distance: results against the textbook loops to the bit, the
// whole-sum rule of the accumulating products, aliasing that is allowed, and
// every report with the order of its checks.
#include "tests/numbra/matrix_test_support.h"

#include <cmath>
#include <vector>

// Runs the copying, adding and subtracting matrix products, the triple and covariance products and
// the Mahalanobis distance, and compares them with a plain reference loop. The numeric tests build
// records with Make, call the operation inside mex_run so that a reported failure comes back as a
// flag, and read shape and elements through Rows or At. Products are compared exactly, so a new
// summation order or another grouping of a triple product fails here; only the solution of the
// linear system gets an error bound. Work records are checked too, because they hold the
// intermediate product. Records are often reused within a test, so the order of its steps matters.
// The last test hands failing calls and their expected texts to ExpectFailures.
TEST(NumbraProduct, EveryTranspositionCaseAgreesWithTheTextbookLoop) {
  struct Case {
    int am, an, bm, bn;  /* shapes of A and B as stored */
    int ta, tb;          /* the flags passed */
    int rm, rn;          /* the result's shape */
  };
  // The stored shapes are chosen so that op(A) and op(B) fit after transposition: in the fifth
  // case a 3 x 2 A with flag 7 acts as 2 x 3 and meets a 3 x 4 B, giving 2 x 4. The flags 7 and -1
  // show that nonzero means transpose, not just 1. The two 5 x 1 cases are the extremes, a 1 x 1
  // inner product and a 5 x 5 outer product.
  const Case cases[] = {{2, 3, 3, 4, 0, 0, 2, 4}, {2, 3, 4, 3, 0, 1, 2, 4}, {3, 2, 3, 4, 1, 0, 2, 4},
                        {3, 2, 4, 3, 1, 1, 2, 4}, {3, 2, 3, 4, 7, 0, 2, 4}, {2, 3, 4, 3, 0, -1, 2, 4},
                        {1, 1, 1, 1, 1, 1, 1, 1}, {5, 1, 5, 1, 1, 0, 1, 1}, {5, 1, 5, 1, 0, 1, 5, 5}};
  for (const Case &c : cases) {
    // The result starts as 1 x 3, a shape no case produces, so the product has to set the size
    // itself. Its capacity of 40 covers the largest result, 5 x 5 = 25 elements.
    Matrix a = Make(c.am, c.an), b = Make(c.bm, c.bn), result = Make(1, 3, {}, 40);
    ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY_EXTENDED(result.get(), a.get(), c.ta, b.get(), c.tb); }).failed);
    EXPECT_EQ(Rows(result), Rows(Reference(a.get(), c.ta != 0, b.get(), c.tb != 0)))
        << c.am << "x" << c.an << " flag " << c.ta << " by " << c.bm << "x" << c.bn << " flag " << c.tb;
    EXPECT_EQ(result->Nl, c.rm);
    EXPECT_EQ(result->Nc, c.rn);
    // The -7 is the value the cursors have before the call, so these four checks show which ones
    // the product leaves alone. Rows and columns run on different cursor fields, which lets one
    // record be both factors without one loop disturbing the other.
    EXPECT_EQ(a->j, -7) << "the rows run on A's i, the columns on B's j";
    EXPECT_EQ(b->i, -7);
    EXPECT_EQ(a->k, -7);
    EXPECT_EQ(b->k, -7);
  }
}

TEST(NumbraProduct, TripleExtendedUnderEveryTranspositionFlag) {
  // op(A) 2 x 3, op(B) 3 x 4, op(C) 4 x 5, each stored as is or transposed;
  // any nonzero flag transposes.  The work record keeps op(B) op(C).
  const int flags[] = {1, -3};
  for (int fa = 0; fa < 2; ++fa)
    for (int fb = 0; fb < 2; ++fb)
      for (int fc = 0; fc < 2; ++fc) {
        // Each flag value is picked by a neighbouring loop variable, so 1 and -3 get mixed across
        // the operands without more loops. With fa = 1, fb = 0, fc = 1 the flags are ta = flags[0]
        // = 1, tb = 0 and tc = flags[1] = -3.
        const int ta = fa ? flags[fb] : 0, tb = fb ? flags[fc] : 0, tc = fc ? flags[fa] : 0;
        SCOPED_TRACE(::testing::Message() << "flags " << ta << " " << tb << " " << tc);
        // A transposed operand is stored with its dimensions swapped, so op(A), op(B) and op(C)
        // keep the same shapes in all eight combinations.
        Matrix a = ta ? Make(3, 2) : Make(2, 3), b = tb ? Make(4, 3) : Make(3, 4), c = tc ? Make(5, 4) : Make(4, 5);
        // The capacities are exactly what is needed: 2 x 5 = 10 for the result and 3 x 5 = 15 for
        // op(B) op(C). An implementation that formed a larger intermediate would not fit.
        Matrix result = Make(1, 1, {}, 10), work = Make(1, 1, {}, 15);
        ASSERT_FALSE(mex_run([&] {
          NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(result.get(), a.get(), ta, b.get(), tb, c.get(), tc, work.get());
        }).failed);
        Matrix inner = Reference(b.get(), tb != 0, c.get(), tc != 0);
        EXPECT_EQ(Rows(work), Rows(inner));
        // The reference multiplies op(A) by the finished inner product. Grouping as (A B) C is
        // equal in algebra but rounds differently, so it could fail this exact comparison.
        EXPECT_EQ(Rows(result), Rows(Reference(a.get(), ta != 0, inner.get(), false)));
      }
}

TEST(NumbraProduct, PlainProductsStoreAddAndSubtractTheWholeDotProduct) {
  for (int m = 1; m <= 4; ++m)
    for (int inner = 1; inner <= 5; inner += 2) {
      // The result is made m x 3 from the start because the adding and subtracting products
      // require a matching shape, while the copying one sets it.
      Matrix a = Make(m, inner), b = Make(inner, 3), result = Make(m, 3), start = Make(m, 3);
      Matrix expected = Reference(a.get(), false, b.get(), false);
      ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY(result.get(), a.get(), b.get()); }).failed);
      EXPECT_EQ(Rows(result), Rows(expected));

      // The copy before restored nothing of the old contents, so the result is loaded with start
      // here and again before the subtraction; otherwise each step would build on the one before
      // it.
      NUMBRA_COPY(result.get(), start.get());
      ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_ADD(result.get(), a.get(), b.get()); }).failed);
      // The expected element is formed with one single addition of the complete dot product, which
      // is the rounding the accumulating product must reproduce.
      for (int r = 1; r <= m; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(At(result, r, c), At(start, r, c) + At(expected, r, c));

      NUMBRA_COPY(result.get(), start.get());
      ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_SUBSTRACT(result.get(), a.get(), b.get()); }).failed);
      for (int r = 1; r <= m; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(At(result, r, c), At(start, r, c) - At(expected, r, c));
    }

  // 1 + (1e-16 + 1e-16) is one ulp above 1, while adding the products one by
  // one into the element would leave exactly 1.
  Matrix a = Make(1, 2, {1e-16, 1e-16}), b = Make(2, 1, {1.0, 1.0}), result = Make(1, 1, {1.0});
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_ADD(result.get(), a.get(), b.get()); }).failed);
  // Doubles just above 1 are about 2.22e-16 apart, so 1e-16 is less than half a step and is lost
  // when added alone. The complete sum 2e-16 is more than half a step and rounds up to the next
  // double.
  EXPECT_EQ(At(result, 1, 1), 1.0 + 2e-16);
  EXPECT_GT(At(result, 1, 1), 1.0);
  // The addition left the element one step above 1, so it is set back before the subtraction is
  // tested from the same start.
  NUMBRA_ELEMENT(result.get(), 1, 1) = 1.0;
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_SUBSTRACT(result.get(), a.get(), b.get()); }).failed);
  EXPECT_LT(At(result, 1, 1), 1.0);

  // The sum starts at +0.0, so a product of -0.0 is stored as +0.0.
  Matrix minus = Make(1, 1, {-1.0}), zero = Make(1, 1, {0.0});
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY(result.get(), minus.get(), zero.get()); }).failed);
  EXPECT_EQ(At(result, 1, 1), 0.0);
  // The equality above holds for both zeros, since -0.0 == 0.0; only the sign bit tells them
  // apart. Here -1 * 0 gives -0.0, and +0.0 + -0.0 rounds to +0.0.
  EXPECT_FALSE(std::signbit(At(result, 1, 1)));
}

TEST(NumbraProduct, AnEmptyInnerDimensionGivesZerosOrLeavesTheResult) {
  // A 2 x 0 by 0 x 3 product is legal and has shape 2 x 3, each element being a sum of no terms.
  // The result's capacity of 6 is just enough for it.
  Matrix a = Make(2, 0, {}, 1), b = Make(0, 3, {}, 1), result = Make(1, 1, {}, 6);
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY(result.get(), a.get(), b.get()); }).failed);
  EXPECT_EQ(Rows(result), Shaped(2, 3, std::vector<double>(6, 0.0)));
  Matrix added = Make(2, 3, {1, 2, 3, 4, 5, 6});
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_ADD(added.get(), a.get(), b.get()); }).failed);
  EXPECT_EQ(Rows(added), Shaped(2, 3, {1, 2, 3, 4, 5, 6}));
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_SUBSTRACT(added.get(), a.get(), b.get()); }).failed);
  EXPECT_EQ(Rows(added), Shaped(2, 3, {1, 2, 3, 4, 5, 6}));
}

TEST(NumbraProduct, OneRecordAsBothFactorsGivesTheSymmetricProducts) {
  Matrix a = Make(4, 3), result = Make(4, 4);
  // The 4 x 3 record gives a 3 x 3 product here and a 4 x 4 one further down, so the same result
  // record shrinks and then grows back within its capacity of 16.
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY_EXTENDED(result.get(), a.get(), 1, a.get(), 0); }).failed);
  EXPECT_EQ(Rows(result), Rows(Reference(a.get(), true, a.get(), false)));
  // This stops the test if the shape is wrong, before the loops below index by it.
  ASSERT_EQ(result->Nl, 3);
  // Symmetry is exact, not approximate: elements (r, c) and (c, r) sum the same products in the
  // same order, with only the two factors of each product swapped, and that does not change the
  // rounding.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(At(result, r, c), At(result, c, r));
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY_EXTENDED(result.get(), a.get(), 0, a.get(), 1); }).failed);
  EXPECT_EQ(Rows(result), Rows(Reference(a.get(), false, a.get(), true)));
  Matrix square = Make(3, 3);
  ASSERT_FALSE(mex_run([&] { NUMBRA_MULTIPLY_COPY(result.get(), square.get(), square.get()); }).failed);
  EXPECT_EQ(Rows(result), Rows(Reference(square.get(), false, square.get(), false)));
}

TEST(NumbraProduct, TripleProductsLeaveTheInnerProductInTheWorkMatrix) {
  Matrix a = Make(2, 3), b = Make(3, 4), c = Make(4, 2), dummy = Make(1, 1, {}, 12), result = Make(1, 1, {}, 4);
  ASSERT_FALSE(mex_run([&] { NUMBRA_TRIPLEMULTIPLY_COPY(result.get(), a.get(), b.get(), c.get(), dummy.get()); }).failed);
  Matrix bc = Reference(b.get(), false, c.get(), false);
  EXPECT_EQ(Rows(dummy), Rows(bc));
  EXPECT_EQ(Rows(result), Rows(Reference(a.get(), false, bc.get(), false)));

  Matrix start = Make(2, 2), added = Make(2, 2);
  NUMBRA_COPY(added.get(), start.get());
  // The work record still holds B C from the call before and is simply overwritten. The increment
  // must equal the result of the copying version to the bit, so that result serves as the
  // reference below.
  ASSERT_FALSE(mex_run([&] { NUMBRA_TRIPLEMULTIPLY_ADD(added.get(), a.get(), b.get(), c.get(), dummy.get()); }).failed);
  for (int r = 1; r <= 2; ++r)
    for (int col = 1; col <= 2; ++col) EXPECT_EQ(At(added, r, col), At(start, r, col) + At(result, r, col));

  // A' B C with a 3 x 2 A: a 2 x 3 result.
  Matrix ta = Make(3, 2), sb = Make(3, 3), sc = Make(3, 3), wide = Make(1, 1, {}, 9), out = Make(1, 1, {}, 6);
  ASSERT_FALSE(mex_run([&] {
    NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(out.get(), ta.get(), 1, sb.get(), 0, sc.get(), 0, wide.get());
  }).failed);
  Matrix inner = Reference(sb.get(), false, sc.get(), false);
  EXPECT_EQ(Rows(wide), Rows(inner));
  EXPECT_EQ(Rows(out), Rows(Reference(ta.get(), true, inner.get(), false)));
  EXPECT_EQ(out->Nl, 2);
  EXPECT_EQ(out->Nc, 3);

  // Every flag of the extended triple product, B' and C' included.
  Matrix tb = Make(4, 3), tc = Make(2, 4);
  // Here B' is 3 x 4 and C' is 4 x 2, so the inner product is 3 x 2 and the result 2 x 2. Both
  // records come from earlier calls and have to take the new shapes.
  ASSERT_FALSE(mex_run([&] {
    NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(out.get(), a.get(), 0, tb.get(), 1, tc.get(), 5, dummy.get());
  }).failed);
  Matrix btct = Reference(tb.get(), true, tc.get(), true);
  EXPECT_EQ(Rows(dummy), Rows(btct));
  EXPECT_EQ(Rows(out), Rows(Reference(a.get(), false, btct.get(), false)));

  // The result may be B or C, which are no longer read when it is written.
  Matrix sq = Make(3, 3), sq2 = Make(3, 3), sq3 = Make(3, 3), work = Make(3, 3);
  Matrix expected = Reference(sq.get(), false, Reference(sq2.get(), false, sq3.get(), false).get(), false);
  // The reference was computed first because this call overwrites sq3, one of its inputs. B C is
  // complete in the work record by the time the result is written, but A and the work record are
  // still being read then, so the result cannot share storage with either.
  ASSERT_FALSE(mex_run([&] { NUMBRA_TRIPLEMULTIPLY_COPY(sq3.get(), sq.get(), sq2.get(), sq3.get(), work.get()); }).failed);
  EXPECT_EQ(Rows(sq3), Rows(expected));
}

TEST(NumbraProduct, CovariancePropagationFormsGainTimesCovarianceTimesGainTransposed) {
  Matrix g = Make(2, 3), p = RandomSquare(3, SPD), dummy = Make(1, 1, {}, 6), result = Make(1, 1, {}, 4);
  ASSERT_FALSE(mex_run([&] { NUMBRA_COVARIANCE_PROPAGATION_COPY(result.get(), g.get(), p.get(), dummy.get()); }).failed);
  // P G' is formed first and stays in the work record, which therefore needs 3 x 2 = 6 elements
  // and not the 2 x 3 shape of G P.
  Matrix pg = Reference(p.get(), false, g.get(), true);
  EXPECT_EQ(Rows(dummy), Rows(pg));
  EXPECT_EQ(dummy->Nl, 3);
  EXPECT_EQ(dummy->Nc, 2);
  Matrix gpg = Reference(g.get(), false, pg.get(), false);
  EXPECT_EQ(Rows(result), Rows(gpg));
  EXPECT_EQ(result->Nl, 2);
  EXPECT_EQ(result->Nc, 2);

  Matrix start = Make(2, 2), added = Make(2, 2);
  NUMBRA_COPY(added.get(), start.get());
  ASSERT_FALSE(mex_run([&] { NUMBRA_COVARIANCE_PROPAGATION_ADD(added.get(), g.get(), p.get(), dummy.get()); }).failed);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(At(added, r, c), At(start, r, c) + At(gpg, r, c));

  // In place: P replaced by G P G'.
  Matrix square = Make(3, 3), cov = RandomSquare(3, SPD), work = Make(3, 3);
  Matrix expected = Reference(square.get(), false, Reference(cov.get(), false, square.get(), true).get(), false);
  // This works because P is read only while P G' goes into the work record; the second product
  // reads G and that record and can write over P.
  ASSERT_FALSE(mex_run([&] { NUMBRA_COVARIANCE_PROPAGATION_COPY(cov.get(), square.get(), cov.get(), work.get()); }).failed);
  EXPECT_EQ(Rows(cov), Rows(expected));
}

TEST(NumbraProduct, MahalanobisDistanceIsTheQuadraticFormWithoutASquareRoot) {
  Matrix r = Make(2, 1, {1, 2}), s = Make(2, 2, {1, 0, 0, 4}), d1 = Make(2, 2), d2 = Make(2, 1);
  double distance = 0.0;
  // With S = diag(1, 4) the solution S^-1 r is (1, 2/4) = (1, 0.5), and r' times it is 1 * 1 + 2 *
  // 0.5 = 2. A square root would give about 1.414.
  ASSERT_FALSE(mex_run([&] { distance = NUMBRA_MAHALANOBIS_DISTANCE(r.get(), s.get(), d1.get(), d2.get()); }).failed);
  EXPECT_EQ(distance, 2.0);
  // On return the first work record has been resized to 1 x 1 and holds the distance, and the
  // second holds S^-1 r. Callers cannot expect to find the inverse in the first one.
  EXPECT_EQ(Rows(d1), Shaped(1, 1, {2.0}));
  EXPECT_EQ(Rows(d2), Shaped(2, 1, {1.0, 0.5}));

  // Random covariances of orders 1 to 8: S^-1 r solves S x = r, and the
  // value is r' x summed in order.
  for (int n = 1; n <= 8; ++n) {
    Matrix res = Make(n, 1), cov = RandomSquare(n, SPD), w1 = Make(n, n), w2 = Make(n, 1);
    ASSERT_FALSE(mex_run([&] { distance = NUMBRA_MAHALANOBIS_DISTANCE(res.get(), cov.get(), w1.get(), w2.get()); }).failed);
    Matrix sx = Reference(cov.get(), false, w2.get(), false);
    // The solution carries rounding errors, so it is judged by how well it satisfies S x = r.
    // Dividing by the order, the norms of S and x and the machine epsilon makes one limit usable
    // for all orders and scales.
    const double ratio = Distance1(sx.get(), res.get()) / (n * Norm1(cov.get()) * Norm1(w2.get()) * kEps);
    EXPECT_LT(ratio, 30.0) << "order " << n;
    // Given the computed x, the final product has no freedom left, so it is compared to the bit
    // even though x itself is not.
    EXPECT_EQ(distance, At(Reference(res.get(), true, w2.get(), false), 1, 1)) << "order " << n;
    EXPECT_GT(distance, 0.0);
  }
}

TEST(NumbraProduct, ReportsNameTheFirstFailedCheckAndChangeNothing) {
  // The digits in these names are rows, then columns. Shapes are picked so that a chosen check
  // fails, sometimes together with later ones, to show which is reported first.
  Matrix a23 = Make(2, 3), b23 = Make(2, 3), b34 = Make(3, 4), b32 = Make(3, 2), a32 = Make(3, 2);
  Matrix b43 = Make(4, 3), r24 = Make(2, 4), r34 = Make(3, 4), r23 = Make(2, 3), sq3 = Make(3, 3);
  // p34 is not square but has the 3 rows that g23 needs, so it passes the covariance check and
  // fails only in P G', where its 4 columns meet the 3 of the gain.
  Matrix g23 = Make(2, 3), p33 = Make(3, 3), p34 = Make(3, 4), dummy = Make(1, 1, {}, 64);
  // A capacity of 7 is too little for the 2 x 4 = 8 result and for the 3 x 3 = 9 work matrix that
  // are tried on small. The second row of s22 is twice the first, so elimination leaves an exact
  // zero pivot at step 2.
  Matrix small = Make(1, 1, {}, 7), r21 = Make(2, 1), r22 = Make(2, 2), s22 = Make(2, 2, {1, 2, 2, 4});
  Matrix s11 = Make(1, 1, {0.0}), r11 = Make(1, 1, {3.0}), d1 = Make(4, 4), d2 = Make(4, 1), empty = Make(0, 0, {}, 1);
  // A 0 x 1 residual matches the 0 x 0 covariance in rows and is a column, so the distance's own
  // shape checks pass and the inversion is what reports the empty matrix.
  Matrix r01 = Make(0, 1, {}, 1);
  // These records must be the same after each failing call of the first table. Work records such
  // as dummy, d1 and d2 are not in the list.
  std::vector<const NUMBRA *> records = {a23.get(), b23.get(), b34.get(), b32.get(), a32.get(), b43.get(),
                                         r24.get(), r34.get(), r23.get(), sq3.get(), g23.get(), p33.get(),
                                         p34.get(), small.get()};
  // Each entry gives a label, the call, the expected condition text and the expected place, both
  // matched as written. In the first add entry the inner dimensions (3 against 2) and the result
  // rows (3 against 2) are both wrong, and the inner dimensions must be reported. The extended
  // triple product reports under the name of the plain one, and a result that is too small is
  // reported by NUMBRA_SETSIZE.
  ExpectFailures({
      {"plain, inner dimensions", [&] { NUMBRA_MULTIPLY_COPY(r24.get(), a23.get(), b23.get()); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_MULTIPLY_COPY"},
      {"extended, as stored", [&] { NUMBRA_MULTIPLY_COPY_EXTENDED(r24.get(), a23.get(), 0, b23.get(), 0); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_MULTIPLY_COPY_EXTENDED"},
      {"extended, B transposed", [&] { NUMBRA_MULTIPLY_COPY_EXTENDED(r24.get(), a23.get(), 0, b34.get(), 1); },
       "pMatA->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatB is transposed)"},
      {"extended, A transposed", [&] { NUMBRA_MULTIPLY_COPY_EXTENDED(r24.get(), a23.get(), 1, b34.get(), 0); },
       "pMatA->Nl != pMatB->Nl", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA is transposed)"},
      {"extended, both transposed", [&] { NUMBRA_MULTIPLY_COPY_EXTENDED(r24.get(), a23.get(), 2, b43.get(), 3); },
       "pMatA->Nl != pMatB->Nc", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA and pMatB are transposed)"},
      {"add: inner dimensions before the result's rows",
       [&] { NUMBRA_MULTIPLY_ADD(r34.get(), a23.get(), b23.get()); }, "pMatA->Nc != pMatB->Nl",
       "NUMBRA_MULTIPLY_ADD"},
      {"add: result rows", [&] { NUMBRA_MULTIPLY_ADD(r34.get(), a23.get(), b34.get()); },
       "pMatResult->Nl != pMatA->Nl", "NUMBRA_MULTIPLY_ADD"},
      {"add: result columns", [&] { NUMBRA_MULTIPLY_ADD(r23.get(), a23.get(), b34.get()); },
       "pMatResult->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_ADD"},
      {"subtract: inner dimensions", [&] { NUMBRA_MULTIPLY_SUBSTRACT(r24.get(), a23.get(), b23.get()); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_MULTIPLY_SUBSTRACT"},
      {"subtract: result rows", [&] { NUMBRA_MULTIPLY_SUBSTRACT(r34.get(), a23.get(), b34.get()); },
       "pMatResult->Nl != pMatA->Nl", "NUMBRA_MULTIPLY_SUBSTRACT"},
      {"subtract: result columns", [&] { NUMBRA_MULTIPLY_SUBSTRACT(r23.get(), a23.get(), b34.get()); },
       "pMatResult->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_SUBSTRACT"},
      {"copy: result too small", [&] { NUMBRA_MULTIPLY_COPY(small.get(), a23.get(), b34.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      {"triple: A against B", [&] { NUMBRA_TRIPLEMULTIPLY_COPY(r24.get(), a23.get(), b23.get(), b34.get(), dummy.get()); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY"},
      {"triple: B against C", [&] { NUMBRA_TRIPLEMULTIPLY_COPY(r24.get(), a23.get(), sq3.get(), b43.get(), dummy.get()); },
       "pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY"},
      {"triple extended: op(A) against op(B)",
       [&] { NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(r24.get(), a32.get(), 0, sq3.get(), 0, sq3.get(), 0, dummy.get()); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY"},
      {"triple extended: op(B) against op(C)",
       [&] { NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(r24.get(), a32.get(), 1, b32.get(), 0, b34.get(), 1, dummy.get()); },
       "pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_COPY"},
      {"triple add: A against B", [&] { NUMBRA_TRIPLEMULTIPLY_ADD(r24.get(), a23.get(), b23.get(), b34.get(), dummy.get()); },
       "pMatA->Nc != pMatB->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD"},
      {"triple add: B against C", [&] { NUMBRA_TRIPLEMULTIPLY_ADD(r24.get(), a23.get(), sq3.get(), b43.get(), dummy.get()); },
       "pMatB->Nc != pMatC->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD"},
      {"triple add: result rows", [&] { NUMBRA_TRIPLEMULTIPLY_ADD(r34.get(), a23.get(), sq3.get(), b34.get(), dummy.get()); },
       "pMatResult->Nl != pMatA->Nl", "NUMBRA_TRIPLEMULTIPLY_ADD"},
      {"triple add: result columns", [&] { NUMBRA_TRIPLEMULTIPLY_ADD(r23.get(), a23.get(), sq3.get(), b34.get(), dummy.get()); },
       "pMatResult->Nc != pMatC->Nc", "NUMBRA_TRIPLEMULTIPLY_ADD"},
      {"covariance copy: gain against covariance",
       [&] { NUMBRA_COVARIANCE_PROPAGATION_COPY(r24.get(), g23.get(), r24.get(), dummy.get()); },
       "pMatGain->Nc != pMatCov->Nl", "NUMBRA_COVARIANCE_PROPAGATION_COPY"},
      {"covariance add: gain against covariance",
       [&] { NUMBRA_COVARIANCE_PROPAGATION_ADD(r22.get(), g23.get(), r24.get(), dummy.get()); },
       "pMatGain->Nc != pMatCov->Nl", "NUMBRA_COVARIANCE_PROPAGATION_ADD"},
      {"mahalanobis: covariance not square", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r21.get(), g23.get(), d1.get(), d2.get()); },
       "pMatCovResidual->Nc != pMatCovResidual->Nl", "NUMBRA_MAHALANOBIS_DISTANCE"},
      {"mahalanobis: residual rows", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r21.get(), sq3.get(), d1.get(), d2.get()); },
       "pMatResidual->Nl != pMatCovResidual->Nl", "NUMBRA_MAHALANOBIS_DISTANCE"},
      {"mahalanobis: residual not a column", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r22.get(), s22.get(), d1.get(), d2.get()); },
       "pMatResidual->Nc != 1", "NUMBRA_MAHALANOBIS_DISTANCE"},
  }, records);

  // Failures found by the inner operations, after earlier steps may have run.
  ExpectFailures({
      {"covariance: P not square passes the first check",
       [&] { NUMBRA_COVARIANCE_PROPAGATION_COPY(r24.get(), g23.get(), p34.get(), dummy.get()); },
       "pMatA->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatB is transposed)"},
      {"covariance add: result of the wrong row count",
       [&] { NUMBRA_COVARIANCE_PROPAGATION_ADD(r34.get(), g23.get(), p33.get(), dummy.get()); },
       "pMatResult->Nl != pMatA->Nl", "NUMBRA_MULTIPLY_ADD"},
      {"covariance add: result of the wrong column count",
       [&] { NUMBRA_COVARIANCE_PROPAGATION_ADD(r23.get(), b23.get(), p33.get(), dummy.get()); },
       "pMatResult->Nc != pMatB->Nc", "NUMBRA_MULTIPLY_ADD"},
      {"triple: work matrix too small", [&] { NUMBRA_TRIPLEMULTIPLY_COPY(r24.get(), a23.get(), b34.get(), b43.get(), small.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      {"mahalanobis: empty covariance", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r01.get(), empty.get(), d1.get(), d2.get()); },
       "pMat->Nl == 0", "NUMBRA_INVERSE_COPY"},
      {"mahalanobis: singular of order 1", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r11.get(), s11.get(), d1.get(), d2.get()); },
       "1", "NUMBRA_INVERSE_COPY: Singular matrix"},
      {"mahalanobis: singular of order 2", [&] { NUMBRA_MAHALANOBIS_DISTANCE(r21.get(), s22.get(), d1.get(), d2.get()); },
       "1", "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
  }, {}); // the steps before the failure stepped the operands' cursors
}
