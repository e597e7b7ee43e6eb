/*
** mex_loader.c -- makes one call of a MEX entry with inputs from the command
** line and prints every element of its outputs with its 64 bits, so that two
** builds of one extension can be compared bit for bit.
**
**   Windows:  mex_loader <dll> <export name> <outputs> <input>...
**             loads the DLL (the host's libmx.dll and libmex.dll are found
**             beside the loader) and calls the export by name;
**   elsewhere: <program> <outputs> <input>...
**             the loader linked with one extension calls its mexFunction.
**
** An input is one argument "m n e1 e2 ...": its shape, then its m * n
** elements in column-major order.  Exit status 0 after the call, 2 on a bad
** command line or a DLL or export not found; the stand-in host ends the
** process with 3 when the call ends through mexErrMsgIdAndTxt.
*/
#include "mexhost/mexhost.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

enum { MAX_ARRAYS = 16 };

/* Builds the array described by text ("m n e1 e2 ..."); NULL when the text
** does not hold a shape and exactly m * n numbers. */
static mxArray *array_from_text(const char *text) {
  char *end;
  unsigned long m = strtoul(text, &end, 10);
  unsigned long n = strtoul(end, &end, 10);
  mxArray *array = mxCreateDoubleMatrix(m, n, mxREAL);
  double *elements = mxGetPr(array);
  for (unsigned long e = 0; e < m * n; ++e) {
    const char *start = end;
    elements[e] = strtod(start, &end);
    if (end == start) return NULL;
  }
  while (*end == ' ') ++end;
  return *end == '\0' ? array : NULL;
}

/* Prints "output k: m x n", then one line per element: %.17g and the bits. */
static void print_array(int k, const mxArray *array) {
  size_t count = mxGetM(array) * mxGetN(array);
  printf("output %d: %lu x %lu\n", k, (unsigned long)mxGetM(array), (unsigned long)mxGetN(array));
  for (size_t e = 0; e < count; ++e) {
    double value = mxGetPr(array)[e];
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    printf("  %.17g %08lx%08lx\n", value, (unsigned long)(bits >> 32), (unsigned long)(bits & 0xFFFFFFFFu));
  }
}

int main(int argc, char **argv) {
#ifdef _WIN32
  const int first = 3; /* <dll> <export name> come first */
  typedef void (*Entry)(int, mxArray *[], int, const mxArray *[]);
  if (argc < first + 1) {
    fprintf(stderr, "usage: mex_loader <dll> <export name> <outputs> <input>...\n");
    return 2;
  }
  HMODULE module = LoadLibraryA(argv[1]);
  if (module == NULL) {
    fprintf(stderr, "mex_loader: cannot load %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
    return 2;
  }
  Entry entry = (Entry)(void (*)(void))GetProcAddress(module, argv[2]);
  if (entry == NULL) {
    fprintf(stderr, "mex_loader: %s has no export %s\n", argv[1], argv[2]);
    return 2;
  }
#else
  const int first = 1;
  void (*entry)(int, mxArray *[], int, const mxArray *[]) = mexFunction;
  if (argc < first + 1) {
    fprintf(stderr, "usage: %s <outputs> <input>...\n", argv[0]);
    return 2;
  }
#endif
  int nlhs = atoi(argv[first]);
  int nrhs = argc - first - 1;
  if (nlhs < 0 || nlhs > MAX_ARRAYS || nrhs > MAX_ARRAYS) {
    fprintf(stderr, "mex_loader: at most %d inputs and outputs\n", MAX_ARRAYS);
    return 2;
  }
  const mxArray *prhs[MAX_ARRAYS];
  mxArray *plhs[MAX_ARRAYS] = {NULL};
  for (int k = 0; k < nrhs; ++k) {
    prhs[k] = array_from_text(argv[first + 1 + k]);
    if (prhs[k] == NULL) {
      fprintf(stderr, "mex_loader: input %d is not \"m n\" and m * n numbers: %s\n", k + 1, argv[first + 1 + k]);
      return 2;
    }
  }
  entry(nlhs, plhs, nrhs, prhs);
  for (int k = 0; k < nlhs; ++k) {
    if (plhs[k] == NULL)
      printf("output %d: not set\n", k + 1);
    else
      print_array(k + 1, plhs[k]);
  }
  return 0;
}
