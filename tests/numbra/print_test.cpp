// Printing: the exact texts of the five print routines, their null and row
// checks, and that they leave the record's cursors alone.
#include "tests/numbra/matrix_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

/* A record of the given shape holding column_major in Data. */
Matrix matrix(int nl, int nc, const std::vector<double> &column_major) {
  Matrix m = Make(nl, nc);
  // Values go straight into Data in storage order, not through NUMBRA_ELEMENT, so a 2 x 2 given
  // {1, 3.5, -2, 0} has the rows (1, -2) and (3.5, 0). There is no bounds check: give at most nl *
  // nc values, since the next slot holds Make()'s guard. With fewer values, the remaining elements
  // keep Make()'s random numbers.
  for (size_t e = 0; e < column_major.size(); ++e) m->Data[e] = column_major[e];
  return m;
}

// Spells out long padding as a count in the expected texts. A negative n would become a huge
// size_t and make the constructor throw.
std::string blanks(int n) { return std::string(size_t(n), ' '); }

struct PrintCase {
  const char *what;                            // the behaviour shown
  int nl, nc;                                  // shape
  std::vector<double> data;                    // elements, column-major
  // The lambda also supplies the name to print, so that name has to agree with the one in the
  // expected text.
  std::function<void(const NUMBRA *)> print;   // the call
  std::string expected;                        // the exact text
};

} // namespace

