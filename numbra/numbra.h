/*
** numbra.h -- NUMBRA, the dense matrix library of the velostep extension.
**
** A matrix is a NUMBRA record: Nl x Nc doubles stored column-major in Data,
** element (r, c) counted from 1 at Data[(r - 1) + (c - 1) * Nl].  The column
** stride is the current Nl, so changing the shape re-reads the same stored
** numbers (a reshape); it never moves them.
**
** Invariant: Nl * Nc <= MaxSize.  Only NUMBRA_SETSIZE writes Nl and Nc.
**
** Loop cursors: the library's element loops count in the i, j (and, in the
** row and column swaps, k) fields of one of their operands, so an operation
** overwrites the cursors of the record it loops over and a record can be the
** subject of only one running loop at a time.  Each operation below says
** whose cursors it uses.
**
** Failure: an operation checks its preconditions one after the other, before
** it changes any element or field; the first that fails is reported with
** NUMBRA_FAIL, which prints the warning and ends the MEX call through the
** host.  No operation returns an error code.
**
** Ownership: records belong to the caller of NUMBRA_ALLOC, who frees them
** with NUMBRA_FREE; no operation allocates or frees a record it is given.
*/
#ifndef NUMBRA_H
#define NUMBRA_H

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

/* ---- Failure report (internal to the library) -------------------------
** Prints "\n*** Warning ( condition ) in function operation" with mexPrintf,
** then ends the call with mexErrMsgTxt("Aborting...").  Never returns.
** Numerical failures pass "1" as the condition and the reason as operation. */
[[noreturn]] void NUMBRA_FAIL(const char *condition, const char *operation);

/* ---- Record, allocation ----------------------------------------------- */

/* NUMBRA_ALLOC: a new Nl x Nc record, MaxSize = Nl * Nc.  Elements and
** cursors are not initialised.  Nl, Nc >= 0. */
NUMBRA *NUMBRA_ALLOC(int Nl, int Nc);

/* NUMBRA_SETSIZE: reshape pMat to Nll x Ncc; requires Nll * Ncc <= MaxSize.
** Data is not touched. */
void NUMBRA_SETSIZE(NUMBRA *pMat, int Nll, int Ncc);

/* NUMBRA_FREE: release Data, then the record.  pMat comes from NUMBRA_ALLOC. */
void NUMBRA_FREE(NUMBRA *pMat);

/* ---- Printing ---------------------------------------------------------- */

/* ---- Fill patterns and special matrices -------------------------------- */

/* ---- Copies, rows, columns, transposition, traces, sums, swaps --------- */

/* ---- Scalar and element-wise arithmetic -------------------------------- */

/* ---- Products, covariance propagation, Mahalanobis distance ------------ */

/* ---- Submatrix operations ---------------------------------------------- */

/* ---- LU, Gauss-Jordan, Cholesky, determinants -------------------------- */

/* ---- Inverses ---------------------------------------------------------- */

/* ---- Singular value decomposition -------------------------------------- */

/* ---- Pseudo-inverse, rank, derivative of the left pseudo-inverse ------- */

/* ---- MATLAB Level 4 MAT-files ------------------------------------------ */

#endif /* NUMBRA_H */
