// Pseudo-inverse, numerical rank, left pseudo-inverse and its derivative:
// the Penrose conditions over a table of shapes, the two tolerances at their
// edges, the derivative against a central finite difference, and the
// failure reports.
#include "tests/numbra/matrix_test_support.h"

namespace {

double &at(const NUMBRA *m, int r, int c) { return NUMBRA_ELEMENT(m, r, c); }

Matrix random_matrix(int m, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  Matrix a = Make(m, n);
  for (int e = 0; e < m * n; ++e) a->Data[e] = uni(rng);
  return a;
}

// A m x n matrix of rank r: the product of random m x r and r x n factors.
Matrix low_rank_matrix(int m, int n, int r, unsigned seed) {
  Matrix left = random_matrix(m, r, seed), right = random_matrix(r, n, seed + 1);
  Matrix a = Make(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = 1; k <= r; ++k) s += at(left.get(), i, k) * at(right.get(), k, j);
      at(a.get(), i, j) = s;
    }
  return a;
}

Matrix clone(const NUMBRA *a) {
  Matrix b = Make(a->Nl, a->Nc);
  for (int e = 0; e < a->Nl * a->Nc; ++e) b->Data[e] = a->Data[e];
  return b;
}

// Plain reference product X Y (or X' Y, X Y' by the flags), long double sums.
std::vector<long double> product(const NUMBRA *x, bool tx, const NUMBRA *y, bool ty, int *rows, int *cols) {
  int xr = tx ? x->Nc : x->Nl, xc = tx ? x->Nl : x->Nc;
  int yc = ty ? y->Nl : y->Nc;
  *rows = xr;
  *cols = yc;
  std::vector<long double> p(size_t(xr) * size_t(yc), 0.0L);
  for (int i = 1; i <= xr; ++i)
    for (int j = 1; j <= yc; ++j)
      for (int k = 1; k <= xc; ++k)
        p[size_t((i - 1) + (j - 1) * xr)] +=
            (long double)(tx ? at(x, k, i) : at(x, i, k)) * (ty ? at(y, j, k) : at(y, k, j));
  return p;
}

double frobenius(const NUMBRA *a) {
  double s = 0.0;
  for (int e = 0; e < a->Nl * a->Nc; ++e) s += a->Data[e] * a->Data[e];
  return std::sqrt(s);
}

// ||A X A - A||_F: the first Penrose condition.
double penrose_axa(const NUMBRA *A, const NUMBRA *X) {
  int r, c;
  std::vector<long double> ax = product(A, false, X, false, &r, &c);
  double s = 0.0;
  for (int i = 1; i <= A->Nl; ++i)
    for (int j = 1; j <= A->Nc; ++j) {
      long double v = -at(A, i, j);
      for (int k = 1; k <= c; ++k) v += ax[size_t((i - 1) + (k - 1) * r)] * at(A, k, j);
      s += double(v * v);
    }
  return std::sqrt(s);
}

// ||P - P'||_F of the square product X Y: the symmetry Penrose conditions.
double asymmetry(const NUMBRA *x, const NUMBRA *y) {
  int r, c;
  std::vector<long double> p = product(x, false, y, false, &r, &c);
  double s = 0.0;
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) {
      double d = double(p[size_t(i + j * r)] - p[size_t(j + i * r)]);
      s += d * d;
    }
  return std::sqrt(s);
}

MexCallResult run_pseudoinverse(NUMBRA *result, NUMBRA *A, NUMBRA *dummy) {
  return mex_run([&] { NUMBRA_PSEUDOINVERSE(result, A, dummy); });
}

Matrix pseudoinverse_of(NUMBRA *A) {
  Matrix X = Make(A->Nc, A->Nl), dummy = Make(A->Nl, A->Nc);
  MexCallResult r = run_pseudoinverse(X.get(), A, dummy.get());
  EXPECT_FALSE(r.failed) << r.printed;
  return X;
}

/* The unsorted factors U, S, V of A. */
struct Decomposition {
  Matrix U; /* m x n */
  Matrix S; /* n x n */
  Matrix V; /* n x n */
};

