/*
** failure.cpp -- the one error reporter of the library, and the one way it
** ends a call, or, inside NUMBRA_CALL_TRAPPED, leaves the trapped body.
**
** A trap is a setjmp buffer of the calling thread (thread_local), so a
** failure on one thread never reaches another's trap.  The long jump is
** the library's own way out, as the host's is for an ending call: the
** library's code is plain C data and calls, with no destructors to skip.
*/
#include "numbra_private.h"

#include "end_call.h"
#include "mexhost.h"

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

} // namespace

void NUMBRA_END_CALL(void) {
  if (innermost_trap != nullptr) leave_trapped_body();
  /* First the records of the open scope and the MAT-file in use: nothing
  ** of the caller runs after the call ends, in any host. */
  NUMBRA_RELEASE_SCOPE();
  NUMBRA_CLOSE_FILE_IN_USE();
  MEX_END_CALL("velostep:numbra", "Aborting...");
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
