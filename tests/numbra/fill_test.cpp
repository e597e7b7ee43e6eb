// Fill patterns and special matrices: the patterns, the random fills' order
// and range, the defining properties of the test matrices, and the reports.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/* An m x n record, every element set to the sentinel 99.0. */
Matrix Sentinel(int m, int n) {
  Matrix a = Make(m, n);
  for (int e = 0; e < m * n; ++e) a->Data[e] = 99.0;
  return a;
}

/* One fill applied to a fresh record of a shape, with the rows it must give. */
struct FillCase {
  const char *name;                   /* what the case shows */
  std::function<void(NUMBRA *)> fill; /* the operation under test */
  int m, n;                           /* shape of the record filled */
  std::vector<double> rows;           /* the expected elements, row by row */
};

} // namespace

TEST(NumbraFill, PatternsGiveTheirElements) {
  const std::vector<FillCase> cases = {
      {"zeros 2x3", NUMBRA_ZEROS, 2, 3, {0, 0, 0, 0, 0, 0}},
      {"ones 3x2", NUMBRA_ONES, 3, 2, {1, 1, 1, 1, 1, 1}},
      {"index sum 2x3", NUMBRA_INDEXSUM, 2, 3, {2, 3, 4, 3, 4, 5}},
      {"index sum 3x1", NUMBRA_INDEXSUM, 3, 1, {2, 3, 4}},
      {"identity 1x1", NUMBRA_IDENTITY, 1, 1, {1}},
      {"identity 3x3", NUMBRA_IDENTITY, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"identity 2x2", NUMBRA_IDENTITY, 2, 2, {1, 0, 0, 1}},
      {"identity 4x4", NUMBRA_IDENTITY, 4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"ones 2x2", NUMBRA_ONES, 2, 2, {1, 1, 1, 1}},
      {"index sum 2x2", NUMBRA_INDEXSUM, 2, 2, {2, 3, 3, 4}},
      {"identity 0x0", NUMBRA_IDENTITY, 0, 0, {}},
      {"wilkinson 1x1", NUMBRA_WILKINSON, 1, 1, {0}},
      {"wilkinson 3x3", NUMBRA_WILKINSON, 3, 3, {1, 1, 0, 1, 0, 1, 0, 1, 1}},
      {"wilkinson 5x5", NUMBRA_WILKINSON, 5, 5,
       {2, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 2}},
      {"orthogonal type 1, 1x1", [](NUMBRA *a) { NUMBRA_ORTHOGONAL(a, 1); }, 1, 1, {1.0}},
      {"orthogonal type -2, 1x1", [](NUMBRA *a) { NUMBRA_ORTHOGONAL(a, -2); }, 1, 1, {1.0}},
      {"orthogonal 0x0", [](NUMBRA *a) { NUMBRA_ORTHOGONAL(a, 2); }, 0, 0, {}},
  };
  for (const FillCase &c : cases) {
    Matrix a = Sentinel(c.m, c.n);
    MexCallResult r = mex_run([&] { c.fill(a.get()); });
    ASSERT_FALSE(r.failed) << c.name << r.printed;
    EXPECT_EQ(Rows(a), Shaped(c.m, c.n, c.rows)) << c.name;
  }
}

TEST(NumbraFill, EmptyRecordsAreLeftUntouched) {
  const std::vector<std::function<void(NUMBRA *)>> fills = {
      NUMBRA_ZEROS, NUMBRA_ONES, NUMBRA_INDEXSUM, NUMBRA_RAND, NUMBRA_RAND_SIGNED};
  for (size_t f = 0; f < fills.size(); ++f)
    for (int empty = 0; empty < 2; ++empty) {
      Matrix a = Sentinel(3, 3);
      mex_run([&] { NUMBRA_SETSIZE(a.get(), empty ? 3 : 0, empty ? 0 : 3); });
      std::srand(5);
      const int expectedNext = std::rand();
      std::srand(5);
      ASSERT_FALSE(mex_run([&] { fills[f](a.get()); }).failed);
      for (int e = 0; e < 9; ++e) EXPECT_EQ(a->Data[e], 99.0) << "fill " << f;
      EXPECT_EQ(std::rand(), expectedNext) << "an empty fill draws no number, fill " << f;
    }
}

