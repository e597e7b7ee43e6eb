/*
** numbra.h -- NUMBRA, the dense matrix library of the extensions (velostep
** and wall_loop call it through the model step).
**
** Frozen texts.  Stored logs and callers' scripts match the texts the
** library prints, so they stay as they are, slips included; do not tidy
** them:
**   - operation names as the reports give them: "UMBRA_SUBSTRACT_COPY"
**     (all four subtractions), "UMBRA_TRACE", "UMBRA_LUDCMP", the
**     spelling "SUBSTRACT" in the names of the subtractions themselves,
**     "NUMBRA NUMBRA_WRITE_MATLABDATAFILE" (the doubled NUMBRA, in the
**     writer's reports), "NUMBRA_READ_MATLABDATAFILE_SEARCH " (READ for
**     ALLOC_FROM, and a trailing space, in the search's not-found report),
**     "NUMBRA_CHOLESKY: Failed (Singular or non-positive definite matrix"
**     (no closing parenthesis);
**   - "Could not read the file" also when a write failed.
**
** Report texts.  These are all the texts the library prints; each format
** is written once, in the reporter (failure.cpp):
**   "\n*** Warning ( <condition> ) in function <operation>"
**       every failed precondition and numerical failure (NUMBRA_FAIL);
**   "\n*** Error (<operation>): <reason>"
**       the MAT-file operations' failures, reasons as their contracts
**       below give them; "Incorrect format file." is printed this way too,
**       and the read goes on;
**   "\n*** Error (<operation>): Could not read the file (<step>).
**       GetLastError = <system's text>\n"  a failed transfer;
**   "Error: Could not open file <FileName>. GetLastError = <system's text>\n"
**       an open that failed;
**   "Variable name <VarName> has not been found"
**       a search without a match, followed by the warning ( pMatrix==NULL )
**       in function "NUMBRA_READ_MATLABDATAFILE_SEARCH ".
** Every one of them but "Incorrect format file." ends the call with the
** message "Aborting..." (see Failure below).
**
** A matrix is a NUMBRA record: Nl x Nc doubles stored column-major in Data,
** element (r, c) counted from 1 at Data[(r - 1) + (c - 1) * Nl].  The column
** stride is the current Nl, so changing the shape re-reads the same stored
** numbers (a reshape); it never moves them.
**
** Invariant: Nl * Nc <= MaxSize.  NUMBRA_ALLOC gives a record its shape
** and MaxSize = Nl * Nc; after that only NUMBRA_SETSIZE, which checks the
** bound, writes Nl and Nc, and every operation that reshapes a record goes
** through it.  MaxSize never changes.  A record the library builds on the
** stack (the 2 x 2 work record of NUMBRA_INVERSE2_ADD) is made whole, shape
** and capacity at once, and holds the invariant from the start.
**
** Loop cursors: the library's element loops count in the i, j (and, in the
** row and column swaps, k) fields of one of their operands, so an operation
** overwrites the cursors of the record it loops over and a record can be the
** subject of only one running loop at a time.  Each operation below says
** whose cursors it uses.
**
** Failure: an operation checks its preconditions one after the other, before
** it changes any element or field.  The first that fails is reported: the
** warning "\n*** Warning ( condition ) in function operation" is printed
** with the condition and operation texts given below, the records of an
** open scope are freed, and the MEX call ends with the error "Aborting..."
** and the identifier "<extension>:numbra", naming the extension called
** ("velostep:numbra", "wall_loop:numbra"; "numbra:numbra" outside any
** extension's call).  Numerical failures print "1" as
** the condition and the reason as the operation.  No operation returns an
** error code.
**
** Ownership: records belong to the caller of NUMBRA_ALLOC, who frees them
** with NUMBRA_FREE; no operation allocates or frees a record it is given.
*/
#ifndef NUMBRA_H
#define NUMBRA_H

#include "numbra/fileio.h"

#include <stdint.h>

typedef struct {
  int32_t Nl;      /* rows in use */
  int32_t Nc;      /* columns in use */
  int32_t MaxSize; /* capacity of Data in elements; fixed by NUMBRA_ALLOC */
  double *Data;    /* the elements, column-major, column stride Nl */
  int32_t i;       /* first loop cursor (rows) */
  int32_t j;       /* second loop cursor (columns) */
  int32_t k;       /* third loop cursor (row and column swaps only) */
} NUMBRA;

/* ---- Records of a call --------------------------------------------------
** A failure ends the MEX call at once: the code that allocated records
** never reaches its NUMBRA_FREE, and no host frees them (MATLAB leaves the
** MEX file by a long jump, Octave throws through it and frees only mxMalloc
** memory).  So the library keeps every live record on a list, and a caller
** that allocates records for the length of one operation brackets it with
** NUMBRA_SCOPE_BEGIN and NUMBRA_SCOPE_END: when a failure ends the call in
** between, the records allocated since the outermost open NUMBRA_SCOPE_BEGIN
** and not yet freed are freed before the call ends, and the scope is closed.
** Records allocated before it stay with their owner, so code that holds
** records across a failing operation keeps them.  Without an open scope a
** failure frees nothing.  Scopes nest; each BEGIN needs its END. */
void NUMBRA_SCOPE_BEGIN(void);
void NUMBRA_SCOPE_END(void);

/* NUMBRA_LIVE_RECORDS: the number of records allocated on the calling
** thread and not yet freed.  The list of records and the scopes are the
** calling thread's own. */
int NUMBRA_LIVE_RECORDS(void);

/* ---- Failures off the host's thread --------------------------------------
** Only the host's thread may end a MEX call or print.  Code that runs the
** library on a thread of its own traps its failures instead: */

/* The report a trapped failure leaves: the text the library would print. */
typedef struct {
  char Report[240]; /* "*** Warning ( condition ) in function operation", NUL-terminated */
} NUMBRA_FAILURE;

/* NUMBRA_CALL_TRAPPED runs body (context) on the calling thread.  A failure
** of the library inside it neither prints nor ends the MEX call: the
** records of the open scope are released, the report goes into *pFailure,
** and body is abandoned at once (a long jump back to this call, so body's
** frames must hold nothing but plain data and nothing to release).
** Returns 1 when body returned, 0 after a failure, whose message is that of
** every failure of the library ("Aborting...").  Not for the MAT-file operations.  Traps nest; each
** thread has its own. */
int NUMBRA_CALL_TRAPPED(void (*body)(void *), void *context, NUMBRA_FAILURE *pFailure);

