// Every way the library ends a call outside any extension's call carries
// the identifier "numbra:numbra" and the message "Aborting..." (within an
// extension's call the identifier names that extension, tested by the
// gateways' tests).  The runners of the failure tables check it
// for every report of an operation; here each kind of MAT-file failure
// (open, damaged file, missing variable, refused write), which ends the call
// on a path of its own, and one report of each kind for comparison.
#include "tests/numbra/matrix_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

/* A folder of its own for the files of one test, removed afterwards. */
struct ScratchFolder {
  std::filesystem::path dir;
  ScratchFolder() {
    dir = std::filesystem::temp_directory_path() / ("numbra_ids_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  ~ScratchFolder() { std::filesystem::remove_all(dir); }
  std::string path(const char *name) const { return (dir / name).string(); }
};

} // namespace

TEST(NumbraErrorIdentifier, EveryFailureEndsTheCallAsVelostepNumbra) {
  ScratchFolder folder;
  const std::string missing = folder.path("missing.mat");
  const std::string damaged = folder.path("damaged.mat");
  std::ofstream(damaged, std::ios::binary) << "abc"; // ends inside the first header
  const std::string good = folder.path("good.mat");
  Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
  Matrix zeros = Make(2, 2, {0, 0, 0, 0});
  ASSERT_FALSE(mex_run([&] {
                 FILEIO_HANDLE h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(good.c_str());
                 NUMBRA_WRITE_MATLABDATAFILE(h, a.get(), "a");
                 NUMBRA_CLOSE_MATLABDATAFILE(h);
               }).failed);

  FILEIO_HANDLE open = FILEIO_INVALID_HANDLE; // a handle a case leaves open, closed below
  const struct {
    const char *what;
    std::function<void()> call;
    const char *printed; // a part of what the failure prints first
  } cases[] = {
      {"a failed precondition", [&] { NUMBRA_IDENTITY(a.get()); }, "( pMat->Nl != pMat->Nc ) in function NUMBRA_IDENTITY"},
      {"a numerical failure", [&] { NUMBRA_INVERSE(zeros.get()); }, "Singular matrix"},
      {"a file that does not open", [&] { NUMBRA_OPEN_READ_MATLABDATAFILE(missing.c_str()); }, "Could not open file"},
      {"a damaged file",
       [&] {
         FILEIO_HANDLE h = NUMBRA_OPEN_READ_MATLABDATAFILE(damaged.c_str());
         NUMBRA_ALLOC_FROM_MATLABDATAFILE(h);
       },
       "ends inside the header"},
      {"a variable not found",
       [&] {
         open = NUMBRA_OPEN_READ_MATLABDATAFILE(good.c_str());
         NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(open, "b");
       },
       "Variable name <b> has not been found"},
      {"a name too long to write",
       [&] {
         FILEIO_HANDLE h = FILEIO_OPEN_WRITE(folder.path("long.mat").c_str());
         struct Closer {
           FILEIO_HANDLE h;
           ~Closer() { FILEIO_CLOSE(h); }
         } closer{h};
         NUMBRA_WRITE_MATLABDATAFILE(h, a.get(), "sixteen_letters_");
       },
       "DataHead.namlen>16"},
  };
  for (const auto &c : cases) {
    const MexCallResult r = mex_run(c.call);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.identifier, "numbra:numbra") << c.what;
    EXPECT_EQ(r.error, "Aborting...") << c.what;
    EXPECT_NE(r.printed.find(c.printed), std::string::npos) << c.what << ": " << r.printed;
  }
  // The search leaves its handle open when no variable matches; the file
  // opens again exactly when that handle has been closed.
  FILEIO_HANDLE again = FILEIO_OPEN_READ(good.c_str());
  if (again == FILEIO_INVALID_HANDLE)
    FILEIO_CLOSE(open);
  else
    FILEIO_CLOSE(again);
}
