// MATLAB Level 4 MAT-files: the byte layout written, reading back bit for
// bit, the prefix search, the name limits, the messages of failed opens and
// writes, exclusive opening, and damaged files refused without harm.
#include "tests/numbra/matrix_test_support.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX // keep std::numeric_limits<double>::max() usable
#endif
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

typedef std::vector<unsigned char> Bytes;

void append_word(Bytes &out, int32_t word) {
  uint32_t bits = static_cast<uint32_t>(word);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(bits >> (8 * b))); // little-endian
}

/* A variable as it lies in a file, every field given, so damaged ones can be made. */
Bytes raw_variable(int32_t type, int32_t mrows, int32_t ncols, int32_t namlen, const std::string &name,
                   const std::vector<double> &data) {
  Bytes out;
  for (int32_t word : {type, mrows, ncols, int32_t(0), namlen}) append_word(out, word);
  out.insert(out.end(), name.begin(), name.end());
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
  out.insert(out.end(), bytes, bytes + data.size() * sizeof(double));
  return out;
}

/* A well-formed real variable: type 0, the name with its NUL. */
Bytes variable(const std::string &name, int32_t mrows, int32_t ncols, const std::vector<double> &data) {
  return raw_variable(0, mrows, ncols, int32_t(name.size() + 1), name + '\0', data);
}

Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Matrix matrix(int nl, int nc, const std::vector<double> &column_major) {
  Matrix m = Make(nl, nc);
  for (size_t e = 0; e < column_major.size(); ++e) m->Data[e] = column_major[e];
  return m;
}

/* The matrix has shape nl x nc and exactly these bits, element by element. */
::testing::AssertionResult holds(const NUMBRA *m, int nl, int nc, const std::vector<double> &column_major) {
  if (m == nullptr) return ::testing::AssertionFailure() << "no matrix";
  if (m->Nl != nl || m->Nc != nc)
    return ::testing::AssertionFailure() << "shape " << m->Nl << " x " << m->Nc << ", expected " << nl << " x " << nc;
  if (std::memcmp(m->Data, column_major.data(), column_major.size() * sizeof(double)) != 0)
    return ::testing::AssertionFailure() << "elements differ in their bits";
  return ::testing::AssertionSuccess();
}

/* The system's own text for a failure: the POSIX code's on POSIX, the
** Windows code's elsewhere. */
#ifdef _WIN32
std::string system_text(int, unsigned long windowsCode) {
  LPSTR message = NULL;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, NULL,
                 windowsCode, 0x0400, reinterpret_cast<LPSTR>(&message), 0, NULL);
  std::string text = message != NULL ? message : "";
  LocalFree(message);
  return text;
}
int process_id() { return _getpid(); }
#else
std::string system_text(int posixCode, unsigned long) { return std::strerror(posixCode); }
/* The Windows codes of the failures the tests provoke, named as Windows names them. */
enum { ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5, ERROR_SHARING_VIOLATION = 32 };
int process_id() { return int(getpid()); }
#endif

const std::string SEARCH_ERROR = "\n*** Error (NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH): ";
const std::string NOT_FOUND_REPORT = "\n*** Warning ( pMatrix==NULL ) in function NUMBRA_READ_MATLABDATAFILE_SEARCH ";

/* Values whose bits must survive: signed zero, infinities, a NaN with a
** payload, the smallest subnormal, the largest finite number. */
const std::vector<double> SPECIAL = {
    -0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    [] { uint64_t bits = 0x7FF00000000007A2ull; double d; std::memcpy(&d, &bits, 8); return d; }(),
    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};

/* Each test works in a fresh temporary directory of its own. */
class MatFile : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string stem = "numbra_matfile_" + std::to_string(process_id()) + "_";
    for (int n = 0;; ++n) {
      dir = std::filesystem::temp_directory_path() / (stem + std::to_string(n));
      if (std::filesystem::create_directory(dir)) break; // false: it exists, try the next name
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const char *name) const { return (dir / name).string(); }

  void write_bytes(const std::string &file, const Bytes &bytes) const {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }

  Bytes read_bytes(const std::string &file) const {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  /* Opens for reading, outside any test of the open itself. */
  FILEIO_HANDLE open_read(const std::string &file) {
    FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
    MexCallResult r = mex_run([&] { h = NUMBRA_OPEN_READ_MATLABDATAFILE(file.c_str()); });
    EXPECT_FALSE(r.failed) << r.printed;
    return h;
  }

  /* Writes the matrices under their names into a new file and closes it. */
  void write_file(const std::string &file, const std::vector<std::pair<const char *, const NUMBRA *>> &vars) {
    MexCallResult r = mex_run([&] {
      FILEIO_HANDLE h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(file.c_str());
      for (const auto &v : vars) NUMBRA_WRITE_MATLABDATAFILE(h, v.second, v.first);
      EXPECT_NE(NUMBRA_CLOSE_MATLABDATAFILE(h), 0);
    });
    ASSERT_FALSE(r.failed) << r.printed;
  }

  /* A handle is still open exactly when the exclusive open of its file fails. */
  bool still_open(const std::string &file) {
    FILEIO_HANDLE h = FILEIO_OPEN_READ(file.c_str());
    if (h == FILEIO_INVALID_HANDLE) return true;
    FILEIO_CLOSE(h);
    return false;
  }

  std::filesystem::path dir;
};

} // namespace

