// The fuzzy engine: grades at the break points, not-a-number and infinities,
// the rule table, and the controller's results to the last bit.
#include "fuzgrid/fuzzy.h"
#include "tests/same_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const double ONE_THIRD = 1.0 / 3.0;
const double TWO_THIRDS = 2.0 / 3.0;

class FuzzyEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitRules(); }
};

// ---- Grades -----------------------------------------------------------------

struct GradeCase {
  int label;
  double x;
  double grade; // expected exactly
};

const GradeCase GRADE_CASES[] = {
    // every set has grade exactly 1 at its own centre -label/3
    {-3, 1.0, 1.0}, {-2, TWO_THIRDS, 1.0}, {-1, ONE_THIRD, 1.0}, {0, 0.0, 1.0},
    {1, -ONE_THIRD, 1.0}, {2, -TWO_THIRDS, 1.0}, {3, -1.0, 1.0},
    // the end points of the triangles have grade 0
    {-2, ONE_THIRD, 0.0}, {-2, 1.0, 0.0}, {-1, 0.0, 0.0}, {-1, TWO_THIRDS, 0.0},
    {0, -ONE_THIRD, 0.0}, {0, ONE_THIRD, 0.0}, {1, -TWO_THIRDS, 0.0}, {1, 0.0, 0.0},
    {2, -1.0, 0.0}, {2, -ONE_THIRD, 0.0},
    // the shoulders: strict test at +-2/3, saturation from +-1 on
    {-3, TWO_THIRDS, 0.0}, {-3, 0.0, 0.0}, {-3, 1.5, 1.0}, {-3, Inf, 1.0}, {-3, -Inf, 0.0},
    {3, -TWO_THIRDS, 0.0}, {3, 0.0, 0.0}, {3, -1.5, 1.0}, {3, -Inf, 1.0}, {3, Inf, 0.0},
    // a slope of 3 on both sides: (x - a) * 3 and (c - x) * 3
    {0, 0.1, (ONE_THIRD - 0.1) * 3.0}, {0, -0.1, (-0.1 - -ONE_THIRD) * 3.0},
    {-3, 0.8, 0.8 * 3.0 - 2.0}, {3, -0.8, -0.8 * -3.0 - 2.0},
    // not-a-number falls through every test: 0 everywhere except label 3
    {-3, NaN, 0.0}, {-2, NaN, 0.0}, {-1, NaN, 0.0}, {0, NaN, 0.0},
    {1, NaN, 0.0}, {2, NaN, 0.0}, {3, NaN, 1.0},
    // infinities lie outside every triangle
    {0, Inf, 0.0}, {2, -Inf, 0.0},
    // outside [-1, 1] the shoulders stay at 1 and every triangle at 0
    {-3, 1.2, 1.0}, {-3, 2.0, 1.0}, {-3, 1e300, 1.0}, {-3, -1.2, 0.0},
    {3, -1.2, 1.0}, {3, -2.0, 1.0}, {3, -1e300, 1.0}, {3, 1.2, 0.0},
    {-2, 1.2, 0.0}, {-2, -1.2, 0.0}, {-1, 1.2, 0.0}, {0, 1.2, 0.0}, {0, -1.2, 0.0},
    {1, -1.2, 0.0}, {2, -1.2, 0.0}, {2, 1.2, 0.0},
    // no set outside -3 .. 3
    {4, 0.0, 0.0}, {-4, 1.0, 0.0}, {100, -1.0, 0.0},
};

TEST(FuzzyGrades, MembershipAtBreakPointsAndSpecialValues) {
  for (const GradeCase &t : GRADE_CASES) {
    SCOPED_TRACE(::testing::Message() << "label " << t.label << " x " << t.x);
    EXPECT_EQ(Membership(t.x, t.label), t.grade);
    EXPECT_EQ(Fires(t.x, t.label), t.grade > 0.0 ? 1 : 0);
  }
}

TEST(FuzzyGrades, ShoulderMidSlopeValues) {
  EXPECT_NEAR(RightShoulder(0.8), 0.4, 1e-15);
  EXPECT_NEAR(LeftShoulder(-0.8), 0.4, 1e-15);
}

TEST(FuzzyGrades, TriangleSlopeIsThreeWhateverItsWidth) {
  // a set twice as wide still rises and falls with slope 3
  EXPECT_EQ(Triangle(0.5, 0.0, 1.0, 2.0), 1.5);
  EXPECT_EQ(Triangle(1.5, 0.0, 1.0, 2.0), 1.5);
  EXPECT_EQ(Triangle(2.5, 0.0, 1.0, 2.0), 0.0);
}

