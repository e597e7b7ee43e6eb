/*
** end_call.h -- the one way the extensions end a MEX call with an error.
**
** Every error an extension raises (a refused argument count or input, a
** report of the matrix library, a MAT-file failure) ends its call here, with
** an identifier a script can catch and the message text.  Identifiers have
** the form "<extension>:<what>", for example "velostep:nargin".
*/
#ifndef MEXHOST_END_CALL_H
#define MEXHOST_END_CALL_H

#include "mexhost/mexhost.h"

#include <cstdlib>

/* MEX_END_CALL ends the current call through the host's mexErrMsgIdAndTxt.
**   identifier  "<extension>:<what>", NUL-terminated.
**   message     the error text, shown as it is: it is passed as an argument
**               of a "%s" format, so a '%' in it is printed, not read as a
**               conversion.  It must stay valid until the host has shown
**               it, so the callers keep composed texts in static storage.
** Never returns: should a host ever return from mexErrMsgIdAndTxt, the
** process ends (std::abort) before anything after a failed check can run. */
[[noreturn]] inline void MEX_END_CALL(const char *identifier, const char *message) {
  mexErrMsgIdAndTxt(identifier, "%s", message);
  std::abort();
}

#endif /* MEXHOST_END_CALL_H */
