/*
** host_memory.cpp -- host arrays with an identified allocation failure, and
** the physical memory (host_memory.h).
*/
#include "mexhost/host_memory.h"

#include "mexhost/end_call.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

char identifier[80];
char message[200];

} // namespace

mxArray *MEX_CREATE_DOUBLE_MATRIX(const char *name, uint64_t m, uint64_t n) {
  /* m and n come from counts below 2^31, so the product of the three
  ** factors stays below 2^65 only when checked one factor at a time. */
  const uint64_t most = uint64_t(SIZE_MAX) / sizeof(double);
  const bool fits = n == 0 || m <= most / n;
  const uint64_t elements = fits ? m * n : 0;
  void *probe = fits ? std::malloc(elements > 0 ? size_t(elements) * sizeof(double) : 1) : nullptr;
  if (probe == nullptr) {
    std::snprintf(identifier, sizeof identifier, "%s:memory", name);
    std::snprintf(message, sizeof message,
                  "Nao ha memoria para uma matriz de %llu x %llu doubles (%llu x %llu x 8 bytes).",
                  (unsigned long long)m, (unsigned long long)n, (unsigned long long)m, (unsigned long long)n);
    MEX_END_CALL(identifier, message);
  }
  std::free(probe);
  return mxCreateDoubleMatrix(mwSize(m), mwSize(n), mxREAL);
}

uint64_t MEX_PHYSICAL_MEMORY_BYTES(void) {
#ifdef _WIN32
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? uint64_t(status.ullTotalPhys) : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_bytes = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_bytes > 0 ? uint64_t(pages) * uint64_t(page_bytes) : 0;
#endif
}

bool MEX_LOGS_FIT(uint64_t rows, uint64_t columns, uint64_t *bytes, uint64_t *limit) {
  *bytes = rows * columns * sizeof(double);
  *limit = MEX_PHYSICAL_MEMORY_BYTES() / 4;
  return *limit == 0 || *bytes <= *limit;
}