TEST_F(MatFile, TwoByThreeUnderTheNameXIsSeventyBytes) {
  const std::vector<double> x = {1.5, -2.25, 3.0, 4.0, 0.125, -6.0}; // column-major
  Matrix m = matrix(2, 3, x);
  write_file(path("x.mat"), {{"x", m.get()}});
  Bytes file = read_bytes(path("x.mat"));
  ASSERT_EQ(file.size(), 70u);
  Bytes expected;
  for (int32_t word : {0, 2, 3, 0, 2}) append_word(expected, word);
  expected.push_back('x');
  expected.push_back(0);
  for (double d : x) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int b = 0; b < 8; ++b) expected.push_back(static_cast<unsigned char>(bits >> (8 * b)));
  }
  EXPECT_EQ(file, expected);
}

TEST_F(MatFile, VariablesReadBackBitForBitByNameAndFirst) {
  Matrix a = matrix(3, 2, SPECIAL);
  const std::vector<double> bv = {0.1, 1.0 / 3.0, -7e-310, 6.02214076e23};
  Matrix b = matrix(1, 4, bv);
  write_file(path("two.mat"), {{"first", a.get()}, {"second", b.get()}});
  EXPECT_EQ(read_bytes(path("two.mat")), variable("first", 3, 2, SPECIAL) + variable("second", 1, 4, bv));

  FILEIO_HANDLE h = open_read(path("two.mat"));
  Matrix second = Own(nullptr), first = Own(nullptr), head = Own(nullptr), again = Own(nullptr);
  MexCallResult r = mex_run([&] {
    second = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "second"));
    first = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "first"));
    head = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE(h));
    again = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "second")); // every call starts at the beginning
  });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_EQ(r.printed, "");
  EXPECT_TRUE(holds(second.get(), 1, 4, bv));
  EXPECT_TRUE(holds(first.get(), 3, 2, SPECIAL));
  EXPECT_TRUE(holds(head.get(), 3, 2, SPECIAL));
  EXPECT_TRUE(holds(again.get(), 1, 4, bv));
  EXPECT_EQ(second->MaxSize, 4);
  EXPECT_NE(NUMBRA_CLOSE_MATLABDATAFILE(h), 0);
}

TEST_F(MatFile, SearchMatchesTheFirstStoredNameThatBeginsWithTheName) {
  write_bytes(path("p.mat"), variable("abc", 1, 1, {1.0}) + variable("ab", 1, 1, {2.0}));
  FILEIO_HANDLE h = open_read(path("p.mat"));
  Matrix ab = Own(nullptr), any = Own(nullptr);
  MexCallResult r = mex_run([&] {
    ab = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "ab"));
    any = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "")); // the empty name begins every name
  });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_TRUE(holds(ab.get(), 1, 1, {1.0})) << "ab is a prefix of abc, which comes first";
  EXPECT_TRUE(holds(any.get(), 1, 1, {1.0}));

  Matrix abc = Own(nullptr);
  EXPECT_FALSE(mex_run([&] { abc = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "abc")); }).failed);
  EXPECT_TRUE(holds(abc.get(), 1, 1, {1.0}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);

  for (const char *missing : {"abcd", "b", "abc "}) {
    h = open_read(path("p.mat"));
    ExpectFailures({{missing, [&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, missing); },
                     std::string("Variable name <") + missing + "> has not been found" + NOT_FOUND_REPORT}},
                   {});
    EXPECT_FALSE(still_open(path("p.mat"))) << "a failed search closes the handle";
  }
}

// The shortest names: the empty one (namlen 1, its NUL alone) and one
// character (namlen 2), written and found again; the search steps over the
// empty-named variable to reach the one-character one.
TEST_F(MatFile, EmptyAndOneCharacterNamesAreWrittenAndFound) {
  Matrix first = matrix(1, 2, {1.5, -0.0}), second = matrix(2, 1, {7.0, 8.0});
  write_file(path("short.mat"), {{"", first.get()}, {"a", second.get()}});
  EXPECT_EQ(read_bytes(path("short.mat")), variable("", 1, 2, {1.5, -0.0}) + variable("a", 2, 1, {7.0, 8.0}));
  FILEIO_HANDLE h = open_read(path("short.mat"));
  Matrix a = Own(nullptr), any = Own(nullptr), head = Own(nullptr);
  MexCallResult r = mex_run([&] {
    a = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "a"));
    any = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, ""));
    head = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE(h));
  });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_TRUE(holds(a.get(), 2, 1, {7.0, 8.0}));
  EXPECT_TRUE(holds(any.get(), 1, 2, {1.5, -0.0}));
  EXPECT_TRUE(holds(head.get(), 1, 2, {1.5, -0.0}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

TEST_F(MatFile, TypeOtherThanZeroIsSteppedOverOrGivesNull) {
  write_bytes(path("t.mat"), raw_variable(1000, 1, 2, 2, std::string("x\0", 2), {9.0, 9.0}) +
                                 variable("x", 1, 1, {4.0}));
  FILEIO_HANDLE h = open_read(path("t.mat"));
  Matrix found = Own(nullptr), first = matrix(1, 1, {0.0}); // proves that null is returned, not left
  MexCallResult r = mex_run([&] {
    found = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "x"));
    first = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE(h));
  });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_EQ(r.printed, "") << "a first variable of another type is refused silently";
  EXPECT_TRUE(holds(found.get(), 1, 1, {4.0})) << "the matching name of type 1000 is stepped over";
  EXPECT_EQ(first.get(), nullptr);
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

