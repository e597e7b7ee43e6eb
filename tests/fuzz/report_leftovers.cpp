/*
** report_leftovers.cpp -- recording the heap blocks a call leaves behind.
**
** Invariant while recording: recorded[0 .. recorded_count - 1] are the
** blocks allocated by the recording thread since recording began and not
** freed since, with their sizes; blocks beyond the table's room are counted
** in overflowed and not cleared (a leak report then shows them).
*/
#include "report_leftovers.h"

#include "numbra.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <pthread.h>

bool ENDED_BY_LIBRARY_REPORT(const MexCallResult &result) {
  return result.failed && result.error == "Aborting..." &&
         (result.printed.find("\n*** Warning (") != std::string::npos ||
          result.printed.find("\n*** Error (") != std::string::npos);
}

#ifndef LEFTOVERS_RECORDED

MexCallResult CALL_CLEARING_REPORT_LEFTOVERS(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout) {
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

/* Addresses are kept with their bits flipped: a plain pointer in this table
** would make every block it names reachable, and so hide a real leak from
** LeakSanitizer. */
const uintptr_t ADDRESS_MASK = ~uintptr_t(0);

/* A block allocated during the call. */
struct BLOCK {
  uintptr_t hidden; /* its address ^ ADDRESS_MASK; 0 once released here */
  size_t size;      /* the bytes asked for */
};

BLOCK recorded[RECORD_ROOM]; /* blocks allocated and not yet freed */
size_t recorded_count = 0;   /* entries of recorded in use */
size_t overflowed = 0;       /* blocks that found no room */
bool recording = false;      /* between the start and the end of a call */
pthread_t recording_thread;  /* the thread that makes the call */

uintptr_t hide(const volatile void *block) { return reinterpret_cast<uintptr_t>(block) ^ ADDRESS_MASK; }

void *address_of(const BLOCK &block) { return reinterpret_cast<void *>(block.hidden ^ ADDRESS_MASK); }

/* The hooks run inside the allocator: they must not allocate. */
void on_malloc(const volatile void *block, size_t size) {
  if (!recording || !pthread_equal(pthread_self(), recording_thread)) return;
  if (recorded_count < RECORD_ROOM)
    recorded[recorded_count++] = {hide(block), size};
  else
    ++overflowed;
}

void on_free(const volatile void *block) {
  if (!recording || !pthread_equal(pthread_self(), recording_thread)) return;
  const uintptr_t hidden = hide(block);
  for (size_t i = recorded_count; i > 0; --i) {
    if (recorded[i - 1].hidden == hidden) {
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

/* The recorded block at address with size bytes, or null. */
BLOCK *recorded_block(const void *address, size_t size) {
  const uintptr_t hidden = hide(address);
  for (size_t i = 0; i < recorded_count; ++i)
    if (recorded[i].hidden == hidden && recorded[i].size == size) return &recorded[i];
  return nullptr;
}

/* Releases every matrix record left over: a block of a record's size whose
** Data is another block left over, of the record's capacity. */
void release_records() {
  for (size_t i = 0; i < recorded_count; ++i) {
    BLOCK *record = &recorded[i];
    if (record->hidden == 0 || record->size != sizeof(NUMBRA)) continue;
    NUMBRA *pMat = static_cast<NUMBRA *>(address_of(*record));
    if (pMat->MaxSize < 0) continue;
    BLOCK *data = recorded_block(pMat->Data, size_t(pMat->MaxSize) * sizeof(double));
    if (data == nullptr || data == record) continue;
    NUMBRA_FREE(pMat);
    record->hidden = 0;
    data->hidden = 0;
  }
}

} // namespace

MexCallResult CALL_CLEARING_REPORT_LEFTOVERS(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout) {
  install_hooks_once();
  recorded_count = 0;
  overflowed = 0;
  recording_thread = pthread_self();
  recording = true;
  MexCallResult result = mex_call(fn, inputs, nout);
  recording = false;
  /* The result's own strings and vectors are among the blocks left: they
  ** are excused, and an excused block that is freed later loses the mark
  ** with its reuse. */
  if (ENDED_BY_LIBRARY_REPORT(result)) {
    release_records();
    for (size_t i = 0; i < recorded_count; ++i)
      if (recorded[i].hidden != 0) __lsan_ignore_object(address_of(recorded[i]));
    if (overflowed > 0)
      std::fprintf(stderr, "report_leftovers: %zu blocks of a failed call found no room and stay reported\n",
                   overflowed);
  }
  return result;
}

#endif /* LEFTOVERS_RECORDED */
