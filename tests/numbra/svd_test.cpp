// Singular value decomposition: properties over a table of shapes and matrix
// kinds, the exact small cases, the sort, in-place use, not-a-number input and
// the failure reports; the hypotenuse it is built on.
#include "tests/numbra/matrix_test_support.h"

namespace {

double &at(const NUMBRA *m, int r, int c) { return NUMBRA_ELEMENT(m, r, c); }

Matrix clone(const NUMBRA *a) {
  Matrix b = Make(a->Nl, a->Nc);
  for (int e = 0; e < a->Nl * a->Nc; ++e) b->Data[e] = a->Data[e];
  return b;
}

/* Same shape, and the elements the same by SameBits. */
bool SameBits(const NUMBRA *a, const NUMBRA *b) {
  return a->Nl == b->Nl && a->Nc == b->Nc &&
         ::SameBits(a->Data, size_t(a->Nl) * a->Nc, b->Data, size_t(b->Nl) * b->Nc);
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
enum Kind {
  kRandom, kRankDeficient, kZero, kDiagonalSigned, kGraded, kNearlySingular, kHuge, kTiny,
  kZeroFirstColumn, /* known values, column 1 all zeros: w(1) = 0 and its superdiagonal cancelled */
  kNear1e155,       /* known values near 1e-155, whose squares are subnormal */
  kSignedZeros      /* random, with every third entry -0.0 and every fifth +0.0 */
};

// Applies `count` random plane rotations to the rows and (unless rows_only)
// the columns of a: an orthogonal change of basis that keeps the singular
// values; rotating rows only also keeps a zero column zero.
void scramble(NUMBRA *a, std::mt19937 &rng, int count, bool rows_only = false) {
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
    if (a->Nc > 1 && !rows_only) {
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
Matrix make_matrix(Kind kind, int m, int n, unsigned seed, std::vector<double> *sigma) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  Matrix owned = Make(m, n);
  NUMBRA *a = owned.get();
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
  case kSignedZeros:
    for (int e = 0; e < m * n; ++e) a->Data[e] = e % 3 == 0 ? -0.0 : e % 5 == 0 ? 0.0 : uni(rng);
    break;
  case kZeroFirstColumn:
    for (int i = 1; i <= m && i < n; ++i) {
      at(a, i, i + 1) = 1.0 + 0.5 * i;
      sigma->push_back(1.0 + 0.5 * i);
    }
    while (int(sigma->size()) < n) sigma->push_back(0.0);
    std::sort(sigma->begin(), sigma->end(), [](double x, double y) { return x > y; });
    scramble(a, rng, 4 * (m + n), true);
    break;
  case kGraded:
  case kNearlySingular:
  case kNear1e155:
    for (int i = 1; i <= p; ++i) {
      double s = kind == kGraded ? std::pow(10.0, -8.0 * (i - 1) / (p > 1 ? p - 1 : 1))
                 : kind == kNear1e155 ? 1e-155 * (1.0 + 0.25 * i)
                                      : (i == p ? 1e-13 : 1.0 + 1.0 / i);
      at(a, i, i) = s;
      sigma->push_back(s);
    }
    for (int i = p; i < n; ++i) sigma->push_back(0.0);
    std::sort(sigma->begin(), sigma->end(), [](double x, double y) { return x > y; });
    scramble(a, rng, 4 * (m + n));
    break;
  }
  return owned;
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
    {"zero_first_column", kZeroFirstColumn, 5, 4}, {"zero_first_column_wide", kZeroFirstColumn, 3, 5},
    {"zero_first_column_square", kZeroFirstColumn, 6, 6}, {"near_1e155", kNear1e155, 6, 4},
    {"near_1e155_wide", kNear1e155, 3, 5}, {"signed_zeros", kSignedZeros, 6, 5},
    {"signed_zeros_wide", kSignedZeros, 4, 7},
};

class SvdShapes : public ::testing::TestWithParam<ShapeCase> {};

struct Decomposition {
  Matrix U; /* m x n */
  Matrix S; /* n x n */
  Matrix V; /* n x n */
};

Decomposition decompose(const NUMBRA *A, int flag) {
  int m = A->Nl, n = A->Nc;
  Decomposition d{Make(m, n), Make(n, n), Make(n, n)};
  MexCallResult r = mex_run([&] { NUMBRA_SVD(d.U.get(), d.S.get(), d.V.get(), A, flag); });
  EXPECT_FALSE(r.failed) << r.printed;
  return d;
}

TEST_P(SvdShapes, FactorsRebuildTheInputAndAreOrthogonal) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  Matrix A = make_matrix(sc.kind, sc.m, sc.n, 1234u + unsigned(sc.m * 31 + sc.n), &sigma);
  Matrix A0 = clone(A.get());
  const int m = sc.m, n = sc.n, big = m > n ? m : n;
  const double normA = frobenius(A.get());
  for (int flag : {0, 1}) {
    SCOPED_TRACE("sort flag " + std::to_string(flag));
    Decomposition d = decompose(A.get(), flag);
    EXPECT_TRUE(SameBits(A.get(), A0.get())) << "the input is only read";
    ASSERT_EQ(d.U->Nl, m);
    ASSERT_EQ(d.U->Nc, n);
    ASSERT_EQ(d.S->Nl, n);
    ASSERT_EQ(d.V->Nc, n);

    double residual = reconstruction_error(d.U.get(), d.S.get(), d.V.get(), A.get());
    if (normA == 0.0)
      EXPECT_EQ(residual, 0.0);
    else
      EXPECT_LT(residual / (big * kEps * normA), 4.0);
    EXPECT_LT(orthogonality_error(d.V.get()) / (n * kEps), 4.0) << "V is orthogonal";
    if (m >= n) {
      EXPECT_LT(orthogonality_error(d.U.get()) / (m * kEps), 4.0) << "U has orthonormal columns";
    }

    int zeros = 0;
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) {
        if (r != c) {
          EXPECT_EQ(at(d.S.get(), r, c), 0.0) << "S is diagonal";
          continue;
        }
        EXPECT_GE(at(d.S.get(), r, r), 0.0) << "singular value " << r;
        if (at(d.S.get(), r, r) <= big * kEps * normA) ++zeros;
        if (flag == 1 && r > 1) {
          EXPECT_LE(at(d.S.get(), r, r), at(d.S.get(), r - 1, r - 1)) << "non-increasing";
        }
      }
    EXPECT_GE(zeros, n - m) << "a wide matrix has at least n - m zero singular values";

    if (!sigma.empty() && flag == 1) {
      const double tol = 8.0 * big * kEps * sigma[0];
      for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(at(d.S.get(), i, i), sigma[size_t(i - 1)], tol) << "singular value " << i;
    }
  }
}

