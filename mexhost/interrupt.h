/*
** interrupt.h -- noticing that the user asked the host to stop the running
** command (Ctrl-C), from inside a long compiled loop.
**
** A host sees Ctrl-C only where it polls for it; a MEX call that runs for
** seconds must poll itself, or the request waits until the call is over.
** Each host build of this module reads that host's own request:
**   Octave   liboctave's signal flag octave_signal_caught (quit.h): Octave's
**            SIGINT handler only records the signal there, and
**            octave_quit(), what Octave's own loops call, turns a pending
**            interrupt into Octave's interrupt exception, which ends the
**            call as Ctrl-C ends any built-in function: the MEX context
**            frees every array and mxMalloc block of the call, and
**            unwind_protect cleanup and onCleanup objects of the callers run.
**   MATLAB   utIsInterruptPending() of libut, MATLAB's own interrupt flag
**            (not in the documented MEX interface, but the one MEX files
**            use for this); the request is taken (utSetInterruptPending
**            (false)) and the call ends through mexErrMsgIdAndTxt with
**            "<name>:interrupted", so MATLAB frees the call's arrays and
**            the interrupt does not strike again at MATLAB's next poll,
**            inside the caller's catch or cleanup.
**   others   the standalone host and the Windows DLLs (built against
**            mexhost.h's own declarations) know no host flag: a request is
**            what MEX_INTERRUPT_HOOK reports, when set (the standalone
**            host's tests set it); the call then ends through MEX_END_CALL
**            with "<name>:interrupted".
*/
#ifndef MEXHOST_INTERRUPT_H
#define MEXHOST_INTERRUPT_H

/* MEX_END_CALL_IF_INTERRUPTED ends the call the host's way (above) when
** the user has asked the host to stop; returns at once otherwise.  name:
** the extension's, the prefix of the identifier.  Costs a load of the
** host's flag, so a loop may call it every few thousand iterations; it
** must hold nothing then that the host does not free (host arrays and
** mxMalloc blocks only). */
void MEX_END_CALL_IF_INTERRUPTED(const char *name);

/* MEX_INTERRUPT_SIGNALLED: non-zero when the host may hold an interrupt
** request, without taking it or ending anything: MATLAB's flag; in Octave
** a signal caught, which may be one other than Ctrl-C; the hook elsewhere.
** Safe only on the host's thread.  A caller with threads of its own asks
** this, brings them to a stop, then calls MEX_END_CALL_IF_INTERRUPTED,
** which ends the call for an interrupt and returns for anything else. */
int MEX_INTERRUPT_SIGNALLED(void);

/* The request in the builds that know no host flag: null (never) or a
** function that returns true when the user asked to stop. */
extern bool (*MEX_INTERRUPT_HOOK)(void);

#endif /* MEXHOST_INTERRUPT_H */
