/*
** mexhost.h -- the host operations the MEX extensions are written against.
**
** Built for a real host (MATLAB's mex, Octave's mkoctfile --mex, or CMake
** building against either, which defines MEXHOST_REAL_HOST) this header
** includes that host's own mex.h.  Otherwise it declares the operations
** itself; the standalone host in mexhost/standalone implements them so the
** extensions run and are tested without MATLAB.
**
** What the extensions rely on from each operation:
**   mexFunction       the one export; called once per MATLAB call with the
**                     number of outputs requested, the output slots, the
**                     number of inputs and the input arrays.
**   mexPrintf         printf-style text to the command window.
**   mexErrMsgIdAndTxt (identifier, format, ...)
**                     ends the current call with the error identifier and
**                     the printf-style message; it never returns to the
**                     caller.  The extensions call it only through
**                     MEX_END_CALL (end_call.h).
**   mexErrMsgTxt      ends the current call with the text as its error and
**                     no identifier; the extensions do not use it.
**   mxGetPr           pointer to the real elements, doubles, column-major.
**   mxGetScalar       the first real element as a double.
**   mxGetM, mxGetN    the number of rows, of columns.
**   mxCreateDoubleMatrix (m, n, mxREAL)
**                     a new real double m x n matrix; the host owns it once
**                     it is stored in an output slot.
**   mxGetNumberOfElements, mxIsDouble, mxIsComplex, mxIsSparse
**                     used only to check inputs before they are read.
**   mxCreateStructMatrix (m, n, nfields, names), mxSetField (s, i, name, v)
**                     a new m x n struct array with those fields, all
**                     empty; the field of element i set to v, which the
**                     struct owns from then on.
*/

/* A module that does not call the host is compiled once for every host, so
** it must not see this header: the build defines VELO_HOST_FREE for its
** sources (velo_add_host_free_library, cmake/VeloExtension.cmake). */
#ifdef VELO_HOST_FREE
#error "a host-free module includes mexhost.h: move the code that calls the host into a module built per host"
#endif
#ifndef MEXHOST_H
#define MEXHOST_H

/* MEXHOST_PRINTF(f, a) marks a function whose parameter f is a printf format
** and whose arguments start at parameter a (0: a va_list), so that the
** compiler checks every call against its format. */
#if defined(__GNUC__) || defined(__clang__)
#define MEXHOST_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define MEXHOST_PRINTF(f, a)
#endif

#if defined(MEXHOST_REAL_HOST) || defined(MATLAB_MEX_FILE)

#include "mex.h"

#else

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray; /* opaque array of the host */
typedef size_t mwSize;              /* sizes and dimensions */
typedef size_t mwIndex;             /* indices */

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

int mexPrintf(const char *format, ...) MEXHOST_PRINTF(1, 2);
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) MEXHOST_PRINTF(2, 3);
void mexErrMsgTxt(const char *text);

double *mxGetPr(const mxArray *array);
double mxGetScalar(const mxArray *array);
size_t mxGetM(const mxArray *array);
size_t mxGetN(const mxArray *array);
size_t mxGetNumberOfElements(const mxArray *array);
bool mxIsDouble(const mxArray *array);
bool mxIsComplex(const mxArray *array);
bool mxIsSparse(const mxArray *array);
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames);
void mxSetField(mxArray *array, mwIndex index, const char *fieldname, mxArray *value);

#ifdef __cplusplus
}
#endif

#endif /* real host */

#endif /* MEXHOST_H */
