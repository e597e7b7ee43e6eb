// Scalar and element-wise arithmetic: every operation against a
// straightforward element rule on seeded random matrices, with every
// aliasing of result and operands, the driving record's cursors, and the
// reports with the order of their checks.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>


namespace {

const double VALUE = 1.7; /* a scalar whose products round */

enum Slot { RESULT, A, B }; /* the three argument places of an operation */

/* One operation: how to call it on the records in its slots, which slot it
** writes, whose cursors drive it, and the new value of the written element
** from the old elements at the same position. */
struct Operation {
  const char *name;
  std::function<void(NUMBRA *result, NUMBRA *a, NUMBRA *b)> call;
  // usesResult and usesB tell whether the call takes those slots, which decides the aliasings that
  // make sense for it. square restricts the shapes to equal dimensions.
  bool usesResult, usesB, square, copies; /* copies: the result is reshaped first */
  // These are separate because the record written need not be the one whose cursors move: ADD
  // writes A but is driven by B.
  Slot written, driver;
  // Receives 1-based r and c so that the identity operations can single out the diagonal.
  std::function<double(double result, double a, double b, int r, int c)> rule;
};

// The table is built on first use and shared afterwards. A new entry gives its flags in the order
// usesResult, usesB, square, copies, then the written slot and the driver. Entries with copies set
// must have a rule that ignores the old result, since the test passes 0.0 for it.
const std::vector<Operation> &Operations() {
  static const std::vector<Operation> operations = {
      {"ADD_CONST", [](NUMBRA *, NUMBRA *a, NUMBRA *) { NUMBRA_ADD_CONST(a, VALUE); }, false, false, false, false,
       A, A, [](double, double a, double, int, int) { return a + VALUE; }},
      {"MULTIPLY_CONST", [](NUMBRA *, NUMBRA *a, NUMBRA *) { NUMBRA_MULTIPLY_CONST(a, VALUE); }, false, false, false,
       false, A, A, [](double, double a, double, int, int) { return a * VALUE; }},
      {"MULTIPLY_CONST_COPY", [](NUMBRA *res, NUMBRA *a, NUMBRA *) { NUMBRA_MULTIPLY_CONST_COPY(res, a, VALUE); },
       true, false, false, true, RESULT, A, [](double, double a, double, int, int) { return a * VALUE; }},
      {"MULTIPLY_CONST_ADD", [](NUMBRA *res, NUMBRA *a, NUMBRA *) { NUMBRA_MULTIPLY_CONST_ADD(res, a, VALUE); },
       true, false, false, false, RESULT, A,
       [](double res, double a, double, int, int) { const double product = a * VALUE; return res + product; }},
      {"ADD_COPY", [](NUMBRA *res, NUMBRA *a, NUMBRA *b) { NUMBRA_ADD_COPY(res, a, b); }, true, true, false, true,
       RESULT, A, [](double, double a, double b, int, int) { return a + b; }},
      {"ADD", [](NUMBRA *, NUMBRA *a, NUMBRA *b) { NUMBRA_ADD(a, b); }, false, true, false, false, A, B,
       [](double, double a, double b, int, int) { return a + b; }},
      {"SUBSTRACT_COPY", [](NUMBRA *res, NUMBRA *a, NUMBRA *b) { NUMBRA_SUBSTRACT_COPY(res, a, b); }, true, true,
       false, true, RESULT, A, [](double, double a, double b, int, int) { return a - b; }},
      {"SUBSTRACT", [](NUMBRA *, NUMBRA *a, NUMBRA *b) { NUMBRA_SUBSTRACT(a, b); }, false, true, false, false, A, A,
       [](double, double a, double b, int, int) { return a - b; }},
      {"SUBSTRACT_IDENTITY_COPY", [](NUMBRA *res, NUMBRA *a, NUMBRA *) { NUMBRA_SUBSTRACT_IDENTITY_COPY(res, a); },
       true, false, true, true, RESULT, A, [](double, double a, double, int r, int c) { return r == c ? a - 1.0 : a; }},
      {"SUBSTRACT_IDENTITY", [](NUMBRA *, NUMBRA *a, NUMBRA *) { NUMBRA_SUBSTRACT_IDENTITY(a); }, false, false, true,
       false, A, A, [](double, double a, double, int r, int c) { return r == c ? a - 1.0 : a; }},
  };
  return operations;
}

/* Which slots share one record: none, or the pair named. */
struct Aliasing {
  const char *name;
  int slotRecord[3]; /* for each slot, the index of the record it gets */
};

} // namespace