TEST_F(MatFile, NamesOfFifteenCharactersAreWrittenSixteenAreRefused) {
  Matrix m = matrix(1, 1, {2.5});
  const char *fifteen = "abcdefghijklmno";
  write_file(path("15.mat"), {{fifteen, m.get()}});
  EXPECT_EQ(read_bytes(path("15.mat")), variable(fifteen, 1, 1, {2.5}));
  EXPECT_EQ(read_bytes(path("15.mat")).size(), 20u + 16u + 8u);
  FILEIO_HANDLE h = open_read(path("15.mat"));
  Matrix back = Own(nullptr);
  EXPECT_FALSE(mex_run([&] { back = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, fifteen)); }).failed);
  EXPECT_TRUE(holds(back.get(), 1, 1, {2.5}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);

  FILEIO_HANDLE w = FILEIO_INVALID_HANDLE;
  mex_run([&] { w = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("16.mat").c_str()); });
  ExpectFailures({{"a name of 16 characters", [&] { NUMBRA_WRITE_MATLABDATAFILE(w, m.get(), "abcdefghijklmnop"); },
                   "DataHead.namlen>16", "NUMBRA NUMBRA_WRITE_MATLABDATAFILE"}},
                 {m.get()});
  EXPECT_EQ(std::filesystem::file_size(path("16.mat")), 0u) << "nothing is written";
  EXPECT_FALSE(still_open(path("16.mat"))) << "the refusal closes the handle";
  int written = -1;
  mex_run([&] { w = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("16.mat").c_str()); });
  EXPECT_FALSE(mex_run([&] { written = NUMBRA_WRITE_MATLABDATAFILE(w, m.get(), "ok"); }).failed);
  EXPECT_EQ(written, 0);
  NUMBRA_CLOSE_MATLABDATAFILE(w);
  EXPECT_EQ(read_bytes(path("16.mat")), variable("ok", 1, 1, {2.5}));
}

TEST_F(MatFile, EmptyShapeIsAnnouncedAndReturned) {
  Matrix m = matrix(0, 3, {});
  write_file(path("e.mat"), {{"e", m.get()}});
  EXPECT_EQ(read_bytes(path("e.mat")), variable("e", 0, 3, {}));
  FILEIO_HANDLE h = open_read(path("e.mat"));
  for (bool search : {true, false}) {
    Matrix back = Own(nullptr);
    MexCallResult r = mex_run([&] {
      back = Own(search ? NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "e") : NUMBRA_ALLOC_FROM_MATLABDATAFILE(h));
    });
    EXPECT_FALSE(r.failed) << "the message does not end the call";
    EXPECT_EQ(r.printed, SEARCH_ERROR + "Incorrect format file.");
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->Nl, 0);
    EXPECT_EQ(back->Nc, 3);
  }
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

TEST_F(MatFile, FailedOpenShowsTheFileNameAndTheSystemText) {
  struct OpenCase {
    const char *what;
    std::string file;
    bool write;
    int code;                 // the failure on POSIX
    unsigned long windowsCode; // the failure on Windows
  };
  const std::vector<OpenCase> cases = {
      {"reading a file that does not exist", path("missing.mat"), false, ENOENT, ERROR_FILE_NOT_FOUND},
      {"writing into a folder that does not exist", path("no/such.mat"), true, ENOENT, ERROR_PATH_NOT_FOUND},
      {"reading a folder", dir.string(), false, EISDIR, ERROR_ACCESS_DENIED},
  };
  for (const OpenCase &c : cases) {
    ExpectFailures({{c.what,
                     [&] {
                       if (c.write)
                         NUMBRA_OPEN_WRITE_MATLABDATAFILE(c.file.c_str());
                       else
                         NUMBRA_OPEN_READ_MATLABDATAFILE(c.file.c_str());
                     },
                     "Error: Could not open file " + c.file + ". GetLastError = " + system_text(c.code, c.windowsCode) +
                         "\n"}},
                   {});
  }
}

TEST_F(MatFile, OpenFileCannotBeOpenedAgainUntilClosed) {
  const Bytes contents = variable("x", 1, 1, {1.0});
  write_bytes(path("x.mat"), contents);
  const std::string locked = "Error: Could not open file " + path("x.mat") +
                             ". GetLastError = " + system_text(EWOULDBLOCK, ERROR_SHARING_VIOLATION) + "\n";
  for (bool firstForWriting : {false, true}) {
    FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
    ASSERT_FALSE(mex_run([&] {
      h = firstForWriting ? NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("x.mat").c_str())
                          : NUMBRA_OPEN_READ_MATLABDATAFILE(path("x.mat").c_str());
    }).failed);
    MexCallResult again = mex_run([&] { NUMBRA_OPEN_READ_MATLABDATAFILE(path("x.mat").c_str()); });
    EXPECT_TRUE(again.failed);
    EXPECT_EQ(again.printed, locked);
    MexCallResult over = mex_run([&] { NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("x.mat").c_str()); });
    EXPECT_TRUE(over.failed);
    EXPECT_EQ(over.printed, locked);
    EXPECT_NE(NUMBRA_CLOSE_MATLABDATAFILE(h), 0);
    EXPECT_FALSE(still_open(path("x.mat"))) << "closing releases the file";
    if (!firstForWriting) {
      EXPECT_EQ(read_bytes(path("x.mat")), contents) << "a refused open empties nothing";
    }
  }
}

