/*
** fuzzy.cpp -- grades, rule table and min/max centroid inference of the
** FUZGRID controller.
**
** The rule table and the two sample tables (SampleY, SampleGrade) are filled
** once by InitRules and read-only afterwards; the controller is a pure
** function of its arguments and these tables.  Every test below is made in
** the order and with the strictness written: the grades of break points and
** of not-a-number follow from them (a comparison with not-a-number is false).
*/
#include "fuzgrid/fuzzy.h"

int RuleGama[RULE_COUNT];
int RuleTeta[RULE_COUNT];
int RuleDeltaw[RULE_COUNT];

/* Consequent label of each rule; rows Gama label -3 .. 3, columns Teta label
** -3 .. 3. */
static const int DeltawGrid[RULE_COUNT] = {
    -3, -3, -2, -2, -1, -1, 0,
    -3, -2, -2, -1, -1, 0,  1,
    -2, -2, -1, -1, 0,  1,  1,
    -2, -1, -1, 0,  1,  1,  2,
    -1, -1, 0,  1,  1,  2,  2,
    -1, 0,  1,  1,  2,  2,  3,
    0,  1,  1,  2,  2,  3,  3,
};

/* The doubles nearest to one third and two thirds. */
static const double ONE_THIRD = 1.0 / 3.0;
static const double TWO_THIRDS = 2.0 / 3.0;

/* Grade slope of every set: each set is one third wide on each side. */
static const double SLOPE = 3.0;

/* Number of labels (-3 .. 3), which is also the number of rules per input
** label. */
enum { LABELS = 7 };

/* Points of the output universe the centroid samples: y runs from -1.0 by
** repeated addition of 0.1, not -1 + 0.1 k, and the 21st addition is the
** first to pass 1.0.  The rounding of these points (the eleventh is
** -5 * 2^-55, the last 1 - 2^-52) shows in the last digits of the centroid. */
enum { SAMPLE_COUNT = 21 };

/* The sample points in visiting order.  They are the same in every call, so
** they are made once here rather than re-added in each call. */
static double SampleY[SAMPLE_COUNT];

/* SampleGrade[label + 3][k]: Membership(SampleY[k], label).  The output sets'
** grades at the sample points do not depend on the inputs; the controller
** reads them here instead of grading every sample for every firing rule.
** Membership is a pure function, so the values are the ones it would give. */
static double SampleGrade[LABELS][SAMPLE_COUNT];

/* FillSampleTables: fills SampleY and SampleGrade. */
static void FillSampleTables(void) {
  double y = -1.0;
  for (int k = 0; k < SAMPLE_COUNT; k++) {
    SampleY[k] = y;
    for (int label = -3; label <= 3; label++) SampleGrade[label + 3][k] = Membership(y, label);
    y = y + 0.1;
  }
}

void InitRules(void) {
  for (int i = 0; i < RULE_COUNT; i++) {
    RuleGama[i] = -3 + i / LABELS;
    RuleTeta[i] = -3 + i % LABELS;
    RuleDeltaw[i] = DeltawGrid[i];
  }
  FillSampleTables();
}

double Triangle(double x, double a, double b, double c) {
  if (a <= x && x <= b) return (x - a) * SLOPE;
  if (b <= x && x <= c) return (c - x) * SLOPE;
  return 0.0;
}

double RightShoulder(double x) {
  if (x > TWO_THIRDS) {
    if (x >= 1.0) return 1.0;
    return x * SLOPE - 2.0;
  }
  return 0.0;
}

double LeftShoulder(double x) {
  if (x >= -TWO_THIRDS) return 0.0;
  if (x > -1.0) return x * (-SLOPE) - 2.0;
  return 1.0;
}

double Membership(double x, int label) {
  switch (label) {
  case -3: return RightShoulder(x);
  case -2: return Triangle(x, ONE_THIRD, TWO_THIRDS, 1.0);
  case -1: return Triangle(x, 0.0, ONE_THIRD, TWO_THIRDS);
  case 0: return Triangle(x, -ONE_THIRD, 0.0, ONE_THIRD);
  case 1: return Triangle(x, -TWO_THIRDS, -ONE_THIRD, 0.0);
  case 2: return Triangle(x, -1.0, -TWO_THIRDS, -ONE_THIRD);
  case 3: return LeftShoulder(x);
  default: return 0.0;
  }
}

int Fires(double x, int label) { return Membership(x, label) > 0.0 ? 1 : 0; }

double MaxOf(double a, double b) { return a >= b ? a : b; }

double MinOf(double a, double b) { return a >= b ? b : a; }

/* AggregateRule: merges one firing rule into the aggregate output set.
** agg holds one grade per sample point; w1 and w2 are the rule's positive
** antecedent grades; sampleGrade is the row of SampleGrade of its consequent
** label.  Each agg[k] sees the rules one after another in the order of the
** calls, so calling this for the firing rules in increasing rule order gives
** every sample the clip and maximum sequence of a sample-by-sample walk. */
static void AggregateRule(double agg[SAMPLE_COUNT], double w1, double w2,
                          const double sampleGrade[SAMPLE_COUNT]) {
  for (int k = 0; k < SAMPLE_COUNT; k++) {
    double clip = MinOf(w1, MinOf(w2, sampleGrade[k]));
    agg[k] = MaxOf(agg[k], clip);
  }
}

double FuzzyController(double Gama, double Teta, double GamaMax, double TetaMax,
                       double DeltawMax) {
  double x1 = Gama / GamaMax;
  double x2 = Teta / TetaMax;

  /* Grade of x1 and x2 in the set of each label (index label + 3), each
  ** taken once: a rule fires when both of its antecedent grades are positive,
  ** which is what Fires tests, and then these grades are its weights. */
  double grade1[LABELS];
  double grade2[LABELS];
  for (int label = -3; label <= 3; label++) {
    grade1[label + 3] = Membership(x1, label);
    grade2[label + 3] = Membership(x2, label);
  }

  /* Aggregate output grade at each sample point, over the firing rules taken
  ** in increasing rule order; inputs inside [-1, 1] fire at most four.  Rule
  ** i has the Gama label -3 + i / 7 and the Teta label -3 + i % 7, so Gama
  ** labels outside and Teta labels inside visit the rules in increasing
  ** order, and the Teta labels are looked at only for a Gama label that
  ** fires. */
  double agg[SAMPLE_COUNT] = {0.0};
  for (int gamaIndex = 0; gamaIndex < LABELS; gamaIndex++) {
    double w1 = grade1[gamaIndex];
    if (!(w1 > 0.0)) continue;
    for (int tetaIndex = 0; tetaIndex < LABELS; tetaIndex++) {
      double w2 = grade2[tetaIndex];
      if (!(w2 > 0.0)) continue;
      int rule = gamaIndex * LABELS + tetaIndex;
      AggregateRule(agg, w1, w2, SampleGrade[RuleDeltaw[rule] + 3]);
    }
  }

  /* The centroid's sums, over the samples in visiting order. */
  double num = 0.0;
  double den = 0.0;
  for (int k = 0; k < SAMPLE_COUNT; k++) {
    num = agg[k] * SampleY[k] + num;
    den = agg[k] + den;
  }

  /* The quotient first, then the product: the other order changes the last
  ** bit of some results, and for a large DeltawMax it can overflow. */
  return num / den * DeltawMax;
}
