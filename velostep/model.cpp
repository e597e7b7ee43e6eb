/*
** model.cpp -- the vehicle's model step, built on the matrix library.
**
** Per call the step owns eight work records, allocated at its start in a
** fixed order (M^-1 is formed after the first two) and freed at its end.  pMatWork has the largest capacity any
** of its shapes needs (7 x 7) and is only reshaped, so a sub-step allocates
** nothing.
**
** What depends on the parameters only (M^-1 G, the constant entries of
** A(X) and J(X), the factors of V(X) and the input gain) is formed once per
** step, before the sub-steps; a sub-step rewrites only the entries that
** depend on the state, which lives in pMatState from the first sub-step to
** the last.  Each value is the same expression as when it was formed in
** every sub-step, so every bit is the same.
**
** Every expression below is written in the order of operations of the
** model's definition, since that order fixes the last bit of the result;
** none may be regrouped or simplified.
*/
#include "velostep/model.h"

#include "numbra/numbra.h"

#include <cmath>

namespace {

/* Euler sub-steps per sample period. */
const int kSubstepCount = 10;

/* The work records of one step, all owned by it. */
typedef struct {
  NUMBRA *pMatMass;       /* 2 x 2: M, from the parameters only */
  NUMBRA *pMatMassInv;    /* 2 x 2: M^-1 */
  NUMBRA *pMatDriveGain;  /* 2 x 2: G = diag(P1, P2) */
  NUMBRA *pMatCoupling;   /* 2 x 2: V(X), rebuilt every sub-step */
  NUMBRA *pMatKinematics; /* 3 x 2: J(X), rebuilt every sub-step */
  NUMBRA *pMatState;      /* 7 x 1: X1 to X7 */
  NUMBRA *pMatSystem;     /* 7 x 7: A(X), rebuilt every sub-step */
  NUMBRA *pMatWork;       /* capacity 49: scratch, used as 2 x 2 and as 7 x 1 */
} VEHICLE_WORK;

/* The factors of one step that depend on the parameters only. */
typedef struct {
  double coupling12; /* ((P2 P13) P4) / P3: V(1,2) is coupling12 d / P3 */
  double coupling21; /* (((-P1) P13) P4) / P3: V(2,1) is coupling21 d / P3 */
  double P3;         /* the second divisor of V's entries */
  double input_gain; /* (P5 / P8) / P7 */
} STEP_FACTORS;

/* step_factors forms the factors of a step from the parameters. */
STEP_FACTORS step_factors(const VEHICLE_PARAMS *p) {
  STEP_FACTORS f;
  f.coupling12 = ((p->P2 * p->P13) * p->P4) / p->P3;
  f.coupling21 = (((-p->P1) * p->P13) * p->P4) / p->P3;
  f.P3 = p->P3;
  /* The input gain is (P5 / P8) / P7, in that order. */
  f.input_gain = (p->P5 / p->P8) / p->P7;
  return f;
}

/* Allocates the first two work records, M and M^-1, in the order of the
** fields. */
void alloc_mass_work(VEHICLE_WORK *pWork) {
  pWork->pMatMass = NUMBRA_ALLOC(2, 2);
  pWork->pMatMassInv = NUMBRA_ALLOC(2, 2);
}

/* Allocates the other six work records, in the order of the fields. */
void alloc_substep_work(VEHICLE_WORK *pWork) {
  pWork->pMatDriveGain = NUMBRA_ALLOC(2, 2);
  pWork->pMatCoupling = NUMBRA_ALLOC(2, 2);
  pWork->pMatKinematics = NUMBRA_ALLOC(3, 2);
  pWork->pMatState = NUMBRA_ALLOC(7, 1);
  pWork->pMatSystem = NUMBRA_ALLOC(7, 7);
  pWork->pMatWork = NUMBRA_ALLOC(7, 7);
}

/* Frees the eight work records of alloc_mass_work and alloc_substep_work. */
void free_work(VEHICLE_WORK *pWork) {
  NUMBRA_FREE(pWork->pMatMass);
  NUMBRA_FREE(pWork->pMatMassInv);
  NUMBRA_FREE(pWork->pMatDriveGain);
  NUMBRA_FREE(pWork->pMatCoupling);
  NUMBRA_FREE(pWork->pMatKinematics);
  NUMBRA_FREE(pWork->pMatState);
  NUMBRA_FREE(pWork->pMatSystem);
  NUMBRA_FREE(pWork->pMatWork);
}

/*
** fill_mass fills the 2 x 2 pMatMass with M:
**   mt = P13 + 2 P14,  It = P13 P4 P4 + P14 P3 P3 / 2 + P11 + 2 P12,
**   q = mt P3 P3 / 4,  M = [a (q + It) + P10, b (q - It);
**                           a (q - It),       b (q + It) + P10]
** with a = P1 / (P3 P3) and b = P2 / (P3 P3).
*/
void fill_mass(NUMBRA *pMatMass, const VEHICLE_PARAMS *p) {
  const double mt = p->P13 + 2.0 * p->P14;
  /* The four terms of It are added from left to right. */
  const double It = p->P13 * p->P4 * p->P4 + p->P14 * p->P3 * p->P3 / 2.0 + p->P11 + 2.0 * p->P12;
  const double q = ((mt * p->P3) * p->P3) / 4.0;
  NUMBRA_ELEMENT(pMatMass, 1, 1) = (p->P1 / (p->P3 * p->P3)) * (q + It) + p->P10;
  NUMBRA_ELEMENT(pMatMass, 1, 2) = (p->P2 / (p->P3 * p->P3)) * (q - It);
  NUMBRA_ELEMENT(pMatMass, 2, 1) = (p->P1 / (p->P3 * p->P3)) * (q - It);
  NUMBRA_ELEMENT(pMatMass, 2, 2) = (p->P2 / (p->P3 * p->P3)) * (q + It) + p->P10;
}

/* fill_drive_gain fills the 2 x 2 pMatDriveGain with G = diag(P1, P2). */
void fill_drive_gain(NUMBRA *pMatDriveGain, const VEHICLE_PARAMS *p) {
  NUMBRA_ELEMENT(pMatDriveGain, 1, 1) = p->P1;
  NUMBRA_ELEMENT(pMatDriveGain, 1, 2) = 0.0;
  NUMBRA_ELEMENT(pMatDriveGain, 2, 1) = 0.0;
  NUMBRA_ELEMENT(pMatDriveGain, 2, 2) = p->P2;
}

/*
** fill_coupling fills the 2 x 2 pMatCoupling with V(X) from the wheel
** speeds X4, X5 in pMatState, the state at the start of the sub-step:
** V = [0, P2 P13 P4 d / (P3 P3); -P1 P13 P4 d / (P3 P3), 0], d = X4 - X5,
** each product and division taken from left to right.
*/
void fill_coupling(NUMBRA *pMatCoupling, const NUMBRA *pMatState, const STEP_FACTORS *f) {
  const double d = NUMBRA_ELEMENT(pMatState, 4, 1) - NUMBRA_ELEMENT(pMatState, 5, 1);
  NUMBRA_ELEMENT(pMatCoupling, 1, 1) = 0.0;
  NUMBRA_ELEMENT(pMatCoupling, 1, 2) = f->coupling12 * d / f->P3;
  NUMBRA_ELEMENT(pMatCoupling, 2, 1) = f->coupling21 * d / f->P3;
  NUMBRA_ELEMENT(pMatCoupling, 2, 2) = 0.0;
}

/*
** fill_kinematics_constant fills the third row of the 3 x 2 pMatKinematics,
** the part of J(X) that depends on the parameters only: 1 / P3, -1 / P3.
*/
void fill_kinematics_constant(NUMBRA *pMatKinematics, const VEHICLE_PARAMS *p) {
  NUMBRA_ELEMENT(pMatKinematics, 3, 1) = 1.0 / p->P3;
  NUMBRA_ELEMENT(pMatKinematics, 3, 2) = -1.0 / p->P3;
}

/*
** fill_kinematics fills the first two rows of the 3 x 2 pMatKinematics,
** the part of J(X) that depends on X3 in pMatState: 0.5 cos(X3) twice,
** 0.5 sin(X3) twice.
*/
void fill_kinematics(NUMBRA *pMatKinematics, const NUMBRA *pMatState) {
  /* Each product is computed once and stored twice: the same value the
  ** expression gives in both places, at half the calls of cos and sin. */
  const double X3 = NUMBRA_ELEMENT(pMatState, 3, 1);
  const double half_cos = 0.5 * std::cos(X3);
  const double half_sin = 0.5 * std::sin(X3);
  NUMBRA_ELEMENT(pMatKinematics, 1, 1) = half_cos;
  NUMBRA_ELEMENT(pMatKinematics, 1, 2) = half_cos;
  NUMBRA_ELEMENT(pMatKinematics, 2, 1) = half_sin;
  NUMBRA_ELEMENT(pMatKinematics, 2, 2) = half_sin;
}

/*
** build_system_constant fills the 7 x 7 pMatSystem with the entries of A(X)
** that depend on the parameters only, from M^-1 and G in the work records:
**   rows 4-5, columns 6-7: M^-1 G
**   (6,4), (7,5): -P5 P6 / P8 / P7 / P1, / P2;  (6,6), (7,7): -P9 / P8
** and zeros everywhere but in the blocks build_system_state rewrites.
*/
void build_system_constant(VEHICLE_WORK *w, const VEHICLE_PARAMS *p) {
  NUMBRA_ZEROS(w->pMatSystem);

  NUMBRA_SETSIZE(w->pMatWork, 2, 2);
  NUMBRA_MULTIPLY_COPY(w->pMatWork, w->pMatMassInv, w->pMatDriveGain);
  NUMBRA_SUBMATRIX_COPY(w->pMatSystem, 4, 6, w->pMatWork);

  NUMBRA_ELEMENT(w->pMatSystem, 6, 4) = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P1;
  NUMBRA_ELEMENT(w->pMatSystem, 7, 5) = ((((-p->P5) * p->P6) / p->P8) / p->P7) / p->P2;
  NUMBRA_ELEMENT(w->pMatSystem, 6, 6) = (-p->P9) / p->P8;
  NUMBRA_ELEMENT(w->pMatSystem, 7, 7) = (-p->P9) / p->P8;
}

/*
** build_system_state rewrites the entries of pMatSystem that depend on the
** state, from J(X), V(X) and M^-1 in the work records:
**   rows 1-3, columns 4-5: J(X)
**   rows 4-5, columns 4-5: -M^-1 V(X)
** so that pMatSystem is A(X) again.  Leaves pMatWork 2 x 2.
*/
void build_system_state(VEHICLE_WORK *w) {
  NUMBRA_SUBMATRIX_COPY(w->pMatSystem, 1, 4, w->pMatKinematics);

  NUMBRA_SETSIZE(w->pMatWork, 2, 2);
  NUMBRA_MULTIPLY_COPY(w->pMatWork, w->pMatMassInv, w->pMatCoupling);
  NUMBRA_MULTIPLY_CONST(w->pMatWork, -1.0);
  NUMBRA_SUBMATRIX_COPY(w->pMatSystem, 4, 4, w->pMatWork);
}

/*
** euler_substep advances the state in pMatState by one explicit Euler
** sub-step of length h: X = X + h (A(X) X + B u), the right-hand side
** evaluated at the state the sub-step starts from.  The constant entries
** of A and J (build_system_constant, fill_kinematics_constant) and M^-1
** must be in the work records.
*/
void euler_substep(VEHICLE_WORK *w, const STEP_FACTORS *f, double u1, double u2, double h) {
  fill_coupling(w->pMatCoupling, w->pMatState, f);
  fill_kinematics(w->pMatKinematics, w->pMatState);
  build_system_state(w);

  NUMBRA_SETSIZE(w->pMatWork, 7, 1);
  NUMBRA_MULTIPLY_COPY(w->pMatWork, w->pMatSystem, w->pMatState);
  NUMBRA_ELEMENT(w->pMatWork, 6, 1) = NUMBRA_ELEMENT(w->pMatWork, 6, 1) + f->input_gain * u1;
  NUMBRA_ELEMENT(w->pMatWork, 7, 1) = NUMBRA_ELEMENT(w->pMatWork, 7, 1) + f->input_gain * u2;
  NUMBRA_MULTIPLY_CONST(w->pMatWork, h);
  NUMBRA_ADD(w->pMatState, w->pMatWork);
}

} // namespace

