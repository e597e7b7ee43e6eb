// Singular value decomposition: properties over a table of shapes and matrix
// kinds, the exact small cases, the sort, in-place use, not-a-number input and
// the failure reports; the hypotenuse it is built on.
#include "matrix_test_support.h"

namespace {

double &at(const NUMBRA *m, int r, int c) { return NUMBRA_ELEMENT(m, r, c); }

// A record of its own (freed with NUMBRA_FREE) holding the rows.
NUMBRA *from_rows(int m, int n, const std::vector<double> &rows) { return Make(m, n, rows).release(); }

NUMBRA *clone(const NUMBRA *a) {
  NUMBRA *b = NUMBRA_ALLOC(a->Nl, a->Nc);
  for (int e = 0; e < a->Nl * a->Nc; ++e) b->Data[e] = a->Data[e];
  return b;
}

bool same_bits(const NUMBRA *a, const NUMBRA *b) {
  if (a->Nl != b->Nl || a->Nc != b->Nc) return false;
  for (int e = 0; e < a->Nl * a->Nc; ++e)
    if (!(a->Data[e] == b->Data[e] && std::signbit(a->Data[e]) == std::signbit(b->Data[e])))
      return false;
  return true;
}

double frobenius(const NUMBRA *a) {
  double s = 0.0;
  for (int e = 0; e < a->Nl * a->Nc; ++e) s += a->Data[e] * a->Data[e];
  return std::sqrt(s);
}

// ||U S V' - A||_F, summed in long double so the check measures the factors.
double reconstruction_error(const NUMBRA *U, const NUMBRA *S, const NUMBRA *V, const NUMBRA *A) {
  long double sum = 0.0L;
  for (int r = 1; r <= A->Nl; ++r)
    for (int c = 1; c <= A->Nc; ++c) {
      long double x = 0.0L;
      for (int k = 1; k <= S->Nl; ++k) x += (long double)at(U, r, k) * at(S, k, k) * at(V, c, k);
      long double d = x - at(A, r, c);
      sum += d * d;
    }
  return std::sqrt((double)sum);
}

// ||Q'Q - I||_F over the columns of Q.
double orthogonality_error(const NUMBRA *Q) {
  long double sum = 0.0L;
  for (int p = 1; p <= Q->Nc; ++p)
    for (int q = 1; q <= Q->Nc; ++q) {
      long double x = (p == q) ? -1.0L : 0.0L;
      for (int r = 1; r <= Q->Nl; ++r) x += (long double)at(Q, r, p) * at(Q, r, q);
      sum += x * x;
    }
  return std::sqrt((double)sum);
}

// The kinds of test matrix; each knows its singular values where it is built from them.
enum Kind { kRandom, kRankDeficient, kZero, kDiagonalSigned, kGraded, kNearlySingular, kHuge, kTiny };

// Applies `count` random plane rotations to the rows and the columns of a:
// an orthogonal change of basis on both sides that keeps the singular values.
void scramble(NUMBRA *a, std::mt19937 &rng, int count) {
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  for (int t = 0; t < count; ++t) {
    double th = angle(rng), c = std::cos(th), s = std::sin(th);
    if (a->Nl > 1) {
      int p = 1 + int(rng() % unsigned(a->Nl)), q = 1 + int(rng() % unsigned(a->Nl));
      if (p != q)
        for (int col = 1; col <= a->Nc; ++col) {
          double x = at(a, p, col), y = at(a, q, col);
          at(a, p, col) = c * x - s * y;
          at(a, q, col) = s * x + c * y;
        }
    }
    if (a->Nc > 1) {
      int p = 1 + int(rng() % unsigned(a->Nc)), q = 1 + int(rng() % unsigned(a->Nc));
      if (p != q)
        for (int row = 1; row <= a->Nl; ++row) {
          double x = at(a, row, p), y = at(a, row, q);
          at(a, row, p) = c * x - s * y;
          at(a, row, q) = s * x + c * y;
        }
    }
  }
}

// An m x n matrix of the kind; `sigma` receives its singular values in
// non-increasing order when the kind fixes them (else it stays empty).
NUMBRA *make_matrix(Kind kind, int m, int n, unsigned seed, std::vector<double> *sigma) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  NUMBRA *a = NUMBRA_ALLOC(m, n);
  const int p = m < n ? m : n;
  sigma->clear();
  for (int e = 0; e < m * n; ++e) a->Data[e] = 0.0;
  switch (kind) {
  case kRandom:
  case kHuge:
  case kTiny: {
    double scale = kind == kHuge ? 1e100 : kind == kTiny ? 1e-100 : 1.0;
    for (int e = 0; e < m * n; ++e) a->Data[e] = scale * uni(rng);
    break;
  }
  case kRankDeficient: { // product of m x 2 and 2 x n random factors: rank 2
    std::vector<double> left(size_t(m) * 2), right(size_t(2) * n);
    for (double &x : left) x = uni(rng);
    for (double &x : right) x = uni(rng);
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c)
        at(a, r, c) = left[size_t(r - 1)] * right[size_t(2 * (c - 1))] +
                      left[size_t(m + r - 1)] * right[size_t(2 * (c - 1) + 1)];
    break;
  }
  case kZero:
    for (int i = 0; i < n; ++i) sigma->push_back(0.0);
    break;
  case kDiagonalSigned: // diagonal entries of both signs and unordered magnitudes
    for (int i = 1; i <= p; ++i) at(a, i, i) = (i % 2 ? -1.0 : 1.0) * (1.0 + double((i * 7) % p));
    break;
  case kGraded:
  case kNearlySingular:
    for (int i = 1; i <= p; ++i) {
      double s = kind == kGraded ? std::pow(10.0, -8.0 * (i - 1) / (p > 1 ? p - 1 : 1))
                                : (i == p ? 1e-13 : 1.0 + 1.0 / i);
      at(a, i, i) = s;
      sigma->push_back(s);
    }
    for (int i = p; i < n; ++i) sigma->push_back(0.0);
    std::sort(sigma->begin(), sigma->end(), [](double x, double y) { return x > y; });
    scramble(a, rng, 4 * (m + n));
    break;
  }
  return a;
}

