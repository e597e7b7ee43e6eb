/*
** alloc.cpp -- life cycle of a matrix record: allocation, reshaping, release.
*/
#include "numbra.h"

#include <cstdlib>

NUMBRA *NUMBRA_ALLOC(int Nl, int Nc) {
  NUMBRA *pMatrix = static_cast<NUMBRA *>(std::malloc(sizeof(NUMBRA)));
  if (pMatrix == nullptr) NUMBRA_FAIL("pMatrix==NULL", "NUMBRA_ALLOC");
  pMatrix->Data = static_cast<double *>(std::malloc(size_t(Nl) * size_t(Nc) * sizeof(double)));
  if (pMatrix->Data == nullptr) {
    std::free(pMatrix); /* the call ends here; the record would be lost */
    NUMBRA_FAIL("pMatrix->Data==NULL", "NUMBRA_ALLOC");
  }
  pMatrix->Nl = Nl;
  pMatrix->Nc = Nc;
  pMatrix->MaxSize = Nl * Nc;
  return pMatrix;
}

void NUMBRA_SETSIZE(NUMBRA *pMat, int Nll, int Ncc) {
  /* The element count is formed in 64 bits: a 32-bit product that wrapped
  ** around could pass for a count within the capacity. */
  if (pMat->MaxSize < (int64_t(Nll) * Ncc)) NUMBRA_FAIL("pMat->MaxSize < (Nll*Ncc)", "NUMBRA_SETSIZE");
  pMat->Nl = Nll;
  pMat->Nc = Ncc;
}

void NUMBRA_FREE(NUMBRA *pMat) {
  std::free(pMat->Data);
  std::free(pMat);
}