Decomposition decompose(const NUMBRA *A) {
  Decomposition d{Make(A->Nl, A->Nc), Make(A->Nc, A->Nc), Make(A->Nc, A->Nc)};
  MexCallResult r = mex_run([&] { NUMBRA_SVD(d.U.get(), d.S.get(), d.V.get(), A, 0); });
  EXPECT_FALSE(r.failed) << r.printed;
  return d;
}

int rank_of(const NUMBRA *A) {
  int rank = -1;
  MexCallResult r = mex_run([&] { rank = NUMBRA_RANK(A); });
  EXPECT_FALSE(r.failed) << r.printed;
  return rank;
}

struct ShapeCase {
  const char *name;
  int m, n, rank; // rank < min(m, n) makes an exactly rank-deficient matrix
};

const ShapeCase kShapes[] = {
    {"one_by_one", 1, 1, 1}, {"column", 4, 1, 1},  {"row", 1, 4, 1},
    {"tall", 6, 3, 3},       {"square", 5, 5, 5},  {"wide", 3, 6, 3},
    {"big_tall", 15, 9, 9},  {"big_wide", 8, 14, 8},
    {"rank2_tall", 7, 4, 2}, {"rank2_square", 6, 6, 2}, {"rank1_wide", 3, 5, 1},
};

class PseudoInverseShapes : public ::testing::TestWithParam<ShapeCase> {};

Matrix case_matrix(const ShapeCase &sc) {
  int p = sc.m < sc.n ? sc.m : sc.n;
  unsigned seed = 500u + unsigned(sc.m * 17 + sc.n);
  return sc.rank < p ? low_rank_matrix(sc.m, sc.n, sc.rank, seed) : random_matrix(sc.m, sc.n, seed);
}

// The four Penrose conditions, each scaled by the size and the norms.
TEST_P(PseudoInverseShapes, SatisfiesThePenroseConditions) {
  const ShapeCase &sc = GetParam();
  Matrix holder = case_matrix(sc), A0 = clone(holder.get());
  NUMBRA *A = holder.get();
  Matrix pinv = pseudoinverse_of(A);
  const NUMBRA *X = pinv.get();
  ASSERT_EQ(X->Nl, sc.n);
  ASSERT_EQ(X->Nc, sc.m);
  for (int e = 0; e < sc.m * sc.n; ++e) EXPECT_EQ(A->Data[e], A0->Data[e]) << "pA is only read";
  const double big = sc.m > sc.n ? sc.m : sc.n;
  const double nA = frobenius(A), nX = frobenius(X);
  const double unit = big * kEps * nA * nX; // relative size of one rounding error in A X
  EXPECT_LT(penrose_axa(A, X) / (unit * nA), 50.0) << "A X A = A";
  EXPECT_LT(penrose_axa(X, A) / (unit * nX), 50.0) << "X A X = X";
  EXPECT_LT(asymmetry(A, X) / unit, 50.0) << "A X symmetric";
  EXPECT_LT(asymmetry(X, A) / unit, 50.0) << "X A symmetric";
  EXPECT_EQ(rank_of(A), sc.rank);
}

// Without a result record pA becomes its own n x m pseudo-inverse, the same
// numbers as with a result record; the work record keeps W+ U' (n x m).
TEST_P(PseudoInverseShapes, WithoutResultRecordReplacesTheInput) {
  const ShapeCase &sc = GetParam();
  Matrix A = case_matrix(sc);
  Matrix X = pseudoinverse_of(A.get());
  Matrix dummy = Make(sc.m, sc.n);
  ASSERT_FALSE(run_pseudoinverse(nullptr, A.get(), dummy.get()).failed);
  ASSERT_EQ(A->Nl, sc.n);
  ASSERT_EQ(A->Nc, sc.m);
  for (int e = 0; e < sc.m * sc.n; ++e) EXPECT_EQ(A->Data[e], X->Data[e]);
  EXPECT_EQ(dummy->Nl, sc.n);
  EXPECT_EQ(dummy->Nc, sc.m);
}