struct ShapeCase {
  const char *name;
  Kind kind;
  int m;
  int n;
};

const ShapeCase kShapes[] = {
    {"one_by_one", kRandom, 1, 1},        {"row", kRandom, 1, 5},
    {"column", kRandom, 5, 1},            {"tall", kRandom, 6, 3},
    {"square", kRandom, 4, 4},            {"wide", kRandom, 3, 6},
    {"square_8", kRandom, 8, 8},          {"tall_12x7", kRandom, 12, 7},
    {"wide_7x12", kRandom, 7, 12},        {"square_20", kRandom, 20, 20},
    {"two_by_three", kRandom, 2, 3},      {"rank2_tall", kRankDeficient, 6, 4},
    {"rank2_wide", kRankDeficient, 4, 7}, {"rank2_square", kRankDeficient, 5, 5},
    {"zero_tall", kZero, 3, 2},           {"zero_wide", kZero, 2, 3},
    {"diagonal_signed", kDiagonalSigned, 5, 5}, {"diagonal_signed_wide", kDiagonalSigned, 3, 5},
    {"graded_tall", kGraded, 9, 6},       {"graded_wide", kGraded, 6, 9},
    {"nearly_singular", kNearlySingular, 5, 5}, {"nearly_singular_tall", kNearlySingular, 7, 4},
    {"huge", kHuge, 5, 4},                {"tiny", kTiny, 4, 5},
};

class SvdShapes : public ::testing::TestWithParam<ShapeCase> {};

struct Decomposition {
  NUMBRA *U, *S, *V;
};

Decomposition decompose(const NUMBRA *A, int flag) {
  int m = A->Nl, n = A->Nc;
  Decomposition d{NUMBRA_ALLOC(m, n), NUMBRA_ALLOC(n, n), NUMBRA_ALLOC(n, n)};
  MexCallResult r = mex_run([&] { NUMBRA_SVD(d.U, d.S, d.V, A, flag); });
  EXPECT_FALSE(r.failed) << r.printed;
  return d;
}

