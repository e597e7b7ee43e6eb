/*
** fused_step.cpp -- the vehicle's model step on plain doubles, for loops
** that run it many times (the compiled wall-following loop).
**
** It makes exactly the operations of VEHICLE_STEP (model.cpp), in the same
** order, on the same operands: the 7 x 7 product A(X) X term by term from
** a sum that starts at 0.0, the structural zeros of A(X), V(X) and G
** included, since a zero times an infinite or NaN state component is NaN
** and 0.0 + (-0.0) is +0.0; the products M^-1 V and M^-1 G likewise; the
** scaling by -1.0 and by h and the final sum as the library's element-wise
** operations make them.  Values are only shared where the library computes
** the same expression from the same operands again:
**   - a structural zero of A(X) multiplies component k of the state in
**     every row alike, so 0.0 * Xk is formed once per sub-step, and so is
**     ((0.0 + 0.0 X1) + 0.0 X2) + 0.0 X3, the start of every row's sum
**     (columns 1 to 3 of A(X) are zero);
**   - what depends on the parameters only (M^-1, M^-1 G, the zero terms of
**     M^-1 V, the constant entries of A(X) and J(X), the gain g) is formed
**     by VEHICLE_FUSED_PREPARE, once for as many periods as its caller
**     steps with the same parameters: every value there is a function of
**     the parameters alone, so forming it again would give its bits again;
**   - the input terms g u1 and g u2 are formed once per period.
** M^-1 is the library's own NUMBRA_INVERSE_COPY on records on the stack,
** so a singular M ends the call with the library's report, as
** VEHICLE_STEP's does; nothing else here can fail or allocate.
*/
#include "velostep/model.h"

#include "numbra/numbra.h"

#include <cmath>

namespace {

/* Euler sub-steps per sample period. */
const int kSubstepCount = 10;

/* M^-1 from the parameters, with VEHICLE_STEP's expressions for M and the
** library's inversion. */
void mass_inverse(VEHICLE_FUSED_FACTORS *f, const VEHICLE_PARAMS *p) {
  double massData[4], inverseData[4];
  NUMBRA mass = {2, 2, 4, massData, 0, 0, 0};
  NUMBRA inverse = {2, 2, 4, inverseData, 0, 0, 0};
  const double mt = p->P13 + 2.0 * p->P14;
  /* The four terms of It are added from left to right. */
  const double It = p->P13 * p->P4 * p->P4 + p->P14 * p->P3 * p->P3 / 2.0 + p->P11 + 2.0 * p->P12;
  const double q = ((mt * p->P3) * p->P3) / 4.0;
  NUMBRA_ELEMENT(&mass, 1, 1) = (p->P1 / (p->P3 * p->P3)) * (q + It) + p->P10;
  NUMBRA_ELEMENT(&mass, 1, 2) = (p->P2 / (p->P3 * p->P3)) * (q - It);
  NUMBRA_ELEMENT(&mass, 2, 1) = (p->P1 / (p->P3 * p->P3)) * (q - It);
  NUMBRA_ELEMENT(&mass, 2, 2) = (p->P2 / (p->P3 * p->P3)) * (q + It) + p->P10;
  NUMBRA_INVERSE_COPY(&inverse, &mass);
  f->I11 = NUMBRA_ELEMENT(&inverse, 1, 1);
  f->I12 = NUMBRA_ELEMENT(&inverse, 1, 2);
  f->I21 = NUMBRA_ELEMENT(&inverse, 2, 1);
  f->I22 = NUMBRA_ELEMENT(&inverse, 2, 2);
}

/* ((0.0 + z1) + z2) + z3, the sum of columns 1 to 3 of a row of A(X) X,
** zk = 0.0 Xk.  With X1, X2 and X3 finite every zk is a zero and the sum is
** +0.0 (0.0 + (-0.0) is +0.0): the branch gives that +0.0 without waiting
** for X1 and X2, whose updates wait for the sine and cosine of X3, so the
** next sub-step need not wait for them either.  Any other state takes the
** sum itself, NaN and all. */
double zero_columns_sum(double X1, double X2, double X3, double z1, double z2, double z3) {
  if (std::isfinite(X1) && std::isfinite(X2) && std::isfinite(X3)) return 0.0;
  return ((0.0 + z1) + z2) + z3;
}

/* One explicit Euler sub-step X = X + (A(X) X + B u) h on X[0 .. 6] = X1 .. X7. */
void fused_substep(double X[7], const VEHICLE_FUSED_FACTORS *f, double gu1, double gu2, double h) {
  const double X1 = X[0], X2 = X[1], X3 = X[2], X4 = X[3], X5 = X[4], X6 = X[5], X7 = X[6];
  /* V(X) and -M^-1 V(X): each entry of the product times -1.0. */
  const double d = X4 - X5;
  const double v12 = f->Coupling12 * d / f->P3;
  const double v21 = f->Coupling21 * d / f->P3;
  const double a44 = ((0.0 + f->ZeroV11) + f->I12 * v21) * -1.0;
  const double a45 = ((0.0 + f->I11 * v12) + f->ZeroV12) * -1.0;
  const double a54 = ((0.0 + f->ZeroV21) + f->I22 * v21) * -1.0;
  const double a55 = ((0.0 + f->I21 * v12) + f->ZeroV22) * -1.0;
  /* J(X): each product computed once and used in both columns. */
  const double half_cos = 0.5 * std::cos(X3);
  const double half_sin = 0.5 * std::sin(X3);
  /* The zero entries of A(X) times the state, alike in every row. */
  const double z1 = 0.0 * X1, z2 = 0.0 * X2, z3 = 0.0 * X3, z4 = 0.0 * X4, z5 = 0.0 * X5, z6 = 0.0 * X6,
               z7 = 0.0 * X7;
  const double start = zero_columns_sum(X1, X2, X3, z1, z2, z3);
  /* A(X) X row by row, columns 4 to 7 left to right, then B u. */
  double F[7];
  F[0] = (((start + half_cos * X4) + half_cos * X5) + z6) + z7;
  F[1] = (((start + half_sin * X4) + half_sin * X5) + z6) + z7;
  F[2] = (((start + f->J31 * X4) + f->J32 * X5) + z6) + z7;
  F[3] = (((start + a44 * X4) + a45 * X5) + f->G11 * X6) + f->G12 * X7;
  F[4] = (((start + a54 * X4) + a55 * X5) + f->G21 * X6) + f->G22 * X7;
  F[5] = (((start + f->A64 * X4) + z5) + f->A66 * X6) + z7;
  F[6] = (((start + z4) + f->A75 * X5) + z6) + f->A77 * X7;
  F[5] = F[5] + gu1;
  F[6] = F[6] + gu2;
  for (int r = 0; r < 7; ++r) X[r] = X[r] + F[r] * h;
}

} // namespace

