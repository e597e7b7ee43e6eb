/*
** matfile_fuzz.cpp -- the MAT-file readers given a file of arbitrary
** contents: the search with a few names (the empty name, prefixes of each
** other, the longest name written, names at and beyond the longest a reader
** holds) and the first-variable reader.
**
** Each input becomes the whole file, written to a file of this process's
** own in the temporary folder.  Every reader call runs as one MEX call
** through the standalone host and must end in one of two ways: with a
** matrix whose every element can be read, or through the call's end after a
** printed message, the file closed and no matrix record left.  Reading
** past a buffer, a leak and a hang are left to the sanitizers and to the
** fuzzer's time-out.
*/
#include "numbra/numbra.h"
#include "numbra/fileio.h"
#include "tests/fuzz/fuzz_input.h"
#include "mexhost/standalone/standalone_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

/* The names searched for in every file. */
const std::string SEARCHED_NAMES[] = {"", "x", "ab", "abc", "abcdefghijklmno", std::string(99, 'n'),
                                      std::string(100, 'n')};

/* The file every input is written to, removed when the process ends. */
const std::string &file_path() {
  static std::string path;
  if (path.empty()) {
    const char *folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/matfile_fuzz_" +
           std::to_string(long(getpid())) + ".mat";
    std::atexit([] { std::remove(file_path().c_str()); });
  }
  return path;
}

void write_file(const uint8_t *data, size_t size) {
  FILE *file = std::fopen(file_path().c_str(), "wb");
  FUZZ_REQUIRE(file != nullptr, "the file of the input cannot be created");
  FUZZ_REQUIRE(size == 0 || std::fwrite(data, 1, size, file) == size, "the file of the input cannot be written");
  std::fclose(file);
}

/* Reads every element of a matrix a reader returned, so that a Data block
** smaller than its shape is a read past a heap block. */
void check_matrix(const NUMBRA *pMat) {
  FUZZ_REQUIRE(pMat->Nl >= 0 && pMat->Nc >= 0, "a matrix of negative shape");
  FUZZ_REQUIRE(int64_t(pMat->Nl) * pMat->Nc <= pMat->MaxSize, "a matrix larger than its capacity");
  volatile double sink = 0.0;
  for (int64_t e = 0; e < int64_t(pMat->Nl) * pMat->Nc; ++e) sink = sink + pMat->Data[e];
  (void)sink;
}

/* Runs one reader on the file as one MEX call; searched is the name, or
** null for the first-variable reader. */
void read_once(const char *searched) {
  FILEIO_HANDLE hFile = FILEIO_INVALID_HANDLE;
  const MexCallResult result = mex_run([&] {
    hFile = NUMBRA_OPEN_READ_MATLABDATAFILE(file_path().c_str());
    NUMBRA *pMat = searched != nullptr ? NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(hFile, searched)
                                       : NUMBRA_ALLOC_FROM_MATLABDATAFILE(hFile);
    FUZZ_REQUIRE(pMat != nullptr || searched == nullptr, "the search returned no matrix");
    if (pMat != nullptr) {
      check_matrix(pMat);
      NUMBRA_FREE(pMat);
    }
    FUZZ_REQUIRE(NUMBRA_CLOSE_MATLABDATAFILE(hFile) != 0, "an open handle did not close");
  });
  FUZZ_REQUIRE(NUMBRA_LIVE_RECORDS() == 0, "matrix records outlived the call");
  if (!result.failed) return;
  FUZZ_REQUIRE(result.error == "Aborting..." && !result.printed.empty(), "a reader ended the call with no message");
  FUZZ_REQUIRE(result.identifier == "numbra:numbra", "a reader ended the call with another identifier");
  /* Nothing else opens files while a reader runs, so the descriptor's
  ** number still means this file: it must be closed. */
  const int descriptor = int(reinterpret_cast<intptr_t>(hFile));
  FUZZ_REQUIRE(hFile == FILEIO_INVALID_HANDLE || fcntl(descriptor, F_GETFD) == -1, "a failure left the file open");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  write_file(data, size);
  for (const std::string &name : SEARCHED_NAMES) read_once(name.c_str());
  read_once(nullptr);
  return 0;
}