/* ---- Record, allocation ----------------------------------------------- */

/* NUMBRA_ALLOC: a new Nl x Nc record, MaxSize = Nl * Nc.  Elements and
** cursors are not initialised.  Checks in order: Nl, Nc >= 0 ("(Nl < 0) ||
** (Nc < 0)"), Nl * Nc within 32 bits ("Nl*Nc > 2147483647"), then the
** record's heap block, which holds the record and its Data ("pMatrix==NULL"
** when not even the record alone can be had, "pMatrix->Data==NULL"
** otherwise), all in NUMBRA_ALLOC. */
NUMBRA *NUMBRA_ALLOC(int Nl, int Nc);

/* NUMBRA_SETSIZE: reshape pMat to Nll x Ncc; requires Nll * Ncc <= MaxSize.
** Data is not touched. */
void NUMBRA_SETSIZE(NUMBRA *pMat, int Nll, int Ncc);

/* NUMBRA_FREE: release the record and its Data.  pMat comes from NUMBRA_ALLOC. */
void NUMBRA_FREE(NUMBRA *pMat);

/* NUMBRA_ELEMENT: element (r, c), counted from 1, of pMat, that is
** Data[(r - 1) + (c - 1) * Nl] with the current Nl as column stride.
** Unchecked: the caller keeps 1 <= r <= Nl and 1 <= c <= Nc. */
inline double &NUMBRA_ELEMENT(const NUMBRA *pMat, int r, int c) {
  return pMat->Data[(r - 1) + (c - 1) * pMat->Nl];
}

/* ---- Printing ---------------------------------------------------------- */
/* The print routines write to the command window through mexPrintf.  Each
** output begins with a line break and ends without one.  An element shows as
** its sign character ("-" when it is below 0.0, a blank otherwise, -0.0
** included) followed by its absolute value, so positive and negative numbers
** take the same width.  They only read pMat, count in locals of their own and
** leave its cursors alone, so they may be called inside any loop.  name is
** the NUL-terminated text shown for the matrix. */

/* _NUMBRA_PRINT: "\nname (Nl x Nc):", then per row "\n   " and its
** elements as "%c%4.8f ".  pMat: not NULL ("pMat == NULL"); any shape. */
void _NUMBRA_PRINT(const char *name, const NUMBRA *pMat);

/* _NUMBRA_PRINT_EXP: as _NUMBRA_PRINT, elements as "%c%4.8e ".
** pMat: not NULL ("pMat == NULL"); any shape. */
void _NUMBRA_PRINT_EXP(const char *name, const NUMBRA *pMat);

/* _NUMBRA_PRINTROW: "\nRow row of name (Nl x Nc):\n   ", then the elements
** of row number row as "%c%4.5f ".  pMat: not NULL ("pMat == NULL").
** row: 1 <= row <= Nl ("row < 1 || row > pMat->Nl"); checked before
** anything is printed. */
void _NUMBRA_PRINTROW(const char *name, const NUMBRA *pMat, int row);

/* _NUMBRA_PRINT_MATLABFORM: MATLAB's display: "\nname = ", then blocks of
** at most four columns, each headed "\n  Columns first through last\n  ",
** its rows separated by "\n  ".  Each element is "%c%4.8f " after blanks
** that put the decimal points of all magnitudes from 0.1 to below 10^5 in
** one column.  pMat: not NULL ("pMat == NULL"); any shape. */
void _NUMBRA_PRINT_MATLABFORM(const char *name, const NUMBRA *pMat);

/* _NUMBRA_PRINT_SIZE: "\nname: Nl = .., Nc = .., MaxSize = ..".
** pMat: a record (not checked). */
void _NUMBRA_PRINT_SIZE(const char *name, const NUMBRA *pMat);

/* ---- Fill patterns and special matrices -------------------------------- */
/* Every fill overwrites the Nl x Nc elements pMat has at the moment of the
** call and never changes its shape.  All loop on pMat's own cursors: i over
** the rows (outer), j over the columns (inner), so elements are visited row
** by row: (1,1), (1,2), ..., (1,Nc), (2,1), ...  A record with no rows or no
** columns is left untouched. */

/* NUMBRA_ZEROS: every element 0.0.  pMat: any shape.  Cursors i, j of pMat. */
void NUMBRA_ZEROS(NUMBRA *pMat);

/* NUMBRA_ONES: every element 1.0.  pMat: any shape.  Cursors i, j of pMat. */
void NUMBRA_ONES(NUMBRA *pMat);

/* NUMBRA_INDEXSUM: element (r, c) = r + c, the integer sum as a double.
** pMat: any shape.  Cursors i, j of pMat. */
void NUMBRA_INDEXSUM(NUMBRA *pMat);

/* NUMBRA_RAND: element (r, c) = R / 32767.0, in [0, 1] with both ends
** reachable.  R is drawn from one rand() call per element, row by row:
** R = (rand() * 32768) / (RAND_MAX + 1) in integer arithmetic, which maps
** 0 .. RAND_MAX onto 0 .. 32767 (the identity where RAND_MAX is 32767).
** The generator is never seeded here.  pMat: any shape.  Cursors i, j of
** pMat. */
void NUMBRA_RAND(NUMBRA *pMat);

/* NUMBRA_RAND_SIGNED: element (r, c) = 2.0 * (R / 32767.0) - 1.0, in
** [-1, 1], R drawn as in NUMBRA_RAND.  pMat: any shape.  Cursors i, j of
** pMat. */
void NUMBRA_RAND_SIGNED(NUMBRA *pMat);

/* NUMBRA_IDENTITY: the identity.  pMat: square ("pMat->Nl != pMat->Nc" in
** NUMBRA_IDENTITY otherwise); 0 x 0 is accepted.  Cursors i, j of pMat. */
void NUMBRA_IDENTITY(NUMBRA *pMat);

/* NUMBRA_WILKINSON: Wilkinson's tridiagonal test matrix of odd order
** n = Nl: diagonal |r - m - 1| with m = (n - 1) / 2, ones on the first
** super- and sub-diagonal, zeros elsewhere.  pMat: checked square first
** ("pMat->Nl != pMat->Nc" in NUMBRA_WILKINSON), then of odd order
** ("(pMat->Nl % 2) == 0" in "In NUMBRA_WILKINSON, the matrix must have an
** odd number of columns"); 0 x 0 is rejected as even.  Cursors i, j of
** pMat. */
void NUMBRA_WILKINSON(NUMBRA *pMat);