/* Each factor is the library's product or VEHICLE_STEP's expression: an
** entry of a 2 x 2 product is (0.0 + a b) + c d. */
void VEHICLE_FUSED_PREPARE(VEHICLE_FUSED_FACTORS *pFactors, const VEHICLE_PARAMS *pParams) {
  VEHICLE_FUSED_FACTORS *f = pFactors;
  const VEHICLE_PARAMS *p = pParams;
  mass_inverse(f, p);
  /* M^-1 G with G = [P1, 0.0; 0.0, P2]. */
  f->G11 = (0.0 + f->I11 * p->P1) + f->I12 * 0.0;
  f->G12 = (0.0 + f->I11 * 0.0) + f->I12 * p->P2;
  f->G21 = (0.0 + f->I21 * p->P1) + f->I22 * 0.0;
  f->G22 = (0.0 + f->I21 * 0.0) + f->I22 * p->P2;
  /* The terms of M^-1 V with V's zero diagonal. */
  f->ZeroV11 = f->I11 * 0.0;
  f->ZeroV12 = f->I12 * 0.0;
  f->ZeroV21 = f->I21 * 0.0;
  f->ZeroV22 = f->I22 * 0.0;
  f->A64 = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P1;
  f->A75 = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P2;
  f->A66 = (-p->P9) / p->P8;
  f->A77 = (-p->P9) / p->P8;
  f->J31 = 1.0 / p->P3;
  f->J32 = -1.0 / p->P3;
  f->Coupling12 = ((p->P2 * p->P13) * p->P4) / p->P3;
  f->Coupling21 = (((-p->P1) * p->P13) * p->P4) / p->P3;
  f->P3 = p->P3;
  /* The input gain is (P5 / P8) / P7, in that order. */
  f->Gain = (p->P5 / p->P8) / p->P7;
}

void VEHICLE_FUSED_STEP_PREPARED(VEHICLE_STATE *pState, const VEHICLE_FUSED_FACTORS *pFactors, double u1,
                                 double u2, double T) {
  /* B u: the gain times each input, VEHICLE_STEP's g u1 and g u2. */
  const double gu1 = pFactors->Gain * u1;
  const double gu2 = pFactors->Gain * u2;
  /* The sub-step length is T divided by the integer 10, not T times 0.1. */
  const double h = T / kSubstepCount;
  double X[VEHICLE_STATE_COUNT];
  VEHICLE_STATE_TO_ARRAY(X, pState);
  for (int step = 0; step < kSubstepCount; ++step) fused_substep(X, pFactors, gu1, gu2, h);
  VEHICLE_STATE_FROM_ARRAY(pState, X);
}

void VEHICLE_FUSED_STEP(VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double u1, double u2,
                        double T) {
  VEHICLE_FUSED_FACTORS factors;
  VEHICLE_FUSED_PREPARE(&factors, pParams);
  VEHICLE_FUSED_STEP_PREPARED(pState, &factors, u1, u2, T);
}
