/*
** interrupt.cpp -- the interrupt poll of each host (interrupt.h).
*/
#include "mexhost/interrupt.h"

#include "mexhost/end_call.h"

#include <cstdio>

#if defined(MATLAB_MEX_FILE)
/* libut's interrupt flag, declared by MEX authors themselves. */
extern "C" bool utIsInterruptPending(void);
extern "C" bool utSetInterruptPending(bool pending);
#elif defined(MEXHOST_REAL_HOST)
#include "quit.h"
#endif

bool (*MEX_INTERRUPT_HOOK)(void) = nullptr;

#if !defined(MEXHOST_REAL_HOST) || defined(MATLAB_MEX_FILE)
namespace {

/* "<name>:interrupted", kept until the host has shown it. */
char identifier[80];

[[noreturn]] void end_interrupted(const char *name) {
  std::snprintf(identifier, sizeof identifier, "%s:interrupted", name);
  MEX_END_CALL(identifier, "Interrompido pelo usuario (Ctrl-C).");
}

} // namespace
#endif

void MEX_END_CALL_IF_INTERRUPTED(const char *name) {
#if defined(MATLAB_MEX_FILE)
  if (!utIsInterruptPending()) return;
  utSetInterruptPending(false);
  end_interrupted(name);
#elif defined(MEXHOST_REAL_HOST)
  /* Octave ends the call itself when the signal was an interrupt; any
  ** other signal it handles and returns. */
  (void)name;
  if (octave_signal_caught) octave_quit();
#else
  if (MEX_INTERRUPT_HOOK != nullptr && MEX_INTERRUPT_HOOK()) end_interrupted(name);
#endif
}

int MEX_INTERRUPT_SIGNALLED(void) {
#if defined(MATLAB_MEX_FILE)
  return utIsInterruptPending() ? 1 : 0;
#elif defined(MEXHOST_REAL_HOST)
  return octave_signal_caught != 0 ? 1 : 0;
#else
  return MEX_INTERRUPT_HOOK != nullptr && MEX_INTERRUPT_HOOK() ? 1 : 0;
#endif
}