TEST(NumbraArithmetic, EveryOperationMatchesItsElementRuleUnderEveryAliasing) {
  // The numbers index the records array of the test: "result = B" is {2, 1, 2}, so the result and
  // B slots both point at record 2 and record 0 goes unused.
  const Aliasing aliasings[] = {
      {"distinct", {0, 1, 2}}, {"result = A", {1, 1, 2}}, {"result = B", {2, 1, 2}}, {"A = B", {0, 1, 1}}};
  typedef std::vector<std::pair<int, int>> Shapes;
  // The shapes with a zero dimension check that an empty matrix is accepted and still leaves the
  // right Nl and Nc.
  const Shapes rectangles = {{2, 3}, {4, 4}, {1, 5}, {5, 1}, {3, 0}};
  const Shapes squares = {{1, 1}, {3, 3}, {6, 6}, {0, 0}};
  for (const Operation &op : Operations())
    for (const Aliasing &alias : aliasings) {
      // Without a result argument, aliasing the result would only repeat the distinct case. The
      // next line does the same for operations without B, so ADD_CONST runs with distinct records
      // alone.
      if (!op.usesResult && alias.slotRecord[RESULT] != 0) continue;
      if (!op.usesB && (alias.slotRecord[RESULT] == 2 || alias.slotRecord[B] == 1)) continue;
      for (const std::pair<int, int> &shape : op.square ? squares : rectangles) {
        const int m = shape.first, n = shape.second;
        const std::string what = std::string(op.name) + ", " + alias.name + ", " + std::to_string(m) + "x" + std::to_string(n);
        // A _COPY result starts as one row holding exactly the capacity it needs.
        Matrix records[3] = {op.copies ? Make(1, m * n) : Make(m, n), Make(m, n), Make(m, n)};
        NUMBRA *slot[3];
        // Slots that share an index receive the same pointer, so the operation really works on one
        // record and not on two equal ones.
        for (int s = 0; s < 3; ++s) slot[s] = records[alias.slotRecord[s]].get();
        // The expected values must be computed before the call, because with aliasing the
        // operation overwrites its own operands. The column loop is outermost so that the list has
        // the order of Data.
        std::vector<double> expected;
        for (int c = 1; c <= n; ++c)
          for (int r = 1; r <= m; ++r)
            expected.push_back(op.rule(op.copies ? 0.0 : NUMBRA_ELEMENT(slot[RESULT], r, c), NUMBRA_ELEMENT(slot[A], r, c),
                                       NUMBRA_ELEMENT(slot[B], r, c), r, c));
        // The snapshots cover all three records, including any that the aliasing leaves out of the
        // call, so a stray write there is noticed too.
        std::vector<std::vector<double>> before;
        for (const Matrix &record : records) before.push_back(State(record.get()));

        ASSERT_FALSE(mex_run([&] { op.call(slot[RESULT], slot[A], slot[B]); }).failed) << what;

        NUMBRA *written = slot[op.written], *driver = slot[op.driver];
        EXPECT_EQ(written->Nl, m) << what;
        EXPECT_EQ(written->Nc, n) << what;
        EXPECT_EQ(std::vector<double>(written->Data, written->Data + m * n), expected) << what;
        // The driving record may have its i and j changed, but k must still hold the -7 it started
        // with.
        EXPECT_EQ(driver->k, -7) << what;
        for (int rec = 0; rec < 3; ++rec) {
          NUMBRA *record = records[rec].get();
          // Pointers are compared, not slots, so an operand that shares its record with the result
          // is not wrongly expected to stay unchanged.
          if (record == written || record == driver) continue;
          EXPECT_EQ(State(record), before[rec]) << what << ": an operand is only read, its cursors untouched";
        }
        // With aliasing the written record can be the driver itself, and then its i and j are
        // allowed to move.
        if (written != driver) {
          EXPECT_EQ(written->i, -7) << what << ": only the driving record's cursors are written";
          EXPECT_EQ(written->j, -7) << what;
        }
      }
    }
}

TEST(NumbraArithmetic, IdentityOperationsChangeOnlyTheDiagonal) {
  Matrix a = Make(3, 3), result = Make(1, 9);
  const std::vector<double> original(a->Data, a->Data + 9);
  // The copying form has to run first, since the in-place form changes a and the copy would then
  // subtract the identity twice.
  ASSERT_FALSE(mex_run([&] { NUMBRA_SUBSTRACT_IDENTITY_COPY(result.get(), a.get()); }).failed);
  EXPECT_EQ(std::vector<double>(a->Data, a->Data + 9), original) << "the operand is unchanged";
  ASSERT_FALSE(mex_run([&] { NUMBRA_SUBSTRACT_IDENTITY(a.get()); }).failed);
  for (int e = 0; e < 9; ++e) {
    // In a 3 x 3 matrix the diagonal lies at offsets 0, 4 and 8, the multiples of 4, whether
    // stored by rows or by columns.
    const double expected = e % 4 == 0 ? original[e] - 1.0 : original[e];
    EXPECT_EQ(a->Data[e], expected);
    EXPECT_EQ(result->Data[e], expected);
  }
  // The result started as 1 x 9, so three rows show that it was reshaped and not merely filled.
  EXPECT_EQ(result->Nl, 3);
}

