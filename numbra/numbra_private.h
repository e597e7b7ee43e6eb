/*
** numbra_private.h -- what the sources of NUMBRA share and its users do not
** see: how a call ends on a failure, and how a precondition is written.
**
** Every failure of the library ends the MEX call with the identifier
** "<extension>:numbra", naming the extension called (MEX_CALLED_GATEWAY of
** mexhost/input_checks.h; "numbra:numbra" outside any extension's call),
** and the message "Aborting...", after the failure's text is printed by
** the reporter below (failure.cpp), in the formats numbra.h freezes.
**
** A precondition is written as
**     if (<the violated condition>) NUMBRA_FAIL("<its text>", <operation>);
** in the order of the operation's contract in numbra.h, before the
** operation changes anything.  A group of checks that several operations
** make alike is one of the NUMBRA_REQUIRE_ helpers below, which report the
** first check of the group that fails and return when all hold.
*/
#ifndef NUMBRA_PRIVATE_H
#define NUMBRA_PRIVATE_H

#include "numbra/numbra.h"

#include <utility>

/* NUMBRA_END_CALL: releases the records of the open scope (NUMBRA_SCOPE_BEGIN
** in numbra.h), closes the MAT-file an operation was working on, then ends
** the call with "Aborting...".  Never returns.
** Every end of a call inside the library goes through it: NUMBRA_FAIL, and
** the MAT-file operations after their own message. */
[[noreturn]] void NUMBRA_END_CALL(void);

/* ---- The reporter: every text the library prints on a failure --------- */

/* NUMBRA_FAIL: the failure report.  Prints "\n*** Warning ( condition ) in
** function operation" with mexPrintf, then ends the call as
** NUMBRA_END_CALL.  Never returns.  A failed precondition passes its
** condition's text; numerical failures pass "1" as the condition and the
** reason as the operation. */
[[noreturn]] void NUMBRA_FAIL(const char *condition, const char *operation);

/* NUMBRA_PRINT_FILE_ERROR: prints a MAT-file operation's message,
** "\n*** Error (operation): reason"; the call goes on. */
void NUMBRA_PRINT_FILE_ERROR(const char *operation, const char *reason);

/* NUMBRA_FAIL_FILE: NUMBRA_PRINT_FILE_ERROR, then NUMBRA_END_CALL. */
[[noreturn]] void NUMBRA_FAIL_FILE(const char *operation, const char *reason);

/* NUMBRA_PRINT_SYSTEM_ERROR: the message of a failed transfer, "Could not
** read the file (step). GetLastError = <the system's text>\n", step 1 a
** header or name, 2 a name, 3 the data; call it before anything else can
** replace the system's record of the failure. */
void NUMBRA_PRINT_SYSTEM_ERROR(const char *operation, int step);

/* NUMBRA_FAIL_SYSTEM: NUMBRA_PRINT_SYSTEM_ERROR, then NUMBRA_END_CALL. */
[[noreturn]] void NUMBRA_FAIL_SYSTEM(const char *operation, int step);

/* NUMBRA_FAIL_OPEN: "Error: Could not open file FileName. GetLastError =
** <the system's text>\n", then NUMBRA_END_CALL. */
[[noreturn]] void NUMBRA_FAIL_OPEN(const char *FileName);

/* NUMBRA_FAIL_NOT_FOUND: the search's report of no match: "Variable name
** <VarName> has not been found", then NUMBRA_FAIL("pMatrix==NULL",
** "NUMBRA_READ_MATLABDATAFILE_SEARCH "). */
[[noreturn]] void NUMBRA_FAIL_NOT_FOUND(const char *VarName);

/* NUMBRA_RELEASE_SCOPE: frees the records of the open scope and closes it;
** nothing when no scope is open.  Called by NUMBRA_END_CALL. */
void NUMBRA_RELEASE_SCOPE(void);

/* NUMBRA_CLOSE_FILE_IN_USE: closes the handle of the MAT-file operation
** that is running, if any.  Called by NUMBRA_END_CALL. */
void NUMBRA_CLOSE_FILE_IN_USE(void);

/* ---- Element moves shared by several operations ------------------------ */