/* NUMBRA_ORTHOGONAL: test matrix of order n = Nl built from sines and
** cosines, chosen by Type:
**    1  sqrt(2/(n+1)) sin(pi r c/(n+1))        symmetric orthogonal
**    2  (2/sqrt(2n+1)) sin(2 pi r c/(2n+1))    symmetric orthogonal
**   -1  cos(pi (r-1)(c-1)/(n-1))               not orthogonal; n = 1 gives NaN
**   -2  cos(pi (r-1)(c-1/2)/n)                 orthogonal rows, not unit
** pMat: checked square first ("pMat->Nl != pMat->Nc" in NUMBRA_ORTHOGONAL),
** then Type in {1, 2, -1, -2} ("(Type!=1)&&(Type!=2)&&(Type!=-1)&&(Type!=-2)"
** in "NUMBRA_ORTHOGONAL, Type is not a valid value").  0 x 0 is accepted.
** Cursors i, j of pMat. */
void NUMBRA_ORTHOGONAL(NUMBRA *pMat, int Type);


/* ---- Copies, rows, columns, transposition, traces, sums, swaps --------- */

/* NUMBRA_COPY: pMatResult becomes a copy of pMat, shape included.
** pMatResult: MaxSize >= pMat's Nl * Nc ("pMatResult->MaxSize <
** (pMat->Nl*pMat->Nc)" in NUMBRA_COPY); may be pMat itself (no change).
** Cursors i, j of pMatResult. */
void NUMBRA_COPY(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_COPY_COLUMN: column ncResult of pMatResult = column nc of pMat.
** Checks in order: "pMatResult->Nl != pMat->Nl", then 1 <= ncResult <=
** pMatResult's Nc ("ncResult<1", "pMatResult->Nc < ncResult"), then
** 1 <= nc <= pMat's Nc ("nc<1", "pMat->Nc < nc"), all in NUMBRA_COPY_COLUMN.
** pMatResult may be pMat.  Cursor i of pMatResult. */
void NUMBRA_COPY_COLUMN(NUMBRA *pMatResult, int ncResult, const NUMBRA *pMat, int nc);

/* NUMBRA_COPY_ROW: row nlResult of pMatResult = row nl of pMat.
** Checks in order: "pMatResult->Nc != pMat->Nc", then 1 <= nlResult <=
** pMatResult's Nl ("nlResult<1", "pMatResult->Nl < nlResult"), then
** 1 <= nl <= pMat's Nl ("nl<1", "pMat->Nl < nl"), all in NUMBRA_COPY_ROW.
** pMatResult may be pMat.  Cursor i of pMatResult (counting columns). */
void NUMBRA_COPY_ROW(NUMBRA *pMatResult, int nlResult, const NUMBRA *pMat, int nl);

/* NUMBRA_TRANSPOSE_COPY: pMatResult becomes the Nc x Nl transpose of pMat.
** pMatResult: MaxSize >= pMat's Nl * Nc, the one check, made by
** NUMBRA_SETSIZE ("pMat->MaxSize < (Nll*Ncc)" in NUMBRA_SETSIZE).
** pMatResult may be pMat itself: the record is then transposed in place,
** counting in locals, since the positions walked are not rows and columns.
** Otherwise cursors i, j of pMat. */
void NUMBRA_TRANSPOSE_COPY(NUMBRA *pMatResult, NUMBRA *pMat);

/* NUMBRA_TRACE: the sum of the diagonal, added from (1,1) down; 0.0 for
** 0 x 0.  pMat: square ("pMat->Nl != pMat->Nc" in "UMBRA_TRACE").
** Cursor i of pMat. */
double NUMBRA_TRACE(NUMBRA *pMat);

/* NUMBRA_SUM: the sum of all elements in use, added row by row into one
** double (the order fixes the last bit).  pMat: any shape; 0.0 if empty.
** Cursors i, j of pMat. */
double NUMBRA_SUM(NUMBRA *pMat);

/* NUMBRA_SUM_ABS: the sum of the absolute values of all elements in use,
** added row by row.  pMat: any shape.  Cursors i, j of pMat. */
double NUMBRA_SUM_ABS(NUMBRA *pMat);

/* NUMBRA_SWAP_ROW: exchanges rows i and j of pMat in place (nothing when
** i = j).  i and j are row numbers, not the record's cursors.  Checks in
** order: "pMat->Nl <= 0", "pMat->Nl < i", "pMat->Nl < j", "i <= 0",
** "j <= 0", in NUMBRA_SWAP_ROW.  Cursor k of pMat only, so a caller may
** swap from inside its own loop on pMat's i and j. */
void NUMBRA_SWAP_ROW(NUMBRA *pMat, int i, int j);

/* NUMBRA_SWAP_COLUMN: exchanges columns i and j of pMat in place (nothing
** when i = j).  Checks in order: "pMat->Nc <= 0", "pMat->Nc < i",
** "pMat->Nc < j", "i <= 0", "j <= 0", in NUMBRA_SWAP_COLUMN.  Cursor k of
** pMat only. */
void NUMBRA_SWAP_COLUMN(NUMBRA *pMat, int i, int j);


/* ---- Scalar and element-wise arithmetic -------------------------------- */
/* Each operation loops row by row on the cursors i, j of one record, its
** driving record (named below); the cursors of the other records are not
** touched.  Every result element is written after the operand elements at
** the same position are read and no other position is read, so a result
** may be the same record as any operand.  _COPY results are first given the
** shape named below by NUMBRA_SETSIZE ("pMat->MaxSize < (Nll*Ncc)" in
** NUMBRA_SETSIZE when too small); the shape checks come before that. */

/* NUMBRA_ADD_CONST: pMat(r,c) = pMat(r,c) + Value.  Any shape.  Drives: pMat. */
void NUMBRA_ADD_CONST(NUMBRA *pMat, double Value);

/* NUMBRA_MULTIPLY_CONST: pMat(r,c) = pMat(r,c) * Value.  Any shape.
** Drives: pMat. */
void NUMBRA_MULTIPLY_CONST(NUMBRA *pMat, double Value);

/* NUMBRA_MULTIPLY_CONST_COPY: pMatResult = pMat * Value, shaped as pMat.
** pMat: any shape.  Drives: pMat. */
void NUMBRA_MULTIPLY_CONST_COPY(NUMBRA *pMatResult, NUMBRA *pMat, double Value);

/* NUMBRA_MULTIPLY_CONST_ADD: pMatResult(r,c) = pMatResult(r,c) +
** (pMat(r,c) * Value), the product formed first.  pMatResult: pMat's shape
** ("pMatResult->Nl != pMat->Nl", then "pMatResult->Nc != pMat->Nc", in
** NUMBRA_MULTIPLY_CONST_ADD).  Drives: pMat. */
void NUMBRA_MULTIPLY_CONST_ADD(NUMBRA *pMatResult, NUMBRA *pMat, double Value);

/* NUMBRA_ADD_COPY: pMatResult = pMatA + pMatB, shaped as pMatA.
** pMatB: pMatA's shape ("pMatA->Nl != pMatB->Nl", then "pMatA->Nc !=
** pMatB->Nc", in NUMBRA_ADD_COPY).  Drives: pMatA. */
void NUMBRA_ADD_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB);

