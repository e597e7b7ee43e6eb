/*
** fuzzy.h -- the fixed two-input fuzzy controller tabulated by FUZGRID.
**
** Inputs Gama and Teta, output Deltaw, each measured against a scale
** (GamaMax, TetaMax, DeltawMax).  The normalised universe [-1, 1] carries
** seven fuzzy sets named by labels -3 .. 3; the set of label L is centred at
** -L/3 (label -3 at +1, label 3 at -1).  The same sets serve both inputs and
** the output.
**
** Rule table invariant: after InitRules, rule i (0 <= i < RULE_COUNT) has
** RuleGama[i] = -3 + i / 7 and RuleTeta[i] = -3 + i % 7 (all 49 label pairs,
** Teta fastest), and RuleDeltaw[i] is the mean of the two labels rounded half
** away from zero.  Nothing writes the table after InitRules.
**
** Arithmetic: every operation is rounded to double in the order written in
** fuzzy.cpp; the generated table is compared digit for digit, so the order of
** operations is part of the contract.
*/
#ifndef FUZZY_H
#define FUZZY_H

enum { RULE_COUNT = 49 };

extern int RuleGama[RULE_COUNT];   /* antecedent label for Gama of each rule */
extern int RuleTeta[RULE_COUNT];   /* antecedent label for Teta of each rule */
extern int RuleDeltaw[RULE_COUNT]; /* consequent label for Deltaw of each rule */

/* InitRules: fills RuleGama, RuleTeta and RuleDeltaw, and the controller's
** tables of the output sets' grades at its sample points.  Call once, before
** any other routine of the engine. */
void InitRules(void);

/* Triangle: grade of x in the triangle rising from a to its peak b and
** falling to c; the slope is 3 on both sides whatever a, b, c (every set is
** one third wide on each side).  a <= b <= c.  Gives 0 outside [a, c] and for
** a not-a-number x. */
double Triangle(double x, double a, double b, double c);

/* RightShoulder: grade of x in the set of label -3: 0 up to 2/3 (inclusive),
** rising with slope 3, 1 from 1 on.  Any x; 0 for a not-a-number x. */
double RightShoulder(double x);

/* LeftShoulder: grade of x in the set of label 3: 1 up to -1 (inclusive),
** falling with slope 3, 0 from -2/3 on.  Any x; 1 for a not-a-number x. */
double LeftShoulder(double x);

/* Membership: grade of the normalised value x in the set of label.  Any x;
** any label (a label outside -3 .. 3 gives 0). */
double Membership(double x, int label);

/* Fires: 1 when Membership(x, label) > 0, else 0.  Arguments as Membership. */
int Fires(double x, int label);

/* MaxOf: a when a >= b, else b (so b when either is not-a-number). */
double MaxOf(double a, double b);

/* MinOf: b when a >= b, else a (so a when either is not-a-number). */
double MinOf(double a, double b);

/* FuzzyController: the output Deltaw for the input pair (Gama, Teta), a
** centroid over 21 samples of the normalised output universe scaled by
** DeltawMax.  Any doubles.  Hidden input: the rule table and the output
** grades InitRules fills; call InitRules once before the first call.  A zero scale with
** a zero input gives a not-a-number normalised input, which still yields a
** finite result (it fires only the rules of label 3). */
double FuzzyController(double Gama, double Teta, double GamaMax, double TetaMax,
                       double DeltawMax);

#endif
