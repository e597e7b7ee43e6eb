// The matrix record: reshaping within the capacity and the failure report.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

double at(const NUMBRA *m, int r, int c) { return m->Data[(r - 1) + (c - 1) * m->Nl]; }

} // namespace

TEST(NumbraRecord, ReshapeRereadsTheSameStoredNumbers) {
  NUMBRA *m = NUMBRA_ALLOC(2, 2);
  EXPECT_EQ(m->MaxSize, 4);
  const double abcd[4] = {1.5, 2.5, 3.5, 4.5}; // first column 1.5, 2.5
  for (int e = 0; e < 4; ++e) m->Data[e] = abcd[e];
  EXPECT_EQ(at(m, 1, 2), 3.5);

  MexCallResult r = mex_run([&] { NUMBRA_SETSIZE(m, 4, 1); });
  ASSERT_FALSE(r.failed);
  for (int e = 0; e < 4; ++e) EXPECT_EQ(at(m, e + 1, 1), abcd[e]);
  mex_run([&] { NUMBRA_SETSIZE(m, 1, 4); });
  for (int e = 0; e < 4; ++e) EXPECT_EQ(at(m, 1, e + 1), abcd[e]);
  mex_run([&] { NUMBRA_SETSIZE(m, 1, 1); NUMBRA_SETSIZE(m, 2, 2); });
  EXPECT_EQ(at(m, 2, 2), 4.5) << "shrinking and growing again keeps the stored values";
  EXPECT_FALSE(mex_run([&] { NUMBRA_SETSIZE(m, 0, 3); }).failed);
  EXPECT_EQ(m->Nl, 0);
  NUMBRA_FREE(m);
}

TEST(NumbraRecord, CapacityExactlyFullAndOneOver) {
  NUMBRA *m = NUMBRA_ALLOC(3, 3);
  EXPECT_FALSE(mex_run([&] { NUMBRA_SETSIZE(m, 1, 9); }).failed);
  MexCallResult r = mex_run([&] { NUMBRA_SETSIZE(m, 2, 5); });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed, "\n*** Warning ( pMat->MaxSize < (Nll*Ncc) ) in function NUMBRA_SETSIZE");
  EXPECT_EQ(r.error, "Aborting...");
  EXPECT_EQ(m->Nl, 1) << "a refused reshape keeps the old shape";
  EXPECT_EQ(m->Nc, 9);
  NUMBRA_FREE(m);
}

// Shapes NUMBRA_ALLOC refuses before it takes any heap block; none leaves a
// record behind.
TEST(NumbraRecord, AllocationOfAShapeWithoutACapacityIsReported) {
  struct Case {
    int Nl, Nc;
    const char *condition;
  };
  const Case cases[] = {
      {-1, 1, "(Nl < 0) || (Nc < 0)"},
      {1, -1, "(Nl < 0) || (Nc < 0)"},
      {-2147483647 - 1, -1, "(Nl < 0) || (Nc < 0)"}, // the product would be positive
      {65536, 32768, "Nl*Nc > 2147483647"},          // 2^31: MaxSize would be -2^31
      {46341, 46341, "Nl*Nc > 2147483647"},          // the smallest square beyond 32 bits
      {2147483647, 2, "Nl*Nc > 2147483647"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Nl << " x " << c.Nc);
    ExpectFailures({{"a refused shape", [&] { NUMBRA_ALLOC(c.Nl, c.Nc); }, c.condition, "NUMBRA_ALLOC"}}, {});
  }
  // the largest counts within 32 bits keep their capacity exactly
  NUMBRA *empty = NUMBRA_ALLOC(0, 2147483647);
  EXPECT_EQ(empty->MaxSize, 0);
  NUMBRA_FREE(empty);
}

// A failure inside a scope frees the records allocated since the scope
// began and not yet freed, and only those; records allocated before it stay
// usable by their owner.  Without an open scope a failure frees nothing.
TEST(NumbraRecord, FailureFreesTheRecordsOfTheOpenScopeOnly) {
  const int live = NUMBRA_LIVE_RECORDS();
  NUMBRA *held = NUMBRA_ALLOC(2, 2); // the caller's own, across the failing call
  for (int e = 0; e < 4; ++e) held->Data[e] = e + 0.5;

  struct Case {
    const char *what;
    int leftInside; // records of the run still alive after it
    std::function<void(NUMBRA **kept)> body;
  };
  const Case cases[] = {
      {"records of the scope, one freed already", 0,
       [](NUMBRA **) {
         NUMBRA_SCOPE_BEGIN();
         NUMBRA *a = NUMBRA_ALLOC(3, 3);
         NUMBRA *b = NUMBRA_ALLOC(1, 4);
         NUMBRA_FREE(a);
         NUMBRA_SETSIZE(b, 2, 4);
       }},
      {"nested scopes: the outermost one counts", 0,
       [](NUMBRA **) {
         NUMBRA_SCOPE_BEGIN();
         NUMBRA *a = NUMBRA_ALLOC(2, 1);
         NUMBRA_SCOPE_BEGIN();
         NUMBRA_ALLOC(2, 1);
         NUMBRA_SCOPE_END();
         NUMBRA_SETSIZE(a, 3, 1);
       }},
      {"a scope ended before the failure", 1,
       [](NUMBRA **kept) {
         NUMBRA_SCOPE_BEGIN();
         *kept = NUMBRA_ALLOC(1, 1);
         NUMBRA_SCOPE_END();
         NUMBRA_SETSIZE(*kept, 1, 2);
       }},
      {"no scope", 1,
       [](NUMBRA **kept) {
         *kept = NUMBRA_ALLOC(1, 1);
         NUMBRA_SETSIZE(*kept, 1, 2);
       }},
      {"the scope's own allocation fails", 0,
       [](NUMBRA **) {
         NUMBRA_SCOPE_BEGIN();
         NUMBRA_ALLOC(2, 2);
         NUMBRA_ALLOC(-1, 2);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    NUMBRA *kept = nullptr;
    MexCallResult r = mex_run([&] { c.body(&kept); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(NUMBRA_LIVE_RECORDS(), live + 1 + c.leftInside);
    if (kept != nullptr) NUMBRA_FREE(kept);
    // the failure closed the scope: a later one frees nothing
    NUMBRA *after = nullptr;
    EXPECT_TRUE(mex_run([&] { after = NUMBRA_ALLOC(1, 1); NUMBRA_SETSIZE(after, 2, 1); }).failed);
    ASSERT_EQ(NUMBRA_LIVE_RECORDS(), live + 2);
    NUMBRA_FREE(after);
  }
  for (int e = 0; e < 4; ++e) EXPECT_EQ(held->Data[e], e + 0.5);
  EXPECT_EQ(held->MaxSize, 4);
  NUMBRA_FREE(held);
  EXPECT_EQ(NUMBRA_LIVE_RECORDS(), live);
}