INSTANTIATE_TEST_SUITE_P(Table, PseudoInverseShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(PseudoInverse, DiagonalInvertsEachValue) {
  Matrix A = Make(2, 2, {2, 0, 0, 4});
  EXPECT_EQ(Rows(pseudoinverse_of(A.get())), Shaped(2, 2, {0.5, 0, 0, 0.25}));
}

TEST(PseudoInverse, ZeroMatrixGivesTransposedZeros) {
  for (auto shape : {std::pair<int, int>{3, 2}, {2, 3}, {1, 1}}) {
    const std::vector<double> zeros(size_t(shape.first * shape.second), 0.0);
    Matrix A = Make(shape.first, shape.second, zeros);
    EXPECT_EQ(Rows(pseudoinverse_of(A.get())), Shaped(shape.second, shape.first, zeros));
    EXPECT_EQ(rank_of(A.get()), 0);
  }
}

// For full column rank the pseudo-inverse is (A'A)^-1 A', here from the 2 x 2
// closed form in long double.
TEST(PseudoInverse, FullColumnRankEqualsNormalEquations) {
  Matrix holder = Make(3, 2, {1, 2, 3, 4, 5, 7});
  NUMBRA *A = holder.get();
  Matrix pinv = pseudoinverse_of(A);
  const NUMBRA *X = pinv.get();
  int r, c;
  std::vector<long double> ata = product(A, true, A, false, &r, &c);
  long double det = ata[0] * ata[3] - ata[1] * ata[2];
  long double inv[4] = {ata[3] / det, -ata[1] / det, -ata[2] / det, ata[0] / det};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      long double ref = inv[i - 1] * at(A, j, 1) + inv[i - 1 + 2] * at(A, j, 2);
      EXPECT_NEAR(at(X, i, j), double(ref), 64 * kEps * std::fabs(double(ref)) + 1e-15);
    }
}

// A value between the two tolerances counts for the rank but is dropped from
// the pseudo-inverse; below both it is dropped from both.
TEST(PseudoInverse, TheTwoTolerancesOnNearlySingularDiagonals) {
  Matrix A = Make(2, 2, {1, 0, 0, 1e-15});
  EXPECT_EQ(rank_of(A.get()), 2);
  EXPECT_EQ(Rows(pseudoinverse_of(A.get())), Shaped(2, 2, {1, 0, 0, 0}));
  at(A.get(), 2, 2) = 1e-17;
  EXPECT_EQ(rank_of(A.get()), 1);
}

// A singular value exactly at the tolerance (1e-16 * 2 for the rank, 1e-12 * 2
// for the pseudo-inverse of a 2 x 2 with largest value 1) is dropped; the next
// double above it is kept.  Diagonal inputs decompose exactly.
TEST(PseudoInverse, ValueExactlyAtToleranceIsDropped) {
  const double rank_tol = 1e-16 * (2.0 * 1.0), pinv_tol = 1e-12 * (2.0 * 1.0);
  Matrix A = Make(2, 2, {1, 0, 0, rank_tol});
  EXPECT_EQ(rank_of(A.get()), 1);
  at(A.get(), 2, 2) = std::nextafter(rank_tol, 1.0);
  EXPECT_EQ(rank_of(A.get()), 2);
  at(A.get(), 2, 2) = pinv_tol;
  EXPECT_EQ(at(pseudoinverse_of(A.get()).get(), 2, 2), 0.0);
  at(A.get(), 2, 2) = std::nextafter(pinv_tol, 1.0);
  EXPECT_EQ(at(pseudoinverse_of(A.get()).get(), 2, 2), 1.0 / std::nextafter(pinv_tol, 1.0));
}