TEST(NumbraArithmetic, FailuresReportTheFirstFailedCheckAndChangeNothing) {
  Matrix a23 = Make(2, 3), b33 = Make(3, 3), c34 = Make(3, 4), d24 = Make(2, 4), e22 = Make(2, 2);
  // Both are one element short for some target: eight has room for 8 where a 3 x 3 result needs 9,
  // and five is a 1 x 5 record where a 2 x 3 result needs 6.
  Matrix eight = Make(2, 4, {}, 8), five = Make(1, 5);
  const char *rows = "pMatA->Nl != pMatB->Nl", *columns = "pMatA->Nc != pMatB->Nc";
  // The cases for SUBSTRACT, SUBSTRACT_COPY and both identity forms expect this one function name,
  // compared as written here, except where NUMBRA_SETSIZE reports the failure.
  const char *substract = "UMBRA_SUBSTRACT_COPY", *setsize = "pMat->MaxSize < (Nll*Ncc)";
  // Several cases break two rules at once to fix the order of the checks. a23 with c34 differs in
  // rows and columns and must report rows. ADD_COPY into five with mismatched operands must report
  // the mismatch, so the operands are checked before the result is resized.
  const std::vector<FailureCase> cases = {
      {"NUMBRA_ADD(a23, b33)", [&] { NUMBRA_ADD(a23.get(), b33.get()); }, rows, "NUMBRA_ADD"},
      {"NUMBRA_ADD(a23, c34)", [&] { NUMBRA_ADD(a23.get(), c34.get()); }, rows, "NUMBRA_ADD"},
      {"NUMBRA_ADD(a23, d24)", [&] { NUMBRA_ADD(a23.get(), d24.get()); }, columns, "NUMBRA_ADD"},
      {"NUMBRA_ADD_COPY(five, a23, c34)", [&] { NUMBRA_ADD_COPY(five.get(), a23.get(), c34.get()); }, rows, "NUMBRA_ADD_COPY"},
      {"NUMBRA_ADD_COPY(five, a23, d24)", [&] { NUMBRA_ADD_COPY(five.get(), a23.get(), d24.get()); }, columns, "NUMBRA_ADD_COPY"},
      {"NUMBRA_ADD_COPY(five, a23, a23)", [&] { NUMBRA_ADD_COPY(five.get(), a23.get(), a23.get()); }, setsize, "NUMBRA_SETSIZE"},
      {"NUMBRA_SUBSTRACT(b33, a23)", [&] { NUMBRA_SUBSTRACT(b33.get(), a23.get()); }, rows, substract},
      {"NUMBRA_SUBSTRACT(d24, a23)", [&] { NUMBRA_SUBSTRACT(d24.get(), a23.get()); }, columns, substract},
      {"NUMBRA_SUBSTRACT_COPY(five, c34, a23)", [&] { NUMBRA_SUBSTRACT_COPY(five.get(), c34.get(), a23.get()); }, rows, substract},
      {"NUMBRA_SUBSTRACT_COPY(five, a23, d24)", [&] { NUMBRA_SUBSTRACT_COPY(five.get(), a23.get(), d24.get()); }, columns, substract},
      {"NUMBRA_SUBSTRACT_COPY(five, a23, a23)", [&] { NUMBRA_SUBSTRACT_COPY(five.get(), a23.get(), a23.get()); }, setsize, "NUMBRA_SETSIZE"},
      {"NUMBRA_SUBSTRACT_IDENTITY(a23)", [&] { NUMBRA_SUBSTRACT_IDENTITY(a23.get()); }, "pMat->Nl != pMat->Nc", substract},
      {"NUMBRA_SUBSTRACT_IDENTITY_COPY(b33, a23)", [&] { NUMBRA_SUBSTRACT_IDENTITY_COPY(b33.get(), a23.get()); }, "pMat->Nl != pMat->Nc", substract},
      {"NUMBRA_SUBSTRACT_IDENTITY_COPY(eight, b33)", [&] { NUMBRA_SUBSTRACT_IDENTITY_COPY(eight.get(), b33.get()); }, setsize, "NUMBRA_SETSIZE"},
      {"NUMBRA_MULTIPLY_CONST_COPY(eight, b33, 2.0)", [&] { NUMBRA_MULTIPLY_CONST_COPY(eight.get(), b33.get(), 2.0); }, setsize, "NUMBRA_SETSIZE"},
      {"NUMBRA_MULTIPLY_CONST_ADD(a23, e22, 2.0)", [&] { NUMBRA_MULTIPLY_CONST_ADD(a23.get(), e22.get(), 2.0); }, "pMatResult->Nc != pMat->Nc", "NUMBRA_MULTIPLY_CONST_ADD"},
      {"NUMBRA_MULTIPLY_CONST_ADD(b33, a23, 2.0)", [&] { NUMBRA_MULTIPLY_CONST_ADD(b33.get(), a23.get(), 2.0); }, "pMatResult->Nl != pMat->Nl", "NUMBRA_MULTIPLY_CONST_ADD"},
      {"NUMBRA_MULTIPLY_CONST_ADD(c34, a23, 2.0)", [&] { NUMBRA_MULTIPLY_CONST_ADD(c34.get(), a23.get(), 2.0); }, "pMatResult->Nl != pMat->Nl", "NUMBRA_MULTIPLY_CONST_ADD"},
  };
  // The list holds every record the cases use, so that none of them escapes the check that a
  // failure changes nothing. A case with a new record needs that record added here.
  ExpectFailures(cases, {a23.get(), b33.get(), c34.get(), d24.get(), e22.get(), eight.get(), five.get()});
}
