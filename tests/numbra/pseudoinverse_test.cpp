// Pseudo-inverse, numerical rank, left pseudo-inverse and its derivative:
// the Penrose conditions over a table of shapes, the two tolerances at their
// edges, the derivative against a central finite difference, and the
// failure reports.
#include "matrix_test_support.h"

namespace {

double &at(const NUMBRA *m, int r, int c) { return NUMBRA_ELEMENT(m, r, c); }

// A record of its own (freed with NUMBRA_FREE) holding the rows.
NUMBRA *from_rows(int m, int n, const std::vector<double> &rows) { return Make(m, n, rows).release(); }

NUMBRA *random_matrix(int m, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  NUMBRA *a = NUMBRA_ALLOC(m, n);
  for (int e = 0; e < m * n; ++e) a->Data[e] = uni(rng);
  return a;
}

// A m x n matrix of rank r: the product of random m x r and r x n factors.
NUMBRA *low_rank_matrix(int m, int n, int r, unsigned seed) {
  NUMBRA *left = random_matrix(m, r, seed), *right = random_matrix(r, n, seed + 1);
  NUMBRA *a = NUMBRA_ALLOC(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = 1; k <= r; ++k) s += at(left, i, k) * at(right, k, j);
      at(a, i, j) = s;
    }
  NUMBRA_FREE(left);
  NUMBRA_FREE(right);
  return a;
}

