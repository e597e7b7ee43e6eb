// The matrix record: reshaping within the capacity and the failure report.
#include "numbra.h"
#include "standalone_host.h"

#include <gtest/gtest.h>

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

TEST(NumbraRecord, AllocationTheHeapRefusesIsReported) {
  MexCallResult r = mex_run([] { NUMBRA_ALLOC(-1, 1); });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed, "\n*** Warning ( pMatrix->Data==NULL ) in function NUMBRA_ALLOC");
  EXPECT_EQ(r.error, "Aborting...");
}
