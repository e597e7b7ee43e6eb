/*
** fileio.h -- the file layer under the MAT-file operations of NUMBRA.
**
** One small set of binary file operations with the same effects on every
** platform: on Windows they are the Windows file services themselves, elsewhere
** POSIX calls that behave alike.
**
** Invariants of an open handle:
**   - it was opened exclusively: while it is open, every other open of the
**     same file (in this or another process) fails as an open failure;
**   - it has one current position, moved only by the operations below;
**   - positions and sizes are 32-bit unsigned values, the low parts of the
**     platform's 64-bit ones.
** Every operation that can fail leaves the code of its failure where
** FILEIO_LAST_ERROR_TEXT finds it; call that before any other file operation.
*/
#ifndef FILEIO_H
#define FILEIO_H

#include <stdint.h>

/* Opaque handle of an open file: a Windows HANDLE, or a POSIX descriptor
** stored in the pointer's bits. */
typedef void *FILEIO_HANDLE;

/* The value the open operations return when the file does not open (the
** bits of INVALID_HANDLE_VALUE, and of the descriptor -1). */
#define FILEIO_INVALID_HANDLE ((FILEIO_HANDLE)(intptr_t)-1)

/* FILEIO_OPEN_READ: opens the existing file FileName for reading, exclusively,
** positioned at its start.  FileName is a NUL-terminated path.  Returns
** FILEIO_INVALID_HANDLE when the file does not exist, is a directory, is open
** elsewhere or cannot be read. */
FILEIO_HANDLE FILEIO_OPEN_READ(const char *FileName);

/* FILEIO_OPEN_WRITE: opens FileName for writing, exclusively, creating it when
** it does not exist and emptying it when it does, positioned at its start.
** An existing file that is open elsewhere is left untouched: the open fails
** before anything is emptied.  Returns FILEIO_INVALID_HANDLE on failure. */
FILEIO_HANDLE FILEIO_OPEN_WRITE(const char *FileName);

/* FILEIO_REWIND: moves the position of hFile to the start of the file. */
void FILEIO_REWIND(FILEIO_HANDLE hFile);

/* FILEIO_SEEK_RELATIVE: moves the position of hFile by Distance bytes (a
** negative Distance moves backwards) and returns the new position, low 32
** bits.  Returns 0xFFFFFFFF when the move fails. */
uint32_t FILEIO_SEEK_RELATIVE(FILEIO_HANDLE hFile, int32_t Distance);

/* FILEIO_SIZE: the size of the file of hFile in bytes, low 32 bits;
** 0xFFFFFFFF when it cannot be found. */
uint32_t FILEIO_SIZE(FILEIO_HANDLE hFile);

/* FILEIO_READ: reads Count bytes at the position of hFile into Buffer (room
** for Count bytes) and advances the position by the bytes read, which it
** stores in *pTransferred: fewer than Count only where the file ends.
** Returns nonzero on success, 0 when the read fails. */
int FILEIO_READ(FILEIO_HANDLE hFile, void *Buffer, uint32_t Count, uint32_t *pTransferred);

/* FILEIO_WRITE: writes the Count bytes of Buffer at the position of hFile and
** advances the position.  Returns nonzero when all of them were written. */
int FILEIO_WRITE(FILEIO_HANDLE hFile, const void *Buffer, uint32_t Count);

/* FILEIO_CLOSE: releases hFile (a handle from an open operation, closed once).
** Returns nonzero when the handle was closed. */
int FILEIO_CLOSE(FILEIO_HANDLE hFile);

/* FILEIO_LAST_ERROR_TEXT: the system's message text for the last failure of
** a file operation.  The text stays valid until the next call. */
const char *FILEIO_LAST_ERROR_TEXT(void);

#endif /* FILEIO_H */