void VEHICLE_STEP(VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double u1, double u2,
                  double T) {
  /* The scope hands the work records to the failure report, which frees
  ** them should a failure end the call before free_work. */
  NUMBRA_SCOPE_BEGIN();
  VEHICLE_WORK work;
  /* The records are allocated in the order of the fields, the inverse
  ** taken between the second and the third: then nothing the library does
  ** out of sight (the inverse's own scratch records) comes between the
  ** allocation of the sub-steps' records and their use, so the compiler
  ** knows their shapes and unrolls the sub-steps' small loops. */
  alloc_mass_work(&work);
  fill_mass(work.pMatMass, pParams);
  NUMBRA_INVERSE_COPY(work.pMatMassInv, work.pMatMass);
  alloc_substep_work(&work);
  fill_drive_gain(work.pMatDriveGain, pParams);
  build_system_constant(&work, pParams);
  fill_kinematics_constant(work.pMatKinematics, pParams);
  const STEP_FACTORS factors = step_factors(pParams);
  /* The sub-step length is T divided by the integer 10, not T times 0.1. */
  const double h = T / kSubstepCount;

  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k)
    NUMBRA_ELEMENT(work.pMatState, k, 1) = *VEHICLE_STATE_COMPONENT(pState, k);
  for (int step = 0; step < kSubstepCount; ++step) euler_substep(&work, &factors, u1, u2, h);
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k)
    *VEHICLE_STATE_COMPONENT(pState, k) = NUMBRA_ELEMENT(work.pMatState, k, 1);

  free_work(&work);
  NUMBRA_SCOPE_END();
}
