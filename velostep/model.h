/*
** model.h -- the dynamic model of the two-wheeled vehicle and its step.
**
** A VEHICLE_STATE holds the seven state components X1 to X7 and a
** VEHICLE_PARAMS the fourteen parameters P1 to P14, numbered from 1 as in
** the MATLAB vectors that carry them.  The state's fields are declared in
** the order X1, X2, X3, X6, X7, X4, X5, so its memory layout is not the
** state order: every reader and writer addresses a component by its state
** number, by name or through VEHICLE_STATE_COMPONENT, never by its place in
** the record.  Element k of the MATLAB state vector thus always travels to
** and from Xk.
**
** Both records are plain values owned by their caller; the step keeps
** nothing between calls.
*/
#ifndef VELOSTEP_MODEL_H
#define VELOSTEP_MODEL_H

/* Number of state components and of parameters. */
const int VEHICLE_STATE_COUNT = 7;
const int VEHICLE_PARAMS_COUNT = 14;

/* The vehicle's state.  Units follow the parameters; angles in radians. */
typedef struct {
  double X1; /* position of the vehicle, first planar coordinate */
  double X2; /* position of the vehicle, second planar coordinate */
  double X3; /* heading angle, radians */
  double X6; /* drive state of the first wheel, driven by u1 */
  double X7; /* drive state of the second wheel, driven by u2 */
  double X4; /* speed of the first wheel */
  double X5; /* speed of the second wheel */
} VEHICLE_STATE;

/* The model's parameters, in this order.  Where each enters the model: */
typedef struct {
  double P1;  /* column 1 of M, G(1,1), V(2,1), divisor of A(6,4) */
  double P2;  /* column 2 of M, G(2,2), V(1,2), divisor of A(7,5) */
  double P3;  /* distance between the wheels: M, V, third row of J */
  double P4;  /* It (as P13 P4 P4) and V */
  double P5;  /* A(6,4), A(7,5) and the input gain g */
  double P6;  /* A(6,4), A(7,5) */
  double P7;  /* divisor of A(6,4), A(7,5) and g */
  double P8;  /* divisor of A(6,4), A(7,5), A(6,6), A(7,7) and g */
  double P9;  /* A(6,6), A(7,7) */
  double P10; /* added to both diagonal elements of M */
  double P11; /* It */
  double P12; /* It (as 2 P12) */
  double P13; /* mt, It (as P13 P4 P4) and V */
  double P14; /* mt (as 2 P14) and It (as P14 P3 P3 / 2) */
} VEHICLE_PARAMS;

/*
** VEHICLE_STATE_COMPONENT: the field of pState that holds Xk.
**   pState  a state record.
**   k       state number, 1 <= k <= VEHICLE_STATE_COUNT (not checked).
*/
inline double *VEHICLE_STATE_COMPONENT(VEHICLE_STATE *pState, int k) {
  static double VEHICLE_STATE::*const fields[VEHICLE_STATE_COUNT] = {
      &VEHICLE_STATE::X1, &VEHICLE_STATE::X2, &VEHICLE_STATE::X3, &VEHICLE_STATE::X4,
      &VEHICLE_STATE::X5, &VEHICLE_STATE::X6, &VEHICLE_STATE::X7};
  return &(pState->*fields[k - 1]);
}

/*
** VEHICLE_PARAMS_COMPONENT: the field of pParams that holds Pk.
**   pParams  a parameter record.
**   k        parameter number, 1 <= k <= VEHICLE_PARAMS_COUNT (not checked).
*/
inline double *VEHICLE_PARAMS_COMPONENT(VEHICLE_PARAMS *pParams, int k) {
  static double VEHICLE_PARAMS::*const fields[VEHICLE_PARAMS_COUNT] = {
      &VEHICLE_PARAMS::P1,  &VEHICLE_PARAMS::P2,  &VEHICLE_PARAMS::P3,  &VEHICLE_PARAMS::P4,
      &VEHICLE_PARAMS::P5,  &VEHICLE_PARAMS::P6,  &VEHICLE_PARAMS::P7,  &VEHICLE_PARAMS::P8,
      &VEHICLE_PARAMS::P9,  &VEHICLE_PARAMS::P10, &VEHICLE_PARAMS::P11, &VEHICLE_PARAMS::P12,
      &VEHICLE_PARAMS::P13, &VEHICLE_PARAMS::P14};
  return &(pParams->*fields[k - 1]);
}

/* VEHICLE_STATE_FROM_ARRAY: Xk = values[k - 1] for k = 1 .. 7. */
inline void VEHICLE_STATE_FROM_ARRAY(VEHICLE_STATE *pState, const double *values) {
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) *VEHICLE_STATE_COMPONENT(pState, k) = values[k - 1];
}

/* VEHICLE_STATE_TO_ARRAY: values[k - 1] = Xk for k = 1 .. 7. */
inline void VEHICLE_STATE_TO_ARRAY(double *values, VEHICLE_STATE *pState) {
  for (int k = 1; k <= VEHICLE_STATE_COUNT; ++k) values[k - 1] = *VEHICLE_STATE_COMPONENT(pState, k);
}

