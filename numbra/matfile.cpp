/*
** matfile.cpp -- matrices saved as named variables of MATLAB Level 4
** MAT-files, and loaded back.
**
** The data of a variable have exactly the layout of a record's Data with
** Nl as leading dimension, so the elements move in one transfer between the
** file and Data.
**
** The readers trust no header.  Before a field is used it is checked against
** the 100-byte name buffer and against what is left of the file; a header,
** name or data block cut short is found from the count of bytes read.  Every
** variable thus accepted takes at least 21 bytes and lies wholly inside the
** file, so the search only moves forward and ends at the end of the file.
**
** Variables of other writers are stepped over by their real size: the
** element size that the type's precision digit gives (double, single,
** 32- and 16-bit integers, bytes, as text is sometimes stored), twice over
** when an imaginary part follows (imagf not 0).  Only real type-0 matrices
** are read; a complex one that is asked for is refused.
**
** Every failure closes the handle the operation works on, before the call
** ends: an operation registers it as the file in use when it starts and
** clears it when it returns, and the library's end of call closes a file
** still in use.  So no failure leaves a file open and locked.
**
** All reader messages carry the search's name, also when the first-variable
** reader prints them; the library's reporter (failure.cpp) prints them.
*/
#include "numbra/numbra_private.h"

#include "numbra/fileio.h"
#include "mexhost/mexhost.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

/* The header in front of every variable, as it lies in the file. */
struct DATAHEAD {
  int32_t type;   /* format code; 0: full real matrix of little-endian doubles */
  int32_t mrows;  /* number of rows */
  int32_t ncols;  /* number of columns */
  int32_t imagf;  /* 1 when an imaginary part follows; written 0 */
  int32_t namlen; /* bytes of the name, its NUL included */
};
static_assert(sizeof(DATAHEAD) == 20, "the header is five 32-bit words with no padding");

const uint32_t kHeaderBytes = sizeof(DATAHEAD);
const int kNameBufferBytes = 100;  /* the readers' name buffers */
const size_t kWriteNamlenMax = 16; /* longest namlen written: 15 characters and the NUL */
const uint32_t kMostDataBytes = 0xFFFFFFFFu; /* a data block must fit 32-bit positions */

/* The writer and the readers as their messages name them (frozen texts,
** numbra.h); a failed transfer's message also gives the step that failed:
** (1) a header or name, (2) a name, (3) the data.  All reader messages
** carry the search's name. */
const char kWriterName[] = "NUMBRA NUMBRA_WRITE_MATLABDATAFILE";
const char kReaderName[] = "NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH";

/* The reasons of the readers' reports (NUMBRA_FAIL_FILE); the formats are
** filled by fail_with_reason. */
const char kEmptyShape[] = "Incorrect format file.";
const char kDamagedEmpty[] = "The file is empty.\n";
const char kDamagedHeader[] = "The file ends inside the header of a variable.\n";
const char kDamagedNamlen[] = "Name length %d of a variable is outside 1 to 100.\n";
const char kDamagedName[] = "The file ends inside the name of a variable.\n";
const char kDamagedNegative[] = "Negative size %d x %d of a variable.\n";
const char kDamagedHuge[] = "The data of a %d x %d variable take more than 4294967295 bytes.\n";
const char kDamagedData[] = "The file ends inside the data of a variable.\n";
const char kNameTooLong[] = "Variable name longer than 99 characters.\n";
const char kComplexVariable[] = "Variable <%.*s> has an imaginary part; only real matrices are read.\n";

/* The handle of the MAT-file operation now running; FILEIO_INVALID_HANDLE
** between operations. */
FILEIO_HANDLE file_in_use = FILEIO_INVALID_HANDLE;

/* Bytes of one element by the precision digit of the type field (its tens):
** double, single, int32, int16, uint16, uint8.  Other digits, and types
** outside the format's 0 to 4999, are counted as doubles. */
const uint32_t kElementBytes[6] = {8, 4, 4, 2, 2, 1};

uint32_t element_bytes(int32_t type) {
  if (type < 0 || type > 4999) return 8;
  int precision = (type / 10) % 10;
  return precision < 6 ? kElementBytes[precision] : 8;
}

/* Makes hFile the file in use, closed by any failure until the operation
** returns; returns hFile. */
FILEIO_HANDLE use_file(FILEIO_HANDLE hFile) {
  file_in_use = hFile;
  return hFile;
}

/* The operation returns normally: no file is in use any more; returns result. */
template <typename T> T done_with_file(T result) {
  file_in_use = FILEIO_INVALID_HANDLE;
  return result;
}