/* NUMBRA_ADD: pMatA = pMatA + pMatB.  pMatB: pMatA's shape (the two
** conditions of NUMBRA_ADD_COPY, in NUMBRA_ADD).  Drives: pMatB. */
void NUMBRA_ADD(NUMBRA *pMatA, NUMBRA *pMatB);

/* NUMBRA_SUBSTRACT_COPY: pMatResult = pMatA - pMatB, shaped as pMatA.
** pMatB: pMatA's shape (the two conditions of NUMBRA_ADD_COPY, in
** "UMBRA_SUBSTRACT_COPY").  Drives: pMatA. */
void NUMBRA_SUBSTRACT_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, const NUMBRA *pMatB);

/* NUMBRA_SUBSTRACT: pMatA = pMatA - pMatB.  pMatB: pMatA's shape (the two
** conditions of NUMBRA_ADD_COPY, in "UMBRA_SUBSTRACT_COPY").  Drives: pMatA. */
void NUMBRA_SUBSTRACT(NUMBRA *pMatA, const NUMBRA *pMatB);

/* NUMBRA_SUBSTRACT_IDENTITY_COPY: pMatResult = pMat - I, shaped as pMat.
** pMat: square ("pMat->Nl != pMat->Nc" in "UMBRA_SUBSTRACT_COPY").
** Drives: pMat. */
void NUMBRA_SUBSTRACT_IDENTITY_COPY(NUMBRA *pMatResult, NUMBRA *pMat);

/* NUMBRA_SUBSTRACT_IDENTITY: pMat(r,r) = pMat(r,r) - 1, the rest unchanged.
** pMat: square ("pMat->Nl != pMat->Nc" in "UMBRA_SUBSTRACT_COPY").
** Drives: pMat. */
void NUMBRA_SUBSTRACT_IDENTITY(NUMBRA *pMat);


/* ---- Products, covariance propagation, Mahalanobis distance ------------ */
/* A product's row loop runs on the cursor i of pMatA, its column loop on the
** cursor j of pMatB; the inner index is a local counter and k is not used.
** Each element's dot product is summed from k = 1 upward, starting at 0.0,
** and only the whole sum is then stored, added or subtracted.  pMatResult
** must be a record other than pMatA and pMatB; pMatA and pMatB may be one
** record.  A transposition flag of 0 takes an operand as stored, any other
** value transposed (op(X) below).  _COPY results are reshaped with
** NUMBRA_SETSIZE ("pMat->MaxSize < (Nll*Ncc)" in NUMBRA_SETSIZE when too
** small), after the shape checks.  Work matrices (pMatDummy...) are caller
** records other than every other argument; they are reshaped and left
** holding the intermediate product.  No operation here allocates memory,
** except the inversion inside NUMBRA_MAHALANOBIS_DISTANCE. */

/* NUMBRA_MULTIPLY_COPY: pMatResult = A * B, pMatA's Nl x pMatB's Nc.
** pMatA->Nc == pMatB->Nl ("pMatA->Nc != pMatB->Nl" in NUMBRA_MULTIPLY_COPY).
** An inner dimension of 0 gives zeros.  Cursors: i of pMatA, j of pMatB. */
void NUMBRA_MULTIPLY_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB);

/* NUMBRA_MULTIPLY_COPY_EXTENDED: pMatResult = op(A) * op(B), rows of op(A)
** x columns of op(B).  The inner dimensions must agree, checked by the one
** condition of the case, in the case's operation text:
**   0, 0   "pMatA->Nc != pMatB->Nl"  NUMBRA_MULTIPLY_COPY_EXTENDED
**   0, T   "pMatA->Nc != pMatB->Nc"  "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatB is transposed)"
**   T, 0   "pMatA->Nl != pMatB->Nl"  "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA is transposed)"
**   T, T   "pMatA->Nl != pMatB->Nc"
**          "NUMBRA_MULTIPLY_COPY_EXTENDED (pMatA and pMatB are transposed)"
** Cursors: i of pMatA, j of pMatB. */
void NUMBRA_MULTIPLY_COPY_EXTENDED(NUMBRA *pMatResult, NUMBRA *pMatA, int TransposeA, NUMBRA *pMatB,
                                   int TransposeB);

/* NUMBRA_MULTIPLY_ADD: pMatResult = pMatResult + A * B; shape unchanged.
** Checks in order: "pMatA->Nc != pMatB->Nl", "pMatResult->Nl != pMatA->Nl",
** "pMatResult->Nc != pMatB->Nc", in NUMBRA_MULTIPLY_ADD.  Cursors: i of
** pMatA, j of pMatB. */
void NUMBRA_MULTIPLY_ADD(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB);

/* NUMBRA_MULTIPLY_SUBSTRACT: pMatResult = pMatResult - A * B; shape
** unchanged.  Checks as NUMBRA_MULTIPLY_ADD, in NUMBRA_MULTIPLY_SUBSTRACT.
** Cursors: i of pMatA, j of pMatB. */
void NUMBRA_MULTIPLY_SUBSTRACT(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB);