NUMBRA *clone(const NUMBRA *a) {
  NUMBRA *b = NUMBRA_ALLOC(a->Nl, a->Nc);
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

NUMBRA *pseudoinverse_of(NUMBRA *A) {
  NUMBRA *X = NUMBRA_ALLOC(A->Nc, A->Nl), *dummy = NUMBRA_ALLOC(A->Nl, A->Nc);
  MexCallResult r = run_pseudoinverse(X, A, dummy);
  EXPECT_FALSE(r.failed) << r.printed;
  NUMBRA_FREE(dummy);
  return X;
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

NUMBRA *case_matrix(const ShapeCase &sc) {
  int p = sc.m < sc.n ? sc.m : sc.n;
  unsigned seed = 500u + unsigned(sc.m * 17 + sc.n);
  return sc.rank < p ? low_rank_matrix(sc.m, sc.n, sc.rank, seed) : random_matrix(sc.m, sc.n, seed);
}

// The four Penrose conditions, each scaled by the size and the norms.
TEST_P(PseudoInverseShapes, SatisfiesThePenroseConditions) {
  const ShapeCase &sc = GetParam();
  NUMBRA *A = case_matrix(sc);
  NUMBRA *A0 = clone(A);
  NUMBRA *X = pseudoinverse_of(A);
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
  NUMBRA_FREE(A);
  NUMBRA_FREE(A0);
  NUMBRA_FREE(X);
}

// Without a result record pA becomes its own n x m pseudo-inverse, the same
// numbers as with a result record; the work record keeps W+ U' (n x m).
TEST_P(PseudoInverseShapes, WithoutResultRecordReplacesTheInput) {
  const ShapeCase &sc = GetParam();
  NUMBRA *A = case_matrix(sc);
  NUMBRA *X = pseudoinverse_of(A);
  NUMBRA *dummy = NUMBRA_ALLOC(sc.m, sc.n);
  ASSERT_FALSE(run_pseudoinverse(nullptr, A, dummy).failed);
  ASSERT_EQ(A->Nl, sc.n);
  ASSERT_EQ(A->Nc, sc.m);
  for (int e = 0; e < sc.m * sc.n; ++e) EXPECT_EQ(A->Data[e], X->Data[e]);
  EXPECT_EQ(dummy->Nl, sc.n);
  EXPECT_EQ(dummy->Nc, sc.m);
  NUMBRA_FREE(A);
  NUMBRA_FREE(X);
  NUMBRA_FREE(dummy);
}

INSTANTIATE_TEST_SUITE_P(Table, PseudoInverseShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(PseudoInverse, DiagonalInvertsEachValue) {
  NUMBRA *A = from_rows(2, 2, {2, 0, 0, 4});
  NUMBRA *X = pseudoinverse_of(A);
  EXPECT_EQ(Rows(X), Shaped(2, 2, {0.5, 0, 0, 0.25}));
  NUMBRA_FREE(A);
  NUMBRA_FREE(X);
}

TEST(PseudoInverse, ZeroMatrixGivesTransposedZeros) {
  for (auto shape : {std::pair<int, int>{3, 2}, {2, 3}, {1, 1}}) {
    const std::vector<double> zeros(size_t(shape.first * shape.second), 0.0);
    NUMBRA *A = from_rows(shape.first, shape.second, zeros);
    NUMBRA *X = pseudoinverse_of(A);
    EXPECT_EQ(Rows(X), Shaped(shape.second, shape.first, zeros));
    EXPECT_EQ(rank_of(A), 0);
    NUMBRA_FREE(A);
    NUMBRA_FREE(X);
  }
}

// For full column rank the pseudo-inverse is (A'A)^-1 A', here from the 2 x 2
// closed form in long double.
TEST(PseudoInverse, FullColumnRankEqualsNormalEquations) {
  NUMBRA *A = from_rows(3, 2, {1, 2, 3, 4, 5, 7});
  NUMBRA *X = pseudoinverse_of(A);
  int r, c;
  std::vector<long double> ata = product(A, true, A, false, &r, &c);
  long double det = ata[0] * ata[3] - ata[1] * ata[2];
  long double inv[4] = {ata[3] / det, -ata[1] / det, -ata[2] / det, ata[0] / det};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      long double ref = inv[i - 1] * at(A, j, 1) + inv[i - 1 + 2] * at(A, j, 2);
      EXPECT_NEAR(at(X, i, j), double(ref), 64 * kEps * std::fabs(double(ref)) + 1e-15);
    }
  NUMBRA_FREE(A);
  NUMBRA_FREE(X);
}

// A value between the two tolerances counts for the rank but is dropped from
// the pseudo-inverse; below both it is dropped from both.
TEST(PseudoInverse, TheTwoTolerancesOnNearlySingularDiagonals) {
  NUMBRA *A = from_rows(2, 2, {1, 0, 0, 1e-15});
  EXPECT_EQ(rank_of(A), 2);
  NUMBRA *X = pseudoinverse_of(A);
  EXPECT_EQ(Rows(X), Shaped(2, 2, {1, 0, 0, 0}));
  NUMBRA_FREE(X);
  at(A, 2, 2) = 1e-17;
  EXPECT_EQ(rank_of(A), 1);
  NUMBRA_FREE(A);
}

// A singular value exactly at the tolerance (1e-16 * 2 for the rank, 1e-12 * 2
// for the pseudo-inverse of a 2 x 2 with largest value 1) is dropped; the next
// double above it is kept.  Diagonal inputs decompose exactly.
TEST(PseudoInverse, ValueExactlyAtToleranceIsDropped) {
  const double rank_tol = 1e-16 * (2.0 * 1.0), pinv_tol = 1e-12 * (2.0 * 1.0);
  NUMBRA *A = from_rows(2, 2, {1, 0, 0, rank_tol});
  EXPECT_EQ(rank_of(A), 1);
  at(A, 2, 2) = std::nextafter(rank_tol, 1.0);
  EXPECT_EQ(rank_of(A), 2);
  at(A, 2, 2) = pinv_tol;
  NUMBRA *X = pseudoinverse_of(A);
  EXPECT_EQ(at(X, 2, 2), 0.0);
  NUMBRA_FREE(X);
  at(A, 2, 2) = std::nextafter(pinv_tol, 1.0);
  X = pseudoinverse_of(A);
  EXPECT_EQ(at(X, 2, 2), 1.0 / std::nextafter(pinv_tol, 1.0));
  NUMBRA_FREE(X);
  NUMBRA_FREE(A);
}

TEST(Rank, IdentitiesAndTheOneToNineMatrix) {
  for (int n = 1; n <= 6; ++n) {
    NUMBRA *I = NUMBRA_ALLOC(n, n);
    for (int e = 0; e < n * n; ++e) I->Data[e] = (e % (n + 1) == 0) ? 1.0 : 0.0;
    EXPECT_EQ(rank_of(I), n);
    NUMBRA_FREE(I);
  }
  NUMBRA *A = from_rows(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(rank_of(A), 2);
  EXPECT_EQ(Rows(A), Shaped(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})); // not changed
  NUMBRA_FREE(A);
}

TEST(Rank, FromAGivenDecompositionCountsSignedValues) {
  NUMBRA *U = NUMBRA_ALLOC(4, 3), *V = NUMBRA_ALLOC(3, 3);
  NUMBRA *W = from_rows(3, 3, {-5, 0, 0, 0, 1, 0, 0, 0, 1e-17});
  int rank = -1;
  ASSERT_FALSE(mex_run([&] { rank = NUMBRA_RANK_FROM_SVD(U, W, V); }).failed);
  EXPECT_EQ(rank, 1) << "the largest is taken signed (1), tolerance 4e-16";
  for (NUMBRA *x : {U, V, W}) NUMBRA_FREE(x);
}

// ---- Left pseudo-inverse and its derivative -------------------------------

struct LeftCase {
  int m, n;
};

const LeftCase kLeftShapes[] = {{3, 2}, {5, 3}, {4, 4}, {8, 3}, {2, 1}};

// pSpinv = (S'S)^-1 S' for S(x) = S0 + x S1.
void left_pseudoinverse_at(NUMBRA *Spinv, const NUMBRA *S0, const NUMBRA *S1, double x) {
  NUMBRA *S = NUMBRA_ALLOC(S0->Nl, S0->Nc), *work = NUMBRA_ALLOC(S0->Nc, S0->Nc);
  for (int e = 0; e < S0->Nl * S0->Nc; ++e) S->Data[e] = S0->Data[e] + x * S1->Data[e];
  MexCallResult r = mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv, S, work); });
  EXPECT_FALSE(r.failed) << r.printed;
  NUMBRA_FREE(S);
  NUMBRA_FREE(work);
}

