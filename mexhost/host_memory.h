/*
** host_memory.h -- host arrays whose allocation failure ends the call with
** the extension's own identifier, and the machine's physical memory.
**
** A host that cannot allocate an array ends the call its own way: Octave
** with "failed to allocate N bytes" and no identifier, MATLAB with its
** out-of-memory error.  So before the host is asked, the bytes are taken
** and given back once: when the process cannot get them, the call ends
** with "<name>:memory" and a message naming the bytes.
*/
#ifndef MEXHOST_HOST_MEMORY_H
#define MEXHOST_HOST_MEMORY_H

#include "mexhost/mexhost.h"

#include <cstdint>

/* MEX_CREATE_DOUBLE_MATRIX: a new real m x n double host array; ends the
** call with "<name>:memory" when its elements cannot be allocated (or
** their bytes do not fit a size_t). */
mxArray *MEX_CREATE_DOUBLE_MATRIX(const char *name, uint64_t m, uint64_t n);

/* MEX_PHYSICAL_MEMORY_BYTES: the machine's physical memory in bytes, 0
** when the system does not tell. */
uint64_t MEX_PHYSICAL_MEMORY_BYTES(void);

/* MEX_LOGS_FIT: whether rows rows of columns doubles fit the memory rule
** of the loops' logs: at most a quarter of the physical memory, so that
** they and the host's copy of them on return fit in half of it.  *bytes
** gets their size and *limit the rule's bytes (0 when the system does not
** tell its memory, which leaves the allocation itself to refuse: fits). */
bool MEX_LOGS_FIT(uint64_t rows, uint64_t columns, uint64_t *bytes, uint64_t *limit);

#endif /* MEXHOST_HOST_MEMORY_H */
