/*
** arithmetic.cpp -- scalar and element-wise arithmetic: a matrix combined
** element by element with a scalar, with a second matrix of its shape, or
** with the identity.
**
** Every operation is one row-by-row pass on the cursors i, j of its driving
** record.  At each position the operand elements are read first and the
** result element is written last, and no other position is read, so a result
** may be the same record as any operand.  Shape checks come first, then the
** resizing of a _COPY result, then the pass.
*/
#include "numbra_private.h"

namespace {

/* The records and the scalar one element-wise operation combines. */
struct ELEMENTWISE {
  NUMBRA *pResult;   /* the record written; may be pA or pB */
  const NUMBRA *pA;  /* first operand */
  const NUMBRA *pB;  /* second operand, or nullptr when the rule needs none */
  double Value;      /* the scalar, for the rules that use one */
};

/* A rule: the new value of the result at (r, c), from the operands only. */
typedef double (*ELEMENT_RULE)(const ELEMENTWISE &operands, int r, int c);

/* Sets operands.pResult(r, c) = rule(operands, r, c) for every position of
** pDriving, row by row on pDriving's cursors (and no other record's).  Each
** record is addressed with its own Nl; the callers' checks or resizing make
** the shapes agree, and no element written changes a shape.  The rule is a
** template argument so that it is inlined into the loop; the operands are
** taken by value so that their pointers stay in registers. */
template <ELEMENT_RULE rule>
void RunRowByRow(NUMBRA *pDriving, const ELEMENTWISE operands) {
  const int rows = pDriving->Nl, columns = pDriving->Nc;
  for (pDriving->i = 1; pDriving->i <= rows; pDriving->i++)
    for (pDriving->j = 1; pDriving->j <= columns; pDriving->j++)
      NUMBRA_ELEMENT(operands.pResult, pDriving->i, pDriving->j) =
          rule(operands, pDriving->i, pDriving->j);
}

double PlusValue(const ELEMENTWISE &o, int r, int c) { return NUMBRA_ELEMENT(o.pA, r, c) + o.Value; }

double TimesValue(const ELEMENTWISE &o, int r, int c) { return NUMBRA_ELEMENT(o.pA, r, c) * o.Value; }

/* B + (A * Value): the product is formed first, then added. */
double PlusTimesValue(const ELEMENTWISE &o, int r, int c) {
  const double product = NUMBRA_ELEMENT(o.pA, r, c) * o.Value;
  return NUMBRA_ELEMENT(o.pB, r, c) + product;
}

double Sum(const ELEMENTWISE &o, int r, int c) {
  return NUMBRA_ELEMENT(o.pA, r, c) + NUMBRA_ELEMENT(o.pB, r, c);
}

double Difference(const ELEMENTWISE &o, int r, int c) {
  return NUMBRA_ELEMENT(o.pA, r, c) - NUMBRA_ELEMENT(o.pB, r, c);
}

/* A - I: the diagonal less 1, every other element as it is. */
double MinusIdentity(const ELEMENTWISE &o, int r, int c) {
  return r == c ? NUMBRA_ELEMENT(o.pA, r, c) - 1.0 : NUMBRA_ELEMENT(o.pA, r, c);
}

/* The two shape checks of the operations on two matrices, rows first. */
void RequireSameShape(const NUMBRA *pMatA, const NUMBRA *pMatB, const char *operation) {
  if (pMatA->Nl != pMatB->Nl) NUMBRA_FAIL("pMatA->Nl != pMatB->Nl", operation);
  if (pMatA->Nc != pMatB->Nc) NUMBRA_FAIL("pMatA->Nc != pMatB->Nc", operation);
}

/* The one operation text under which both subtractions and both identity
** operations report, spelled so. */
const char *const SUBSTRACT_OPERATION = "UMBRA_SUBSTRACT_COPY";

} // namespace

void NUMBRA_ADD_CONST(NUMBRA *pMat, double Value) {
  RunRowByRow<PlusValue>(pMat, {pMat, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST(NUMBRA *pMat, double Value) {
  RunRowByRow<TimesValue>(pMat, {pMat, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST_COPY(NUMBRA *pMatResult, NUMBRA *pMat, double Value) {
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  RunRowByRow<TimesValue>(pMat, {pMatResult, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST_ADD(NUMBRA *pMatResult, NUMBRA *pMat, double Value) {
  if (pMatResult->Nl != pMat->Nl) NUMBRA_FAIL("pMatResult->Nl != pMat->Nl", "NUMBRA_MULTIPLY_CONST_ADD");
  if (pMatResult->Nc != pMat->Nc) NUMBRA_FAIL("pMatResult->Nc != pMat->Nc", "NUMBRA_MULTIPLY_CONST_ADD");
  RunRowByRow<PlusTimesValue>(pMat, {pMatResult, pMat, pMatResult, Value});
}

void NUMBRA_ADD_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB) {
  RequireSameShape(pMatA, pMatB, "NUMBRA_ADD_COPY");
  NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatA->Nc);
  RunRowByRow<Sum>(pMatA, {pMatResult, pMatA, pMatB, 0.0});
}

void NUMBRA_ADD(NUMBRA *pMatA, NUMBRA *pMatB) {
  RequireSameShape(pMatA, pMatB, "NUMBRA_ADD");
  RunRowByRow<Sum>(pMatB, {pMatA, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB) {
  RequireSameShape(pMatA, pMatB, SUBSTRACT_OPERATION);
  NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatA->Nc);
  RunRowByRow<Difference>(pMatA, {pMatResult, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT(NUMBRA *pMatA, const NUMBRA *pMatB) {
  RequireSameShape(pMatA, pMatB, SUBSTRACT_OPERATION);
  RunRowByRow<Difference>(pMatA, {pMatA, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT_IDENTITY_COPY(NUMBRA *pMatResult, NUMBRA *pMat) {
  if (pMat->Nl != pMat->Nc) NUMBRA_FAIL("pMat->Nl != pMat->Nc", SUBSTRACT_OPERATION);
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  RunRowByRow<MinusIdentity>(pMat, {pMatResult, pMat, nullptr, 0.0});
}

void NUMBRA_SUBSTRACT_IDENTITY(NUMBRA *pMat) {
  if (pMat->Nl != pMat->Nc) NUMBRA_FAIL("pMat->Nl != pMat->Nc", SUBSTRACT_OPERATION);
  RunRowByRow<MinusIdentity>(pMat, {pMat, pMat, nullptr, 0.0});
}
