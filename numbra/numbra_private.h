/*
** numbra_private.h -- what the sources of NUMBRA share and its users do not
** see: how a call ends on a failure.
**
** Every failure of the library ends the MEX call with the identifier
** "velostep:numbra" (NUMBRA is the velostep extension's library) and the
** message "Aborting...", after the failure's text is printed.
*/
#ifndef NUMBRA_PRIVATE_H
#define NUMBRA_PRIVATE_H

#include "numbra.h"

/* NUMBRA_END_CALL: releases the records of the open scope (NUMBRA_SCOPE_BEGIN
** in numbra.h), then ends the call with "Aborting...".  Never returns.
** Every end of a call inside the library goes through it: NUMBRA_FAIL, and
** the MAT-file operations after their own message. */
[[noreturn]] void NUMBRA_END_CALL(void);

/* NUMBRA_FAIL: the failure report.  Prints "\n*** Warning ( condition ) in
** function operation" with mexPrintf, then ends the call as
** NUMBRA_END_CALL.  Never returns.  A failed precondition passes its
** condition's text; numerical failures pass "1" as the condition and the
** reason as the operation. */
[[noreturn]] void NUMBRA_FAIL(const char *condition, const char *operation);

/* NUMBRA_RELEASE_SCOPE: frees the records of the open scope and closes it;
** nothing when no scope is open.  Called by NUMBRA_END_CALL. */
void NUMBRA_RELEASE_SCOPE(void);

#endif /* NUMBRA_PRIVATE_H */