TEST_F(MatFile, OpeningForWritingEmptiesAnExistingFile) {
  write_bytes(path("old.mat"), Bytes(100, 0xAB));
  FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
  ASSERT_FALSE(mex_run([&] { h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("old.mat").c_str()); }).failed);
  EXPECT_EQ(FILEIO_SIZE(h), 0u) << "empty until the first write";
  Matrix m = matrix(1, 2, {3.0, 4.0});
  EXPECT_FALSE(mex_run([&] { NUMBRA_WRITE_MATLABDATAFILE(h, m.get(), "y"); }).failed);
  NUMBRA_CLOSE_MATLABDATAFILE(h);
  EXPECT_EQ(read_bytes(path("old.mat")), variable("y", 1, 2, {3.0, 4.0}));
}

// Each damaged file is refused with its message; the handle is closed and
// nothing is read or written outside the readers' buffers.
TEST_F(MatFile, DamagedFilesAreRefused) {
  struct DamageCase {
    const char *what;
    Bytes file;
    std::string message; // after the common beginning
    bool firstVariableDamaged; // the first-variable reader meets the damage too
  };
  const Bytes good = variable("good", 1, 1, {1.0});
  auto namlen_message = [&](int n) {
    return "Name length " + std::to_string(n) + " of a variable is outside 1 to 100.\n";
  };
  const std::string header = "The file ends inside the header of a variable.\n";
  const std::string name = "The file ends inside the name of a variable.\n";
  const std::string data = "The file ends inside the data of a variable.\n";
  auto negative = [](int m, int n) {
    return "Negative size " + std::to_string(m) + " x " + std::to_string(n) + " of a variable.\n";
  };
  auto huge = [](int m, int n) {
    return "The data of a " + std::to_string(m) + " x " + std::to_string(n) +
           " variable take more than 4294967295 bytes.\n";
  };
  const std::vector<DamageCase> cases = {
      {"an empty file", {}, "The file is empty.\n", true},
      {"a file ending inside the first header", Bytes(10, 0), header, true},
      {"a file ending inside a later header", good + Bytes(7, 0), header, false},
      {"a header and no name", raw_variable(0, 1, 1, 2, "", {}), name, true},
      {"a name cut short", raw_variable(0, 1, 1, 50, "abcde", {}), name, true},
      {"a later name cut short", good + raw_variable(0, 1, 1, 9, "ab", {}), name, false},
      {"a name length of 0", raw_variable(0, 1, 1, 0, "", {1.0}), namlen_message(0), true},
      {"a name length above the buffer", raw_variable(0, 1, 1, 101, std::string(101, 'a'), {1.0}),
       namlen_message(101), true},
      {"a negative name length", raw_variable(0, 1, 1, -5, "x", {1.0}), namlen_message(-5), true},
      {"negative rows", raw_variable(0, -1, 3, 2, std::string("x\0", 2), {}), negative(-1, 3), true},
      {"negative columns", good + raw_variable(0, 2, INT32_MIN, 2, std::string("x\0", 2), {}),
       negative(2, INT32_MIN), false},
      {"a data size of 2^63 bytes", raw_variable(0, 1 << 30, 1 << 30, 2, std::string("x\0", 2), {}),
       huge(1 << 30, 1 << 30), true},
      {"a data size of exactly 2^32 bytes", raw_variable(0, 65536, 8192, 2, std::string("x\0", 2), {}),
       huge(65536, 8192), true},
      {"data of 2^31 bytes, a negative 32-bit distance", raw_variable(0, 1, 1 << 28, 2, std::string("x\0", 2), {}),
       data, true},
      {"data just within 32 bits, beyond the file", raw_variable(0, 65535, 8192, 2, std::string("x\0", 2), {}), data,
       true},
      {"data cut short", raw_variable(0, 2, 2, 2, std::string("x\0", 2), {1.0, 2.0}), data, true},
      {"a later variable's data cut short", good + raw_variable(0, 2, 2, 2, std::string("x\0", 2), {1.0}), data,
       false},
  };
  int file_number = 0;
  for (const DamageCase &c : cases) {
    const std::string file = path(("damaged" + std::to_string(file_number++) + ".mat").c_str());
    write_bytes(file, c.file);
    for (const char *searched : {"zzz", "x"}) {
      FILEIO_HANDLE h = open_read(file);
      SCOPED_TRACE(searched);
      ExpectFailures({{c.what, [&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, searched); }, SEARCH_ERROR + c.message}},
                     {});
      EXPECT_FALSE(still_open(file)) << c.what << ": the handle is closed";
    }
    FILEIO_HANDLE h = open_read(file);
    Matrix first = Own(nullptr);
    MexCallResult r = mex_run([&] { first = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE(h)); });
    if (c.firstVariableDamaged) {
      EXPECT_TRUE(r.failed) << c.what;
      EXPECT_EQ(r.printed, SEARCH_ERROR + c.message) << c.what << ", first variable";
      EXPECT_FALSE(still_open(file)) << c.what << ": the handle is closed";
    } else {
      EXPECT_FALSE(r.failed) << c.what << ": " << r.printed;
      EXPECT_TRUE(holds(first.get(), 1, 1, {1.0})) << c.what;
      NUMBRA_CLOSE_MATLABDATAFILE(h);
    }
  }
}

