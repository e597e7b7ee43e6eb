/*
** heap_count.cpp -- a library to preload into a benchmark program for a
** run that counts heap allocations instead of timing.
**
** Every malloc, calloc and realloc of the program (operator new included,
** which allocates through malloc) passes through here and is counted;
** velo_heap_allocations() returns the count so far.  A benchmark program
** finds that function with dlsym and, when it is there, counts instead of
** timing, so no timed run ever carries the counter.
*/
#include <cstddef>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

static long heap_allocations = 0; /* allocating calls of the program so far */

void *malloc(size_t size) {
  ++heap_allocations;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
  ++heap_allocations;
  return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  ++heap_allocations;
  return __libc_realloc(block, size);
}

long velo_heap_allocations(void) { return heap_allocations; }
}
