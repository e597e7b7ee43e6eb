/*
** stub_libmx.c -- a stand-in for the host's libmx.dll: the array functions
** the extensions import, just enough to make one call and read its results.
**
** An array is rows x columns real doubles, column-major; it lives until the
** process ends (a call of the loader is the whole process).
*/
#include "mexhost/mexhost.h"

#include <stdio.h>
#include <stdlib.h>

struct mxArray_tag {
  size_t m;   /* rows */
  size_t n;   /* columns */
  double *pr; /* m * n elements, column-major */
};

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  mxArray *array = (mxArray *)malloc(sizeof(mxArray));
  (void)flag; /* every array of this host is real */
  if (array == NULL) abort();
  array->m = m;
  array->n = n;
  array->pr = (double *)calloc(m * n > 0 ? m * n : 1, sizeof(double));
  if (array->pr == NULL) abort();
  return array;
}

double *mxGetPr(const mxArray *array) { return array->pr; }
double mxGetScalar(const mxArray *array) { return array->m * array->n > 0 ? array->pr[0] : 0.0; }
size_t mxGetM(const mxArray *array) { return array->m; }
size_t mxGetN(const mxArray *array) { return array->n; }
size_t mxGetNumberOfElements(const mxArray *array) { return array->m * array->n; }
/* Every array of this host is a real, full double matrix. */
bool mxIsDouble(const mxArray *array) {
  (void)array;
  return true;
}
bool mxIsComplex(const mxArray *array) {
  (void)array;
  return false;
}
bool mxIsSparse(const mxArray *array) {
  (void)array;
  return false;
}

/* Struct arrays are made and filled, never read back by the loader: the
** values set are kept until the process ends. */
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames) {
  (void)nfields;
  (void)fieldnames;
  return mxCreateDoubleMatrix(m, n, mxREAL);
}

void mxSetField(mxArray *array, mwIndex index, const char *fieldname, mxArray *value) {
  (void)array;
  (void)index;
  (void)fieldname;
  (void)value;
}