/* NUMBRA_TRIPLEMULTIPLY_COPY: pMatDummy = B * C, then pMatResult =
** A * pMatDummy.  Checks in order: "pMatA->Nc != pMatB->Nl", "pMatB->Nc !=
** pMatC->Nl", in NUMBRA_TRIPLEMULTIPLY_COPY.  pMatResult differs from pMatA
** and pMatDummy and may be pMatB or pMatC.  pMatDummy: MaxSize >= B's Nl *
** C's Nc. */
void NUMBRA_TRIPLEMULTIPLY_COPY(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB, NUMBRA *pMatC,
                                NUMBRA *pMatDummy);

/* NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED: pMatDummy = op(B) * op(C), then
** pMatResult = op(A) * pMatDummy.  Checks in order: columns of op(A) against
** rows of op(B) ("pMatA->Nc != pMatB->Nl"), columns of op(B) against rows of
** op(C) ("pMatB->Nc != pMatC->Nl"), both in NUMBRA_TRIPLEMULTIPLY_COPY.
** Records as NUMBRA_TRIPLEMULTIPLY_COPY; pMatDummy: MaxSize >= rows of
** op(B) * columns of op(C). */
void NUMBRA_TRIPLEMULTIPLY_COPY_EXTENDED(NUMBRA *pMatResult, NUMBRA *pMatA, int TransposeA,
                                         NUMBRA *pMatB, int TransposeB, NUMBRA *pMatC,
                                         int TransposeC, NUMBRA *pMatDummy);

/* NUMBRA_TRIPLEMULTIPLY_ADD: pMatDummy = B * C, then pMatResult =
** pMatResult + A * pMatDummy.  Checks in order: "pMatA->Nc != pMatB->Nl",
** "pMatB->Nc != pMatC->Nl", "pMatResult->Nl != pMatA->Nl",
** "pMatResult->Nc != pMatC->Nc", in NUMBRA_TRIPLEMULTIPLY_ADD.  Records as
** NUMBRA_TRIPLEMULTIPLY_COPY. */
void NUMBRA_TRIPLEMULTIPLY_ADD(NUMBRA *pMatResult, NUMBRA *pMatA, NUMBRA *pMatB, NUMBRA *pMatC,
                               NUMBRA *pMatDummy);

/* NUMBRA_COVARIANCE_PROPAGATION_COPY: pMatDummy = P * G', then pMatResult =
** G * pMatDummy (G = pMatGain, P = pMatCov).  Checks "pMatGain->Nc !=
** pMatCov->Nl" in NUMBRA_COVARIANCE_PROPAGATION_COPY; a P that is not square
** is then reported by the first product.  pMatResult differs from pMatGain
** and pMatDummy and may be pMatCov (P is replaced by G P G').  pMatDummy:
** MaxSize >= P's Nl * G's Nl. */
void NUMBRA_COVARIANCE_PROPAGATION_COPY(NUMBRA *pMatResult, NUMBRA *pMatGain, NUMBRA *pMatCov,
                                        NUMBRA *pMatDummy);

/* NUMBRA_COVARIANCE_PROPAGATION_ADD: pMatDummy = P * G', then pMatResult =
** pMatResult + G * pMatDummy.  Checks "pMatGain->Nc != pMatCov->Nl" in
** NUMBRA_COVARIANCE_PROPAGATION_ADD; a result of the wrong shape is reported
** by NUMBRA_MULTIPLY_ADD after pMatDummy is written.  Records as
** NUMBRA_COVARIANCE_PROPAGATION_COPY. */
void NUMBRA_COVARIANCE_PROPAGATION_ADD(NUMBRA *pMatResult, NUMBRA *pMatGain, NUMBRA *pMatCov,
                                       NUMBRA *pMatDummy);

/* NUMBRA_MAHALANOBIS_DISTANCE: returns r' S^-1 r (no square root) for the
** n x 1 residual r = pMatResidual and its n x n covariance S =
** pMatCovResidual.  Checks in order: "pMatCovResidual->Nc !=
** pMatCovResidual->Nl", "pMatResidual->Nl != pMatCovResidual->Nl",
** "pMatResidual->Nc != 1", in NUMBRA_MAHALANOBIS_DISTANCE; an empty or
** singular S is reported by the inversion.  Leaves S^-1 r in pMatDummy2
** (MaxSize >= n) and the 1 x 1 result in pMatDummy1 (MaxSize >= n * n), two
** records other than each other, r and S. */
double NUMBRA_MAHALANOBIS_DISTANCE(NUMBRA *pMatResidual, NUMBRA *pMatCovResidual, NUMBRA *pMatDummy1,
                                   NUMBRA *pMatDummy2);

/* ---- Submatrix operations ---------------------------------------------- */
/* A block inside pMat is written; pMat's shape never changes.  Positions are
** 1-based; nl, nc receive element (1,1) of the block pMatOrigin; nlb..nle and
** ncb..nce are inclusive row and column ranges.  The loops run row by row on
** pMat's cursors i, j; pMatOrigin is only read and its cursors are not
** touched.  pMatOrigin must be a record other than pMat.  An empty block or
** an empty range (nle < nlb, nce < ncb) changes nothing. */

/* NUMBRA_SUBMATRIX_COPY: pMat(nl+r-1, nc+c-1) = pMatOrigin(r,c).  Checks in
** order: "nl<1", "nc<1", "pMat->Nl < (nl+pMatOrigin->Nl-1)",
** "pMat->Nc < (nc+pMatOrigin->Nc-1)", in NUMBRA_SUBMATRIX_COPY.
** Cursors i, j of pMat. */
void NUMBRA_SUBMATRIX_COPY(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin);

/* NUMBRA_SUBMATRIX_ADD: pMat(nl+r-1, nc+c-1) += pMatOrigin(r,c).  Checks as
** NUMBRA_SUBMATRIX_COPY, in NUMBRA_SUBMATRIX_ADD.  Cursors i, j of pMat. */
void NUMBRA_SUBMATRIX_ADD(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin);

/* NUMBRA_SUBMATRIX_COPY_EXTENDED: TransposeOrigin 0 copies pMatOrigin as
** NUMBRA_SUBMATRIX_COPY does; any other value copies its transpose,
** pMat(nl+c-1, nc+r-1) = pMatOrigin(r,c).  Checks in order: "nl<1", "nc<1"
** in NUMBRA_SUBMATRIX_COPY_EXTENDED; then, not transposed,
** "pMat->Nl < (nl+pMatOrigin->Nl-1)", "pMat->Nc < (nc+pMatOrigin->Nc-1)" in
** "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is not transposed)", or,
** transposed, "pMat->Nl < (nl+pMatOrigin->Nc-1)",
** "pMat->Nc < (nc+pMatOrigin->Nl-1)" in
** "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is transposed)".
** Cursors i, j of pMat. */
void NUMBRA_SUBMATRIX_COPY_EXTENDED(NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin,
                                    int TransposeOrigin);