TEST(FuzzyGrades, MaxAndMinWithNotANumber) {
  EXPECT_EQ(MaxOf(1.0, 2.0), 2.0);
  EXPECT_EQ(MinOf(1.0, 2.0), 1.0);
  EXPECT_EQ(MaxOf(NaN, 0.5), 0.5);
  EXPECT_TRUE(std::isnan(MaxOf(0.5, NaN)));
  EXPECT_TRUE(std::isnan(MinOf(NaN, 0.5)));
  EXPECT_EQ(MinOf(0.5, NaN), 0.5);
  // equal operands: MaxOf gives a, MinOf gives b (visible in the sign of zero)
  EXPECT_TRUE(std::signbit(MaxOf(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(MinOf(-0.0, 0.0)));
}

// ---- Rule table -----------------------------------------------------------------

TEST_F(FuzzyEngine, RuleTableCoversAllPairsWithTheRoundedMean) {
  for (int i = 0; i < RULE_COUNT; i++) {
    SCOPED_TRACE(::testing::Message() << "rule " << i);
    EXPECT_EQ(RuleGama[i], -3 + i / 7);
    EXPECT_EQ(RuleTeta[i], -3 + i % 7);
    // the mean of the two labels, rounded half away from zero
    double mean = (RuleGama[i] + RuleTeta[i]) / 2.0;
    EXPECT_EQ(RuleDeltaw[i], static_cast<int>(std::round(mean)));
    // exchanging the antecedents gives the same consequent
    int mirror = (RuleTeta[i] + 3) * 7 + (RuleGama[i] + 3);
    EXPECT_EQ(RuleDeltaw[i], RuleDeltaw[mirror]);
  }
}

// ---- Controller -------------------------------------------------------------

struct ControllerCase {
  const char *what;
  double gama, teta, gamaMax, tetaMax, deltawMax;
  double exact;  // the result to the last bit
  double about;  // a closed form it must lie near (NaN when there is none)
};

// Exact results come from an independent implementation of the same
// arithmetic; they pin the order of operations (0.1 added 21 times to the
// sample point, the quotient before the product).
const ControllerCase CONTROLLER_CASES[] = {
    {"rule 48 alone (labels 3, 3)", -1, -1, 1, 1, 1, -0x1.d61bed61bed61p-1, -101.0 / 110},
    {"rule 0 alone (labels -3, -3)", 1, 1, 1, 1, 1, 0x1.d61bed61bed60p-1, 101.0 / 110},
    {"rule of labels 0, 3 alone", 0, -1, 1, 1, 1, -0x1.53c8253c8253cp-1, -73.0 / 110},
    {"exchanged: labels 3, 0", -1, 0, 1, 1, 1, -0x1.53c8253c8253cp-1, -73.0 / 110},
    {"negated: labels 0, -3", 0, 1, 1, 1, 1, 0x1.53c8253c8253cp-1, 73.0 / 110},
    {"four rules", -0.5, -0.5, 1, 1, 1, -0.5, -0.5},
    {"four rules, negated", 0.5, 0.5, 1, 1, 1, 0.5, 0.5},
    {"centre: rule 24 alone", 0, 0, 1, 1, 1, 0x1.2d2d2d2d2d2d4p-57, 0.0},
    {"four rules, unequal weights", 0.9, -0.2, 1, 1, 1, 0x1.e2077e2077e21p-2, NaN},
    {"same, exchanged", -0.2, 0.9, 1, 1, 1, 0x1.e2077e2077e21p-2, NaN},
    {"scales 2 see the same fractions", -2, -2, 2, 2, 1, -0x1.d61bed61bed61p-1, -101.0 / 110},
    {"different scales", 0.3, -0.7, 1.5, 2, 1, -0x1.1cb8d1cb8d1cdp-3, NaN},
    {"different scales, exchanged", -0.7, 0.3, 2, 1.5, 1, -0x1.1cb8d1cb8d1cdp-3, NaN},
    {"different scales, negated", -0.3, 0.7, 1.5, 2, 1, 0x1.1cb8d1cb8d1ccp-3, NaN},
    {"negative scale", 0.5, -0.8, -1, 1, 2.5, -0x1.c888888888889p+0, NaN},
    {"DeltawMax 10 scales the centroid", -1, -1, 1, 1, 10, -0x1.25d1745d1745dp+3, -1010.0 / 110},
    {"DeltawMax 0 gives zero", -1, -1, 1, 1, 0, -0.0, 0.0},
    {"0/0 Gama: label 3 only, with x2 at label 3", 0, -1, 0, 1, 1, -0x1.d61bed61bed61p-1, -101.0 / 110},
    {"0/0 both: rule 48 only", 0, 0, 0, 0, 1, -0x1.d61bed61bed61p-1, -101.0 / 110},
    {"0/0 Gama, Teta at label -3", 0, 1, 0, 1, 1, 0x1.2d2d2d2d2d2d4p-57, 0.0},
    {"0/0 Gama, Teta between labels -1 and -2", 0, 0.4, 0, 1, 1, -0x1.5999999999999p-2, -27.0 / 80},
    {"0/0 Teta", 0.25, 0, 1, 0, 1, -0x1.b7cb7cb7cb7cbp-2, NaN},
};

TEST_F(FuzzyEngine, ControllerResultsToTheLastBit) {
  for (const ControllerCase &t : CONTROLLER_CASES) {
    SCOPED_TRACE(t.what);
    double got = FuzzyController(t.gama, t.teta, t.gamaMax, t.tetaMax, t.deltawMax);
    EXPECT_EQ(got, t.exact) << std::hexfloat << got << " vs " << t.exact;
    EXPECT_EQ(std::signbit(got), std::signbit(t.exact));
    if (!std::isnan(t.about)) {
      EXPECT_NEAR(got, t.about, 1e-15);
    }
  }
}

// Normalised inputs on a fine grid over [-1.2, 1.2] (outside [-1, 1] too).
double GridInput(int k) { return (k - 24) * 0.05; }

TEST_F(FuzzyEngine, ExchangedInputsGiveTheIdenticalResult) {
  for (int a = 0; a <= 48; a++)
    for (int b = 0; b <= 48; b++) {
      double g = GridInput(a), t = GridInput(b);
      ASSERT_EQ(FuzzyController(g, t, 1.0, 1.0, 1.0), FuzzyController(t, g, 1.0, 1.0, 1.0))
          << "Gama " << g << " Teta " << t;
    }
}

TEST_F(FuzzyEngine, NegatedInputsNegateTheResult) {
  for (int a = 0; a <= 48; a++)
    for (int b = 0; b <= 48; b++) {
      double g = GridInput(a), t = GridInput(b);
      ASSERT_NEAR(FuzzyController(-g, -t, 1.0, 1.0, 1.0), -FuzzyController(g, t, 1.0, 1.0, 1.0),
                  1e-15)
          << "Gama " << g << " Teta " << t;
    }
}

TEST_F(FuzzyEngine, DeltawMaxMultipliesTheCentroid) {
  // the centroid is formed first and multiplied last, so the scaled result is
  // exactly the unit result times the scale
  const double scales[] = {0.7, -3.0, 1e300, 0.0};
  for (double d : scales)
    for (int a = 0; a <= 48; a += 3)
      for (int b = 0; b <= 48; b += 5) {
        double g = GridInput(a), t = GridInput(b);
        ASSERT_EQ(FuzzyController(g, t, 1.0, 1.0, d), FuzzyController(g, t, 1.0, 1.0, 1.0) * d)
            << "DeltawMax " << d << " Gama " << g << " Teta " << t;
      }
}

TEST_F(FuzzyEngine, EveryInputGivesAFiniteResult) {
  const double special[] = {NaN, Inf, -Inf, 0.0, 1.0, -1.0, 1e300};
  for (double x1 : special)
    for (double x2 : special) {
      SCOPED_TRACE(::testing::Message() << "x1 " << x1 << " x2 " << x2);
      EXPECT_TRUE(std::isfinite(FuzzyController(x1, x2, 1.0, 1.0, 1.0)));
    }
}

} // namespace

/* The controller walked the plain way: every rule tested at every sample
** point, Fires before Membership, the sample point advanced by repeated
** addition.  The engine's tables and its loop over firing rules only must
** give the same bits. */
namespace {
double PlainController(double Gama, double Teta, double GamaMax, double TetaMax, double DeltawMax) {
  const double x1 = Gama / GamaMax, x2 = Teta / TetaMax;
  bool firing[RULE_COUNT];
  double w1[RULE_COUNT], w2[RULE_COUNT];
  for (int i = 0; i < RULE_COUNT; i++) {
    firing[i] = Fires(x1, RuleGama[i]) == 1 && Fires(x2, RuleTeta[i]) == 1;
    w1[i] = firing[i] ? Membership(x1, RuleGama[i]) : 0.0;
    w2[i] = firing[i] ? Membership(x2, RuleTeta[i]) : 0.0;
  }
  double num = 0, den = 0, y = -1.0;
  do {
    double agg = 0;
    for (int i = 0; i < RULE_COUNT; i++)
      if (firing[i]) agg = MaxOf(agg, MinOf(w1[i], MinOf(w2[i], Membership(y, RuleDeltaw[i]))));
    num = agg * y + num;
    den = agg + den;
    y = y + 0.1;
  } while (y <= 1.0);
  return num / den * DeltawMax;
}
} // namespace

TEST_F(FuzzyEngine, ControllerEqualsThePlainWalkOverAllRules) {
  std::mt19937 generator(20261222);
  std::uniform_real_distribution<double> inside(-1.2, 1.2);
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 1.0 / 3.0, 2.0 / 3.0, -2.0 / 3.0, 1e-300,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (int n = 0; n < 200000; n++) {
    double g = inside(generator), t = inside(generator), gm = 1.0, tm = 1.0;
    if (n % 7 == 0) g = specials[n / 7 % 10];
    if (n % 11 == 0) t = specials[n / 11 % 10];
    if (n % 13 == 0) gm = specials[n / 13 % 10];
    const double expected = PlainController(g, t, gm, tm, 1.5);
    const double actual = FuzzyController(g, t, gm, tm, 1.5);
    ASSERT_TRUE(SameBits(expected, actual))
        << "Gama " << g << " Teta " << t << " GamaMax " << gm << ": " << actual << " != " << expected;
  }
}