// Both tolerances are factor * (max(m, n) * wmax), the product in brackets
// rounded first: for a 3 x 2 diag(w, v) with a w where the other grouping
// rounds differently, a v exactly at the tolerance is dropped and the next
// double above it kept.  diag(w, v) decomposes exactly.
TEST(PseudoInverse, TolerancesRoundTheSizeTimesTheLargestValueFirst) {
  for (double factor : {1e-12, 1e-16}) {
    SCOPED_TRACE(factor);
    double w = 1.0;
    while (factor * (3.0 * w) == (factor * 3.0) * w) w = std::nextafter(w + 0.001, 2.0);
    const double tol = factor * (3.0 * w);
    for (double v : {tol, std::nextafter(tol, 1.0)}) {
      Matrix A = Make(3, 2, {w, 0, 0, v, 0, 0});
      Decomposition d = decompose(A.get());
      ASSERT_EQ(Rows(d.S.get()), Shaped(2, 2, {w, 0, 0, v})) << "the values come out exactly";
      const bool kept = v > tol;
      if (factor == 1e-12) {
        EXPECT_EQ(at(pseudoinverse_of(A.get()).get(), 2, 2), kept ? 1.0 / v : 0.0) << "v = " << v;
      } else {
        EXPECT_EQ(rank_of(A.get()), kept ? 2 : 1) << "v = " << v;
      }
    }
  }
}

TEST(Rank, IdentitiesAndTheOneToNineMatrix) {
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(rank_of(Identity(n).get()), n);
  }
  Matrix A = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(rank_of(A.get()), 2);
  EXPECT_EQ(Rows(A), Shaped(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})); // not changed
}

TEST(Rank, FromAGivenDecompositionCountsSignedValues) {
  Matrix U = Make(4, 3), V = Make(3, 3), W = Make(3, 3, {-5, 0, 0, 0, 1, 0, 0, 0, 1e-17});
  int rank = -1;
  ASSERT_FALSE(mex_run([&] { rank = NUMBRA_RANK_FROM_SVD(U.get(), W.get(), V.get()); }).failed);
  EXPECT_EQ(rank, 1) << "the largest is taken signed (1), tolerance 4e-16";
}

// ---- Left pseudo-inverse and its derivative -------------------------------

struct LeftCase {
  int m, n;
};

const LeftCase kLeftShapes[] = {{3, 2}, {5, 3}, {4, 4}, {8, 3}, {2, 1}};

// pSpinv = (S'S)^-1 S' for S(x) = S0 + x S1.
void left_pseudoinverse_at(NUMBRA *Spinv, const NUMBRA *S0, const NUMBRA *S1, double x) {
  Matrix S = Make(S0->Nl, S0->Nc), work = Make(S0->Nc, S0->Nc);
  for (int e = 0; e < S0->Nl * S0->Nc; ++e) S->Data[e] = S0->Data[e] + x * S1->Data[e];
  MexCallResult r = mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv, S.get(), work.get()); });
  EXPECT_FALSE(r.failed) << r.printed;
}

TEST(LeftPseudoInverse, IsALeftInverseAndTheWorkHoldsTheInverseGram) {
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    Matrix S = random_matrix(lc.m, lc.n, 40u + unsigned(lc.m));
    Matrix Spinv = Make(lc.n, lc.m), work = Make(lc.n, lc.n), G = Make(lc.n, lc.n);
    ASSERT_FALSE(mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv.get(), S.get(), work.get()); }).failed);
    int r, c;
    std::vector<long double> ps = product(Spinv.get(), false, S.get(), false, &r, &c);
    std::vector<long double> gw = product(S.get(), true, S.get(), false, &r, &c);
    for (int e = 0; e < lc.n * lc.n; ++e) G->Data[e] = double(gw[size_t(e)]);
    std::vector<long double> gi = product(G.get(), false, work.get(), false, &r, &c);
    const double tol = 100.0 * lc.m * kEps * frobenius(S.get()) * frobenius(Spinv.get());
    for (int i = 0; i < lc.n; ++i)
      for (int j = 0; j < lc.n; ++j) {
        EXPECT_NEAR(double(ps[size_t(i + j * lc.n)]), i == j ? 1.0 : 0.0, tol) << "S+ S = I";
        EXPECT_NEAR(double(gi[size_t(i + j * lc.n)]), i == j ? 1.0 : 0.0, tol) << "work = (S'S)^-1";
      }
    Matrix X = pseudoinverse_of(S.get());
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_NEAR(Spinv->Data[e], X->Data[e], tol) << "equals A+";
  }
}