/* Ends the call with the reader's report whose reason is format filled with
** the arguments: sizes, a name length, or a stored name of at most 100
** bytes, so the text fits. */
[[noreturn]] void fail_with_reason(const char *format, ...) MEXHOST_PRINTF(1, 2);
[[noreturn]] void fail_with_reason(const char *format, ...) {
  char reason[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  NUMBRA_FAIL_FILE(kReaderName, reason);
}

/* What both open operations do with the platform's answer. */
FILEIO_HANDLE opened_at_start(const char *FileName, FILEIO_HANDLE hFile) {
  if (hFile == FILEIO_INVALID_HANDLE) {
    NUMBRA_FAIL_OPEN(FileName);
  }
  FILEIO_REWIND(hFile);
  return hFile;
}

/* Reads the header of the variable that starts at byte position of the file
** (where hFile stands) and checks its name length against the name buffer. */
void read_header(FILEIO_HANDLE hFile, uint32_t position, DATAHEAD *pHead) {
  uint32_t transferred = 0;
  if (!FILEIO_READ(hFile, pHead, kHeaderBytes, &transferred)) NUMBRA_FAIL_SYSTEM(kReaderName, 1);
  if (transferred == 0 && position == 0) {
    NUMBRA_FAIL_FILE(kReaderName, kDamagedEmpty);
  }
  if (transferred < kHeaderBytes) {
    NUMBRA_FAIL_FILE(kReaderName, kDamagedHeader);
  }
  if (pHead->namlen < 1 || pHead->namlen > kNameBufferBytes) {
    fail_with_reason(kDamagedNamlen, pHead->namlen);
  }
}

/* A name as read from a file: its bytes are not a C string, as the file
** need not end it with a NUL; length counts them up to the first NUL of the
** namlen bytes read, or all namlen of them, so every print, comparison and
** copy of a stored name is bounded by length and never relies on a NUL. */
struct STORED_NAME {
  char bytes[kNameBufferBytes];
  size_t length;
};

/* Reads the namlen bytes of the name that follow the header into name. */
void read_name(FILEIO_HANDLE hFile, const DATAHEAD *pHead, STORED_NAME *name) {
  uint32_t transferred = 0;
  uint32_t count = static_cast<uint32_t>(pHead->namlen);
  if (!FILEIO_READ(hFile, name->bytes, count, &transferred)) NUMBRA_FAIL_SYSTEM(kReaderName, 2);
  if (transferred < count) {
    NUMBRA_FAIL_FILE(kReaderName, kDamagedName);
  }
  const void *nul = std::memchr(name->bytes, '\0', count);
  name->length = nul != nullptr ? size_t(static_cast<const char *>(nul) - name->bytes) : size_t(count);
}

/* The size in bytes of the data of the variable whose data begins at byte
** dataStart of a file of fileSize bytes, real and imaginary parts, once the
** size is known to be usable: rows and columns not negative, the bytes
** within 32 bits and within what is left of the file. */
uint32_t checked_data_bytes(const DATAHEAD *pHead, uint64_t dataStart, uint32_t fileSize) {
  if (pHead->mrows < 0 || pHead->ncols < 0) {
    fail_with_reason(kDamagedNegative, pHead->mrows, pHead->ncols);
  }
  /* Below 2^62: the product of two 31-bit counts cannot overflow. */
  uint64_t elements = static_cast<uint64_t>(pHead->mrows) * static_cast<uint64_t>(pHead->ncols);
  uint64_t elementBytes = uint64_t(element_bytes(pHead->type)) * (pHead->imagf != 0 ? 2 : 1);
  if (elements > kMostDataBytes / elementBytes) {
    fail_with_reason(kDamagedHuge, pHead->mrows, pHead->ncols);
  }
  uint64_t bytes = elements * elementBytes;
  if (dataStart > fileSize || bytes > fileSize - dataStart) {
    NUMBRA_FAIL_FILE(kReaderName, kDamagedData);
  }
  return static_cast<uint32_t>(bytes);
}

/* Refuses a variable with an imaginary part, named by its stored name. */
void refuse_complex(const DATAHEAD *pHead, const STORED_NAME *name) {
  if (pHead->imagf == 0) return;
  fail_with_reason(kComplexVariable, int(name->length), name->bytes);
}

/* A new matrix holding the variable whose data follows at the position of
** hFile.  An empty shape is announced, then allocated like any other. */
NUMBRA *read_variable(FILEIO_HANDLE hFile, const DATAHEAD *pHead, uint32_t dataBytes) {
  if (pHead->mrows == 0 || pHead->ncols == 0) NUMBRA_PRINT_FILE_ERROR(kReaderName, kEmptyShape);
  NUMBRA *pMatrix = NUMBRA_ALLOC(pHead->mrows, pHead->ncols);
  uint32_t transferred = 0;
  if (!FILEIO_READ(hFile, pMatrix->Data, dataBytes, &transferred)) {
    NUMBRA_PRINT_SYSTEM_ERROR(kReaderName, 3);
    NUMBRA_FREE(pMatrix); /* the call ends here; the record would be lost */
    NUMBRA_END_CALL();
  }
  if (transferred < dataBytes) {
    NUMBRA_PRINT_FILE_ERROR(kReaderName, kDamagedData);
    NUMBRA_FREE(pMatrix);
    NUMBRA_END_CALL();
  }
  return pMatrix;
}

/* Moves hFile count bytes forward in moves of a signed 32-bit distance that
** is never negative; returns the position after the last move. */
uint32_t skip_forward(FILEIO_HANDLE hFile, uint32_t count) {
  const uint32_t longest = INT32_MAX;
  uint32_t position;
  do {
    uint32_t step = count < longest ? count : longest;
    position = FILEIO_SEEK_RELATIVE(hFile, static_cast<int32_t>(step));
    count -= step;
  } while (count > 0);
  return position;
}

} // namespace

