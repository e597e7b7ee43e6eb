/*
** report_leftovers.h -- gateway calls whose by-design leftovers are cleared
** away, and only those.
**
** When the matrix library's failure report ends a call part-way, the records
** the call had allocated are not released: the report ends the call at once,
** by design.  Those blocks are unreachable afterwards, so LeakSanitizer
** reports them as leaks.  A call made through CALL_CLEARING_REPORT_LEFTOVERS
** records every heap block allocated during the call and not freed by its
** end.  When the call ended through the library's report ("Aborting..."
** after the library's "*** Warning" or "*** Error" text), the matrix records
** among them are released (a record never outlives its call, so nothing can
** refer to one any more; releasing them keeps a long fuzzing run's heap
** from growing and its leak checks cheap) and every other block left is
** excused from leak detection.  A call that succeeded, or that a gateway's
** own check ended, clears nothing: every block it leaks is still reported.
**
** Outside an AddressSanitizer build nothing is recorded and the call is a
** plain mex_call.
*/
#ifndef REPORT_LEFTOVERS_H
#define REPORT_LEFTOVERS_H

#include "standalone_host.h"

/* LEFTOVERS_RECORDED: defined in an AddressSanitizer build, where calls are
** recorded. */
#if defined(__SANITIZE_ADDRESS__)
#define LEFTOVERS_RECORDED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEFTOVERS_RECORDED 1
#endif
#endif

/* The library's report ended the call (its error text and its message). */
bool ENDED_BY_LIBRARY_REPORT(const MexCallResult &result);

/* mex_call(fn, inputs, nout), its leftovers cleared when the library's
** report ended it. */
MexCallResult CALL_CLEARING_REPORT_LEFTOVERS(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout);

#endif /* REPORT_LEFTOVERS_H */