void release(Decomposition d) {
  NUMBRA_FREE(d.U);
  NUMBRA_FREE(d.S);
  NUMBRA_FREE(d.V);
}

TEST_P(SvdShapes, FactorsRebuildTheInputAndAreOrthogonal) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  NUMBRA *A = make_matrix(sc.kind, sc.m, sc.n, 1234u + unsigned(sc.m * 31 + sc.n), &sigma);
  NUMBRA *A0 = clone(A);
  const int m = sc.m, n = sc.n, big = m > n ? m : n;
  const double normA = frobenius(A);
  for (int flag : {0, 1}) {
    SCOPED_TRACE("sort flag " + std::to_string(flag));
    Decomposition d = decompose(A, flag);
    EXPECT_TRUE(same_bits(A, A0)) << "the input is only read";
    ASSERT_EQ(d.U->Nl, m);
    ASSERT_EQ(d.U->Nc, n);
    ASSERT_EQ(d.S->Nl, n);
    ASSERT_EQ(d.V->Nc, n);

    double residual = reconstruction_error(d.U, d.S, d.V, A);
    if (normA == 0.0)
      EXPECT_EQ(residual, 0.0);
    else
      EXPECT_LT(residual / (big * kEps * normA), 4.0);
    EXPECT_LT(orthogonality_error(d.V) / (n * kEps), 4.0) << "V is orthogonal";
    if (m >= n) {
      EXPECT_LT(orthogonality_error(d.U) / (m * kEps), 4.0) << "U has orthonormal columns";
    }

    int zeros = 0;
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) {
        if (r != c) {
          EXPECT_EQ(at(d.S, r, c), 0.0) << "S is diagonal";
          continue;
        }
        EXPECT_GE(at(d.S, r, r), 0.0) << "singular value " << r;
        if (at(d.S, r, r) <= big * kEps * normA) ++zeros;
        if (flag == 1 && r > 1) {
          EXPECT_LE(at(d.S, r, r), at(d.S, r - 1, r - 1)) << "non-increasing";
        }
      }
    EXPECT_GE(zeros, n - m) << "a wide matrix has at least n - m zero singular values";

    if (!sigma.empty() && flag == 1) {
      const double tol = 8.0 * big * kEps * sigma[0];
      for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(at(d.S, i, i), sigma[size_t(i - 1)], tol) << "singular value " << i;
    }
    release(d);
  }
  NUMBRA_FREE(A);
  NUMBRA_FREE(A0);
}

// The sort moves each singular value together with its own columns: every
// sorted triple (value, column of U, column of V) is a bit-exact copy of one
// unsorted triple, each used once.
TEST_P(SvdShapes, SortPermutesValuesAndColumnsAlike) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  NUMBRA *A = make_matrix(sc.kind, sc.m, sc.n, 99u + unsigned(sc.n), &sigma);
  Decomposition plain = decompose(A, 0);
  Decomposition sorted = decompose(A, 1);
  const int m = sc.m, n = sc.n;
  std::vector<bool> used(size_t(n) + 1, false);
  for (int j = 1; j <= n; ++j) {
    bool found = false;
    for (int p = 1; p <= n && !found; ++p) {
      if (used[size_t(p)] || at(plain.S, p, p) != at(sorted.S, j, j)) continue;
      bool columns_equal = true;
      for (int r = 1; r <= m; ++r) columns_equal = columns_equal && at(plain.U, r, p) == at(sorted.U, r, j);
      for (int r = 1; r <= n; ++r) columns_equal = columns_equal && at(plain.V, r, p) == at(sorted.V, r, j);
      if (columns_equal) used[size_t(p)] = found = true;
    }
    EXPECT_TRUE(found) << "sorted column " << j << " is no unsorted column";
  }
  release(plain);
  release(sorted);
  NUMBRA_FREE(A);
}