FILEIO_HANDLE NUMBRA_OPEN_READ_MATLABDATAFILE(const char *FileName) {
  return opened_at_start(FileName, FILEIO_OPEN_READ(FileName));
}

FILEIO_HANDLE NUMBRA_OPEN_WRITE_MATLABDATAFILE(const char *FileName) {
  return opened_at_start(FileName, FILEIO_OPEN_WRITE(FileName));
}

int NUMBRA_CLOSE_MATLABDATAFILE(FILEIO_HANDLE hFile) { return FILEIO_CLOSE(hFile); }

void NUMBRA_CLOSE_FILE_IN_USE(void) {
  if (file_in_use == FILEIO_INVALID_HANDLE) return;
  FILEIO_CLOSE(file_in_use);
  file_in_use = FILEIO_INVALID_HANDLE;
}

int NUMBRA_WRITE_MATLABDATAFILE(FILEIO_HANDLE hFile, const NUMBRA *pMat, const char *VarName) {
  use_file(hFile);
  size_t namlen = std::strlen(VarName) + 1; /* the NUL is part of the stored name */
  DATAHEAD DataHead;
  DataHead.type = 0;
  DataHead.mrows = pMat->Nl;
  DataHead.ncols = pMat->Nc;
  DataHead.imagf = 0;
  if (namlen > kWriteNamlenMax) NUMBRA_FAIL("DataHead.namlen>16", kWriterName);
  DataHead.namlen = static_cast<int32_t>(namlen);
  /* The data go in one transfer of a 32-bit count, and the readers step
  ** over them with 32-bit positions: a larger block would leave a header
  ** whose data are cut short, so it is refused before anything is written. */
  uint64_t dataSize = uint64_t(sizeof(double)) * uint64_t(pMat->Nl) * uint64_t(pMat->Nc);
  if (dataSize > kMostDataBytes)
    NUMBRA_FAIL("8*DataHead.mrows*DataHead.ncols>0xFFFFFFFF", kWriterName);

  if (!FILEIO_WRITE(hFile, &DataHead, kHeaderBytes) || !FILEIO_WRITE(hFile, VarName, static_cast<uint32_t>(namlen)))
    NUMBRA_FAIL_SYSTEM(kWriterName, 1);
  if (!FILEIO_WRITE(hFile, pMat->Data, static_cast<uint32_t>(dataSize))) NUMBRA_FAIL_SYSTEM(kWriterName, 3);
  return done_with_file(0);
}

NUMBRA *NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(FILEIO_HANDLE hFile, const char *VarName) {
  use_file(hFile);
  /* The stored name's first L bytes are compared, L = length of VarName;
  ** searched names are held to what the writers of these files store, a
  ** name and its NUL within the 100 bytes of a name. */
  size_t L = std::strlen(VarName);
  if (L >= size_t(kNameBufferBytes)) {
    NUMBRA_FAIL_FILE(kReaderName, kNameTooLong);
  }
  FILEIO_REWIND(hFile);
  uint32_t fileSize = FILEIO_SIZE(hFile);
  uint32_t position = 0; /* where the current variable begins */
  do {
    DATAHEAD DataHead;
    STORED_NAME name;
    read_header(hFile, position, &DataHead);
    read_name(hFile, &DataHead, &name);
    uint32_t dataBytes = checked_data_bytes(&DataHead, uint64_t(position) + kHeaderBytes + uint32_t(DataHead.namlen), fileSize);
    /* A prefix match: any stored name that begins with VarName matches; one
    ** shorter than VarName never does. */
    if (DataHead.type == 0 && name.length >= L && std::memcmp(name.bytes, VarName, L) == 0) {
      refuse_complex(&DataHead, &name);
      return done_with_file(read_variable(hFile, &DataHead, dataBytes));
    }
    position = skip_forward(hFile, dataBytes);
  } while (position < fileSize);
  NUMBRA_FAIL_NOT_FOUND(VarName);
}

NUMBRA *NUMBRA_ALLOC_FROM_MATLABDATAFILE(FILEIO_HANDLE hFile) {
  use_file(hFile);
  FILEIO_REWIND(hFile);
  DATAHEAD DataHead;
  STORED_NAME name; /* read to reach the data, and to name a refused variable */
  read_header(hFile, 0, &DataHead);
  read_name(hFile, &DataHead, &name);
  if (DataHead.type != 0) return done_with_file<NUMBRA *>(nullptr);
  refuse_complex(&DataHead, &name);
  uint32_t dataBytes = checked_data_bytes(&DataHead, uint64_t(kHeaderBytes) + uint32_t(DataHead.namlen), FILEIO_SIZE(hFile));
  return done_with_file(read_variable(hFile, &DataHead, dataBytes));
}