/* Exchanges rows p and q of pMat over its Nc columns, counting in a local:
** unlike NUMBRA_SWAP_ROW it checks nothing and steps no cursor, so the
** factorisations, which promise to step none, exchange with it. */
inline void NUMBRA_EXCHANGE_ROWS(NUMBRA *pMat, int p, int q) {
  for (int c = 1; c <= pMat->Nc; c++) std::swap(NUMBRA_ELEMENT(pMat, p, c), NUMBRA_ELEMENT(pMat, q, c));
}

/* ---- Preconditions shared by several operations ------------------------ */

/* Square: "pMat->Nl != pMat->Nc". */
inline void NUMBRA_REQUIRE_SQUARE(const NUMBRA *pMat, const char *operation) {
  if (pMat->Nl != pMat->Nc) NUMBRA_FAIL("pMat->Nl != pMat->Nc", operation);
}

/* Square, then not empty: "pMat->Nl == 0". */
inline void NUMBRA_REQUIRE_SQUARE_NOT_EMPTY(const NUMBRA *pMat, const char *operation) {
  NUMBRA_REQUIRE_SQUARE(pMat, operation);
  if (pMat->Nl == 0) NUMBRA_FAIL("pMat->Nl == 0", operation);
}

/* pMatB has pMatA's shape: rows first, then columns. */
inline void NUMBRA_REQUIRE_SAME_SHAPE(const NUMBRA *pMatA, const NUMBRA *pMatB, const char *operation) {
  if (pMatA->Nl != pMatB->Nl) NUMBRA_FAIL("pMatA->Nl != pMatB->Nl", operation);
  if (pMatA->Nc != pMatB->Nc) NUMBRA_FAIL("pMatA->Nc != pMatB->Nc", operation);
}

/* A * B can be combined into pMatResult as it is shaped: the inner
** dimensions agree, then the result has A's rows and B's columns. */
inline void NUMBRA_REQUIRE_PRODUCT_INTO(const NUMBRA *pMatResult, const NUMBRA *pMatA, const NUMBRA *pMatB,
                                        const char *operation) {
  if (pMatA->Nc != pMatB->Nl) NUMBRA_FAIL("pMatA->Nc != pMatB->Nl", operation);
  if (pMatResult->Nl != pMatA->Nl) NUMBRA_FAIL("pMatResult->Nl != pMatA->Nl", operation);
  if (pMatResult->Nc != pMatB->Nc) NUMBRA_FAIL("pMatResult->Nc != pMatB->Nc", operation);
}

/* A block placed from (nl, nc): both positive. */
inline void NUMBRA_REQUIRE_BLOCK_POSITION(int nl, int nc, const char *operation) {
  if (nl < 1) NUMBRA_FAIL("nl<1", operation);
  if (nc < 1) NUMBRA_FAIL("nc<1", operation);
}

/* pMatOrigin, as stored, fits in pMat from (nl, nc).  The block's last row
** and column are formed in 64 bits: near the largest int a 32-bit sum would
** wrap around and pass. */
inline void NUMBRA_REQUIRE_BLOCK_INSIDE(const NUMBRA *pMat, int nl, int nc, const NUMBRA *pMatOrigin,
                                        const char *operation) {
  if (pMat->Nl < int64_t(nl) + pMatOrigin->Nl - 1) NUMBRA_FAIL("pMat->Nl < (nl+pMatOrigin->Nl-1)", operation);
  if (pMat->Nc < int64_t(nc) + pMatOrigin->Nc - 1) NUMBRA_FAIL("pMat->Nc < (nc+pMatOrigin->Nc-1)", operation);
}

/* Rows nlb..nle and columns ncb..nce start at 1 and end inside pMat; an
** empty range (nle < nlb or nce < ncb) is not refused. */
inline void NUMBRA_REQUIRE_RANGE_INSIDE(const NUMBRA *pMat, int nlb, int nle, int ncb, int nce,
                                        const char *operation) {
  if (nlb < 1) NUMBRA_FAIL("nlb<1", operation);
  if (ncb < 1) NUMBRA_FAIL("ncb<1", operation);
  if (pMat->Nl < nle) NUMBRA_FAIL("pMat->Nl < nle", operation);
  if (pMat->Nc < nce) NUMBRA_FAIL("pMat->Nc < nce", operation);
}

#endif /* NUMBRA_PRIVATE_H */
