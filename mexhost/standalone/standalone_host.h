/*
** standalone_host.h -- a host of our own for the MEX extensions, so that
** their gateways and the matrix library run and are tested without MATLAB.
**
** Arrays are plain values here (MexValue); mex_call turns them into host
** arrays, runs one call of a mexFunction, copies the outputs back into values
** and frees every array it made.  mexPrintf appends to a capture buffer and
** mexErrMsgIdAndTxt (like mexErrMsgTxt) ends the call: it throws an
** exception private to this host, which only mex_run catches.  Code under
** test therefore sees exactly the contract of a real host: neither returns.
*/
#ifndef STANDALONE_HOST_H
#define STANDALONE_HOST_H

#include "mexhost/mexhost.h"

#include <functional>
#include <string>
#include <vector>

/* The class of an array, so tests can pass inputs a gateway must refuse. */
enum MexClass { MEX_DOUBLE, MEX_SINGLE, MEX_INT32, MEX_LOGICAL, MEX_CHAR, MEX_CELL, MEX_STRUCT };

/* An array as a value: m x n elements, column-major. */
struct MexValue {
  size_t m = 0;                 /* rows */
  size_t n = 0;                 /* columns */
  std::vector<double> re;       /* m * n real parts, column-major */
  MexClass cls = MEX_DOUBLE;    /* class tag; the elements are stored as doubles whatever it is */
  bool complex = false;         /* the array has an imaginary part (kept as zeros) */
  bool sparse = false;          /* the array claims sparse storage */
  /* A struct array (cls MEX_STRUCT): its field names, and for element e
  ** and field f the value fields[e * field_names.size() + f]. */
  std::vector<std::string> field_names;
  std::vector<MexValue> fields;
};

/* The field named of element 0 of a struct value; null when it has none. */
const MexValue *mex_field(const MexValue &value, const std::string &name);

MexValue mex_scalar(double value);
/* An m x n double matrix from its elements in column-major order. */
MexValue mex_matrix(size_t m, size_t n, const std::vector<double> &column_major);
/* An m x n double matrix from its rows, written as one reads them. */
MexValue mex_rows(size_t m, size_t n, const std::vector<double> &row_major);
/* A double matrix with no elements of the given shape (0 x 0 by default). */
MexValue mex_empty(size_t m = 0, size_t n = 0);

/* What one call left behind. */
struct MexCallResult {
  bool failed = false;             /* the call ended through mexErrMsgIdAndTxt or mexErrMsgTxt */
  std::string identifier;          /* the error identifier; empty after mexErrMsgTxt */
  std::string error;               /* the error text, formatted */
  std::string printed;             /* everything mexPrintf wrote during the call */
  std::vector<MexValue> outputs;   /* the output slots the call filled, in order */
};

typedef void (*MexFunctionPointer)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* Runs one call of fn with the inputs and nout output slots. */
MexCallResult mex_call(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout);

/* Runs body as if it were a MEX call: captures its printing and its end
** through mexErrMsgIdAndTxt or mexErrMsgTxt.  outputs stays empty. */
MexCallResult mex_run(const std::function<void()> &body);

/* Makes every interrupt poll of the calls from now on (MEX_END_CALL_IF_INTERRUPTED,
** interrupt.h) report a request once polls more polls have passed: 0 the
** next one, -1 never (the default).  Lets tests stand in for Ctrl-C. */
void mex_request_interrupt_after(long polls);

/* Number of host arrays alive now (created and not yet freed); lets tests
** prove that a call frees what it made. */
size_t mex_live_arrays();

#endif /* STANDALONE_HOST_H */
