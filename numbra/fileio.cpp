/*
** fileio.cpp -- the file layer: Windows file services on Windows, POSIX calls
** with the same effects elsewhere.
**
** Exclusive opening: Windows opens with share mode 0.  POSIX has no share
** modes, so the descriptor takes a non-blocking exclusive flock right after
** it is opened; the lock belongs to that open file and ends with its close,
** so a second open of the same file, by this process or another, finds it
** taken and fails.  A file opened for writing is emptied only once the lock
** is held, so a refused open never destroys the contents of a file that is
** open elsewhere (as CREATE_ALWAYS with share mode 0 refuses before it
** truncates).
*/
#include "numbra/fileio.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

FILEIO_HANDLE FILEIO_OPEN_READ(const char *FileName) {
  return CreateFileA(FileName, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

FILEIO_HANDLE FILEIO_OPEN_WRITE(const char *FileName) {
  return CreateFileA(FileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

void FILEIO_REWIND(FILEIO_HANDLE hFile) { SetFilePointer(hFile, 0, NULL, FILE_BEGIN); }

uint32_t FILEIO_SEEK_RELATIVE(FILEIO_HANDLE hFile, int32_t Distance) {
  /* No high part: the result is the new position's low 32 bits, or
  ** INVALID_SET_FILE_POINTER (0xFFFFFFFF) on failure. */
  return SetFilePointer(hFile, Distance, NULL, FILE_CURRENT);
}

uint32_t FILEIO_SIZE(FILEIO_HANDLE hFile) { return GetFileSize(hFile, NULL); }

int FILEIO_READ(FILEIO_HANDLE hFile, void *Buffer, uint32_t Count, uint32_t *pTransferred) {
  DWORD transferred = 0;
  BOOL ok = ReadFile(hFile, Buffer, Count, &transferred, NULL);
  *pTransferred = transferred;
  return ok != 0;
}

int FILEIO_WRITE(FILEIO_HANDLE hFile, const void *Buffer, uint32_t Count) {
  DWORD transferred = 0; /* received, not needed: a disk write either completes or fails */
  return WriteFile(hFile, Buffer, Count, &transferred, NULL) != 0;
}

int FILEIO_CLOSE(FILEIO_HANDLE hFile) { return CloseHandle(hFile) != 0; }

const char *FILEIO_LAST_ERROR_TEXT(void) {
  static char text[512];
  DWORD code = GetLastError();
  LPSTR message = NULL;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, NULL,
      code, 0x0400 /* neutral language, default sublanguage */, reinterpret_cast<LPSTR>(&message), 0, NULL);
  if (length == 0 || message == NULL) {
    /* The system has no text for this code: show the code itself. */
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(code));
  } else {
    std::snprintf(text, sizeof text, "%s", message);
    LocalFree(message);
  }
  return text;
}

#else /* POSIX */

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* Largest count handed to one read or write call: every platform's
** read/write takes it whole, so the loops below only resume where a call
** stopped early. */
const uint32_t kChunkBytes = 0x40000000u;

int descriptor_of(FILEIO_HANDLE hFile) { return static_cast<int>(reinterpret_cast<intptr_t>(hFile)); }

FILEIO_HANDLE handle_of(int descriptor) { return reinterpret_cast<FILEIO_HANDLE>(static_cast<intptr_t>(descriptor)); }

/* Makes a freshly opened descriptor an exclusive handle: takes the lock,
** refuses directories (which Windows does not open as files) and, when
** emptyIt is set, empties a regular file once the lock is held.  On any
** failure it closes the descriptor and leaves the failure's code in errno. */
FILEIO_HANDLE claim_exclusively(int descriptor, bool emptyIt) {
  if (descriptor < 0) return FILEIO_INVALID_HANDLE;
  struct stat status;
  int failure = 0;
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    failure = errno;
  else if (fstat(descriptor, &status) != 0)
    failure = errno;
  else if (S_ISDIR(status.st_mode))
    failure = EISDIR;
  else if (emptyIt && S_ISREG(status.st_mode) && ftruncate(descriptor, 0) != 0)
    failure = errno;
  if (failure != 0) {
    close(descriptor);
    errno = failure; /* close may have changed it */
    return FILEIO_INVALID_HANDLE;
  }
  return handle_of(descriptor);
}

} // namespace

FILEIO_HANDLE FILEIO_OPEN_READ(const char *FileName) {
  return claim_exclusively(open(FileName, O_RDONLY | O_CLOEXEC), false);
}

FILEIO_HANDLE FILEIO_OPEN_WRITE(const char *FileName) {
  /* No O_TRUNC: emptying waits for the lock. */
  return claim_exclusively(open(FileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0666), true);
}

void FILEIO_REWIND(FILEIO_HANDLE hFile) { lseek(descriptor_of(hFile), 0, SEEK_SET); }

uint32_t FILEIO_SEEK_RELATIVE(FILEIO_HANDLE hFile, int32_t Distance) {
  off_t position = lseek(descriptor_of(hFile), Distance, SEEK_CUR);
  if (position < 0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<uint64_t>(position)); /* low 32 bits */
}

uint32_t FILEIO_SIZE(FILEIO_HANDLE hFile) {
  struct stat status;
  if (fstat(descriptor_of(hFile), &status) != 0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<uint64_t>(status.st_size)); /* low 32 bits */
}

int FILEIO_READ(FILEIO_HANDLE hFile, void *Buffer, uint32_t Count, uint32_t *pTransferred) {
  char *into = static_cast<char *>(Buffer);
  uint32_t done = 0;
  int ok = 1;
  while (done < Count) {
    uint32_t want = Count - done < kChunkBytes ? Count - done : kChunkBytes;
    ssize_t got = read(descriptor_of(hFile), into + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = 0;
      break;
    }
    if (got == 0) break; /* the file ends here */
    done += static_cast<uint32_t>(got);
  }
  *pTransferred = done;
  return ok;
}

int FILEIO_WRITE(FILEIO_HANDLE hFile, const void *Buffer, uint32_t Count) {
  const char *from = static_cast<const char *>(Buffer);
  uint32_t done = 0;
  while (done < Count) {
    uint32_t want = Count - done < kChunkBytes ? Count - done : kChunkBytes;
    ssize_t put = write(descriptor_of(hFile), from + done, want);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO; /* nothing taken and no reason given */
      return 0;
    }
    done += static_cast<uint32_t>(put);
  }
  return 1;
}

int FILEIO_CLOSE(FILEIO_HANDLE hFile) { return close(descriptor_of(hFile)) == 0; }

const char *FILEIO_LAST_ERROR_TEXT(void) { return std::strerror(errno); }

#endif /* _WIN32 */