/* NUMBRA_SUBMATRIX_FILL: pMat(r,c) = Value for nlb <= r <= nle,
** ncb <= c <= nce.  Checks in order: "nlb<1", "ncb<1", "pMat->Nl < nle",
** "pMat->Nc < nce", in NUMBRA_SUBMATRIX_FILL.  Cursors i, j of pMat. */
void NUMBRA_SUBMATRIX_FILL(NUMBRA *pMat, int nlb, int nle, int ncb, int nce, double Value);

/* NUMBRA_SUBMATRIX_MULTIPLY_CONST: pMat(r,c) = pMat(r,c) * Value on the
** block of NUMBRA_SUBMATRIX_FILL.  Checks as there, in
** NUMBRA_SUBMATRIX_MULTIPLY_CONST.  Cursors i, j of pMat. */
void NUMBRA_SUBMATRIX_MULTIPLY_CONST(NUMBRA *pMat, int nlb, int nle, int ncb, int nce,
                                     double Value);


/* ---- LU, Gauss-Jordan, Cholesky, determinants -------------------------- */
/* The factorisations first copy their square input into the result record
** with NUMBRA_COPY ("pMatResult->MaxSize < (pMat->Nl*pMat->Nc)" in
** NUMBRA_COPY when too small; it steps the result's cursors i, j) and then
** work in place there; result and input may be one record.  Their loop
** counters are local, those of the row and column interchanges included, so
** apart from that copy no cursor is stepped (NUMBRA_DETERMINANT steps j of
** its scratch record).  Scratch vectors (n + 1 entries, indexed from 1) are
** records of a scope of the operation's own (NUMBRA_SCOPE_BEGIN), not
** standard containers: a failure ends the call without unwinding in some
** hosts (MATLAB's long jump), and the report frees the scope's records.
** Numerical failures are reported with condition "1" and the reason as the
** operation text. */

