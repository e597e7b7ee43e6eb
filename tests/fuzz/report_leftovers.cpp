/*
** report_leftovers.cpp -- recording the heap blocks a call leaves behind.
**
** Invariant while recording: recorded[0 .. recorded_count - 1] are the
** blocks allocated by the recording thread since recording began and not
** freed since; blocks beyond the table's room are counted in overflowed and
** not excused (a leak report then shows them).
*/
#include "report_leftovers.h"

#include <cstddef>
#include <cstdio>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define LEFTOVERS_RECORDED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEFTOVERS_RECORDED 1
#endif
#endif

bool ENDED_BY_LIBRARY_REPORT(const MexCallResult &result) {
  return result.failed && result.error == "Aborting..." &&
         (result.printed.find("\n*** Warning (") != std::string::npos ||
          result.printed.find("\n*** Error (") != std::string::npos);
}

#ifndef LEFTOVERS_RECORDED

MexCallResult CALL_EXCUSING_REPORT_LEFTOVERS(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout) {
  return mex_call(fn, inputs, nout);
}

#else

#include <sanitizer/lsan_interface.h>

/* The sanitizer runtimes of both compilers have it; only clang ships its
** header (sanitizer/allocator_interface.h). */
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));

namespace {

/* Room for the blocks one call leaves; a gateway call leaves a few dozen. */
const size_t RECORD_ROOM = 4096;

const void *recorded[RECORD_ROOM]; /* blocks allocated and not yet freed */
size_t recorded_count = 0;         /* entries of recorded in use */
size_t overflowed = 0;             /* blocks that found no room */
bool recording = false;            /* between the start and the end of a call */
pthread_t recording_thread;        /* the thread that makes the call */

/* The hooks run inside the allocator: they must not allocate. */
void on_malloc(const volatile void *block, size_t) {
  if (!recording || !pthread_equal(pthread_self(), recording_thread)) return;
  if (recorded_count < RECORD_ROOM)
    recorded[recorded_count++] = const_cast<const void *>(block);
  else
    ++overflowed;
}

void on_free(const volatile void *block) {
  if (!recording || !pthread_equal(pthread_self(), recording_thread)) return;
  for (size_t i = recorded_count; i > 0; --i) {
    if (recorded[i - 1] == const_cast<const void *>(block)) {
      recorded[i - 1] = recorded[--recorded_count];
      return;
    }
  }
}

void install_hooks_once() {
  static bool installed = false;
  if (installed) return;
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  installed = true;
}

} // namespace

MexCallResult CALL_EXCUSING_REPORT_LEFTOVERS(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout) {
  install_hooks_once();
  recorded_count = 0;
  overflowed = 0;
  recording_thread = pthread_self();
  recording = true;
  MexCallResult result = mex_call(fn, inputs, nout);
  recording = false;
  /* The result's own strings and vectors are among the blocks recorded; an
  ** excused block that is freed later loses the mark with its reuse. */
  if (ENDED_BY_LIBRARY_REPORT(result)) {
    for (size_t i = 0; i < recorded_count; ++i) __lsan_ignore_object(recorded[i]);
    if (overflowed > 0)
      std::fprintf(stderr, "report_leftovers: %zu blocks of a failed call found no room and stay reported\n",
                   overflowed);
  }
  return result;
}

#endif /* LEFTOVERS_RECORDED */
