// Checks whose condition involves a product or a sum of counts: they must hold
// for the mathematical value even where that value does not fit in 32 bits,
// so that a shape or a block position can never slip past them by wrapping
// around and have the loops that follow write outside Data.
#include "tests/numbra/matrix_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(NumbraWideChecks, ReshapeWhoseElementCountWrapsIsRefused) {
  Matrix m = Make(3, 3);
  const char *refused = "pMat->MaxSize < (Nll*Ncc)";
  ExpectFailures({
      {"2^32 elements: wraps to 0", [&] { NUMBRA_SETSIZE(m.get(), 65536, 65536); }, refused, "NUMBRA_SETSIZE"},
      {"just above 2^31: wraps negative", [&] { NUMBRA_SETSIZE(m.get(), 46341, 46341); }, refused, "NUMBRA_SETSIZE"},
      {"two negative counts, 2^32 elements", [&] { NUMBRA_SETSIZE(m.get(), -65536, -65536); }, refused,
       "NUMBRA_SETSIZE"},
      {"2^32 - 1: wraps to -1", [&] { NUMBRA_SETSIZE(m.get(), 65537, 65535); }, refused, "NUMBRA_SETSIZE"},
  }, {m.get()});
}

TEST(NumbraWideChecks, BlockReachingPastTheEndOfTheIntegersIsRefused) {
  Matrix t44 = Make(4, 4), b22 = Make(2, 2), b23 = Make(2, 3);
  const char *rowsPast = "pMat->Nl < (nl+pMatOrigin->Nl-1)", *columnsPast = "pMat->Nc < (nc+pMatOrigin->Nc-1)";
  const char *asStored = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is not transposed)";
  const char *transposed = "NUMBRA_SUBMATRIX_COPY_EXTENDED (pMatOrigin is transposed)";
  ExpectFailures({
      {"copy, rows", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), INT_MAX, 1, b22.get()); }, rowsPast, "NUMBRA_SUBMATRIX_COPY"},
      {"copy, columns", [&] { NUMBRA_SUBMATRIX_COPY(t44.get(), 1, INT_MAX, b22.get()); }, columnsPast,
       "NUMBRA_SUBMATRIX_COPY"},
      {"add, rows", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), INT_MAX, 1, b22.get()); }, rowsPast, "NUMBRA_SUBMATRIX_ADD"},
      {"add, columns", [&] { NUMBRA_SUBMATRIX_ADD(t44.get(), 1, INT_MAX - 1, b23.get()); }, columnsPast,
       "NUMBRA_SUBMATRIX_ADD"},
      {"extended as stored, rows", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t44.get(), INT_MAX, 1, b22.get(), 0); },
       rowsPast, asStored},
      {"extended as stored, columns", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t44.get(), 1, INT_MAX, b22.get(), 0); },
       columnsPast, asStored},
      {"extended transposed, rows", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t44.get(), INT_MAX - 1, 1, b23.get(), 1); },
       "pMat->Nl < (nl+pMatOrigin->Nc-1)", transposed},
      {"extended transposed, columns", [&] { NUMBRA_SUBMATRIX_COPY_EXTENDED(t44.get(), 1, INT_MAX, b23.get(), 1); },
       "pMat->Nc < (nc+pMatOrigin->Nl-1)", transposed},
  }, {t44.get(), b22.get(), b23.get()});
}
