// Shared by the matrix library's tests: records owned by the test (freed
// even when an assertion fails, with a guard value past their capacity that
// catches a write beyond it), made from rows or seeded random numbers; plain
// reference loops; norms for residual ratios; and the one runner of tables of
// failure cases.
#ifndef MATRIX_TEST_SUPPORT_H
#define MATRIX_TEST_SUPPORT_H

#include "numbra/numbra.h"
#include "tests/same_bits.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

/* A record the test owns: freed when it goes out of scope, also when a
** failed assertion leaves the test early. */
typedef std::unique_ptr<NUMBRA, void (*)(NUMBRA *)> Matrix;

/* After the tests of a program have run, no record may still be live: a
** record an operation forgot to free, on its way to a result or to a
** failure report, fails the plain build here, not only the leak checker of
** the sanitizer build.  (CTest runs every test in a program of its own.) */
class NoRecordLeftBehind : public ::testing::Environment {
  void TearDown() override { EXPECT_EQ(NUMBRA_LIVE_RECORDS(), 0) << "matrix records were left allocated"; }
};
inline ::testing::Environment *const kNoRecordLeftBehind =
    ::testing::AddGlobalTestEnvironment(new NoRecordLeftBehind);

/* Takes ownership of a record the library allocated (or of none yet: nullptr). */
inline Matrix Own(NUMBRA *a) { return Matrix(a, NUMBRA_FREE); }

/* Bits stored just past the capacity of every record Make() builds: a NaN
** with a payload no operation computes, so an operation that writes one
** element beyond a record's capacity changes it, and the plain build sees
** what otherwise only the address sanitizer would. */
const uint64_t kGuardBits = 0x7FF4DEADBEEF0B0Eull;

inline uint64_t GuardOf(const NUMBRA *a) {
  uint64_t bits;
  std::memcpy(&bits, a->Data + a->MaxSize, sizeof bits);
  return bits;
}

/* The deleter of Make()'s records: checks the guard, then frees. */
inline void FreeGuarded(NUMBRA *a) {
  EXPECT_EQ(GuardOf(a), kGuardBits) << "an operation wrote past the capacity of a " << a->Nl << " x " << a->Nc
                                    << " record";
  NUMBRA_FREE(a);
}

const double kEps = std::numeric_limits<double>::epsilon();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

/* One generator for every random number of a test program, fixed seed. */
inline std::mt19937 &Generator() {
  static std::mt19937 generator(20240612);
  return generator;
}

/* An m x n record of capacity `capacity` (m n when negative) holding `rows`
** read row by row; elements not given, and the spare capacity, hold seeded
** random numbers in [-1, 1].  Cursors set to -7.  One more double than the
** capacity is allocated and holds the guard; MaxSize is set to the capacity,
** so the library never counts the guard as an element. */
inline Matrix Make(int m, int n, const std::vector<double> &rows = {}, int capacity = -1) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const int room = capacity < 0 ? m * n : capacity;
  Matrix a(NUMBRA_ALLOC(1, room + 1), FreeGuarded);
  a->MaxSize = room;
  std::memcpy(a->Data + room, &kGuardBits, sizeof kGuardBits);
  for (int e = 0; e < a->MaxSize; ++e) a->Data[e] = uniform(Generator());
  mex_run([&] { NUMBRA_SETSIZE(a.get(), m, n); });
  for (size_t e = 0; e < rows.size(); ++e) NUMBRA_ELEMENT(a.get(), int(e) / n + 1, int(e) % n + 1) = rows[e];
  a->i = a->j = a->k = -7;
  return a;
}

inline double At(const Matrix &a, int r, int c) { return NUMBRA_ELEMENT(a.get(), r, c); }

/* The elements in use, row by row, with the shape in front. */
inline std::vector<double> Rows(const NUMBRA *a) {
  std::vector<double> s = {double(a->Nl), double(a->Nc)};
  for (int r = 1; r <= a->Nl; ++r)
    for (int c = 1; c <= a->Nc; ++c) s.push_back(NUMBRA_ELEMENT(a, r, c));
  return s;
}
inline std::vector<double> Rows(const Matrix &a) { return Rows(a.get()); }

/* Doubles as hexadecimal texts, to compare to the last bit: equal only with
** the same sign of zero (and readable when a comparison fails). */
inline std::vector<std::string> Bits(const std::vector<double> &values) {
  std::vector<std::string> bits;
  char text[32];
  for (double x : values) {
    std::snprintf(text, sizeof text, "%a", x);
    bits.push_back(text);
  }
  return bits;
}

/* The shape followed by the given rows, to compare with Rows(). */
inline std::vector<double> Shaped(int m, int n, std::vector<double> rows) {
  rows.insert(rows.begin(), {double(m), double(n)});
  return rows;
}

/* Everything a failed check must leave alone: shape, cursors, all stored doubles. */
inline std::vector<double> State(const NUMBRA *a) {
  std::vector<double> s = {double(a->Nl), double(a->Nc), double(a->i), double(a->j), double(a->k)};
  s.insert(s.end(), a->Data, a->Data + a->MaxSize);
  return s;
}