TEST(NumbraPrint, TextsAreExact) {
  const std::vector<double> A = {1.0, 3.5, -2.0, 0.0}; // rows (1, -2) and (3.5, 0)
  // In the plain forms a row is a newline, three blanks, then for each element a sign column, the
  // digits and a trailing blank; with 0 columns just the three blanks remain. Negative zero gets a
  // blank sign, while -1e-300 keeps its minus although its digits round to zero. The MATLAB form
  // shows four columns per block, so 6 columns give blocks 1-4 and 5-6. Its padding shrinks as the
  // integer part grows: 5 blanks for 1.0, 4 for 12.5, 1 for 12345.678 and still 1 for 1234567.
  // Exact zeros get none.
  const std::vector<PrintCase> cases = {
      {"fixed form of the 2 x 2", 2, 2, A, [](const NUMBRA *m) { _NUMBRA_PRINT("A", m); },
       "\nA (2 x 2):\n    1.00000000 -2.00000000 \n    3.50000000  0.00000000 "},
      {"exponent form of the 2 x 2", 2, 2, A, [](const NUMBRA *m) { _NUMBRA_PRINT_EXP("A", m); },
       "\nA (2 x 2):\n    1.00000000e+00 -2.00000000e+00 \n    3.50000000e+00  0.00000000e+00 "},
      {"one row, five decimals", 2, 2, A, [](const NUMBRA *m) { _NUMBRA_PRINTROW("A", m, 1); },
       "\nRow 1 of A (2 x 2):\n    1.00000 -2.00000 "},
      {"the last row", 2, 2, A, [](const NUMBRA *m) { _NUMBRA_PRINTROW("A", m, 2); },
       "\nRow 2 of A (2 x 2):\n    3.50000  0.00000 "},
      {"-0.0 shows a blank sign and no minus", 1, 3, {-0.0, -0.0, -1e-300},
       [](const NUMBRA *m) { _NUMBRA_PRINT("z", m); },
       "\nz (1 x 3):\n    0.00000000  0.00000000 -0.00000000 "},
      {"-0.0 in the exponent form", 1, 1, {-0.0}, [](const NUMBRA *m) { _NUMBRA_PRINT_EXP("z", m); },
       "\nz (1 x 1):\n    0.00000000e+00 "},
      {"0 rows: only the heading", 0, 3, {}, [](const NUMBRA *m) { _NUMBRA_PRINT("E", m); }, "\nE (0 x 3):"},
      {"0 rows, exponent form", 0, 3, {}, [](const NUMBRA *m) { _NUMBRA_PRINT_EXP("E", m); }, "\nE (0 x 3):"},
      {"0 columns: a line per row", 2, 0, {}, [](const NUMBRA *m) { _NUMBRA_PRINT("E", m); },
       "\nE (2 x 0):\n   \n   "},
      {"0 columns, exponent form", 2, 0, {}, [](const NUMBRA *m) { _NUMBRA_PRINT_EXP("E", m); },
       "\nE (2 x 0):\n   \n   "},
      {"0 columns, one row printed", 2, 0, {}, [](const NUMBRA *m) { _NUMBRA_PRINTROW("E", m, 2); },
       "\nRow 2 of E (2 x 0):\n   "},
      {"leading underscores and blanks in the name are shown as given", 1, 1, {7.0},
       [](const NUMBRA *m) { _NUMBRA_PRINT("_my var", m); }, "\n_my var (1 x 1):\n    7.00000000 "},
      {"size", 2, 2, A, [](const NUMBRA *m) { _NUMBRA_PRINT_SIZE("A", m); }, "\nA: Nl = 2, Nc = 2, MaxSize = 4"},
      {"MATLAB form of the 1 x 6: two blocks", 1, 6, {1, 2, 3, 4, 5, 6},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("x", m); },
       "\nx = \n  Columns 1 through 4\n  " + blanks(5) + " 1.00000000 " + blanks(5) + " 2.00000000 " + blanks(5) +
           " 3.00000000 " + blanks(5) + " 4.00000000 " + "\n  Columns 5 through 6\n  " + blanks(5) +
           " 5.00000000 " + blanks(5) + " 6.00000000 "},
      {"MATLAB form of the 3 x 1: one block, rows apart", 3, 1, {1, -2, 3},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("v", m); },
       "\nv = \n  Columns 1 through 1\n  " + blanks(5) + " 1.00000000 \n  " + blanks(5) + "-2.00000000 \n  " +
           blanks(5) + " 3.00000000 "},
      {"MATLAB form pads to align the decimal points", 8, 1, {1.0, 12.5, 0.5, 0.05, 0.0, 12345.678, -12.5, -0.0},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("p", m); },
       "\np = \n  Columns 1 through 1\n  " + blanks(5) + " 1.00000000 \n  " + blanks(4) + " 12.50000000 \n  " +
           blanks(5) + " 0.50000000 \n  " + blanks(6) + " 0.05000000 \n  " + " 0.00000000 \n  " + blanks(1) +
           " 12345.67800000 \n  " + blanks(4) + "-12.50000000 \n  " + " 0.00000000 "},
      {"MATLAB form: 10^5 and more stand out", 1, 2, {100000.0, 1234567.0},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("b", m); },
       "\nb = \n  Columns 1 through 2\n  " + blanks(1) + " 100000.00000000 " + blanks(1) + " 1234567.00000000 "},
      {"MATLAB form of 0 columns: only the name", 3, 0, {},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("e", m); }, "\ne = "},
      {"MATLAB form of 0 rows: the block headings", 0, 5, {},
       [](const NUMBRA *m) { _NUMBRA_PRINT_MATLABFORM("e", m); },
       "\ne = \n  Columns 1 through 4\n  \n  Columns 5 through 5\n  "},
  };
  for (const PrintCase &c : cases) {
    // A fresh record for each case, freed at the end of the iteration, which also checks its
    // guard. EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
    Matrix m = matrix(c.nl, c.nc, c.data);
    MexCallResult r = mex_run([&] { c.print(m.get()); });
    EXPECT_FALSE(r.failed) << c.what;
    EXPECT_EQ(r.printed, c.expected) << c.what;
  }
}

TEST(NumbraPrint, SizeShowsTheCapacityOfAReshapedRecord) {
  Matrix m = Make(3, 3);
  // The 2 x 1 shape uses two elements, but MaxSize must stay at the 3 * 3 = 9 that Make() set.
  MexCallResult r = mex_run([&] {
    NUMBRA_SETSIZE(m.get(), 2, 1);
    _NUMBRA_PRINT_SIZE("M", m.get());
  });
  EXPECT_EQ(r.printed, "\nM: Nl = 2, Nc = 1, MaxSize = 9");
}