/* The result and the two work records of a derivative of an m x n S. */
struct DerivativeRecords {
  Matrix result; /* n x m */
  Matrix work1;  /* max(m, n) squared */
  Matrix work2;  /* n x m */
};

DerivativeRecords derivative_records(int m, int n) {
  int big = m > n ? m : n;
  return {Make(n, m), Make(big, big), Make(n, m)};
}

MexCallResult run_derivative(DerivativeRecords &d, NUMBRA *dS, NUMBRA *S, NUMBRA *Spinv) {
  return mex_run([&] {
    NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(d.result.get(), dS, S, Spinv, d.work1.get(), d.work2.get());
  });
}

// dS+/dx at x0 against (S+(x0 + h) - S+(x0 - h)) / (2 h): the difference has
// a truncation error of order h^2 and a rounding error of order eps / h.
TEST(DerivativeLeftPseudoInverse, AgreesWithACentralFiniteDifference) {
  const double x0 = 0.3, h = 1e-5;
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    Matrix S0 = random_matrix(lc.m, lc.n, 71u + unsigned(lc.n)), S1 = random_matrix(lc.m, lc.n, 83u);
    Matrix S = Make(lc.m, lc.n), Spinv = Make(lc.n, lc.m), plus = Make(lc.n, lc.m), minus = Make(lc.n, lc.m);
    for (int e = 0; e < lc.m * lc.n; ++e) S->Data[e] = S0->Data[e] + x0 * S1->Data[e];
    left_pseudoinverse_at(Spinv.get(), S0.get(), S1.get(), x0);
    DerivativeRecords d = derivative_records(lc.m, lc.n);
    ASSERT_FALSE(run_derivative(d, S1.get(), S.get(), Spinv.get()).failed);
    ASSERT_EQ(d.result->Nl, lc.n);
    ASSERT_EQ(d.result->Nc, lc.m);
    left_pseudoinverse_at(plus.get(), S0.get(), S1.get(), x0 + h);
    left_pseudoinverse_at(minus.get(), S0.get(), S1.get(), x0 - h);
    const double scale = frobenius(d.result.get());
    for (int e = 0; e < lc.n * lc.m; ++e) {
      double fd = (plus->Data[e] - minus->Data[e]) / (2.0 * h);
      EXPECT_NEAR(d.result->Data[e], fd, 1e-7 * scale) << "element " << e;
    }
  }
}

TEST(DerivativeLeftPseudoInverse, ZeroChangeAndScalingChange) {
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    Matrix S = random_matrix(lc.m, lc.n, 9u + unsigned(lc.m)), Spinv = Make(lc.n, lc.m);
    Matrix zero = Make(lc.m, lc.n), work = Make(lc.n, lc.n);
    for (int e = 0; e < lc.m * lc.n; ++e) zero->Data[e] = 0.0;
    ASSERT_FALSE(mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv.get(), S.get(), work.get()); }).failed);
    DerivativeRecords d = derivative_records(lc.m, lc.n);
    ASSERT_FALSE(run_derivative(d, zero.get(), S.get(), Spinv.get()).failed);
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_EQ(d.result->Data[e], 0.0);
    // S (1 + x) has the left pseudo-inverse S+ / (1 + x), derivative -S+ at 0.
    ASSERT_FALSE(run_derivative(d, S.get(), S.get(), Spinv.get()).failed);
    const double tol =
        100.0 * lc.m * kEps * frobenius(S.get()) * frobenius(Spinv.get()) * frobenius(Spinv.get());
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_NEAR(d.result->Data[e], -Spinv->Data[e], tol);
  }
}

// ---- Failure reports --------------------------------------------------------

