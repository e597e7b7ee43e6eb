/*
** print.cpp -- matrices, one row, or the size of a record, written to the
** command window for inspection.
**
** Every element goes through print_element, whose three forms are literal
** formats, so that the compiler checks each against its arguments.
*/
#include "numbra/numbra_private.h"

#include "mexhost/mexhost.h"

#include <cmath>

namespace {

/* "-" below 0.0, a blank otherwise: -0.0 and NaN show a blank. */
char sign_character(double value) { return value < 0.0 ? '-' : ' '; }

/* The three ways an element is written after its sign character. */
enum ELEMENT_FORM {
  kFixed8,    /* "%4.8f" */
  kExponent8, /* "%4.8e" */
  kFixed5     /* "%4.5f" */
};

/* Writes one element as its sign character and its magnitude in form,
** followed by a blank. */
void print_element(ELEMENT_FORM form, double value) {
  const char sign = sign_character(value);
  const double magnitude = std::fabs(value);
  switch (form) {
  case kFixed8:
    mexPrintf("%c%4.8f ", sign, magnitude);
    break;
  case kExponent8:
    mexPrintf("%c%4.8e ", sign, magnitude);
    break;
  case kFixed5:
    mexPrintf("%c%4.5f ", sign, magnitude);
    break;
  }
}

/* The heading and one line per row, shared by the fixed and exponent forms. */
void print_rows(const char *name, const NUMBRA *pMat, ELEMENT_FORM form) {
  mexPrintf("\n%s (%i x %i):", name, pMat->Nl, pMat->Nc);
  for (int r = 1; r <= pMat->Nl; ++r) {
    mexPrintf("\n   ");
    for (int c = 1; c <= pMat->Nc; ++c) print_element(form, NUMBRA_ELEMENT(pMat, r, c));
  }
}

/* One element of the MATLAB form: the blanks that align its decimal point,
** then the element.  Every magnitude from 0.1 to below 10^5 gets seven
** characters before its decimal point. */
void print_aligned(double value) {
  double a = std::fabs(value);
  if (!(a < 1.0)) mexPrintf(" ");
  if (a != 0.0)
    for (int k = 0; 4.0 - std::log10(a) > k; ++k) mexPrintf(" ");
  print_element(kFixed8, value);
}

} // namespace

void _NUMBRA_PRINT(const char *name, const NUMBRA *pMat) {
  if (pMat == nullptr) NUMBRA_FAIL("pMat == NULL", "_NUMBRA_PRINT");
  print_rows(name, pMat, kFixed8);
}

void _NUMBRA_PRINT_EXP(const char *name, const NUMBRA *pMat) {
  if (pMat == nullptr) NUMBRA_FAIL("pMat == NULL", "_NUMBRA_PRINT_EXP");
  print_rows(name, pMat, kExponent8);
}

void _NUMBRA_PRINTROW(const char *name, const NUMBRA *pMat, int row) {
  if (pMat == nullptr) NUMBRA_FAIL("pMat == NULL", "_NUMBRA_PRINTROW");
  /* A row outside the matrix would be read from outside its elements. */
  if (row < 1 || row > pMat->Nl) NUMBRA_FAIL("row < 1 || row > pMat->Nl", "_NUMBRA_PRINTROW");
  mexPrintf("\nRow %i of %s (%i x %i):", row, name, pMat->Nl, pMat->Nc);
  mexPrintf("\n   ");
  for (int c = 1; c <= pMat->Nc; ++c) print_element(kFixed5, NUMBRA_ELEMENT(pMat, row, c));
}

void _NUMBRA_PRINT_MATLABFORM(const char *name, const NUMBRA *pMat) {
  if (pMat == nullptr) NUMBRA_FAIL("pMat == NULL", "_NUMBRA_PRINT_MATLABFORM");
  mexPrintf("\n%s = ", name);
  for (int first = 1; first <= pMat->Nc; first += 4) {
    int last = first + 3 < pMat->Nc ? first + 3 : pMat->Nc;
    mexPrintf("\n  Columns %i through %i\n  ", first, last);
    for (int r = 1; r <= pMat->Nl; ++r) {
      for (int c = first; c <= last; ++c) print_aligned(NUMBRA_ELEMENT(pMat, r, c));
      if (r != pMat->Nl) mexPrintf("\n  ");
    }
  }
}

void _NUMBRA_PRINT_SIZE(const char *name, const NUMBRA *pMat) {
  mexPrintf("\n%s: Nl = %i, Nc = %i, MaxSize = %i", name, pMat->Nl, pMat->Nc, pMat->MaxSize);
}
