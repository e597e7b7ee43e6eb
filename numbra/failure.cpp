/*
** failure.cpp -- the one error reporter of the library.
*/
#include "numbra.h"

#include "mexhost.h"

#include <cstdlib>

void NUMBRA_FAIL(const char *condition, const char *operation) {
  mexPrintf("\n*** Warning ( %s ) in function %s", condition, operation);
  mexErrMsgTxt("Aborting...");
  /* mexErrMsgTxt ends the call; should a host ever return from it, nothing
  ** after a failed check may run. */
  std::abort();
}