TEST_P(SvdShapes, InPlaceEqualsSeparateRecord) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  NUMBRA *A = make_matrix(sc.kind, sc.m, sc.n, 7u, &sigma);
  for (int flag : {0, 1}) {
    Decomposition d = decompose(A, flag);
    NUMBRA *inplace = clone(A);
    NUMBRA *S = NUMBRA_ALLOC(sc.n, sc.n), *V = NUMBRA_ALLOC(sc.n, sc.n);
    EXPECT_FALSE(mex_run([&] { NUMBRA_SVD(inplace, S, V, inplace, flag); }).failed);
    EXPECT_TRUE(same_bits(inplace, d.U));
    EXPECT_TRUE(same_bits(S, d.S));
    EXPECT_TRUE(same_bits(V, d.V));
    NUMBRA_FREE(inplace);
    NUMBRA_FREE(S);
    NUMBRA_FREE(V);
    release(d);
  }
  NUMBRA_FREE(A);
}

INSTANTIATE_TEST_SUITE_P(Table, SvdShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase> &info) {
                           return std::string(info.param.name);
                         });

// Small inputs whose factors follow by hand, each with the sort flag it is
// run with; matrices are written row by row.
struct ExactCase {
  const char *name;
  int m, n, flag;
  std::vector<double> a, u, s, v;
};

