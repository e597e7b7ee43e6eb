/*
** python_host.h -- the host the Python module runs the extensions' gateways
** in: the mxArray, printing and error operations mexhost/mexhost.h declares.
**
** A call is one HOST_RUN of a gateway's mexFunction.  Inputs are views: a
** HOST_ARRAY points at numbers the caller owns (a NumPy array's buffer) and
** is never written.  Outputs are made by mxCreateDoubleMatrix in heap blocks
** of this host, or by mxCreateStructMatrix as structs whose fields own the
** arrays mxSetField put there; those left in the call's output slots pass to
** the caller (HOST_TAKE_DATA, HOST_FREE_ARRAY), every other one is freed
** when the call ends.  mexPrintf appends to the call's captured text.
**
** Ending a call: mexErrMsgIdAndTxt (and mexErrMsgTxt) throw a C++ exception
** private to this host that only HOST_RUN catches, so the gateway's and the
** library's frames are left the way a real host's error leaves them.  None
** of them owns anything by then: the matrix library's end-of-call primitive
** (NUMBRA_END_CALL) frees the records of the open scope before it calls
** mexErrMsgIdAndTxt, and HOST_RUN frees the outputs the call had made.
**
** One call at a time: the library keeps its records, the map's tables and
** the texts of its errors in process-wide storage, so the module holds one
** engine lock around every HOST_RUN (and around any other use of that
** storage); the host's own call state below is guarded by the same lock.
*/
#ifndef PYTHON_HOST_H
#define PYTHON_HOST_H

#include "mexhost/mexhost.h"

#include <cstddef>
#include <string>
#include <vector>

/* What a host array's numbers claim to be, so that a gateway can refuse an
** argument that is not real double numbers with its own message. */
enum HOST_CLASS { HOST_DOUBLE, HOST_LOGICAL, HOST_CHAR, HOST_STRUCT, HOST_OTHER };

struct mxArray_tag {
  size_t m;         /* rows */
  size_t n;         /* columns (the product of every dimension after the first) */
  double *data;     /* m * n doubles, column-major; null when m * n == 0 or for a struct */
  HOST_CLASS cls;   /* the class the caller's value had (HOST_STRUCT: an output struct) */
  bool complex;     /* the caller's value had complex numbers */
  bool owned;       /* data is this host's heap block (an output), freed with the array */
  /* A struct only: its field names, and for element e (column-major) and
  ** field f the array fields[e * names.size() + f], null while unset, freed
  ** with the struct. */
  std::vector<std::string> names;
  std::vector<mxArray_tag *> fields;
};

/* An input view of m x n column-major doubles owned by the caller. */
mxArray_tag HOST_VIEW(size_t m, size_t n, const double *data, HOST_CLASS cls, bool complex);

/* How one call ended. */
struct HOST_OUTCOME {
  bool failed;              /* ended through mexErrMsgIdAndTxt or mexErrMsgTxt */
  bool refused_type;        /* the last class query of the call found no real double array:
                               an input error then concerns the argument's type, not its size */
  bool out_of_memory;       /* an output could not be allocated */
  std::string identifier;   /* "<extension>:<what>" ("" after mexErrMsgTxt) */
  std::string message;      /* the error text as the extension gave it */
  std::string printed;      /* what mexPrintf wrote during the call */
};

typedef void (*HOST_GATEWAY)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* HOST_RUN runs one call of gateway with nrhs inputs and nlhs output
** slots (plhs has room for at least one).  On success the slots hold the
** outputs, which the caller frees with HOST_FREE_ARRAY; on failure every
** output made is freed and the slots are null.  The engine lock must be
** held; the interpreter's lock need not be. */
HOST_OUTCOME HOST_RUN(HOST_GATEWAY gateway, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* HOST_TAKE_DATA detaches an output's block (free it with std::free) and
** frees the array itself; HOST_FREE_ARRAY frees both. */
double *HOST_TAKE_DATA(mxArray *array);
void HOST_FREE_ARRAY(mxArray *array);

#endif /* PYTHON_HOST_H */
