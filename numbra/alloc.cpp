/*
** alloc.cpp -- life cycle of a matrix record: allocation, reshaping, release,
** and the records of the current call.
**
** Every record lives in one heap block of its own: the links of the list
** of live records and the record (TRACKED_RECORD), then its Data.  One
** block per record halves the heap calls of a call that allocates and frees
** its records, and keeps a small record's numbers beside its fields.
**
** Invariant: the list holds exactly the records allocated by NUMBRA_ALLOC
** and not yet released, in the order of allocation (oldest first), their
** serial numbers increasing along it; live_count is its length.  While a
** scope is open (scope_depth > 0) the records of the scope are those whose
** serial is at least scope_first_serial: the newest ones, at the list's end.
**
** Why the library tracks records itself: the failure report ends the MEX
** call, and no host runs the caller's clean-up on the way out.  MATLAB
** leaves the MEX file by a long jump; Octave throws an exception through
** it, which runs destructors but frees only mxMalloc memory.  So the report
** releases the scope's records before it ends the call (NUMBRA_END_CALL),
** which works the same in both hosts and in the standalone host.
**
** The list and the scope are per thread (thread_local): a host calls an
** extension on one thread, but the batch of runs (wall_batch) steps its
** models on threads of its own, and each thread's failures must release
** its own records only.  A record is freed on the thread that allocated
** it.
*/
#include "numbra/numbra_private.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

/* The head of a record's heap block: the list links, then the record
** itself; the record's Data follows it in the same block. */
struct TRACKED_RECORD {
  TRACKED_RECORD *older; /* the live record allocated just before; null for the oldest */
  TRACKED_RECORD *newer; /* the live record allocated just after; null for the newest */
  uint64_t serial;       /* allocation number, increasing from 0 */
  NUMBRA record;         /* what NUMBRA_ALLOC hands out */
};

thread_local TRACKED_RECORD *newest = nullptr; /* end of the list of live records */
thread_local int32_t live_count = 0;           /* records on the list */
thread_local uint64_t next_serial = 0;         /* serial of the next record */
thread_local int32_t scope_depth = 0;          /* NUMBRA_SCOPE_BEGIN calls not yet ended */
thread_local uint64_t scope_first_serial = 0;  /* first serial of the outermost open scope */

/* Offset of Data in a record's block: the head's size rounded up to the
** alignment malloc gives, so Data is as aligned as a block of its own. */
const size_t kDataOffset =
    (sizeof(TRACKED_RECORD) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

TRACKED_RECORD *tracked_of(NUMBRA *pMat) {
  return reinterpret_cast<TRACKED_RECORD *>(reinterpret_cast<char *>(pMat) - offsetof(TRACKED_RECORD, record));
}

void unlink_record(TRACKED_RECORD *t) {
  if (t->older != nullptr) t->older->newer = t->newer;
  if (t->newer != nullptr)
    t->newer->older = t->older;
  else
    newest = t->older;
  --live_count;
}

/* Reports a record's block that could not be had.  The messages name the
** part that failed: the record's head when not even the head alone can be
** had, its Data otherwise.  Asking for the head alone happens on this path
** only, and that block is given back at once. */
[[noreturn]] void report_failed_block(void) {
  void *head_alone = std::malloc(sizeof(TRACKED_RECORD));
  if (head_alone == nullptr) NUMBRA_FAIL("pMatrix==NULL", "NUMBRA_ALLOC");
  std::free(head_alone);
  NUMBRA_FAIL("pMatrix->Data==NULL", "NUMBRA_ALLOC");
}

} // namespace

NUMBRA *NUMBRA_ALLOC(int Nl, int Nc) {
  if (Nl < 0 || Nc < 0) NUMBRA_FAIL("(Nl < 0) || (Nc < 0)", "NUMBRA_ALLOC");
  /* MaxSize is a 32-bit count: a larger product would wrap to a capacity
  ** that is not the record's. */
  const int64_t elements = int64_t(Nl) * Nc;
  if (elements > INT32_MAX) NUMBRA_FAIL("Nl*Nc > 2147483647", "NUMBRA_ALLOC");
  /* Where size_t has 32 bits the byte count can exceed it: no heap holds that. */
  const uint64_t data_bytes = uint64_t(elements) * sizeof(double);
  TRACKED_RECORD *t = data_bytes > SIZE_MAX - kDataOffset
                          ? nullptr
                          : static_cast<TRACKED_RECORD *>(std::malloc(kDataOffset + size_t(data_bytes)));
  if (t == nullptr) report_failed_block();
  NUMBRA *pMatrix = &t->record;
  pMatrix->Data = reinterpret_cast<double *>(reinterpret_cast<char *>(t) + kDataOffset);
  pMatrix->Nl = Nl;
  pMatrix->Nc = Nc;
  pMatrix->MaxSize = int32_t(elements);
  t->serial = next_serial++;
  t->older = newest;
  t->newer = nullptr;
  if (newest != nullptr) newest->newer = t;
  newest = t;
  ++live_count;
  return pMatrix;
}

void NUMBRA_SETSIZE(NUMBRA *pMat, int Nll, int Ncc) {
  /* The element count is formed in 64 bits: a 32-bit product that wrapped
  ** around could pass for a count within the capacity. */
  if (pMat->MaxSize < (int64_t(Nll) * Ncc)) NUMBRA_FAIL("pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE");
  pMat->Nl = Nll;
  pMat->Nc = Ncc;
}

void NUMBRA_FREE(NUMBRA *pMat) {
  TRACKED_RECORD *t = tracked_of(pMat);
  unlink_record(t);
  std::free(t); /* Data is in the same block */
}

void NUMBRA_SCOPE_BEGIN(void) {
  if (scope_depth == 0) scope_first_serial = next_serial;
  ++scope_depth;
}

void NUMBRA_SCOPE_END(void) {
  if (scope_depth > 0) --scope_depth;
}

void NUMBRA_RELEASE_SCOPE(void) {
  if (scope_depth > 0) {
    /* The scope's records are the newest: release from the end of the list
    ** until an older record is reached. */
    while (newest != nullptr && newest->serial >= scope_first_serial) NUMBRA_FREE(&newest->record);
  }
  scope_depth = 0;
}

int NUMBRA_LIVE_RECORDS(void) { return live_count; }
