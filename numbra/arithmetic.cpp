/*
** arithmetic.cpp -- scalar and element-wise arithmetic: a matrix combined
** element by element with a scalar, with a second matrix of its shape, or
** with the identity.
**
** Every operation is one pass of run_row_by_row with a rule for the new
** value at (r, c).  A rule reads the operands at (r, c) only and the pass
** writes the result there after the rule returns: that is what lets a
** result be the same record as an operand.
*/
#include "numbra/numbra_private.h"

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
void run_row_by_row(NUMBRA *pDriving, const ELEMENTWISE operands) {
  const int rows = pDriving->Nl, columns = pDriving->Nc;
  for (pDriving->i = 1; pDriving->i <= rows; pDriving->i++)
    for (pDriving->j = 1; pDriving->j <= columns; pDriving->j++)
      NUMBRA_ELEMENT(operands.pResult, pDriving->i, pDriving->j) =
          rule(operands, pDriving->i, pDriving->j);
}

double plus_value(const ELEMENTWISE &o, int r, int c) { return NUMBRA_ELEMENT(o.pA, r, c) + o.Value; }

double times_value(const ELEMENTWISE &o, int r, int c) { return NUMBRA_ELEMENT(o.pA, r, c) * o.Value; }

/* B + (A * Value): the product is formed first, then added. */
double plus_times_value(const ELEMENTWISE &o, int r, int c) {
  const double product = NUMBRA_ELEMENT(o.pA, r, c) * o.Value;
  return NUMBRA_ELEMENT(o.pB, r, c) + product;
}

double sum(const ELEMENTWISE &o, int r, int c) {
  return NUMBRA_ELEMENT(o.pA, r, c) + NUMBRA_ELEMENT(o.pB, r, c);
}

double difference(const ELEMENTWISE &o, int r, int c) {
  return NUMBRA_ELEMENT(o.pA, r, c) - NUMBRA_ELEMENT(o.pB, r, c);
}

/* A - I: the diagonal less 1, every other element as it is. */
double minus_identity(const ELEMENTWISE &o, int r, int c) {
  return r == c ? NUMBRA_ELEMENT(o.pA, r, c) - 1.0 : NUMBRA_ELEMENT(o.pA, r, c);
}

/* The one operation text under which both subtractions and both identity
** operations report, spelled so. */
const char *const kSubstractOperation = "UMBRA_SUBSTRACT_COPY";

} // namespace

void NUMBRA_ADD_CONST(NUMBRA *pMat, double Value) {
  run_row_by_row<plus_value>(pMat, {pMat, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST(NUMBRA *pMat, double Value) {
  run_row_by_row<times_value>(pMat, {pMat, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST_COPY(NUMBRA *pMatResult, NUMBRA *pMat, double Value) {
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  run_row_by_row<times_value>(pMat, {pMatResult, pMat, nullptr, Value});
}

void NUMBRA_MULTIPLY_CONST_ADD(NUMBRA *pMatResult, NUMBRA *pMat, double Value) {
  if (pMatResult->Nl != pMat->Nl) NUMBRA_FAIL("pMatResult->Nl != pMat->Nl", "NUMBRA_MULTIPLY_CONST_ADD");
  if (pMatResult->Nc != pMat->Nc) NUMBRA_FAIL("pMatResult->Nc != pMat->Nc", "NUMBRA_MULTIPLY_CONST_ADD");
  run_row_by_row<plus_times_value>(pMat, {pMatResult, pMat, pMatResult, Value});
}

void NUMBRA_ADD_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB) {
  NUMBRA_REQUIRE_SAME_SHAPE(pMatA, pMatB, "NUMBRA_ADD_COPY");
  NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatA->Nc);
  run_row_by_row<sum>(pMatA, {pMatResult, pMatA, pMatB, 0.0});
}

void NUMBRA_ADD(NUMBRA *pMatA, NUMBRA *pMatB) {
  NUMBRA_REQUIRE_SAME_SHAPE(pMatA, pMatB, "NUMBRA_ADD");
  run_row_by_row<sum>(pMatB, {pMatA, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB) {
  NUMBRA_REQUIRE_SAME_SHAPE(pMatA, pMatB, kSubstractOperation);
  NUMBRA_SETSIZE(pMatResult, pMatA->Nl, pMatA->Nc);
  run_row_by_row<difference>(pMatA, {pMatResult, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT(NUMBRA *pMatA, const NUMBRA *pMatB) {
  NUMBRA_REQUIRE_SAME_SHAPE(pMatA, pMatB, kSubstractOperation);
  run_row_by_row<difference>(pMatA, {pMatA, pMatA, pMatB, 0.0});
}

void NUMBRA_SUBSTRACT_IDENTITY_COPY(NUMBRA *pMatResult, NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, kSubstractOperation);
  NUMBRA_SETSIZE(pMatResult, pMat->Nl, pMat->Nc);
  run_row_by_row<minus_identity>(pMat, {pMatResult, pMat, nullptr, 0.0});
}

void NUMBRA_SUBSTRACT_IDENTITY(NUMBRA *pMat) {
  NUMBRA_REQUIRE_SQUARE(pMat, kSubstractOperation);
  run_row_by_row<minus_identity>(pMat, {pMat, pMat, nullptr, 0.0});
}