// The sort moves each singular value together with its own columns: every
// sorted triple (value, column of U, column of V) is a bit-exact copy of one
// unsorted triple, each used once.
TEST_P(SvdShapes, SortPermutesValuesAndColumnsAlike) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  Matrix A = make_matrix(sc.kind, sc.m, sc.n, 99u + unsigned(sc.n), &sigma);
  Decomposition plain = decompose(A.get(), 0);
  Decomposition sorted = decompose(A.get(), 1);
  const int m = sc.m, n = sc.n;
  std::vector<bool> used(size_t(n) + 1, false);
  for (int j = 1; j <= n; ++j) {
    bool found = false;
    for (int p = 1; p <= n && !found; ++p) {
      if (used[size_t(p)] || at(plain.S.get(), p, p) != at(sorted.S.get(), j, j)) continue;
      bool columns_equal = true;
      for (int r = 1; r <= m; ++r) columns_equal = columns_equal && at(plain.U.get(), r, p) == at(sorted.U.get(), r, j);
      for (int r = 1; r <= n; ++r) columns_equal = columns_equal && at(plain.V.get(), r, p) == at(sorted.V.get(), r, j);
      if (columns_equal) used[size_t(p)] = found = true;
    }
    EXPECT_TRUE(found) << "sorted column " << j << " is no unsorted column";
  }
}

