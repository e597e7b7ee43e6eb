/*
** failure.cpp -- the library's one reporter: every text the library prints
** before it ends a call, in the formats below, and the one way it ends a
** call.
**
** The formats are texts that stored logs and callers' scripts match (see
** the frozen texts at the top of numbra.h): each is written here once, and
** the callers pass only what varies.
**
** Inside NUMBRA_CALL_TRAPPED a failure leaves the trapped body instead of
** ending the call.  A trap is a setjmp buffer of the calling thread
** (thread_local), so a failure on one thread never reaches another's
** trap.  The long jump is the library's own way out, as the host's is for
** an ending call: the library's code is plain C data and calls, with no
** destructors to skip.
*/
#include "numbra/numbra_private.h"

#include "mexhost/end_call.h"
#include "numbra/fileio.h"
#include "mexhost/input_checks.h"
#include "mexhost/mexhost.h"

#include <csetjmp>
#include <cstdio>

namespace {

/* An open NUMBRA_CALL_TRAPPED of the calling thread. */
struct TRAP {
  std::jmp_buf jump;
  NUMBRA_FAILURE *failure;
};

thread_local TRAP *innermost_trap = nullptr;

[[noreturn]] void leave_trapped_body(void) {
  NUMBRA_RELEASE_SCOPE();
  std::longjmp(innermost_trap->jump, 1);
}

/* "<extension>:numbra" of the current call's end; composed in static
** storage, since the host shows it after the call has ended. */
char identifier[80];

/* The identifier of a failure: the called extension's name, or "numbra"
** for a use of the library outside any extension's call. */
const char *failure_identifier(void) {
  const char *name = MEX_CALLED_GATEWAY != nullptr ? MEX_CALLED_GATEWAY->Name : "numbra";
  std::snprintf(identifier, sizeof identifier, "%s:numbra", name);
  return identifier;
}

} // namespace

void NUMBRA_END_CALL(void) {
  if (innermost_trap != nullptr) leave_trapped_body();
  /* First the records of the open scope and the MAT-file in use: nothing
  ** of the caller runs after the call ends, in any host. */
  NUMBRA_RELEASE_SCOPE();
  NUMBRA_CLOSE_FILE_IN_USE();
  MEX_END_CALL(failure_identifier(), "Aborting...");
}

void NUMBRA_FAIL(const char *condition, const char *operation) {
  if (innermost_trap != nullptr) {
    NUMBRA_FAILURE *failure = innermost_trap->failure;
    std::snprintf(failure->Report, sizeof failure->Report, "*** Warning ( %s ) in function %s", condition, operation);
    leave_trapped_body();
  }
  mexPrintf("\n*** Warning ( %s ) in function %s", condition, operation);
  NUMBRA_END_CALL();
}

int NUMBRA_CALL_TRAPPED(void (*body)(void *), void *context, NUMBRA_FAILURE *pFailure) {
  TRAP trap;
  trap.failure = pFailure;
  pFailure->Report[0] = '\0';
  TRAP *const outer = innermost_trap;
  innermost_trap = &trap;
  /* Nothing changed between setjmp and longjmp is read after the jump. */
  if (setjmp(trap.jump) != 0) {
    innermost_trap = outer;
    return 0;
  }
  body(context);
  innermost_trap = outer;
  return 1;
}

void NUMBRA_PRINT_FILE_ERROR(const char *operation, const char *reason) {
  mexPrintf("\n*** Error (%s): %s", operation, reason);
}

void NUMBRA_FAIL_FILE(const char *operation, const char *reason) {
  NUMBRA_PRINT_FILE_ERROR(operation, reason);
  NUMBRA_END_CALL();
}

void NUMBRA_PRINT_SYSTEM_ERROR(const char *operation, int step) {
  mexPrintf("\n*** Error (%s): Could not read the file (%d). GetLastError = %s\n", operation, step,
            FILEIO_LAST_ERROR_TEXT());
}

void NUMBRA_FAIL_SYSTEM(const char *operation, int step) {
  NUMBRA_PRINT_SYSTEM_ERROR(operation, step);
  NUMBRA_END_CALL();
}

void NUMBRA_FAIL_OPEN(const char *FileName) {
  mexPrintf("Error: Could not open file %s. GetLastError = %s\n", FileName, FILEIO_LAST_ERROR_TEXT());
  NUMBRA_END_CALL();
}

void NUMBRA_FAIL_NOT_FOUND(const char *VarName) {
  mexPrintf("Variable name <%s> has not been found", VarName);
  NUMBRA_FAIL("pMatrix==NULL", "NUMBRA_READ_MATLABDATAFILE_SEARCH ");
}