/* VEHICLE_PARAMS_FROM_ARRAY: Pk = values[k - 1] for k = 1 .. 14. */
inline void VEHICLE_PARAMS_FROM_ARRAY(VEHICLE_PARAMS *pParams, const double *values) {
  for (int k = 1; k <= VEHICLE_PARAMS_COUNT; ++k) *VEHICLE_PARAMS_COMPONENT(pParams, k) = values[k - 1];
}

/*
** VEHICLE_STEP advances the state by one sample period T with the drive
** inputs u1 and u2 held constant: ten explicit Euler sub-steps of T / 10 of
** dX/dt = A(X) X + B u, where B u is g u1 in row 6 and g u2 in row 7, with
** g = (P5 / P8) / P7, and A(X) is rebuilt from the state at the start of
** every sub-step.  The 2 x 2 mass matrix M and its inverse are formed once
** per call.
**   pState   in: the state at the start of the period; out: the new state.
**   pParams  only read.  Values are not checked: a zero P1, P2, P3, P7 or P8
**            divides by zero, and the inf or NaN flows into the state.
**   u1, u2   drive inputs.
**   T        sample period; T = 0 leaves the state unchanged.
** Failures end the MEX call through the library's report: no heap for a
** work record (in NUMBRA_ALLOC), or an exactly singular M (reported by the
** inversion).  The work records allocated by then are freed before the call
** ends: the step holds them in a scope of the library's.
*/
void VEHICLE_STEP(VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double u1, double u2,
                  double T);

/*
** VEHICLE_FUSED_STEP is VEHICLE_STEP bit for bit, every input alike (wild
** values included), written on plain doubles for loops that step the
** model many times: no work records on the heap, no generic matrix loops.
** Same arguments; a singular M ends the MEX call with the library's report,
** the same text as VEHICLE_STEP's.  Its only allocation is the library's own
** in the elimination of a nearly singular M (|det M| < 1e-12).  It is
** VEHICLE_FUSED_PREPARE of pParams followed by VEHICLE_FUSED_STEP_PREPARED.
*/
void VEHICLE_FUSED_STEP(VEHICLE_STATE *pState, const VEHICLE_PARAMS *pParams, double u1, double u2,
                        double T);

/*
** What the fused step forms from the parameters alone, before its
** sub-steps: M^-1 (the library's inversion), M^-1 G, the terms of M^-1 V
** that V's zero diagonal gives, the constant entries of A(X) and J(X), the
** factors of V(X) and the input gain g.  These are the same bits in every
** period of a run, since no value among them reads the state, the inputs
** or T; a loop forms them once per run and steps many times with them.
** Filled by VEHICLE_FUSED_PREPARE only; the fields are its results, each
** an entry or a factor of the step's matrices (M^-1 is [I11, I12; I21,
** I22]).  A plain value on its owner's stack: nothing in it points
** anywhere, so copies and threads need no care.
*/
typedef struct {
  double I11, I12, I21, I22;         /* M^-1 */
  double ZeroV11, ZeroV12, ZeroV21, ZeroV22; /* I11 0.0, I12 0.0, I21 0.0, I22 0.0: M^-1 V's zero terms */
  double G11, G12, G21, G22;         /* M^-1 G */
  double A64, A75, A66, A77;         /* the constant entries of rows 6 and 7 of A(X) */
  double J31, J32;                   /* the constant third row of J(X) */
  double Coupling12, Coupling21;     /* V(1,2) = Coupling12 d / P3, V(2,1) = Coupling21 d / P3, d = X4 - X5 */
  double P3;                         /* the divisor of V(X) */
  double Gain;                       /* g = (P5 / P8) / P7 */
} VEHICLE_FUSED_FACTORS;

/*
** VEHICLE_FUSED_PREPARE forms *pFactors from the parameters, each value by
** the expression and in the order that VEHICLE_STEP uses for it, so a step
** made with them has VEHICLE_STEP's bits.
**   pFactors  out: the factors.
**   pParams   only read, not checked (as VEHICLE_STEP's).
** A singular M ends the MEX call with the library's report, the one
** VEHICLE_STEP gives for these parameters (or, under NUMBRA_CALL_TRAPPED,
** leaves it in the trap's record); a nearly singular M (|det M| < 1e-12)
** allocates the library's own work in its elimination.  Nothing else fails
** or allocates.
*/
void VEHICLE_FUSED_PREPARE(VEHICLE_FUSED_FACTORS *pFactors, const VEHICLE_PARAMS *pParams);

/*
** VEHICLE_FUSED_STEP_PREPARED is VEHICLE_STEP bit for bit for the
** parameters pFactors was prepared from: g u1 and g u2, then the ten Euler
** sub-steps of T / 10.
**   pState    in: the state at the start of the period; out: the new state.
**   pFactors  VEHICLE_FUSED_PREPARE's factors, only read.
**   u1, u2, T as VEHICLE_STEP's.
** Cannot fail; allocates nothing.
*/
void VEHICLE_FUSED_STEP_PREPARED(VEHICLE_STATE *pState, const VEHICLE_FUSED_FACTORS *pFactors, double u1,
                                 double u2, double T);

#endif /* VELOSTEP_MODEL_H */
