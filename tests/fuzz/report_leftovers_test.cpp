/*
** report_leftovers_test.cpp -- the clearing of a library report's leftovers
** must hide no real leak from LeakSanitizer.
**
** Meaningful in an AddressSanitizer build only; elsewhere the tests skip.
** Each case makes one call of a small gateway of its own through
** CALL_CLEARING_REPORT_LEFTOVERS and asks LeakSanitizer, right after it,
** whether anything leaked.
*/
#include "report_leftovers.h"

#include "numbra.h"

#include <gtest/gtest.h>

#include <cstdint>

#ifdef LEFTOVERS_RECORDED

#include <sanitizer/lsan_interface.h>

/* Declared here: GCC ships no header for it. */
extern "C" int __sanitizer_get_ownership(const volatile void *p);

namespace {

/* How the gateway below ends. */
enum ENDING { ENDS_IN_LIBRARY_REPORT, ENDS_IN_OWN_REFUSAL, RETURNS_LEAKING };

ENDING ending;

/* The record the gateway allocated, its address bits flipped so that this
** variable does not make it reachable. */
uintptr_t hidden_record = 0;

NUMBRA *unhidden_record() { return reinterpret_cast<NUMBRA *>(~hidden_record); }

/* Allocates one record and ends as ending says, never freeing it. */
void leaving_gateway(int, mxArray *[], int, const mxArray *[]) {
  hidden_record = ~reinterpret_cast<uintptr_t>(NUMBRA_ALLOC(3, 2));
  if (ending == ENDS_IN_LIBRARY_REPORT) NUMBRA_FAIL("1", "a test's own operation");
  if (ending == ENDS_IN_OWN_REFUSAL) mexErrMsgTxt("A entrada 1 (x) deve ser recusada.");
}

/* One call ending as given; whether LeakSanitizer then finds a leak. */
bool call_leaks(ENDING how, MexCallResult *result) {
  ending = how;
  *result = CALL_CLEARING_REPORT_LEFTOVERS(leaving_gateway, {}, 0);
  return __lsan_do_recoverable_leak_check() != 0;
}

} // namespace

TEST(ReportLeftovers, TheRecordsALibraryReportLeavesAreReleased) {
  MexCallResult result;
  EXPECT_FALSE(call_leaks(ENDS_IN_LIBRARY_REPORT, &result));
  EXPECT_TRUE(ENDED_BY_LIBRARY_REPORT(result)) << result.printed;
  EXPECT_EQ(__sanitizer_get_ownership(unhidden_record()), 0) << "the record is still allocated";
}

TEST(ReportLeftovers, LeaksOfCallsThatNoLibraryReportEndedAreStillFound) {
  for (ENDING how : {RETURNS_LEAKING, ENDS_IN_OWN_REFUSAL}) {
    MexCallResult result;
    EXPECT_TRUE(call_leaks(how, &result)) << "ending " << how;
    EXPECT_FALSE(ENDED_BY_LIBRARY_REPORT(result));
    NUMBRA_FREE(unhidden_record());
  }
}

#else

TEST(ReportLeftovers, NeedsAnAddressSanitizerBuild) { GTEST_SKIP() << "nothing is recorded without AddressSanitizer"; }

#endif
