/*
** failure.cpp -- the one error reporter of the library, and the one way it
** ends a call.
*/
#include "numbra_private.h"

#include "end_call.h"
#include "mexhost.h"

void NUMBRA_END_CALL(void) {
  /* First the records of the open scope and the MAT-file in use: nothing
  ** of the caller runs after the call ends, in any host. */
  NUMBRA_RELEASE_SCOPE();
  NUMBRA_CLOSE_FILE_IN_USE();
  MEX_END_CALL("velostep:numbra", "Aborting...");
}

void NUMBRA_FAIL(const char *condition, const char *operation) {
  mexPrintf("\n*** Warning ( %s ) in function %s", condition, operation);
  NUMBRA_END_CALL();
}