const ExactCase kExact[] = {
    {"minus_three", 1, 1, 0, {-3}, {-1}, {3}, {1}},
    // Phase 3 leaves ones on U's diagonal; V is the identity.
    {"zero_3x2", 3, 2, 0, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}},
    // Two equal values: the heap moves exchange them with their columns
    // (the sort is not stable).
    {"zero_3x2_sorted", 3, 2, 1, {0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}},
    // A zero leading entry reflects as a positive one: g = -sgn(0) * 3, so
    // w(1) = -3 is made positive by negating V.
    {"zero_leading_entry", 2, 1, 0, {0, 3}, {0, -1}, {3}, {-1}},
    // Each value stays where its entry was; U = -I, and V differs from U in
    // the sign of the column whose entry was negative.  Flag 2 does not sort.
    {"signed_diagonal", 3, 3, 0, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {-1, 0, 0, 0, -1, 0, 0, 0, -1},
     {1, 0, 0, 0, 3, 0, 0, 0, 2}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
    {"signed_diagonal_flag_2", 3, 3, 2, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {-1, 0, 0, 0, -1, 0, 0, 0, -1},
     {1, 0, 0, 0, 3, 0, 0, 0, 2}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
    // Sorted: columns (2, 3, 1) of the unsorted U and V.
    {"signed_diagonal_sorted", 3, 3, 1, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {0, 0, -1, -1, 0, 0, 0, -1, 0},
     {3, 0, 0, 0, 2, 0, 0, 0, 1}, {0, 0, -1, 1, 0, 0, 0, -1, 0}},
    // diag(5, 1, 1): the root 5 sinks past two equal children into the left
    // one's place, so the two ones come out with their columns exchanged.
    {"tied_values_sorted", 3, 3, 1, {5, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, -1, 0, -1, 0},
     {5, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, -1, 0, -1, 0}},
};

TEST(SvdExact, FactorsOfSmallCases) {
  for (const ExactCase &ec : kExact) {
    SCOPED_TRACE(ec.name);
    NUMBRA *A = from_rows(ec.m, ec.n, ec.a);
    Decomposition d = decompose(A, ec.flag);
    EXPECT_EQ(Rows(d.U), Shaped(ec.m, ec.n, ec.u));
    EXPECT_EQ(Rows(d.S), Shaped(ec.n, ec.n, ec.s));
    EXPECT_EQ(Rows(d.V), Shaped(ec.n, ec.n, ec.v));
    release(d);
    NUMBRA_FREE(A);
  }
}

// A not-a-number is negligible, so the iteration ends instead of failing or
// scanning past the first row; the NaN shows up in the factors.
TEST(SvdExact, NotANumberInputEndsWithoutFailure) {
  for (double bad : {NAN, INFINITY}) {
    NUMBRA *A = from_rows(3, 3, {1, 2, 3, 4, bad, 6, 7, 8, 10});
    NUMBRA *U = NUMBRA_ALLOC(3, 3), *S = NUMBRA_ALLOC(3, 3), *V = NUMBRA_ALLOC(3, 3);
    MexCallResult r = mex_run([&] { NUMBRA_SVD(U, S, V, A, 1); });
    EXPECT_FALSE(r.failed) << r.printed;
    bool any_nan = false;
    for (int e = 0; e < 9; ++e) any_nan = any_nan || std::isnan(U->Data[e]) || std::isnan(S->Data[e]);
    EXPECT_TRUE(any_nan);
    for (NUMBRA *x : {A, U, S, V}) NUMBRA_FREE(x);
  }
}

struct ShapeFailureCase {
  const char *name;
  int m, n;             // shape of the input
  int capU, capS, capV; // capacities of the output records
  const char *condition; // expected report
  const char *operation;
};

const ShapeFailureCase kFailures[] = {
    {"no_rows", 0, 3, 9, 9, 9, "pMat->Nl <= 0", "NUMBRA_SVD"},
    {"no_columns", 3, 0, 9, 9, 9, "pMat->Nc <= 0", "NUMBRA_SVD"},
    {"no_rows_first", 0, 0, 9, 9, 9, "pMat->Nl <= 0", "NUMBRA_SVD"},
    {"small_u", 3, 2, 5, 4, 4, "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
    {"small_s", 3, 2, 6, 3, 4, "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
    {"small_v", 2, 3, 6, 9, 8, "pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE"},
};

TEST(SvdFailures, ReportedBeforeAnyElementChanges) {
  for (const ShapeFailureCase &fc : kFailures) {
    SCOPED_TRACE(fc.name);
    NUMBRA *A = NUMBRA_ALLOC(3, 3);
    for (int e = 0; e < 9; ++e) A->Data[e] = e + 1.0;
    mex_run([&] { NUMBRA_SETSIZE(A, fc.m, fc.n); });
    NUMBRA *U = NUMBRA_ALLOC(1, fc.capU), *S = NUMBRA_ALLOC(1, fc.capS), *V = NUMBRA_ALLOC(1, fc.capV);
    for (NUMBRA *x : {U, S, V})
      for (int e = 0; e < x->MaxSize; ++e) x->Data[e] = -7.0;
    MexCallResult r = mex_run([&] { NUMBRA_SVD(U, S, V, A, 1); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.printed, Warning(fc.condition, fc.operation));
    EXPECT_EQ(r.error, "Aborting...");
    for (NUMBRA *x : {U, S, V})
      for (int e = 0; e < x->MaxSize; ++e) EXPECT_EQ(x->Data[e], -7.0) << "no element is written";
    for (NUMBRA *x : {A, U, S, V}) NUMBRA_FREE(x);
  }
}

struct HypotenuseCase {
  double a, b, expected;
};

TEST(SvdHypotenuse, ExactAndOverflowFreeValues) {
  const HypotenuseCase cases[] = {
      {3.0, 4.0, 5.0},    {-4.0, 3.0, 5.0},  {0.0, 0.0, 0.0},  {-0.0, 0.0, 0.0},
      {0.0, -2.5, 2.5},   {7.0, 0.0, 7.0},   {5.0, 12.0, 13.0},
      {1e300, 1e300, 1e300 * std::sqrt(2.0)}, {3e-300, 4e-300, 5e-300},
  };
  for (const HypotenuseCase &hc : cases) {
    double h = NUMBRA_HYPOTENUSE(hc.a, hc.b);
    EXPECT_NEAR(h, hc.expected, 2.0 * kEps * hc.expected) << hc.a << ", " << hc.b;
    EXPECT_EQ(h, NUMBRA_HYPOTENUSE(hc.b, hc.a)) << "symmetric";
  }
}

} // namespace