/* NUMBRA_LUDCMP: Crout LU decomposition with implicit (scaled) partial
** pivoting of the row-permuted pMat.  pMatResult receives the unit lower
** triangle's multipliers below the diagonal and U on and above it; the
** permutation itself is not returned.  Returns +1.0 for an even and -1.0
** for an odd number of row interchanges.  Pivot row: the largest scaled
** candidate, a tie going to the larger row index; an exactly zero pivot is
** replaced by 1e-20.  pMat: square ("pMat->Nl != pMat->Nc" in
** "UMBRA_LUDCMP"); a row of zeros, or a column whose pivot candidates are
** all NaN, is reported as "NUMBRA_LUDCMP: Singular matrix". */
double NUMBRA_LUDCMP(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_GAUSSJORDAN: Gauss-Jordan elimination with full pivoting.
** pMatInverse receives pA^-1 (pMatInverse may be pA: inverted in place).
** The right-hand sides pB (n x m) are in use only when both pMatSolution
** and pB are given (non-null); pMatSolution then receives pA^-1 pB and may
** be pB.  Otherwise both are ignored and pB is not checked.  Checks in
** order: "pA->Nl != pA->Nc", then, in use, "pA->Nl != pB->Nl", both in
** NUMBRA_GAUSSJORDAN.  Pivot search rows outer, columns inner, a tie going
** to the candidate met last.  Singular: "NUMBRA_GAUSSJORDAN: Singular matrix
** (step 1)" when the search finds a column pivoted twice or accepts no
** candidate (all NaN), "... (step 2)" when the chosen pivot is exactly 0.
** Cursors: i, j of pMatInverse and pMatSolution, stepped by their copies
** only (none when pMatInverse is pA and nothing is solved). */
void NUMBRA_GAUSSJORDAN(NUMBRA *pMatInverse, NUMBRA *pMatSolution, const NUMBRA *pA, const NUMBRA *pB);

/* NUMBRA_CHOLESKY: pMatResult = L, lower triangular with L L' = pA and a
** zero upper triangle.  Only the diagonal and upper triangle of pA are
** read.  A pivot of exactly 0 becomes 1e-50 (diagonal 1e-25); a pivot that
** is then not positive is reported as "NUMBRA_CHOLESKY: Failed (Singular or
** non-positive definite matrix" (no closing parenthesis).  pA: square ("pA->Nl != pA->Nc" in NUMBRA_CHOLESKY). */
void NUMBRA_CHOLESKY(NUMBRA *pMatResult, const NUMBRA *pA);

/* NUMBRA_DETERMINANT2: a22 a11 - a12 a21 of a 2 x 2 pMat.  Checks in order:
** "pMat->Nl != pMat->Nc", "pMat->Nl == 0", "pMat->Nl != 2", all in
** NUMBRA_DETERMINANT.  No cursors. */
double NUMBRA_DETERMINANT2(const NUMBRA *pMat);

/* NUMBRA_DETERMINANT3: the determinant of a 3 x 3 pMat, expanded along the
** first column, its six products summed from left to right.  Checks as
** NUMBRA_DETERMINANT2 with "pMat->Nl != 3" last.  No cursors. */
double NUMBRA_DETERMINANT3(const NUMBRA *pMat);

/* NUMBRA_DETERMINANT: the determinant of a square pMat: a11 for order 1,
** the closed forms for orders 2 and 3 (pMatScratch untouched), above that
** NUMBRA_LUDCMP(pMatScratch, pMat) times the diagonal of the factors, taken
** on pMatScratch's cursor j.  Checks in order: "pMat->Nl != pMat->Nc",
** "pMat->Nl == 0", in NUMBRA_DETERMINANT.  pMatScratch: MaxSize >= n n for
** orders above 3, left holding the LU factors; it may be pMat itself, which
** is then overwritten. */
double NUMBRA_DETERMINANT(const NUMBRA *pMat, NUMBRA *pMatScratch);

/* ---- Inverses ---------------------------------------------------------- */
/* The input pMat is only read by the _COPY and _ADD operations; the result
** is given the shape n x n (NUMBRA_SETSIZE for orders 1 to 3, the copy in
** NUMBRA_GAUSSJORDAN above, each reporting a too small result).  Singular
** matrices of order 2 or more are reported by NUMBRA_GAUSSJORDAN.  No
** cursors of their own, no storage of their own on the heap. */

/* NUMBRA_INVERSE_COPY: pMatResult = pMat^-1.  Order 1: 1 / a11, refused as
** "NUMBRA_INVERSE_COPY: Singular matrix" when |a11| < 1e-16; orders 2 and 3:
** NUMBRA_INVERSE2_COPY, NUMBRA_INVERSE3_COPY; above: NUMBRA_GAUSSJORDAN.
** pMat: checked "pMat->Nl != pMat->Nc", then "pMat->Nl == 0", in
** NUMBRA_INVERSE_COPY.  pMatResult may be pMat for orders 1 and above 3
** only. */
void NUMBRA_INVERSE_COPY(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_INVERSE2_COPY: pMatResult = pMat^-1 of a 2 x 2 pMat: the closed
** form, each element divided by the determinant, when |det| >= 1e-12, else
** NUMBRA_GAUSSJORDAN.  Checks in order: "pMat->Nl != pMat->Nc",
** "pMat->Nl == 0", "pMat->Nl != 2", in NUMBRA_INVERSE2_COPY.  pMatResult:
** a record other than pMat. */
void NUMBRA_INVERSE2_COPY(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_INVERSE2_ADD: pMatResult = pMatResult + pMat^-1 of a 2 x 2 pMat,
** the inverse formed as in NUMBRA_INVERSE2_COPY.  pMatResult's shape is set
** to 2 x 2 without clearing its elements.  Checks as NUMBRA_INVERSE2_COPY,
** in NUMBRA_INVERSE2_ADD.  pMatResult: a record other than pMat. */
void NUMBRA_INVERSE2_ADD(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_INVERSE3_COPY: pMatResult = pMat^-1 of a 3 x 3 pMat: the adjugate,
** each entry divided by the determinant, when |det| >= 1e-12, else
** NUMBRA_GAUSSJORDAN.  Checks in order: "pMat->Nl != pMat->Nc",
** "pMat->Nl == 0", "pMat->Nl != 3", in NUMBRA_INVERSE3_COPY.  pMatResult:
** a record other than pMat. */
void NUMBRA_INVERSE3_COPY(NUMBRA *pMatResult, const NUMBRA *pMat);

/* NUMBRA_INVERSE: pMat = pMat^-1 in place by NUMBRA_GAUSSJORDAN for every
** order (no closed forms, no thresholds).  pMat: checked "pMat->Nl !=
** pMat->Nc", then "pMat->Nl == 0", both in NUMBRA_INVERSE_COPY. */
void NUMBRA_INVERSE(NUMBRA *pMat);

/* ---- Singular value decomposition -------------------------------------- */

/* NUMBRA_HYPOTENUSE: sqrt(a*a + b*b) without overflow or underflow of the
** squares: the smaller magnitude is divided by the larger first.  a, b: any
** doubles; 0.0 when both are zero. */
double NUMBRA_HYPOTENUSE(double a, double b);

/* NUMBRA_SVD: pMat = U S V', pMat m x n with m, n >= 1 ("pMat->Nl <= 0",
** then "pMat->Nc <= 0", in NUMBRA_SVD, before any record is touched).
** pMatU: set to m x n (MaxSize >= m*n); receives a copy of pMat that is
**        transformed into U; may be pMat itself, which is then overwritten.
**        Its columns are orthonormal when m >= n; when m < n at least n - m
**        singular values are zero and their columns of U carry no weight.
** pMatS: set to n x n (MaxSize >= n*n); zeroed, then the singular values,
**        all >= 0, on its diagonal.
** pMatV: set to n x n (MaxSize >= n*n); receives the orthogonal V.
**        pMatS and pMatV differ from pMat, from pMatU and from each other.
** SortFlag: exactly 1 sorts the singular values into non-increasing order
**        (when n > 1), moving the columns of U and V alike; any other value
**        leaves each value where the iteration left it.
** Records too small are reported by NUMBRA_SETSIZE.  A singular value that
** has not converged after 30 sweeps is reported with condition "1" in
** "NUMBRA_SVD: no convergence in 30 iterations".  Work vectors come from
** NUMBRA_ALLOC and are freed before return.  Loops count in locals; only the
** called copy, fill and column operations use the records' cursors. */
void NUMBRA_SVD(NUMBRA *pMatU, NUMBRA *pMatS, NUMBRA *pMatV, const NUMBRA *pMat, int SortFlag);

/* ---- Pseudo-inverse, rank, derivative of the left pseudo-inverse ------- */
/* A is m x n throughout.  The SVD-based operations allocate their own U
** (m x n), W (n x n) and V (n x n), decompose unsorted with NUMBRA_SVD and
** free the three before returning.  Tolerances are relative to max(m, n)
** times the largest singular value: 1e-12 for the pseudo-inverse, 1e-16 for
** the rank.  The normal-equation operations leave their intermediate
** products in the caller's work records; the called products step the
** cursors of their operands. */

/* NUMBRA_PSEUDOINVERSE: the Moore-Penrose pseudo-inverse V W+ U' (n x m),
** singular values |w| <= 1e-12 * (max(m, n) * wmax) counted as zero.
** pMatResult: MaxSize >= n*m, a record other than pA and pMatDummy; or
**             nullptr, and pA itself is replaced by its pseudo-inverse.
** pA: m x n, m, n >= 1 ("pA->Nl <= 0", then "pA->Nc <= 0", in
**             NUMBRA_PSEUDOINVERSE); only read when pMatResult is given.
** pMatDummy: MaxSize >= m*n ("pMatDummy->MaxSize < pA->Nl*pA->Nc" in
**             NUMBRA_PSEUDOINVERSE), a record other than pA; left holding
**             W+ U' (n x m).
** Never fails for rank deficiency; no convergence of the decomposition is
** reported by NUMBRA_SVD. */
void NUMBRA_PSEUDOINVERSE(NUMBRA *pMatResult, NUMBRA *pA, NUMBRA *pMatDummy);

/* NUMBRA_RANK_FROM_SVD: the number of diagonal elements of pS, taken
** signed, above 1e-16 * (max(pMatU's Nl, pMatV's Nl) * wmax), wmax the
** largest of them.
** pMatU, pMatV: the U and V of the decomposition; only their row counts
**             are read.
** pS: the n x n singular-value record W, not empty ("pS->Nl==0", then
**             "pS->Nc==0", in NUMBRA_RANK). */
int NUMBRA_RANK_FROM_SVD(const NUMBRA *pMatU, const NUMBRA *pS, const NUMBRA *pMatV);

/* NUMBRA_RANK: the numerical rank of pMat, as NUMBRA_RANK_FROM_SVD counts it
** on its unsorted decomposition.
** pMat: m x n, not empty ("pMat->Nl==0", then "pMat->Nc==0", in
**             NUMBRA_RANK); not changed. */
int NUMBRA_RANK(const NUMBRA *pMat);

/* NUMBRA_LEFT_PSEUDOINVERSE: pSpinv = (S'S)^-1 S' for S = pS of full column
** rank, through NUMBRA_INVERSE (an exactly singular S'S is reported by
** NUMBRA_GAUSSJORDAN; a nearly singular one is not reported).
** pSpinv: already n x m ("pSpinv->Nl!=pS->Nc", then "pSpinv->Nc!=pS->Nl",
**             both in NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE).
** pS: m x n; only read.
** pMatDummy: MaxSize >= n*n, a record other than pS and pSpinv; left
**             holding (S'S)^-1. */
void NUMBRA_LEFT_PSEUDOINVERSE(NUMBRA *pSpinv, NUMBRA *pS, NUMBRA *pMatDummy);

/* NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE: pMatResult = dS+/dx =
** -S+ dS S+ - (S'S)^-1 dS' (S S+ - I), for S = pS (m x n, full column
** rank), S+ = pSpinv its left pseudo-inverse and dS = pdSdx = dS/dx.
** Checks in order: "pdSdx->Nl!=pS->Nl", "pdSdx->Nc!=pS->Nc",
** "pSpinv->Nl!=pS->Nc", "pSpinv->Nc!=pS->Nl", all in
** NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE.
** pMatResult: set to n x m (MaxSize >= n*m); a record other than all the
**             others.
** pdSdx, pS, pSpinv: only read.
** pMatDummy1: MaxSize >= max(m*m, n*n); left holding (S'S)^-1.
** pMatDummy2: MaxSize >= n*m; left holding dS' (S S+ - I). */
void NUMBRA_DERIVATIVE_LEFT_PSEUDOINVERSE(NUMBRA *pMatResult, NUMBRA *pdSdx, NUMBRA *pS, NUMBRA *pSpinv,
                                          NUMBRA *pMatDummy1, NUMBRA *pMatDummy2);

/* ---- MATLAB Level 4 MAT-files ------------------------------------------ */
/* A MAT-file is a sequence of variables, each a 20-byte header (type,
** mrows, ncols, imagf, namlen: 32-bit little-endian integers), the name with
** its NUL (namlen bytes) and mrows * ncols elements, column-major like Data:
** doubles for type 0, else of the size the type's precision digit gives,
** and as many again for an imaginary part when imagf is not 0.  Files are
** opened exclusively: while a handle is open, every other open of that file
** fails.  Messages go through mexPrintf; a failure ends the call with
** "Aborting..." as every failure does (see Failure above).  Every failure
** of the operations that take a handle closes it first, so the file is
** never left open and locked; do not close it again.  Readers refuse damaged files (a header, name or data cut short, a
** name length outside 1 to 100, a negative size, a data size beyond 32 bits
** or beyond the file) with a message. */

/* NUMBRA_OPEN_READ_MATLABDATAFILE: opens the existing file FileName for
** reading, positioned at its start.  FileName: NUL-terminated path.  A file
** that does not open is reported with "Error: Could not open file %s.
** GetLastError = %s\n" (name, system text) and ends the call. */
FILEIO_HANDLE NUMBRA_OPEN_READ_MATLABDATAFILE(const char *FileName);

/* NUMBRA_OPEN_WRITE_MATLABDATAFILE: creates FileName, or empties it when it
** exists, for writing, positioned at its start.  FileName and failure as for
** NUMBRA_OPEN_READ_MATLABDATAFILE. */
FILEIO_HANDLE NUMBRA_OPEN_WRITE_MATLABDATAFILE(const char *FileName);

/* NUMBRA_CLOSE_MATLABDATAFILE: closes hFile (open, closed once).  Returns
** nonzero when it was closed. */
int NUMBRA_CLOSE_MATLABDATAFILE(FILEIO_HANDLE hFile);

/* NUMBRA_WRITE_MATLABDATAFILE: writes pMat as the variable VarName at the
** position of hFile (open for writing), which then stands after it.  Always
** returns 0.  VarName: at most 15 characters ("DataHead.namlen>16", nothing
** written).  pMat: a record; its Nl x Nc elements are written in one piece
** from Data, at most 0xFFFFFFFF bytes of them
** ("8*DataHead.mrows*DataHead.ncols>0xFFFFFFFF", nothing written).  A
** failed write ends the call (hFile closed). */
int NUMBRA_WRITE_MATLABDATAFILE(FILEIO_HANDLE hFile, const NUMBRA *pMat, const char *VarName);

/* NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH: a new matrix (the caller frees it)
** holding the first variable, from the start of the file, of type 0 whose
** stored name begins with VarName (a prefix match); hFile then stands after
** it.  hFile: open for reading.  VarName: fewer than 100 characters.  Other
** variables are stepped over by their whole data, imaginary part included.
** A variable of 0 rows or columns prints "Incorrect format file." and is
** returned empty.  A match with an imaginary part is refused ("Variable
** <name> has an imaginary part; only real matrices are read.").  No match:
** "Variable name <VarName> has not been found", then the report
** "pMatrix==NULL". */
NUMBRA *NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(FILEIO_HANDLE hFile, const char *VarName);

/* NUMBRA_ALLOC_FROM_MATLABDATAFILE: a new matrix (the caller frees it) holding
** the first variable of the file, whatever its name; NULL, silently, when its
** type is not 0.  hFile: open for reading.  Messages, the refusal of an
** imaginary part included, as for the search. */
NUMBRA *NUMBRA_ALLOC_FROM_MATLABDATAFILE(FILEIO_HANDLE hFile);

#endif /* NUMBRA_H */