// Variables as other writers store them: a complex matrix (imagf 1, the
// imaginary part after the real one), and element types by the precision
// digit of the type field (single, int32, int16, uint16, uint8, text as
// bytes with type 51 or as doubles with type 1); digits 6 to 9 and types
// outside the format's 0 to 4999 as doubles.  Each is stepped over by its
// whole size, so every variable after it is found; a complex one asked for
// is refused.
TEST_F(MatFile, OtherWritersVariablesAreSteppedOverByTheirWholeSize) {
  struct Stored {
    int32_t type, mrows, ncols, imagf;
    const char *name;
    size_t dataBytes;
  };
  const Stored others[] = {
      {0, 1, 2, 1, "z", 32},    // complex double
      {10, 1, 3, 0, "s", 12},   // single
      {10, 1, 2, 1, "zs", 16},  // complex single
      {20, 2, 1, 0, "i", 8},    // int32
      {30, 1, 3, 0, "h", 6},    // int16
      {40, 1, 1, 0, "u", 2},    // uint16
      {50, 1, 5, 0, "b", 5},    // uint8
      {51, 1, 5, 0, "c", 5},    // text as bytes
      {1, 1, 2, 0, "t", 16},    // text as doubles
      {1010, 1, 3, 0, "sb", 12}, // big-endian single
      {30, 1, 3, 1, "zh", 12},   // complex int16
      {50, 3, 1, 1, "zb", 6},    // complex uint8
      {60, 1, 2, 0, "p6", 16},   // precision digits 6 to 9 count as doubles
      {4990, 1, 1, 0, "p9", 8},  // precision digit 9 near the format's end
      {5010, 1, 2, 0, "o1", 16}, // beyond the format: doubles, whatever its digit
      {-10, 1, 1, 0, "n1", 8},   // a negative type: doubles
      {10, 1, 1, 2, "z2", 8},    // any imagf but 0 means an imaginary part
  };
  Bytes file;
  for (const Stored &o : others) {
    for (int32_t word : {o.type, o.mrows, o.ncols, o.imagf, int32_t(std::strlen(o.name) + 1)}) append_word(file, word);
    file.insert(file.end(), o.name, o.name + std::strlen(o.name) + 1);
    // the data are bytes of 0x40: as doubles 2.0000..., never the value sought
    file.insert(file.end(), o.dataBytes, 0x40);
  }
  file = file + variable("x", 1, 1, {4.0}) + variable("after", 1, 2, {5.0, 6.0});
  write_bytes(path("o.mat"), file);

  FILEIO_HANDLE h = open_read(path("o.mat"));
  Matrix x = Own(nullptr), after = Own(nullptr);
  MexCallResult r = mex_run([&] {
    x = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "x"));
    after = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "after"));
  });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_TRUE(holds(x.get(), 1, 1, {4.0}));
  EXPECT_TRUE(holds(after.get(), 1, 2, {5.0, 6.0}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);

  // A name of another type is never taken: the search goes on to the end.
  h = open_read(path("o.mat"));
  ExpectFailures({{"a name of another type", [&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "c"); },
                   "Variable name <c> has not been found" + NOT_FOUND_REPORT}},
                 {});
  // The complex type-0 variable is refused by name and as the first variable.
  const std::string complexRefused = SEARCH_ERROR + "Variable <z> has an imaginary part; only real matrices are read.\n";
  for (bool first : {false, true}) {
    h = open_read(path("o.mat"));
    ExpectFailures({{first ? "complex, the first variable" : "complex, by name",
                     [&] {
                       if (first)
                         NUMBRA_ALLOC_FROM_MATLABDATAFILE(h);
                       else
                         NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "z");
                     },
                     complexRefused}},
                   {});
    EXPECT_FALSE(still_open(path("o.mat")));
  }
}

TEST_F(MatFile, FirstVariableOfAnotherTypeIsNullBeforeItsSizeIsLookedAt) {
  write_bytes(path("t.mat"), raw_variable(1000, -1, -1, 2, std::string("x\0", 2), {}));
  FILEIO_HANDLE h = open_read(path("t.mat"));
  Matrix first = Own(nullptr);
  MexCallResult r = mex_run([&] { first = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE(h)); });
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(first.get(), nullptr);
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

TEST_F(MatFile, StoredNameIsComparedWithinItsOwnLengthOnly) {
  // A name without its NUL after a longer one: no byte of the earlier name
  // may complete "ab" into a match for abc.
  write_bytes(path("n.mat"), variable("zbcdef", 1, 1, {1.0}) + raw_variable(0, 1, 1, 2, "ab", {2.0}) +
                                 variable("abc", 1, 1, {3.0}));
  FILEIO_HANDLE h = open_read(path("n.mat"));
  Matrix m = Own(nullptr);
  MexCallResult r = mex_run([&] { m = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "abc")); });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_TRUE(holds(m.get(), 1, 1, {3.0}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

TEST_F(MatFile, NameOfAHundredCharactersIsRefused) {
  write_bytes(path("x.mat"), variable("x", 1, 1, {1.0}));
  FILEIO_HANDLE h = open_read(path("x.mat"));
  const std::string longest(99, 'x');
  ExpectFailures({{"99 characters are searched for",
                   [&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, longest.c_str()); },
                   "Variable name <" + longest + "> has not been found" + NOT_FOUND_REPORT}},
                 {});
  h = open_read(path("x.mat"));
  const std::string tooLong(100, 'x');
  ExpectFailures({{"100 characters are refused", [&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, tooLong.c_str()); },
                   SEARCH_ERROR + "Variable name longer than 99 characters.\n"}},
                 {});
  EXPECT_FALSE(still_open(path("x.mat")));
}

