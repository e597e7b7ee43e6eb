// The FUZGRID program end to end: the built binary runs in a fresh temporary
// directory; its LUT1.MAT, its standard output and its exit status are
// checked as a user sees them, also when the file cannot be created or
// written (a full disk, a folder it may not write, closed standard
// descriptors).
#include "fuzgrid/fuzzy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace {

const char USAGE[] = "\n Chamada ilegal: FUZGRID GamaMax TetaMax DeltaWMax";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

struct ProgramRun {
  int status;         // exit status, -1 when the program did not exit normally
  std::string output; // everything written to standard output
};

// How the child is started, beyond the arguments.
struct ChildSetup {
  bool closeStdin = false;    // descriptor 0 closed at exec
  bool closeStdout = false;   // descriptor 1 closed at exec (the output is then not captured)
  bool closeStderr = false;   // descriptor 2 closed at exec
  rlim_t fileSizeLimit = RLIM_INFINITY; // RLIMIT_FSIZE in bytes: a disk that fills up
  bool ignoreFileSizeSignal = true;     // SIGXFSZ ignored, so a write past the limit fails
  mode_t umaskValue = 022;
  bool unprivileged = false;  // run as nobody when the test runs as root
  bool unbufferedOutput = false; // run under stdbuf -o0: every message is written at once
};

// stdbuf makes a program's standard output unbuffered (through a preloaded
// library), so a message printed while the table is open reaches
// descriptor 1 at once, wherever that descriptor leads.
const char STDBUF[] = "/usr/bin/stdbuf";

// The user an unprivileged child runs as; null when the test is not root
// (it is then unprivileged already).
const passwd *UnprivilegedUser() {
  if (geteuid() != 0) return nullptr;
  return getpwnam("nobody");
}

// The program an unprivileged child runs: a copy of bin in a folder of its
// own that every user may enter, made once per test program and removed at
// its exit.  The build tree may lie below a folder only its owner can enter
// (a clone in a mkdtemp folder, say), where nobody could not start bin.
std::string ProgramEveryoneCanRun(const char *bin) {
  static std::string copy;
  if (copy.empty()) {
    char pattern[] = "/tmp/fuzgrid_bin_XXXXXX";
    if (mkdtemp(pattern) == nullptr || chmod(pattern, 0755) != 0) return bin;
    static const std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    const std::string path = folder + "/FUZGRID";
    std::error_code error;
    std::filesystem::copy_file(bin, path, error);
    if (error || chmod(path.c_str(), 0755) != 0) return bin;
    copy = path;
  }
  return copy;
}

// Names in dir other than the captured output, sorted.
std::vector<std::string> Entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && name != ".stdout") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory per test, removed with its contents afterwards.
class FuzgridProgram : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override {
    char pattern[] = "/tmp/fuzgrid_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }

  std::string Path(const char *name) const { return dir + "/" + name; }