TEST(NumbraPrint, ReshapedRecordIsPrintedInItsCurrentShape) {
  Matrix m = matrix(2, 2, {1, 2, 3, 4});
  // Reshaping leaves the stored values 1, 2, 3, 4 in place, so the single row shows them in
  // storage order. Under the old 2 x 2 shape the rows would have read 1 3 and 2 4.
  MexCallResult r = mex_run([&] {
    NUMBRA_SETSIZE(m.get(), 1, 4);
    _NUMBRA_PRINT("M", m.get());
  });
  EXPECT_EQ(r.printed, "\nM (1 x 4):\n    1.00000000  2.00000000  3.00000000  4.00000000 ");
}

TEST(NumbraPrint, NullRecordIsReportedBeforeAnythingIsPrinted) {
  // Each name doubles as the end of the expected warning, so it must match the reported function
  // name exactly, leading underscore included.
  const std::vector<std::pair<const char *, std::function<void()>>> cases = {
      {"_NUMBRA_PRINT", [] { _NUMBRA_PRINT("A", nullptr); }},
      {"_NUMBRA_PRINT_EXP", [] { _NUMBRA_PRINT_EXP("A", nullptr); }},
      {"_NUMBRA_PRINTROW", [] { _NUMBRA_PRINTROW("A", nullptr, 1); }},
      {"_NUMBRA_PRINT_MATLABFORM", [] { _NUMBRA_PRINT_MATLABFORM("A", nullptr); }},
  };
  for (const auto &c : cases) {
    MexCallResult r = mex_run(c.second);
    EXPECT_TRUE(r.failed) << c.first;
    // Comparing the whole output, not searching within it, is what shows that no heading came out
    // before the warning.
    EXPECT_EQ(r.printed, std::string("\n*** Warning ( pMat == NULL ) in function ") + c.first);
    EXPECT_EQ(r.error, "Aborting...");
  }
}

TEST(NumbraPrint, RowOutsideTheMatrixIsReportedBeforeAnythingIsPrinted) {
  Matrix m = matrix(2, 2, {1, 2, 3, 4});
  // 0 and -1 break the lower bound; 3 is the first row past the two that exist, and 1000000 lies
  // far beyond.
  for (int row : {0, -1, 3, 1000000}) {
    MexCallResult r = mex_run([&] { _NUMBRA_PRINTROW("A", m.get(), row); });
    EXPECT_TRUE(r.failed) << row;
    EXPECT_EQ(r.printed, "\n*** Warning ( row < 1 || row > pMat->Nl ) in function _NUMBRA_PRINTROW") << row;
    EXPECT_EQ(r.error, "Aborting...");
  }
  // With Nl = 0 even row 1 exceeds the row count. The record has capacity 0, but Make() still
  // allocates one double for the guard.
  Matrix empty = matrix(0, 3, {});
  EXPECT_TRUE(mex_run([&] { _NUMBRA_PRINTROW("E", empty.get(), 1); }).failed) << "a matrix of no rows has no row 1";
}

TEST(NumbraPrint, CursorsAreLeftAlone) {
  // Five columns take the MATLAB form into a second block.
  Matrix m = matrix(2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The three values differ from one another and from the -7 set by Make(), and none is where a
  // loop over 2 rows or 5 columns would stop (3 or 6), so a routine using a cursor as its counter
  // would show up.
  m->i = 11;
  m->j = 22;
  m->k = 33;
  MexCallResult r = mex_run([&] {
    _NUMBRA_PRINT("M", m.get());
    _NUMBRA_PRINT_EXP("M", m.get());
    _NUMBRA_PRINTROW("M", m.get(), 2);
    _NUMBRA_PRINT_MATLABFORM("M", m.get());
    _NUMBRA_PRINT_SIZE("M", m.get());
  });
  // Checked first because a call that failed midway would have skipped the later routines, and
  // unchanged cursors would then say nothing about them.
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(m->i, 11);
  EXPECT_EQ(m->j, 22);
  EXPECT_EQ(m->k, 33);
}