TEST(PseudoInverseFailures, ChecksInOrderWithTheirTexts) {
  Matrix rows0 = Make(0, 2, {}, 1), cols0 = Make(2, 0, {}, 1), none = Make(0, 0, {}, 1);
  Matrix a32 = Make(3, 2, {1, 2, 3, 4, 5, 7}), a33 = Make(3, 3), a22 = Make(2, 2), a23 = Make(2, 3), a31 = Make(3, 1);
  Matrix small = Make(1, 5), big = Make(6, 6), big2 = Make(6, 6), twoByTwo = Make(2, 2), work = Make(3, 3);
  Matrix dependent = Make(3, 2, {1, 2, 2, 4, 3, 6}), Spinv = Make(2, 3);
  const char *pinv = "NUMBRA_PSEUDOINVERSE", *rank = "NUMBRA_RANK";
  const char *deriv = "NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE";
  // Shapes and capacities, checked before anything is written.
  ExpectFailures({
      {"pinv_no_rows", [&] { NUMBRA_PSEUDOINVERSE(big.get(), rows0.get(), big2.get()); }, "pA->Nl <= 0", pinv},
      {"pinv_no_columns", [&] { NUMBRA_PSEUDOINVERSE(big.get(), cols0.get(), big2.get()); }, "pA->Nc <= 0", pinv},
      {"pinv_rows_first", [&] { NUMBRA_PSEUDOINVERSE(big.get(), none.get(), big2.get()); }, "pA->Nl <= 0", pinv},
      {"pinv_small_work", [&] { NUMBRA_PSEUDOINVERSE(big.get(), a32.get(), small.get()); },
       "pMatDummy->MaxSize < pA->Nl*pA->Nc", pinv},
      {"rank_no_rows", [&] { NUMBRA_RANK(rows0.get()); }, "pMat->Nl==0", rank},
      {"rank_no_columns", [&] { NUMBRA_RANK(cols0.get()); }, "pMat->Nc==0", rank},
      {"rank_svd_no_rows", [&] { NUMBRA_RANK_FROM_SVD(a32.get(), rows0.get(), a22.get()); }, "pS->Nl==0", rank},
      {"rank_svd_no_columns", [&] { NUMBRA_RANK_FROM_SVD(a32.get(), cols0.get(), a22.get()); }, "pS->Nc==0", rank},
      {"left_rows", [&] { NUMBRA_LEFT_PSEUDOINVERSE(a33.get(), a32.get(), big.get()); }, "pSpinv->Nl!=pS->Nc", deriv},
      {"left_columns", [&] { NUMBRA_LEFT_PSEUDOINVERSE(a22.get(), a32.get(), big.get()); }, "pSpinv->Nc!=pS->Nl", deriv},
      {"derivative_rows",
       [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big.get(), a22.get(), a32.get(), a23.get(), big2.get(), a33.get()); },
       "pdSdx->Nl!=pS->Nl", deriv},
      {"derivative_columns",
       [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big.get(), a31.get(), a32.get(), a23.get(), big2.get(), a33.get()); },
       "pdSdx->Nc!=pS->Nc", deriv},
      {"derivative_pinv_rows",
       [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big.get(), a32.get(), a32.get(), a33.get(), big2.get(), a33.get()); },
       "pSpinv->Nl!=pS->Nc", deriv},
      {"derivative_pinv_columns",
       [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big.get(), a32.get(), a32.get(), a22.get(), big2.get(), a33.get()); },
       "pSpinv->Nc!=pS->Nl", deriv},
  }, {rows0.get(), cols0.get(), none.get(), a32.get(), a33.get(), a22.get(), a23.get(), a31.get(), small.get(),
      big.get(), big2.get()});

  // Found after the work has begun, whose products step their operands'
  // cursors: only the decomposed input stays as it was.
  ExpectFailures({
      // The result is resized only after the decomposition: its size is checked there.
      {"pinv_small_result", [&] { NUMBRA_PSEUDOINVERSE(twoByTwo.get(), a32.get(), work.get()); },
       "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
      // S'S of a matrix without full column rank is exactly singular: the
      // elimination reports it.
      {"left_rank_one", [&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv.get(), dependent.get(), big.get()); }, "1",
       "NUMBRA_GAUSSJORDAN: Singular matrix (step 2)"},
  }, {a32.get()});
}

} // namespace