TEST(LeftPseudoInverse, IsALeftInverseAndTheWorkHoldsTheInverseGram) {
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    NUMBRA *S = random_matrix(lc.m, lc.n, 40u + unsigned(lc.m));
    NUMBRA *Spinv = NUMBRA_ALLOC(lc.n, lc.m), *work = NUMBRA_ALLOC(lc.n, lc.n);
    ASSERT_FALSE(mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv, S, work); }).failed);
    int r, c;
    std::vector<long double> ps = product(Spinv, false, S, false, &r, &c);
    std::vector<long double> gw = product(S, true, S, false, &r, &c);
    NUMBRA *G = NUMBRA_ALLOC(lc.n, lc.n);
    for (int e = 0; e < lc.n * lc.n; ++e) G->Data[e] = double(gw[size_t(e)]);
    std::vector<long double> gi = product(G, false, work, false, &r, &c);
    const double tol = 100.0 * lc.m * kEps * frobenius(S) * frobenius(Spinv);
    for (int i = 0; i < lc.n; ++i)
      for (int j = 0; j < lc.n; ++j) {
        EXPECT_NEAR(double(ps[size_t(i + j * lc.n)]), i == j ? 1.0 : 0.0, tol) << "S+ S = I";
        EXPECT_NEAR(double(gi[size_t(i + j * lc.n)]), i == j ? 1.0 : 0.0, tol) << "work = (S'S)^-1";
      }
    NUMBRA *X = pseudoinverse_of(S);
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_NEAR(Spinv->Data[e], X->Data[e], tol) << "equals A+";
    for (NUMBRA *x : {S, Spinv, work, G, X}) NUMBRA_FREE(x);
  }
}

struct DerivativeRecords {
  NUMBRA *result, *work1, *work2;
};

DerivativeRecords derivative_records(int m, int n) {
  int big = m > n ? m : n;
  return {NUMBRA_ALLOC(n, m), NUMBRA_ALLOC(big, big), NUMBRA_ALLOC(n, m)};
}

void release(DerivativeRecords d) {
  NUMBRA_FREE(d.result);
  NUMBRA_FREE(d.work1);
  NUMBRA_FREE(d.work2);
}

