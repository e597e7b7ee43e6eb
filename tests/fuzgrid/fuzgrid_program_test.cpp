// The FUZGRID program end to end: the built binary runs in a fresh temporary
// directory; its LUT1.MAT, its standard output and its exit status are
// checked as a user sees them.
#include "fuzzy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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
  ProgramRun RunFuzgrid(const std::vector<std::string> &args) const {
    const char *bin = std::getenv("FUZGRID_BIN");
    if (bin == nullptr) {
      ADD_FAILURE() << "FUZGRID_BIN is not set";
      return {-1, ""};
    }
    std::string outPath = dir + "/.stdout";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(bin));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(127);
      execv(bin, argv.data());
      _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProgramRun run = {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, ReadFile(outPath)};
    unlink(outPath.c_str());
    return run;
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

TEST_F(FuzgridProgram, FileHoldsTheControllerOnTheGrid) {
  // unequal and negative scales: rows follow Gama, columns Teta
  ProgramRun run = RunFuzgrid({"2", "-0.5", "3"});
  EXPECT_EQ(run.status, 0);
  InitRules();
  std::string expected;
  for (int r = 0; r < 41; r++) {
    for (int c = 0; c < 41; c++)
      expected += Printed(FuzzyController((r * 0.05 - 1) * 2.0, (c * 0.05 - 1) * -0.5, 2.0, -0.5,
                                          3.0)) +
                  " ";
    expected += "\n";
  }
  EXPECT_EQ(ReadFile(Path("LUT1.MAT")), expected);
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

TEST_F(FuzgridProgram, UnopenableFileIsReportedWithStatusZero) {
  ASSERT_EQ(mkdir(Path("LUT1.MAT").c_str(), 0755), 0);
  ProgramRun run = RunFuzgrid({"1", "1", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "\nGerando Look-up Table para GamaMax = 1.000000, TetaMax = 1.000000, "
                        "DeltawMax = 1.000000...\n\nErro na abertura do arquivo LUT1.MAT.");
  EXPECT_TRUE(Exists(Path("LUT1.MAT/.")));
}

} // namespace
