/*
** fuzzy.cpp -- grades, rule table and min/max centroid inference of the
** FUZGRID controller.
**
** The rule table is filled once by InitRules and read-only afterwards; the
** controller is a pure function of its arguments and the table.  Every test
** below is made in the order and with the strictness written: the grades of
** break points and of not-a-number follow from them (a comparison with
** not-a-number is false).
*/
#include "fuzzy.h"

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

/* Number of rules per input label (labels -3 .. 3). */
static const int LABELS = 7;

void InitRules(void) {
  for (int i = 0; i < RULE_COUNT; i++) {
    RuleGama[i] = -3 + i / LABELS;
    RuleTeta[i] = -3 + i % LABELS;
    RuleDeltaw[i] = DeltawGrid[i];
  }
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

double FuzzyController(double Gama, double Teta, double GamaMax, double TetaMax,
                       double DeltawMax) {
  double x1 = Gama / GamaMax;
  double x2 = Teta / TetaMax;

  int fires[RULE_COUNT]; /* 1 for a rule whose two antecedents both have a positive grade */
  double w1[RULE_COUNT]; /* grade of x1 in the rule's Gama set, firing rules only */
  double w2[RULE_COUNT]; /* grade of x2 in the rule's Teta set, firing rules only */
  for (int i = 0; i < RULE_COUNT; i++) {
    fires[i] = Fires(x1, RuleGama[i]) && Fires(x2, RuleTeta[i]);
    if (fires[i]) {
      w1[i] = Membership(x1, RuleGama[i]);
      w2[i] = Membership(x2, RuleTeta[i]);
    }
  }

  /* The sample point advances by repeated addition of 0.1, not -1 + 0.1 k:
  ** that visits 21 points whose rounding (the eleventh is -5 * 2^-55, the
  ** last 1 - 2^-52) shows in the last digits of the centroid. */
  double num = 0.0;
  double den = 0.0;
  double y = -1.0;
  do {
    double agg = 0.0;
    for (int i = 0; i < RULE_COUNT; i++) {
      if (!fires[i]) continue;
      double clip = MinOf(w1[i], MinOf(w2[i], Membership(y, RuleDeltaw[i])));
      agg = MaxOf(agg, clip);
    }
    num = agg * y + num;
    den = agg + den;
    y = y + 0.1;
  } while (y <= 1.0);

  /* The quotient first, then the product: the other order changes the last
  ** bit of some results, and for a large DeltawMax it can overflow. */
  return num / den * DeltawMax;
}