MexCallResult run_derivative(DerivativeRecords d, NUMBRA *dS, NUMBRA *S, NUMBRA *Spinv) {
  return mex_run([&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(d.result, dS, S, Spinv, d.work1, d.work2); });
}

// dS+/dx at x0 against (S+(x0 + h) - S+(x0 - h)) / (2 h): the difference has
// a truncation error of order h^2 and a rounding error of order eps / h.
TEST(DerivativeLeftPseudoInverse, AgreesWithACentralFiniteDifference) {
  const double x0 = 0.3, h = 1e-5;
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    NUMBRA *S0 = random_matrix(lc.m, lc.n, 71u + unsigned(lc.n)), *S1 = random_matrix(lc.m, lc.n, 83u);
    NUMBRA *S = NUMBRA_ALLOC(lc.m, lc.n), *Spinv = NUMBRA_ALLOC(lc.n, lc.m);
    for (int e = 0; e < lc.m * lc.n; ++e) S->Data[e] = S0->Data[e] + x0 * S1->Data[e];
    left_pseudoinverse_at(Spinv, S0, S1, x0);
    DerivativeRecords d = derivative_records(lc.m, lc.n);
    ASSERT_FALSE(run_derivative(d, S1, S, Spinv).failed);
    ASSERT_EQ(d.result->Nl, lc.n);
    ASSERT_EQ(d.result->Nc, lc.m);
    NUMBRA *plus = NUMBRA_ALLOC(lc.n, lc.m), *minus = NUMBRA_ALLOC(lc.n, lc.m);
    left_pseudoinverse_at(plus, S0, S1, x0 + h);
    left_pseudoinverse_at(minus, S0, S1, x0 - h);
    const double scale = frobenius(d.result);
    for (int e = 0; e < lc.n * lc.m; ++e) {
      double fd = (plus->Data[e] - minus->Data[e]) / (2.0 * h);
      EXPECT_NEAR(d.result->Data[e], fd, 1e-7 * scale) << "element " << e;
    }
    for (NUMBRA *x : {S0, S1, S, Spinv, plus, minus}) NUMBRA_FREE(x);
    release(d);
  }
}

TEST(DerivativeLeftPseudoInverse, ZeroChangeAndScalingChange) {
  for (const LeftCase &lc : kLeftShapes) {
    SCOPED_TRACE(std::to_string(lc.m) + " x " + std::to_string(lc.n));
    NUMBRA *S = random_matrix(lc.m, lc.n, 9u + unsigned(lc.m)), *Spinv = NUMBRA_ALLOC(lc.n, lc.m);
    NUMBRA *zero = NUMBRA_ALLOC(lc.m, lc.n), *work = NUMBRA_ALLOC(lc.n, lc.n);
    for (int e = 0; e < lc.m * lc.n; ++e) zero->Data[e] = 0.0;
    ASSERT_FALSE(mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv, S, work); }).failed);
    DerivativeRecords d = derivative_records(lc.m, lc.n);
    ASSERT_FALSE(run_derivative(d, zero, S, Spinv).failed);
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_EQ(d.result->Data[e], 0.0);
    // S (1 + x) has the left pseudo-inverse S+ / (1 + x), derivative -S+ at 0.
    ASSERT_FALSE(run_derivative(d, S, S, Spinv).failed);
    const double tol = 100.0 * lc.m * kEps * frobenius(S) * frobenius(Spinv) * frobenius(Spinv);
    for (int e = 0; e < lc.n * lc.m; ++e) EXPECT_NEAR(d.result->Data[e], -Spinv->Data[e], tol);
    for (NUMBRA *x : {S, Spinv, zero, work}) NUMBRA_FREE(x);
    release(d);
  }
}

// ---- Failure reports --------------------------------------------------------