// A stored name is its namlen bytes up to the first NUL, or all of them when
// the file gives none: the refusal of a complex variable prints exactly
// that, and the search compares within it, under AddressSanitizer no byte
// past the name read.  The first row is the file of a fuzzing finding.
TEST_F(MatFile, StoredNamesAreBoundedByTheLengthRead) {
  struct NameCase {
    const char *what;
    std::string stored; // the namlen bytes in the file
    const char *searched;
    std::string printed_name; // as the refusal prints it
  };
  const std::vector<NameCase> cases = {
      {"100 bytes, no NUL", std::string(100, 'A'), "AAAA", std::string(100, 'A')},
      {"99 bytes, no NUL", std::string(99, 'B'), "BB", std::string(99, 'B')},
      {"100 bytes ending in the NUL", std::string(99, 'C') + '\0', "C", std::string(99, 'C')},
      {"a NUL inside", std::string("ab\0cd", 5), "ab", "ab"},
      {"one byte, no NUL", "q", "q", "q"},
  };
  int file_number = 0;
  for (const NameCase &c : cases) {
    Bytes file;
    for (int32_t word : {0, 1, 1, 1, int32_t(c.stored.size())}) append_word(file, word); // imagf 1
    file.insert(file.end(), c.stored.begin(), c.stored.end());
    const std::vector<double> parts = {1.0, 2.0};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(parts.data());
    file.insert(file.end(), bytes, bytes + sizeof(double) * parts.size());
    const std::string name = path(("names" + std::to_string(file_number++) + ".mat").c_str());
    write_bytes(name, file);
    const std::string refusal =
        SEARCH_ERROR + "Variable <" + c.printed_name + "> has an imaginary part; only real matrices are read.\n";
    for (const char *searched : {c.searched, static_cast<const char *>(nullptr)}) {
      FILEIO_HANDLE h = open_read(name);
      MexCallResult r = mex_run([&] {
        if (searched != nullptr)
          NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, searched);
        else
          NUMBRA_ALLOC_FROM_MATLABDATAFILE(h);
      });
      EXPECT_TRUE(r.failed) << c.what;
      EXPECT_EQ(r.printed, refusal) << c.what << (searched != nullptr ? ", searched" : ", first variable");
      EXPECT_FALSE(still_open(name));
    }
  }
  // A name past the NUL never matches: "abcd" is not "ab\0cd".
  write_bytes(path("inside.mat"), raw_variable(0, 1, 1, 5, std::string("ab\0cd", 5), {1.0}));
  FILEIO_HANDLE h = open_read(path("inside.mat"));
  MexCallResult r = mex_run([&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "abc"); });
  EXPECT_EQ(r.printed, "Variable name <abc> has not been found" + NOT_FOUND_REPORT);
}

// 65536 x 8192 doubles take 2^32 bytes, which no 32-bit count or position
// holds: the write is refused before anything is written (the record's Data
// is a single double, never read), instead of writing a header whose data
// are missing.
TEST_F(MatFile, DataOfFourGigabytesAreRefusedBeforeAnythingIsWritten) {
  double one = 1.0;
  NUMBRA huge = {65536, 8192, 65536 * 8192, &one, 0, 0, 0};
  FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
  ASSERT_FALSE(mex_run([&] { h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("huge.mat").c_str()); }).failed);
  ExpectFailures({{"2^32 bytes of data", [&] { NUMBRA_WRITE_MATLABDATAFILE(h, &huge, "x"); },
                   "8*DataHead.mrows*DataHead.ncols>0xFFFFFFFF", "NUMBRA NUMBRA_WRITE_MATLABDATAFILE"}},
                 {});
  EXPECT_EQ(std::filesystem::file_size(path("huge.mat")), 0u) << "nothing is written";
  EXPECT_FALSE(still_open(path("huge.mat"))) << "the refusal closes the handle";
}

// A handle opened for writing cannot be read: both readers report the
// failed header read with the system's text, close the handle and end.
TEST_F(MatFile, FailedHeaderReadClosesTheHandle) {
  for (bool search : {true, false}) {
    FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
    ASSERT_FALSE(mex_run([&] { h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("w.mat").c_str()); }).failed);
    MexCallResult r = mex_run([&] {
      if (search)
        NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "x");
      else
        NUMBRA_ALLOC_FROM_MATLABDATAFILE(h);
    });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.printed, SEARCH_ERROR + "Could not read the file (1). GetLastError = " +
                             system_text(EBADF, ERROR_ACCESS_DENIED) + "\n")
        << (search ? "search" : "first variable");
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_FALSE(still_open(path("w.mat")));
  }
}

#ifndef _WIN32
// The following need POSIX: a sparse file, and a limit on file sizes.

// A variable of more than 2^31 data bytes is stepped over in forward moves
// (a sparse file, so no disk space is used).
TEST_F(MatFile, SearchStepsOverDataBeyondASigned32BitDistance) {
  const int32_t ncols = 300000000; // 2.4e9 bytes of data
  Bytes head = raw_variable(0, 1, ncols, 4, std::string("big\0", 4), {});
  Bytes tail = variable("after", 1, 1, {5.0});
  {
    std::ofstream out(path("big.mat"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(head.data()), std::streamsize(head.size()));
    out.seekp(std::streamoff(head.size()) + std::streamoff(ncols) * 8);
    out.write(reinterpret_cast<const char *>(tail.data()), std::streamsize(tail.size()));
    if (!out) GTEST_SKIP() << "no room for a sparse file of 2.4 GB here";
  }
  FILEIO_HANDLE h = open_read(path("big.mat"));
  Matrix m = Own(nullptr);
  MexCallResult r = mex_run([&] { m = Own(NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "after")); });
  ASSERT_FALSE(r.failed) << r.printed;
  EXPECT_TRUE(holds(m.get(), 1, 1, {5.0}));
  NUMBRA_CLOSE_MATLABDATAFILE(h);
}

