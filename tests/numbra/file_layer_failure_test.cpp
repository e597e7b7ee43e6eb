// The MAT-file operations when the file layer's reads and writes fail: each
// step's report with the system's text, the handle closed by every one of
// them, and an interrupted transfer retried.  The failures come through a link-time seam:
// the test program is linked with --wrap=read and --wrap=write, so the
// library's calls of read() and write() reach __wrap_read and __wrap_write
// below, which pass every call on to the system unless a test has armed a
// failure of the n-th call.
#ifndef _WIN32

#include "tests/numbra/matrix_test_support.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

/* The seam's state: the call (counted from 1 after arming) that fails, 0
** when none does, and the errno it fails with. */
struct ArmedFailure {
  int countdown; /* calls left until the failing one; 0: disarmed */
  int code;      /* errno of the failure: EIO, or EINTR for an interruption */
};
ArmedFailure armedRead = {0, 0};
ArmedFailure armedWrite = {0, 0};

/* True when this call is the armed one (which also disarms). */
bool fails_now(ArmedFailure *armed) {
  if (armed->countdown == 0 || --armed->countdown != 0) return false;
  errno = armed->code;
  return true;
}

} // namespace

extern "C" ssize_t __real_read(int descriptor, void *buffer, size_t count);
extern "C" ssize_t __real_write(int descriptor, const void *buffer, size_t count);

extern "C" ssize_t __wrap_read(int descriptor, void *buffer, size_t count) {
  return fails_now(&armedRead) ? -1 : __real_read(descriptor, buffer, count);
}

extern "C" ssize_t __wrap_write(int descriptor, const void *buffer, size_t count) {
  return fails_now(&armedWrite) ? -1 : __real_write(descriptor, buffer, count);
}

namespace {

const std::string kReader = "NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH";
const std::string kWriter = "NUMBRA NUMBRA_WRITE_MATLABDATAFILE";

std::string report(const std::string &operation, int step, int code) {
  return "\n*** Error (" + operation + "): Could not read the file (" + std::to_string(step) +
         "). GetLastError = " + std::strerror(code) + "\n";
}

/* A fresh folder with a file "v.mat" of two variables: "a" (1 x 1, 1.0),
** then "b" (2 x 1, 2.0 and 3.0). */
class FileLayerFailure : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("numbra_file_layer_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Matrix a = Make(1, 1, {1.0}), b = Make(2, 1, {2.0, 3.0});
    MexCallResult r = mex_run([&] {
      FILEIO_HANDLE h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(file("v.mat").c_str());
      NUMBRA_WRITE_MATLABDATAFILE(h, a.get(), "a");
      NUMBRA_WRITE_MATLABDATAFILE(h, b.get(), "b");
      NUMBRA_CLOSE_MATLABDATAFILE(h);
    });
    ASSERT_FALSE(r.failed) << r.printed;
  }
  void TearDown() override {
    armedRead = armedWrite = {0, 0};
    std::filesystem::remove_all(dir);
  }

  std::string file(const char *name) const { return (dir / name).string(); }

  FILEIO_HANDLE open(const char *name, bool forWriting) {
    FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
    MexCallResult r = mex_run([&] {
      h = forWriting ? NUMBRA_OPEN_WRITE_MATLABDATAFILE(file(name).c_str())
                     : NUMBRA_OPEN_READ_MATLABDATAFILE(file(name).c_str());
    });
    EXPECT_FALSE(r.failed) << r.printed;
    return h;
  }

  /* A handle is still open exactly when the exclusive open of its file fails. */
  bool still_open(const char *name) {
    FILEIO_HANDLE h = FILEIO_OPEN_READ(file(name).c_str());
    if (h == FILEIO_INVALID_HANDLE) return true;
    FILEIO_CLOSE(h);
    return false;
  }

  std::filesystem::path dir;
};

} // namespace

// The reads of one search for "b": header, name and (skipped) data of "a",
// then header, name and data of "b".  The search reads whole headers and
// names and steps over data, so the n-th read is: 1 header of a, 2 name of
// a, 3 header of b, 4 name of b, 5 data of b.
TEST_F(FileLayerFailure, ReadFailuresReportTheirStepAndCloseTheHandle) {
  struct Case {
    const char *what;
    bool search;     /* the search for "b", else the first-variable reader */
    int failingRead; /* which read fails */
    int step;        /* the step the report names */
  };
  const Case cases[] = {
      {"search, first header", true, 1, 1},  {"search, first name", true, 2, 2},
      {"search, second header", true, 3, 1}, {"search, second name", true, 4, 2},
      {"search, data", true, 5, 3},          {"first variable, header", false, 1, 1},
      {"first variable, name", false, 2, 2}, {"first variable, data", false, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FILEIO_HANDLE h = open("v.mat", false);
    armedRead = {c.failingRead, EIO};
    Matrix got = Own(nullptr);
    MexCallResult r = mex_run([&] {
      got = Own(c.search ? NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "b") : NUMBRA_ALLOC_FROM_MATLABDATAFILE(h));
    });
    EXPECT_EQ(armedRead.countdown, 0) << "the armed read was reached";
    armedRead = {0, 0};
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(got.get(), nullptr);
    EXPECT_EQ(r.printed, report(kReader, c.step, EIO));
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_FALSE(still_open("v.mat")) << "a failure closes the handle";
    EXPECT_EQ(NUMBRA_LIVE_RECORDS(), 0) << "the record of a failed data read is freed";
  }
}

// The writes of one variable: 1 header, 2 name, 3 data.  A failed header or
// name is reported as step 1, failed data as step 3; each closes the handle.
TEST_F(FileLayerFailure, WriteFailuresReportTheirStepAndCloseTheHandle) {
  const struct {
    int failingWrite, step;
  } cases[] = {{1, 1}, {2, 1}, {3, 3}};
  Matrix m = Make(2, 2, {1, 2, 3, 4});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.failingWrite);
    FILEIO_HANDLE h = open("w.mat", true);
    armedWrite = {c.failingWrite, EIO};
    MexCallResult r = mex_run([&] { NUMBRA_WRITE_MATLABDATAFILE(h, m.get(), "m"); });
    EXPECT_EQ(armedWrite.countdown, 0) << "the armed write was reached";
    armedWrite = {0, 0};
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.printed, report(kWriter, c.step, EIO));
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_FALSE(still_open("w.mat")) << "a failure closes the handle";
  }
}

// A read or write interrupted before it moved a byte is made again: the
// variable is written and read back whole, and nothing is reported.
TEST_F(FileLayerFailure, InterruptedTransfersAreRetried) {
  Matrix m = Make(1, 3, {0.5, -0.0, 7.0});
  for (int interrupted = 1; interrupted <= 3; ++interrupted) {
    SCOPED_TRACE(interrupted);
    FILEIO_HANDLE w = open("i.mat", true);
    armedWrite = {interrupted, EINTR};
    MexCallResult r = mex_run([&] { NUMBRA_WRITE_MATLABDATAFILE(w, m.get(), "m"); });
    EXPECT_FALSE(r.failed) << r.printed;
    NUMBRA_CLOSE_MATLABDATAFILE(w);

    FILEIO_HANDLE h = open("i.mat", false);
    armedRead = {interrupted, EINTR};
    Matrix back = Own(nullptr);
    r = mex_run([&] { back = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "m")); });
    EXPECT_FALSE(r.failed) << r.printed;
    EXPECT_EQ(r.printed, "");
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(std::memcmp(back->Data, m->Data, 3 * sizeof(double)), 0);
    NUMBRA_CLOSE_MATLABDATAFILE(h);
  }
}

#endif // _WIN32
