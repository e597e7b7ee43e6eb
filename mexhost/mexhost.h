/*
** mexhost.h -- the host operations the two MEX extensions are written against.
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
**   mexErrMsgTxt      ends the current call with the text as its error; it
**                     never returns to the caller.
**   mxGetPr           pointer to the real elements, doubles, column-major.
**   mxGetScalar       the first real element as a double.
**   mxGetM, mxGetN    the number of rows, of columns.
**   mxCreateDoubleMatrix (m, n, mxREAL)
**                     a new real double m x n matrix; the host owns it once
**                     it is stored in an output slot.
**   mxGetNumberOfElements, mxIsDouble, mxIsComplex, mxIsSparse
**                     used only to check inputs before they are read.
*/
#ifndef MEXHOST_H
#define MEXHOST_H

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

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

int mexPrintf(const char *format, ...);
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

#ifdef __cplusplus
}
#endif

#endif /* real host */

#ifdef __cplusplus
/*
** Input checks shared by the gateways.  Every input error has one wording,
** "A entrada <n> (<name>) deve <requirement>.", with n counted from 1 and
** the name as the help text gives it.  A failed check ends the call through
** mexErrMsgTxt, before the gateway reads the input.
*/

/* The inputs of one call, for the checks. */
typedef struct {
  const mxArray *const *prhs; /* the call's input arrays */
  const char *const *names;   /* each input's name, by position */
} MEX_INPUTS;

/* MEX_REJECT_INPUT ends the call with the input error of one input.
**   input        position, counted from 0.
**   requirement  what the input must be or have, in Portuguese, ending in a
**                full stop; it may name limit through %d. */
[[noreturn]] void MEX_REJECT_INPUT(const MEX_INPUTS *inputs, int input, const char *requirement, int limit = 0);

/* MEX_CHECK_REAL_DOUBLE rejects an input that is not a real, full, double
** array (complex, sparse, single, integer, logical, char, cell, struct). */
void MEX_CHECK_REAL_DOUBLE(const MEX_INPUTS *inputs, int input);

/* MEX_CHECK_SCALAR rejects what MEX_CHECK_REAL_DOUBLE rejects, and an input
** with no element to read as the scalar. */
void MEX_CHECK_SCALAR(const MEX_INPUTS *inputs, int input);

/* MEX_CHECK_ELEMENTS rejects what MEX_CHECK_REAL_DOUBLE rejects, and an
** input with fewer than count elements; its shape does not matter. */
void MEX_CHECK_ELEMENTS(const MEX_INPUTS *inputs, int input, int count);
#endif

#endif /* MEXHOST_H */