// Write failures, provoked by a limit on the size of the files this process
// may write (the write beyond it fails with EFBIG instead of a signal).
class MatFileWriteLimit : public MatFile {
protected:
  void SetUp() override {
    MatFile::SetUp();
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    MatFile::TearDown();
  }
  /* Writes the 2 x 3 matrix x with files limited to limit bytes. */
  MexCallResult write_limited(rlim_t limit) {
    Matrix m = matrix(2, 3, {1, 2, 3, 4, 5, 6});
    FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
    EXPECT_FALSE(mex_run([&] { h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("w.mat").c_str()); }).failed);
    rlimit limited = saved;
    limited.rlim_cur = limit;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    MexCallResult r = mex_run([&] { NUMBRA_WRITE_MATLABDATAFILE(h, m.get(), "x"); });
    setrlimit(RLIMIT_FSIZE, &saved);
    handle = h;
    return r;
  }
  rlimit saved;
  void (*oldHandler)(int) = SIG_DFL;
  FILEIO_HANDLE handle = FILEIO_INVALID_HANDLE;
};

// A write that fails closes the handle, wherever it stops: in the header
// or name (1), or in the data (3).  The file opens again at once.
TEST_F(MatFileWriteLimit, FailedWritesCloseTheHandle) {
  struct Case {
    rlim_t limit; // bytes the process may write into a file
    int step;     // the number in the message
  };
  for (const Case &c : {Case{10, 1}, Case{30, 3}}) { // header and name take 22 bytes
    SCOPED_TRACE(c.limit);
    MexCallResult r = write_limited(c.limit);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.printed, "\n*** Error (NUMBRA NUMBRA_WRITE_MATLABDATAFILE): Could not read the file (" +
                             std::to_string(c.step) + "). GetLastError = " + system_text(EFBIG, 0) + "\n");
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_FALSE(still_open(path("w.mat")));
  }
}

/* Descriptors this process has open now. */
size_t open_descriptors() {
  size_t count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Every way a MAT-file operation can fail after the open: the call ends with
// the file closed, so the same process opens it again at once, and no
// descriptor is lost however often it happens.
TEST_F(MatFile, EveryFailureClosesTheFileSoItOpensAgain) {
  struct Case {
    const char *what;
    Bytes file;
    std::function<void(FILEIO_HANDLE)> call; // the failing operation on the open file
    std::string printed;
  };
  const Bytes x = variable("x", 1, 1, {1.0});
  const Bytes complexZ = raw_variable(0, 1, 2, 2, std::string("z\0", 2), {1.0, 2.0, 3.0, 4.0});
  Matrix two = matrix(1, 2, {1.0, 2.0});
  const std::string complexText = SEARCH_ERROR + "Variable <z> has an imaginary part; only real matrices are read.\n";
  // the imagf word of a complex variable is the fourth word of its header
  Bytes complexFile = complexZ + x;
  complexFile[12] = 1;
  const std::vector<Case> cases = {
      {"a name that is not found", x, [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "y"); },
       "Variable name <y> has not been found" + NOT_FOUND_REPORT},
      {"a name too long to search", x,
       [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, std::string(100, 'x').c_str()); },
       SEARCH_ERROR + "Variable name longer than 99 characters.\n"},
      {"a complex variable asked for by name", complexFile,
       [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "z"); }, complexText},
      {"a complex first variable", complexFile, [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE(h); },
       complexText},
      {"a damaged file", x + Bytes(3, 0), [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "y"); },
       SEARCH_ERROR + "The file ends inside the header of a variable.\n"},
      {"a name too long to write", {},
       [&](FILEIO_HANDLE h) { NUMBRA_WRITE_MATLABDATAFILE(h, two.get(), "sixteen_letters_"); },
       "\n*** Warning ( DataHead.namlen>16 ) in function NUMBRA NUMBRA_WRITE_MATLABDATAFILE"},
      {"reading a file opened for writing", {}, [](FILEIO_HANDLE h) { NUMBRA_ALLOC_FROM_MATLABDATAFILE(h); },
       SEARCH_ERROR + "Could not read the file (1). GetLastError = " + system_text(EBADF, ERROR_ACCESS_DENIED) + "\n"},
  };
  const size_t descriptors = open_descriptors();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(path("f.mat"), c.file);
    const bool forWriting = c.file.empty();
    for (int round = 0; round < 3; ++round) {
      FILEIO_HANDLE h = FILEIO_INVALID_HANDLE;
      MexCallResult opened = mex_run([&] {
        h = forWriting ? NUMBRA_OPEN_WRITE_MATLABDATAFILE(path("f.mat").c_str())
                       : NUMBRA_OPEN_READ_MATLABDATAFILE(path("f.mat").c_str());
      });
      ASSERT_FALSE(opened.failed) << "round " << round << ": " << opened.printed;
      MexCallResult r = mex_run([&] { c.call(h); });
      EXPECT_TRUE(r.failed);
      EXPECT_EQ(r.printed, c.printed);
      EXPECT_EQ(r.error, "Aborting...");
    }
    EXPECT_FALSE(still_open(path("f.mat")));
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// A result the heap cannot hold (address space limited below its 800 MB;
// the file is sparse) ends the call through the allocation's report, and
// the file is closed all the same.  Not under AddressSanitizer, whose
// allocator is not bound by the limit in the same way.
TEST_F(MatFile, ResultTheHeapRefusesClosesTheFile) {
  const int32_t ncols = 100000000;
  Bytes head = raw_variable(0, 1, ncols, 2, std::string("x\0", 2), {});
  {
    std::ofstream out(path("big.mat"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(head.data()), std::streamsize(head.size()));
    out.seekp(std::streamoff(head.size()) + std::streamoff(ncols) * 8 - 1);
    out.put('\0');
    if (!out) GTEST_SKIP() << "no room for a sparse file of 800 MB here";
  }
  FILEIO_HANDLE h = open_read(path("big.mat"));
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit limited = saved;
  // 256 MB beyond what the process maps now: room for the call's small
  // blocks, far below the 800 MB asked for
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  ASSERT_TRUE(statm >> pages);
  limited.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  MexCallResult r = mex_run([&] { NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, "x"); });
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed, "\n*** Warning ( pMatrix->Data==NULL ) in function NUMBRA_ALLOC");
  EXPECT_FALSE(still_open(path("big.mat")));
}
#endif