  // Runs FUZGRID with the given arguments (no shell in between) in dir.
  ProgramRun RunFuzgrid(const std::vector<std::string> &args, const ChildSetup &setup = ChildSetup()) const {
    const char *bin = std::getenv("FUZGRID_BIN");
    if (bin == nullptr) {
      ADD_FAILURE() << "FUZGRID_BIN is not set";
      return {-1, ""};
    }
    const passwd *user = setup.unprivileged ? UnprivilegedUser() : nullptr;
    const std::string program = user != nullptr ? ProgramEveryoneCanRun(bin) : std::string(bin);
    std::string outPath = dir + "/.stdout";
    std::vector<char *> argv;
    if (setup.unbufferedOutput) {
      argv.push_back(const_cast<char *>(STDBUF));
      argv.push_back(const_cast<char *>("-o0"));
    }
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(127);
      if (setup.closeStdin) close(STDIN_FILENO);
      if (setup.closeStdout) close(STDOUT_FILENO);
      if (setup.closeStderr) close(STDERR_FILENO);
      umask(setup.umaskValue);
      if (setup.ignoreFileSizeSignal) signal(SIGXFSZ, SIG_IGN);
      rlimit limit = {setup.fileSizeLimit, setup.fileSizeLimit};
      if (setup.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      if (user != nullptr && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(127);
      if (setup.unbufferedOutput) {
        // An instrumented FUZGRID accepts the preloaded library before its runtime.
        std::string asan = "verify_asan_link_order=0";
        if (const char *given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProgramRun run = {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, ReadFile(outPath)};
    unlink(outPath.c_str());
    return run;
  }

  // Lets the unprivileged user of the child write in dir (chmod'ed to mode
  // by the caller as the case needs).
  void HandDirectoryTo(const passwd *user) const {
    if (user != nullptr) {
      ASSERT_EQ(chown(dir.c_str(), user->pw_uid, user->pw_gid), 0);
    }
  }
};

// The values of LUT1.MAT as printed, line by line; also checks the layout:
// every value followed by one blank, every line ended by "\n".
std::vector<std::vector<std::string>> PrintedTable(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    size_t start = 0;
    for (size_t blank; (blank = line.find(' ', start)) != std::string::npos; start = blank + 1)
      row.push_back(line.substr(start, blank - start));
    EXPECT_EQ(start, line.size()) << "line " << rows.size() + 1 << " does not end with a blank";
    rows.push_back(row);
  }
  EXPECT_TRUE(!text.empty() && text.back() == '\n');
  return rows;
}

std::string Printed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

TEST_F(FuzgridProgram, UnitScalesGiveTheKnownTable) {
  // an existing, longer file is replaced
  std::ofstream(Path("LUT1.MAT")) << std::string(100000, 'x');

  ProgramRun run = RunFuzgrid({"1", "1", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "\nGerando Look-up Table para GamaMax = 1.000000, TetaMax = 1.000000, "
                        "DeltawMax = 1.000000...\n\nSalvando look-up table em LUT1.MAT...  Ok!");

  std::string text = ReadFile(Path("LUT1.MAT"));
  EXPECT_EQ(text.compare(0, 30, "-0.918182 -0.912195 -0.905263 "), 0) << text.substr(0, 30);
  std::vector<std::vector<std::string>> lut = PrintedTable(text);
  ASSERT_EQ(lut.size(), 41u);
  for (const std::vector<std::string> &row : lut) ASSERT_EQ(row.size(), 41u);

  EXPECT_EQ(lut[0][0], Printed(-101.0 / 110));
  EXPECT_EQ(lut[0][1], Printed(-187.0 / 205));
  EXPECT_EQ(lut[0][2], Printed(-86.0 / 95));
  EXPECT_EQ(lut[0][20], Printed(-73.0 / 110));
  EXPECT_EQ(lut[20][20], "0.000000");
  EXPECT_EQ(lut[40][40], Printed(101.0 / 110));
  for (int r = 0; r < 41; r++)
    for (int c = 0; c < r; c++) EXPECT_EQ(lut[r][c], lut[c][r]) << "row " << r << " column " << c;
}

// The text of LUT1.MAT for the three scales, from the controller itself.
std::string ExpectedTable(double GamaMax, double TetaMax, double DeltawMax) {
  InitRules();
  std::string expected;
  for (int r = 0; r < 41; r++) {
    for (int c = 0; c < 41; c++)
      expected += Printed(FuzzyController((r * 0.05 - 1) * GamaMax, (c * 0.05 - 1) * TetaMax, GamaMax, TetaMax,
                                          DeltawMax)) +
                  " ";
    expected += "\n";
  }
  return expected;
}

TEST_F(FuzgridProgram, FileHoldsTheControllerOnTheGrid) {
  // unequal and negative scales: rows follow Gama, columns Teta
  ProgramRun run = RunFuzgrid({"2", "-0.5", "3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(Path("LUT1.MAT")), ExpectedTable(2.0, -0.5, 3.0));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"LUT1.MAT"}) << "no temporary file is left";
}

TEST_F(FuzgridProgram, ArgumentsAreConvertedWithoutChecks) {
  // no numeric prefix gives 0: every Gama is 0/0, so all lines are the same
  ProgramRun run = RunFuzgrid({"abc", "  2.5xyz", "1e-3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "\nGerando Look-up Table para GamaMax = 0.000000, TetaMax = 2.500000, "
                        "DeltawMax = 0.001000...\n\nSalvando look-up table em LUT1.MAT...  Ok!");
  std::vector<std::vector<std::string>> lut = PrintedTable(ReadFile(Path("LUT1.MAT")));
  ASSERT_EQ(lut.size(), 41u);
  for (int r = 1; r < 41; r++) EXPECT_EQ(lut[r], lut[0]) << "line " << r + 1;
  for (const std::string &value : lut[0])
    EXPECT_EQ(value.find_first_not_of("-0123456789."), std::string::npos) << value;
}

TEST_F(FuzgridProgram, ZeroDeltawMaxGivesSignedZeros) {
  ProgramRun run = RunFuzgrid({"1", "1", "0"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::vector<std::string>> lut = PrintedTable(ReadFile(Path("LUT1.MAT")));
  ASSERT_EQ(lut.size(), 41u);
  EXPECT_EQ(lut[0][0], "-0.000000");  // the centroid was negative
  EXPECT_EQ(lut[40][40], "0.000000");
  for (const std::vector<std::string> &row : lut)
    for (const std::string &value : row)
      EXPECT_TRUE(value == "0.000000" || value == "-0.000000") << value;
}

TEST_F(FuzgridProgram, WrongArgumentCountGivesUsageAndStatusOne) {
  const std::vector<std::string> wrong[] = {{}, {"1", "1"}, {"1", "1", "1", "1"}};
  std::ofstream(Path("LUT1.MAT")) << "kept";
  for (const std::vector<std::string> &args : wrong) {
    SCOPED_TRACE(::testing::Message() << args.size() << " arguments");
    ProgramRun run = RunFuzgrid(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, USAGE);
    EXPECT_EQ(ReadFile(Path("LUT1.MAT")), "kept");
  }
}

const char GERANDO_1_1_1[] = "\nGerando Look-up Table para GamaMax = 1.000000, TetaMax = 1.000000, "
                            "DeltawMax = 1.000000...\n";
const char OPEN_FAILED[] = "\nErro na abertura do arquivo LUT1.MAT.";
const char WRITE_FAILED[] = "\nSalvando look-up table em LUT1.MAT...\nErro na gravacao do arquivo LUT1.MAT.";

// Every way the table cannot be put in place: status 2, the message, the
// earlier LUT1.MAT intact byte for byte and no temporary file left.
TEST_F(FuzgridProgram, FailuresLeaveTheEarlierTableAndEndWithStatusTwo) {
  struct Case {
    const char *what;
    ChildSetup setup;
    mode_t folderMode;   // of dir during the run
    bool lutIsFolder;    // LUT1.MAT is a folder instead of the earlier table
    const char *message; // after the Gerando line
    mode_t lutMode;      // of the earlier table
  };
  ChildSetup fullDisk;
  fullDisk.fileSizeLimit = 8192; // the table takes about 17 KB
  ChildSetup fullDiskSignal = fullDisk;
  fullDiskSignal.ignoreFileSizeSignal = false; // FUZGRID must not die of SIGXFSZ
  ChildSetup unprivileged;
  unprivileged.unprivileged = true;
  const Case cases[] = {
      {"disk full after 8 KB, SIGXFSZ ignored", fullDisk, 0755, false, WRITE_FAILED, 0644},
      {"disk full after 8 KB, SIGXFSZ by default", fullDiskSignal, 0755, false, WRITE_FAILED, 0644},
      {"folder not writable", unprivileged, 0555, false, OPEN_FAILED, 0644},
      {"LUT1.MAT is a folder", ChildSetup(), 0755, true, OPEN_FAILED, 0644},
      {"LUT1.MAT write-protected in a writable folder", unprivileged, 0777, false, OPEN_FAILED, 0444},
  };
  const std::string earlier = ExpectedTable(1.0, 1.0, 2.0); // a table the run must not destroy
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::system(("rm -rf '" + Path("LUT1.MAT") + "'").c_str());
    if (c.lutIsFolder) {
      ASSERT_EQ(mkdir(Path("LUT1.MAT").c_str(), 0755), 0);
    } else {
      std::ofstream(Path("LUT1.MAT")) << earlier;
      ASSERT_EQ(chmod(Path("LUT1.MAT").c_str(), c.lutMode), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);

    ProgramRun run = RunFuzgrid({"1", "1", "1"}, c.setup);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, std::string(GERANDO_1_1_1) + c.message);
    if (c.lutIsFolder) {
      EXPECT_TRUE(Exists(Path("LUT1.MAT/.")));
    } else {
      EXPECT_EQ(ReadFile(Path("LUT1.MAT")), earlier);
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"LUT1.MAT"}) << "no temporary file is left";
  }
}

// With standard input, output or error closed at the start, the table must
// not be opened on descriptor 1, where the messages would go into it.
TEST_F(FuzgridProgram, ClosedStandardDescriptorsKeepTheMessagesOutOfTheTable) {
  struct Case {
    const char *what;
    bool in, out, err; // which are closed
    bool unbuffered;   // every message written at once
  };
  const Case cases[] = {
      {"output closed", false, true, false, false},
      {"output closed, unbuffered", false, true, false, true},
      {"input and output closed, unbuffered", true, true, false, true},
      {"all three closed, unbuffered", true, true, true, true},
      {"input closed", true, false, false, false},
  };
  const std::string expected = ExpectedTable(1.0, 1.0, 1.0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink(Path("LUT1.MAT").c_str());
    if (c.unbuffered && access(STDBUF, X_OK) != 0) continue; // coreutils' stdbuf is not installed
    ChildSetup setup;
    setup.unbufferedOutput = c.unbuffered;
    setup.closeStdin = c.in;
    setup.closeStdout = c.out;
    setup.closeStderr = c.err;
    ProgramRun run = RunFuzgrid({"1", "1", "1"}, setup);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(Path("LUT1.MAT")), expected);
    if (!c.out) {
      EXPECT_EQ(run.output, std::string(GERANDO_1_1_1) + "\nSalvando look-up table em LUT1.MAT...  Ok!");
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"LUT1.MAT"});
  }
}

// A new LUT1.MAT gets 0666 less the umask, as any created file; a replaced
// one keeps its permissions.  Run unprivileged: root's files would hide a
// wrong mode only in what root may do with them, not in the bits, but the
// user's own umask and ownership are what a user meets.
TEST_F(FuzgridProgram, ModeIsTheUmasksOrTheReplacedFiles) {
  struct Case {
    const char *what;
    mode_t umaskValue;
    int earlierMode; // -1: no earlier file
    mode_t expected;
  };
  const Case cases[] = {
      {"new file, umask 022", 022, -1, 0644},
      {"new file, umask 077", 077, -1, 0600},
      {"new file, umask 002", 002, -1, 0664},
      {"replaced file keeps 0640", 022, 0640, 0640},
      {"replaced file keeps 0666 under umask 077", 077, 0666, 0666},
  };
  const passwd *user = UnprivilegedUser();
  HandDirectoryTo(user);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink(Path("LUT1.MAT").c_str());
    if (c.earlierMode >= 0) {
      std::ofstream(Path("LUT1.MAT")) << "earlier";
      ASSERT_EQ(chmod(Path("LUT1.MAT").c_str(), mode_t(c.earlierMode)), 0);
      if (user != nullptr) {
        ASSERT_EQ(chown(Path("LUT1.MAT").c_str(), user->pw_uid, user->pw_gid), 0);
      }
    }
    ChildSetup setup;
    setup.umaskValue = c.umaskValue;
    setup.unprivileged = true;
    ProgramRun run = RunFuzgrid({"1", "1", "1"}, setup);
    EXPECT_EQ(run.status, 0) << run.output;
    struct stat info;
    ASSERT_EQ(stat(Path("LUT1.MAT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    if (user != nullptr) {
      EXPECT_EQ(info.st_uid, user->pw_uid);
    }
  }
}

} // namespace