TEST(NumbraFill, RandDrawsOneNumberPerElementRowByRow) {
  // The same seed drawn one element at a time gives the sequence the 2 x 2
  // fill must lay out as (1,1), (1,2), (2,1), (2,2); a second fill continues it.
  Matrix one = Sentinel(1, 1);
  std::vector<double> sequence;
  std::srand(1234);
  for (int e = 0; e < 8; ++e) {
    mex_run([&] { NUMBRA_RAND(one.get()); });
    sequence.push_back(one->Data[0]);
  }
  Matrix a = Sentinel(2, 2), b = Sentinel(2, 2);
  std::srand(1234);
  mex_run([&] { NUMBRA_RAND(a.get()); NUMBRA_RAND(b.get()); });
  EXPECT_EQ(Rows(a), Shaped(2, 2, std::vector<double>(sequence.begin(), sequence.begin() + 4)));
  EXPECT_EQ(Rows(b), Shaped(2, 2, std::vector<double>(sequence.begin() + 4, sequence.end())));
}

TEST(NumbraFill, RandFillsStayInTheirRangesWithBothEndsReached) {
  // 2^20 draws hit each of the 32768 values 32 times on average, so both
  // ends appear; every value is a whole number of 32767ths.
  const int n = 1024;
  Matrix u = Sentinel(n, n), s = Sentinel(n, n);
  std::srand(99);
  mex_run([&] { NUMBRA_RAND(u.get()); });
  std::srand(99);
  mex_run([&] { NUMBRA_RAND_SIGNED(s.get()); });
  double low = 2.0, high = -2.0, lowSigned = 2.0, highSigned = -2.0, mean = 0.0;
  for (int e = 0; e < n * n; ++e) {
    const double x = u->Data[e];
    ASSERT_GE(x, 0.0);
    ASSERT_LE(x, 1.0);
    const double steps = x * 32767.0;
    ASSERT_LE(std::fabs(steps - std::nearbyint(steps)), 1e-9) << "not R / 32767.0 with an integer R";
    ASSERT_EQ(s->Data[e], 2.0 * x - 1.0) << "the signed fill maps the same R";
    low = std::fmin(low, x), high = std::fmax(high, x), mean += x;
    lowSigned = std::fmin(lowSigned, s->Data[e]), highSigned = std::fmax(highSigned, s->Data[e]);
  }
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 1.0);
  EXPECT_EQ(lowSigned, -1.0);
  EXPECT_EQ(highSigned, 1.0);
  EXPECT_NEAR(mean / (n * n), 0.5, 0.01);
}

namespace {

/* ||A' W A - D|| / (n eps), where W = diag(w) and D = diag(d): the residual of
** the orthogonality relation a test matrix satisfies. */
double WeightedGramResidual(const NUMBRA *a, bool rows, const std::vector<double> &w,
                            const std::vector<double> &d) {
  const int n = a->Nl;
  double worst = 0.0;
  for (int p = 1; p <= n; ++p)
    for (int q = 1; q <= n; ++q) {
      double g = 0.0;
      for (int t = 1; t <= n; ++t)
        g += w[t - 1] * (rows ? NUMBRA_ELEMENT(a, p, t) * NUMBRA_ELEMENT(a, q, t)
                              : NUMBRA_ELEMENT(a, t, p) * NUMBRA_ELEMENT(a, t, q));
      worst = std::fmax(worst, std::fabs(g - (p == q ? d[p - 1] : 0.0)) / std::fmax(1.0, d[p - 1]));
    }
  return worst / (n * kEps);
}

} // namespace

TEST(NumbraFill, OrthogonalTypesHaveTheirDefiningProperty) {
  for (int n : {1, 2, 3, 4, 5, 8, 13, 30}) {
    const std::vector<double> ones(n, 1.0);
    for (int type : {1, 2}) {
      Matrix q = Sentinel(n, n);
      ASSERT_FALSE(mex_run([&] { NUMBRA_ORTHOGONAL(q.get(), type); }).failed);
      EXPECT_LT(WeightedGramResidual(q.get(), false, ones, ones), 10.0) << "Q'Q = I, type " << type << " n " << n;
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
          EXPECT_EQ(NUMBRA_ELEMENT(q.get(), r, c), NUMBRA_ELEMENT(q.get(), c, r)) << "symmetric";
    }
    // Type -2: cosines at the zeros of a Chebyshev polynomial; its rows are
    // orthogonal, the first of squared length n, the others n / 2.
    Matrix z = Sentinel(n, n);
    mex_run([&] { NUMBRA_ORTHOGONAL(z.get(), -2); });
    std::vector<double> rowLengths(n, n / 2.0);
    rowLengths[0] = n;
    EXPECT_LT(WeightedGramResidual(z.get(), true, ones, rowLengths), 10.0) << "type -2, n " << n;
    if (n < 2) continue;
    // Type -1: cosines at the extrema; with weights 1/2 at both ends its
    // columns are orthogonal, of squared length n - 1 at the ends, (n - 1) / 2 between.
    Matrix x = Sentinel(n, n);
    mex_run([&] { NUMBRA_ORTHOGONAL(x.get(), -1); });
    std::vector<double> w(n, 1.0), lengths(n, (n - 1) / 2.0);
    w[0] = w[n - 1] = 0.5;
    lengths[0] = lengths[n - 1] = n - 1;
    EXPECT_LT(WeightedGramResidual(x.get(), false, w, lengths), 10.0) << "type -1, n " << n;
  }
}