// Files written with 0666 less the umask, as any created file.  Checked as
// an unprivileged user where the test runs as root: the bits are the same
// for root, but a user's own umask and ownership are what a user meets.
TEST_F(MatFile, CreatedFileHasTheModeTheUmaskLeaves) {
  const passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (nobody != nullptr) {
    ASSERT_EQ(chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
    SCOPED_TRACE(mask);
    const std::string file = path("m.mat");
    std::filesystem::remove(file);
    pid_t pid = fork();
    if (pid == 0) {
      if (nobody != nullptr && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(2);
      umask(mask);
      Matrix m = matrix(1, 1, {1.0});
      MexCallResult r = mex_run([&] {
        FILEIO_HANDLE h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(file.c_str());
        NUMBRA_WRITE_MATLABDATAFILE(h, m.get(), "x");
        NUMBRA_CLOSE_MATLABDATAFILE(h);
      });
      _exit(r.failed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    if (nobody != nullptr) {
      EXPECT_EQ(info.st_uid, nobody->pw_uid);
    }
  }
}

// The file layer resumes a read or a write that a signal interrupted (EINTR)
// or that moved fewer bytes than asked (a pipe moves what it holds or has
// room for).  A FIFO stands for the file; the other end, in a child, feeds
// or drains it in small pieces while a timer interrupts this process.
class FileLayerInterrupted : public MatFile {
protected:
  static void count_signal(int) { ++signals; }
  void SetUp() override {
    MatFile::SetUp();
    fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (size_t e = 0; e < pattern.size(); ++e) pattern[e] = static_cast<unsigned char>(e * 7 + e / 251);
  }
  // Interrupts every 200 microseconds, without SA_RESTART, so a blocked
  // read or write returns EINTR or its partial count.
  void start_interrupts() {
    struct sigaction action = {};
    action.sa_handler = count_signal;
    ASSERT_EQ(sigaction(SIGALRM, &action, &saved), 0);
    itimerval every = {{0, 200}, {0, 200}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  }
  void stop_interrupts() {
    itimerval never = {};
    setitimer(ITIMER_REAL, &never, nullptr);
    sigaction(SIGALRM, &saved, nullptr);
  }
  static volatile sig_atomic_t signals;
  std::string fifo;
  Bytes pattern = Bytes(300000); // more than a pipe holds
  struct sigaction saved = {};
};
volatile sig_atomic_t FileLayerInterrupted::signals = 0;

TEST_F(FileLayerInterrupted, ReadResumesUntilEveryByteIsIn) {
  pid_t pid = fork();
  if (pid == 0) { // the writer: 1000-byte pieces, a pause after each
    int fd = open(fifo.c_str(), O_WRONLY);
    for (size_t done = 0; fd >= 0 && done < pattern.size(); done += 1000) {
      if (write(fd, pattern.data() + done, std::min<size_t>(1000, pattern.size() - done)) < 0) _exit(1);
      usleep(100);
    }
    _exit(0);
  }
  FILEIO_HANDLE h = FILEIO_OPEN_READ(fifo.c_str());
  ASSERT_NE(h, FILEIO_INVALID_HANDLE) << FILEIO_LAST_ERROR_TEXT();
  signals = 0;
  start_interrupts();
  Bytes got(pattern.size());
  uint32_t transferred = 0;
  const int ok = FILEIO_READ(h, got.data(), uint32_t(got.size()), &transferred);
  stop_interrupts();
  EXPECT_NE(ok, 0) << FILEIO_LAST_ERROR_TEXT();
  EXPECT_EQ(transferred, pattern.size());
  EXPECT_TRUE(got == pattern);
  EXPECT_GT(signals, 0) << "no interruption happened";
  FILEIO_CLOSE(h);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FileLayerInterrupted, WriteResumesUntilEveryByteIsOut) {
  pid_t pid = fork();
  if (pid == 0) { // the reader: 1000-byte pieces, a pause after each; exit 0 when all arrived intact
    int fd = open(fifo.c_str(), O_RDONLY);
    Bytes got;
    unsigned char piece[1000];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, piece, sizeof piece)) > 0) {
      got.insert(got.end(), piece, piece + n);
      usleep(100);
    }
    _exit(got == pattern ? 0 : 1);
  }
  FILEIO_HANDLE h = FILEIO_OPEN_WRITE(fifo.c_str());
  ASSERT_NE(h, FILEIO_INVALID_HANDLE) << FILEIO_LAST_ERROR_TEXT();
  signals = 0;
  start_interrupts();
  const int ok = FILEIO_WRITE(h, pattern.data(), uint32_t(pattern.size()));
  stop_interrupts();
  EXPECT_NE(ok, 0) << FILEIO_LAST_ERROR_TEXT();
  EXPECT_GT(signals, 0) << "no interruption happened";
  FILEIO_CLOSE(h);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader did not get every byte in order";
}
#endif // _WIN32