TEST(PseudoInverseFailures, ChecksInOrderWithTheirTexts) {
  // Records shaped as each case needs; all released at the end.
  NUMBRA *rows0 = NUMBRA_ALLOC(0, 2), *cols0 = NUMBRA_ALLOC(2, 0), *none = NUMBRA_ALLOC(0, 0);
  NUMBRA *a32 = from_rows(3, 2, {1, 2, 3, 4, 5, 7}), *a33 = NUMBRA_ALLOC(3, 3), *a22 = NUMBRA_ALLOC(2, 2);
  NUMBRA *a23 = NUMBRA_ALLOC(2, 3), *a31 = NUMBRA_ALLOC(3, 1), *small = NUMBRA_ALLOC(1, 5);
  NUMBRA *big = NUMBRA_ALLOC(6, 6), *big2 = NUMBRA_ALLOC(6, 6);
  NUMBRA *dependent = from_rows(3, 2, {1, 2, 2, 4, 3, 6});
  const char *pinv = "NUMBRA_PSEUDOINVERSE", *rank = "NUMBRA_RANK";
  const char *deriv = "NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE";
  const FailureCase cases[] = {
      {"pinv_no_rows", [&] { NUMBRA_PSEUDOINVERSE(big, rows0, big2); }, "pA->Nl <= 0", pinv},
      {"pinv_no_columns", [&] { NUMBRA_PSEUDOINVERSE(big, cols0, big2); }, "pA->Nc <= 0", pinv},
      {"pinv_rows_first", [&] { NUMBRA_PSEUDOINVERSE(big, none, big2); }, "pA->Nl <= 0", pinv},
      {"pinv_small_work", [&] { NUMBRA_PSEUDOINVERSE(big, a32, small); }, "pMatDummy->MaxSize < pA->Nl*pA->Nc", pinv},
      {"rank_no_rows", [&] { NUMBRA_RANK(rows0); }, "pMat->Nl==0", rank},
      {"rank_no_columns", [&] { NUMBRA_RANK(cols0); }, "pMat->Nc==0", rank},
      {"rank_svd_no_rows", [&] { NUMBRA_RANK_FROM_SVD(a32, rows0, a22); }, "pS->Nl==0", rank},
      {"rank_svd_no_columns", [&] { NUMBRA_RANK_FROM_SVD(a32, cols0, a22); }, "pS->Nc==0", rank},
      {"left_rows", [&] { NUMBRA_LEFT_PSEUDOINVERSE(a33, a32, big); }, "pSpinv->Nl!=pS->Nc", deriv},
      {"left_columns", [&] { NUMBRA_LEFT_PSEUDOINVERSE(a22, a32, big); }, "pSpinv->Nc!=pS->Nl", deriv},
      {"derivative_rows", [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big, a22, a32, a23, big2, a33); },
       "pdSdx->Nl!=pS->Nl", deriv},
      {"derivative_columns", [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big, a31, a32, a23, big2, a33); },
       "pdSdx->Nc!=pS->Nc", deriv},
      {"derivative_pinv_rows", [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big, a32, a32, a33, big2, a33); },
       "pSpinv->Nl!=pS->Nc", deriv},
      {"derivative_pinv_columns",
       [&] { NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(big, a32, a32, a22, big2, a33); }, "pSpinv->Nc!=pS->Nl", deriv},
  };
  for (const FailureCase &fc : cases) {
    SCOPED_TRACE(fc.name);
    for (int e = 0; e < 36; ++e) big->Data[e] = -7.0;
    MexCallResult r = mex_run(fc.call);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.printed, Warning(fc.condition, fc.operation));
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_EQ(big->Nl, 6) << "results keep their shape";
    for (int e = 0; e < 36; ++e) EXPECT_EQ(big->Data[e], -7.0) << "and their elements";
  }
  // S'S of a matrix without full column rank is exactly singular: the
  // elimination reports it.
  NUMBRA *Spinv = NUMBRA_ALLOC(2, 3);
  MexCallResult r = mex_run([&] { NUMBRA_LEFT_PSEUDOINVERSE(Spinv, dependent, big); });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed.rfind("\n*** Warning ( 1 ) in function NUMBRA_GAUSSJORDAN: Singular matrix (step ", 0), 0u)
      << r.printed;
  for (NUMBRA *x : {rows0, cols0, none, a32, a33, a22, a23, a31, small, big, big2, dependent, Spinv})
    NUMBRA_FREE(x);
}

} // namespace
