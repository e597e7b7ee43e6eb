/*
** failure.cpp -- the one error reporter of the library, and the one way it
** ends a call.
*/
#include "numbra.h"

#include "mexhost.h"

#include <cstdlib>

void NUMBRA_END_CALL(void) {
  /* First the records of the open scope: nothing of the caller runs after
  ** mexErrMsgTxt, in any host. */
  NUMBRA_RELEASE_SCOPE();
  mexErrMsgTxt("Aborting...");
  /* mexErrMsgTxt ends the call; should a host ever return from it, nothing
  ** after a failed check may run. */
  std::abort();
}

void NUMBRA_FAIL(const char *condition, const char *operation) {
  mexPrintf("\n*** Warning ( %s ) in function %s", condition, operation);
  NUMBRA_END_CALL();
}