TEST_P(SvdShapes, InPlaceEqualsSeparateRecord) {
  const ShapeCase &sc = GetParam();
  std::vector<double> sigma;
  Matrix A = make_matrix(sc.kind, sc.m, sc.n, 7u, &sigma);
  for (int flag : {0, 1}) {
    Decomposition d = decompose(A.get(), flag);
    Matrix inplace = clone(A.get()), S = Make(sc.n, sc.n), V = Make(sc.n, sc.n);
    EXPECT_FALSE(mex_run([&] { NUMBRA_SVD(inplace.get(), S.get(), V.get(), inplace.get(), flag); }).failed);
    EXPECT_TRUE(SameBits(inplace.get(), d.U.get()));
    EXPECT_TRUE(SameBits(S.get(), d.S.get()));
    EXPECT_TRUE(SameBits(V.get(), d.V.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SvdShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase> &info) {
                           return std::string(info.param.name);
                         });

// Small inputs whose factors follow by hand, each with the sort flag it is
// run with; matrices are written row by row, and compared to the last bit:
// the signs of the zeros are those the reflections and rotations leave.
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
    // -0.0 is no negative number: sgn(-0) = 1 as well, the same factors.
    {"negative_zero_leading_entry", 2, 1, 0, {-0.0, 3}, {0, -1}, {3}, {-1}},
    // Each value stays where its entry was; U = -I, and V differs from U in
    // the sign of the column whose entry was negative.  Flag 2 does not sort.
    {"signed_diagonal", 3, 3, 0, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {-1, 0, 0, -0.0, -1, 0, -0.0, 0, -1},
     {1, 0, 0, 0, 3, 0, 0, 0, 2}, {-1, 0, -0.0, -0.0, 1, -0.0, -0.0, 0, -1}},
    {"signed_diagonal_flag_2", 3, 3, 2, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {-1, 0, 0, -0.0, -1, 0, -0.0, 0, -1},
     {1, 0, 0, 0, 3, 0, 0, 0, 2}, {-1, 0, -0.0, -0.0, 1, -0.0, -0.0, 0, -1}},
    // Sorted: columns (2, 3, 1) of the unsorted U and V.
    {"signed_diagonal_sorted", 3, 3, 1, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {0, 0, -1, -1, 0, -0.0, 0, -1, -0.0},
     {3, 0, 0, 0, 2, 0, 0, 0, 1}, {0, -0.0, -1, 1, -0.0, -0.0, 0, -1, -0.0}},
    // diag(5, 1, 1): the root 5 sinks past two equal children into the left
    // one's place, so the two ones come out with their columns exchanged.
    {"tied_values_sorted", 3, 3, 1, {5, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, -0.0, 0, -1, -0.0, -1, -0.0},
     {5, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, -0.0, -0.0, -0.0, -0.0, -1, -0.0, -1, -0.0}},
};

TEST(SvdExact, FactorsOfSmallCases) {
  for (const ExactCase &ec : kExact) {
    SCOPED_TRACE(ec.name);
    Matrix A = Make(ec.m, ec.n, ec.a);
    Decomposition d = decompose(A.get(), ec.flag);
    EXPECT_EQ(Bits(Rows(d.U.get())), Bits(Shaped(ec.m, ec.n, ec.u)));
    EXPECT_EQ(Bits(Rows(d.S.get())), Bits(Shaped(ec.n, ec.n, ec.s)));
    EXPECT_EQ(Bits(Rows(d.V.get())), Bits(Shaped(ec.n, ec.n, ec.v)));
  }
}

// A not-a-number is negligible, so the iteration ends instead of failing or
// scanning past the first row; the NaN shows up in the factors.
TEST(SvdExact, NotANumberInputEndsWithoutFailure) {
  for (double bad : {NAN, INFINITY}) {
    Matrix A = Make(3, 3, {1, 2, 3, 4, bad, 6, 7, 8, 10}), U = Make(3, 3), S = Make(3, 3), V = Make(3, 3);
    MexCallResult r = mex_run([&] { NUMBRA_SVD(U.get(), S.get(), V.get(), A.get(), 1); });
    EXPECT_FALSE(r.failed) << r.printed;
    bool any_nan = false;
    for (int e = 0; e < 9; ++e) any_nan = any_nan || std::isnan(U->Data[e]) || std::isnan(S->Data[e]);
    EXPECT_TRUE(any_nan);
  }
}

// Records shaped as far as each case gets: every record that has room is
// already of the shape the decomposition gives it, so a record that changes
// in any way was written before the check that failed.
TEST(SvdFailures, ReportedBeforeAnyElementChanges) {
  Matrix noRows = Make(0, 3, {}, 9), noColumns = Make(3, 0, {}, 9), empty = Make(0, 0, {}, 9);
  Matrix a32 = Make(3, 2), a23 = Make(2, 3), any = Make(3, 3, {}, 9), any2 = Make(3, 3, {}, 9), any3 = Make(3, 3, {}, 9);
  Matrix u32 = Make(3, 2), u23 = Make(2, 3), smallU = Make(1, 5), s22 = Make(2, 2), smallS = Make(1, 3);
  Matrix v22 = Make(2, 2), smallV = Make(1, 8), s33 = Make(3, 3);
  const char *setsize = "pMat->MaxSize < (Nll*Ncc)";
  ExpectFailures({
      {"no rows", [&] { NUMBRA_SVD(any.get(), any2.get(), any3.get(), noRows.get(), 1); }, "pMat->Nl <= 0", "NUMBRA_SVD"},
      {"no columns", [&] { NUMBRA_SVD(any.get(), any2.get(), any3.get(), noColumns.get(), 1); }, "pMat->Nc <= 0",
       "NUMBRA_SVD"},
      {"no rows first", [&] { NUMBRA_SVD(any.get(), any2.get(), any3.get(), empty.get(), 1); }, "pMat->Nl <= 0",
       "NUMBRA_SVD"},
      {"small U", [&] { NUMBRA_SVD(smallU.get(), s22.get(), v22.get(), a32.get(), 1); }, setsize, "NUMBRA_SETSIZE"},
      {"small S", [&] { NUMBRA_SVD(u32.get(), smallS.get(), v22.get(), a32.get(), 1); }, setsize, "NUMBRA_SETSIZE"},
      {"small V", [&] { NUMBRA_SVD(u23.get(), s33.get(), smallV.get(), a23.get(), 1); }, setsize, "NUMBRA_SETSIZE"},
  }, {noRows.get(), noColumns.get(), empty.get(), a32.get(), a23.get(), any.get(), any2.get(), any3.get(), u32.get(),
      u23.get(), smallU.get(), s22.get(), smallS.get(), v22.get(), smallV.get(), s33.get()});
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