/* op(A) * op(B) by the textbook triple loop, each dot product summed from
** k = 1 upward starting at 0.0: the order the library promises, so the
** library's products must agree with it to the bit. */
inline Matrix Reference(const NUMBRA *a, bool ta, const NUMBRA *b, bool tb) {
  const int m = ta ? a->Nc : a->Nl, n = tb ? b->Nl : b->Nc, inner = ta ? a->Nl : a->Nc;
  Matrix p = Make(m, n);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) {
      double s = 0.0;
      for (int k = 1; k <= inner; ++k)
        s += (ta ? NUMBRA_ELEMENT(a, k, r) : NUMBRA_ELEMENT(a, r, k)) *
             (tb ? NUMBRA_ELEMENT(b, c, k) : NUMBRA_ELEMENT(b, k, c));
      NUMBRA_ELEMENT(p.get(), r, c) = s;
    }
  return p;
}

/* The n x n identity. */
inline Matrix Identity(int n) {
  Matrix e = Make(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) NUMBRA_ELEMENT(e.get(), r, c) = r == c ? 1.0 : 0.0;
  return e;
}

/* The one-norm (largest column sum of magnitudes). */
inline double Norm1(const NUMBRA *a) {
  double best = 0.0;
  for (int c = 1; c <= a->Nc; ++c) {
    double s = 0.0;
    for (int r = 1; r <= a->Nl; ++r) s += std::fabs(NUMBRA_ELEMENT(a, r, c));
    best = std::max(best, s);
  }
  return best;
}

/* ||X - Y||_1 for two records of one shape. */
inline double Distance1(const NUMBRA *x, const NUMBRA *y) {
  double best = 0.0;
  for (int c = 1; c <= x->Nc; ++c) {
    double s = 0.0;
    for (int r = 1; r <= x->Nl; ++r) s += std::fabs(NUMBRA_ELEMENT(x, r, c) - NUMBRA_ELEMENT(y, r, c));
    best = std::max(best, s);
  }
  return best;
}

/* The kinds of random square matrices the properties run over. */
enum RandomKind {
  UNIFORM,          /* elements uniform in [-1, 1] */
  GRADED,           /* uniform, column c scaled by 10^(-c): badly scaled */
  NEARLY_SINGULAR,  /* uniform, last row = first row + 1e-9 noise */
  SPD               /* M M' + n I, M uniform: symmetric positive definite */
};

inline Matrix RandomSquare(int n, RandomKind kind) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Matrix a = Make(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) NUMBRA_ELEMENT(a.get(), r, c) = uniform(Generator());
  if (kind == GRADED)
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) NUMBRA_ELEMENT(a.get(), r, c) *= std::pow(10.0, -c);
  if (kind == NEARLY_SINGULAR && n > 1)
    for (int c = 1; c <= n; ++c)
      NUMBRA_ELEMENT(a.get(), n, c) = NUMBRA_ELEMENT(a.get(), 1, c) + 1e-9 * uniform(Generator());
  if (kind == SPD) {
    Matrix s = Reference(a.get(), false, a.get(), true);
    for (int r = 1; r <= n; ++r) NUMBRA_ELEMENT(s.get(), r, r) += n;
    return s;
  }
  return a;
}

inline const char *KindName(RandomKind kind) {
  static const char *const names[] = {"uniform", "graded", "nearly singular", "spd"};
  return names[kind];
}

/* The line the library's report prints. */
inline std::string Warning(const std::string &condition, const std::string &operation) {
  return "\n*** Warning ( " + condition + " ) in function " + operation;
}

/* A call that must fail, with the exact text it must print: a report's
** warning line from its condition and operation texts, or any text whole
** (the MAT-file operations' messages). */
struct FailureCase {
  const char *name;            /* what the case shows */
  std::function<void()> call;  /* the operation(s) to run as one MEX call */
  std::string printed;         /* everything the call must print */
  FailureCase(const char *name_, std::function<void()> call_, std::string printed_)
      : name(name_), call(std::move(call_)), printed(std::move(printed_)) {}
  FailureCase(const char *name_, std::function<void()> call_, const char *condition, const char *operation)
      : name(name_), call(std::move(call_)), printed(Warning(condition, operation)) {}
};

/* Runs each case as one MEX call: it must print exactly its text and
** end the call with "Aborting...", and no record of `unchanged` may change in
** any way (shape, cursors, every stored double, compared bit for bit).  A table lists in
** `unchanged` every record its checks must leave alone; a numerical failure,
** found after the result was written, leaves out the results.  The call must
** also leave as many live records as there were before it: none of its own
** behind, none of the caller's freed. */
inline void ExpectFailures(const std::vector<FailureCase> &cases, const std::vector<const NUMBRA *> &unchanged) {
  for (const FailureCase &c : cases) {
    std::vector<std::vector<double>> before;
    for (const NUMBRA *record : unchanged) before.push_back(State(record));
    const int live = NUMBRA_LIVE_RECORDS();
    MexCallResult r = mex_run(c.call);
    EXPECT_TRUE(r.failed) << c.name;
    EXPECT_EQ(r.printed, c.printed) << c.name;
    EXPECT_EQ(r.error, "Aborting...") << c.name;
    EXPECT_EQ(r.identifier, "numbra:numbra") << c.name;
    for (size_t m = 0; m < unchanged.size(); ++m) {
      const std::vector<double> after = State(unchanged[m]);
      const bool same = after.size() == before[m].size() &&
                        std::memcmp(after.data(), before[m].data(), sizeof(double) * after.size()) == 0;
      EXPECT_TRUE(same) << c.name << ": record " << m << " of the watched ones changed";
    }
    EXPECT_EQ(NUMBRA_LIVE_RECORDS(), live) << c.name;
  }
}

#endif /* MATRIX_TEST_SUPPORT_H */