TEST(NumbraFill, OrthogonalElementsFollowTheirFormulasToTheBit) {
  // The formulas written out independently, with the operations in the
  // order that fixes the last bit.
  const double pi = 3.141592653589793;
  for (int size : {2, 5, 6}) {
    const double n = size;
    for (int type : {1, 2, -1, -2}) {
      Matrix q = Sentinel(size, size);
      mex_run([&] { NUMBRA_ORTHOGONAL(q.get(), type); });
      for (int r = 1; r <= size; ++r)
        for (int c = 1; c <= size; ++c) {
          double expected;
          if (type == 1) expected = std::sqrt(2.0 / (n + 1)) * std::sin((pi * double(r * c)) / (n + 1));
          else if (type == 2) expected = (2.0 / std::sqrt(2.0 * n + 1)) * std::sin((pi * ((2.0 * r) * c)) / (2.0 * n + 1));
          else if (type == -1) expected = std::cos((pi * ((r - 1.0) * (c - 1.0))) / (n - 1.0));
          else expected = std::cos((pi * ((r - 1.0) * (c - 0.5))) / n);
          EXPECT_EQ(NUMBRA_ELEMENT(q.get(), r, c), expected)
              << "order " << size << " type " << type << " (" << r << "," << c << ")";
        }
    }
  }
  Matrix one = Sentinel(1, 1);
  mex_run([&] { NUMBRA_ORTHOGONAL(one.get(), -1); });
  EXPECT_TRUE(std::isnan(one->Data[0])) << "type -1 of order 1 divides 0.0 by 0.0";
}

TEST(NumbraFill, FailuresReportTheFirstFailedCheckAndChangeNothing) {
  const char *odd = "In NUMBRA_WILKINSON, the matrix must have an odd number of columns";
  const char *type = "NUMBRA_ORTHOGONAL, Type is not a valid value";
  const char *typeCondition = "(Type!=1)&&(Type!=2)&&(Type!=-1)&&(Type!=-2)";
  Matrix a23 = Sentinel(2, 3), w44 = Sentinel(4, 4), w00 = Sentinel(0, 0), a33 = Sentinel(3, 3), a22 = Sentinel(2, 2);
  ExpectFailures({
      {"identity 2x3", [&] { NUMBRA_IDENTITY(a23.get()); }, "pMat->Nl != pMat->Nc", "NUMBRA_IDENTITY"},
      {"wilkinson 2x3: square before odd", [&] { NUMBRA_WILKINSON(a23.get()); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_WILKINSON"},
      {"wilkinson 4x4", [&] { NUMBRA_WILKINSON(w44.get()); }, "(pMat->Nl % 2) == 0", odd},
      {"wilkinson 2x2", [&] { NUMBRA_WILKINSON(a22.get()); }, "(pMat->Nl % 2) == 0", odd},
      {"wilkinson 0x0 is even", [&] { NUMBRA_WILKINSON(w00.get()); }, "(pMat->Nl % 2) == 0", odd},
      {"orthogonal 2x3 type 0: square first", [&] { NUMBRA_ORTHOGONAL(a23.get(), 0); }, "pMat->Nl != pMat->Nc",
       "NUMBRA_ORTHOGONAL"},
      {"orthogonal type 0", [&] { NUMBRA_ORTHOGONAL(a33.get(), 0); }, typeCondition, type},
      {"orthogonal type 3", [&] { NUMBRA_ORTHOGONAL(a33.get(), 3); }, typeCondition, type},
      {"orthogonal type -3", [&] { NUMBRA_ORTHOGONAL(a22.get(), -3); }, typeCondition, type},
  }, {a23.get(), w44.get(), w00.get(), a33.get(), a22.get()});
}
