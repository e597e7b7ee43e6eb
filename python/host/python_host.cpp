/*
** python_host.cpp -- the Python module's host: arrays, printing and the end
** of a call.
**
** Invariant: while a HOST_RUN is on the stack, made lists every output
** array mxCreateDoubleMatrix and mxCreateStructMatrix have handed out during
** it and that neither a struct's field (mxSetField) nor the caller owns yet;
** when HOST_RUN returns, made is empty again: the arrays left in the output
** slots of a successful call belong to the caller, every other one has been
** freed, each struct with the arrays of its fields.
*/
#include "python/host/python_host.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

/* Thrown by mexErrMsgIdAndTxt and mexErrMsgTxt; caught only by HOST_RUN. */
struct HOST_CALL_ENDED {
  std::string identifier;
  std::string message;
  bool out_of_memory;
};

bool inside_run = false;        /* a HOST_RUN is on the stack */
std::vector<mxArray *> made;    /* outputs made by the running call */
std::string captured;           /* mexPrintf's text of the running call */
bool refused_type = false;      /* the last class query found no real double array */

std::string formatted(const char *format, va_list args) MEXHOST_PRINTF(1, 0);
std::string formatted(const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (length > 0) {
    text.resize(size_t(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(size_t(length));
  }
  va_end(again);
  return text;
}

/* Ends the running call.  Outside a call there is nothing to end: the
** library would go on after a failed check, so the process stops. */
[[noreturn]] void end_call(const char *identifier, std::string message, bool out_of_memory) {
  if (!inside_run) {
    std::fprintf(stderr, "velotoolkit: a call ended outside a call: %s\n", message.c_str());
    std::abort();
  }
  throw HOST_CALL_ENDED{identifier, std::move(message), out_of_memory};
}

void free_array(mxArray *array) {
  if (array == nullptr) return;
  if (array->owned) std::free(array->data);
  for (mxArray *field : array->fields) free_array(field);
  delete array;
}

/* Lists array in made, or frees it and ends the call when made cannot grow. */
mxArray *made_in_call(mxArray *array) {
  try {
    made.push_back(array);
  } catch (const std::bad_alloc &) {
    free_array(array);
    end_call("velotoolkit:memory", "out of memory", true);
  }
  return array;
}

void forget_made(const mxArray *array) {
  for (size_t k = 0; k < made.size(); ++k)
    if (made[k] == array) {
      made.erase(made.begin() + std::ptrdiff_t(k));
      return;
    }
}

} // namespace

mxArray_tag HOST_VIEW(size_t m, size_t n, const double *data, HOST_CLASS cls, bool complex) {
  return mxArray_tag{m, n, const_cast<double *>(data), cls, complex, false, {}, {}};
}

HOST_OUTCOME HOST_RUN(HOST_GATEWAY gateway, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  HOST_OUTCOME outcome{false, false, false, std::string(), std::string(), std::string()};
  const int slots = nlhs > 0 ? nlhs : 1;
  for (int k = 0; k < slots; ++k) plhs[k] = nullptr;
  inside_run = true;
  refused_type = false;
  try {
    gateway(nlhs, plhs, nrhs, prhs);
  } catch (const HOST_CALL_ENDED &ended) {
    outcome.failed = true;
    outcome.identifier = ended.identifier;
    outcome.message = ended.message;
    outcome.out_of_memory = ended.out_of_memory;
  } catch (const std::bad_alloc &) {
    /* Only this host's own bookkeeping (made, captured) allocates with new. */
    outcome.failed = true;
    outcome.identifier = "velotoolkit:memory";
    outcome.message = "out of memory";
    outcome.out_of_memory = true;
  }
  inside_run = false;
  outcome.refused_type = refused_type;
  if (outcome.failed)
    for (int k = 0; k < slots; ++k) plhs[k] = nullptr;
  else
    for (int k = 0; k < slots; ++k) forget_made(plhs[k]);
  for (mxArray *array : made) free_array(array);
  made.clear();
  outcome.printed.swap(captured);
  captured.clear();
  return outcome;
}

double *HOST_TAKE_DATA(mxArray *array) {
  double *data = array->data;
  array->owned = false;
  free_array(array);
  return data;
}

void HOST_FREE_ARRAY(mxArray *array) { free_array(array); }

extern "C" {

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  if (inside_run)
    captured += text;
  else
    std::fputs(text.c_str(), stderr);
  return int(text.size());
}

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  end_call(identifier, std::move(text), false);
}

void mexErrMsgTxt(const char *text) { end_call("", text, false); }

double *mxGetPr(const mxArray *array) { return array->data; }

double mxGetScalar(const mxArray *array) { return array->m * array->n == 0 ? 0.0 : array->data[0]; }

size_t mxGetM(const mxArray *array) { return array->m; }
size_t mxGetN(const mxArray *array) { return array->n; }
size_t mxGetNumberOfElements(const mxArray *array) { return array->m * array->n; }

/* The gateways ask these three, in this order, before they read an input
** (MEX_CHECK_REAL_DOUBLE); the answer of the last one asked tells whether a
** refusal that follows is about the argument's type. */
bool mxIsDouble(const mxArray *array) {
  refused_type = array->cls != HOST_DOUBLE;
  return !refused_type;
}

bool mxIsComplex(const mxArray *array) {
  refused_type = array->complex;
  return refused_type;
}

bool mxIsSparse(const mxArray *) {
  refused_type = false;
  return false;
}

/* Zeroed like a real host's new array.  calloc, not new: its pages are
** given zeroed by the system, so a large log is not written twice, and a
** block no heap can give ends the call instead of throwing elsewhere. */
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity) {
  if (n != 0 && m > SIZE_MAX / sizeof(double) / n)
    end_call("velotoolkit:memory", "out of memory: an output of " + std::to_string(m) + " x " +
                                       std::to_string(n) + " doubles",
             true);
  const size_t count = m * n;
  double *data = nullptr;
  if (count > 0) {
    data = static_cast<double *>(std::calloc(count, sizeof(double)));
    if (data == nullptr)
      end_call("velotoolkit:memory", "out of memory: an output of " + std::to_string(m) + " x " +
                                         std::to_string(n) + " doubles",
               true);
  }
  mxArray *array = new (std::nothrow) mxArray_tag{m, n, data, HOST_DOUBLE, false, true, {}, {}};
  if (array == nullptr) {
    std::free(data);
    end_call("velotoolkit:memory", "out of memory", true);
  }
  return made_in_call(array);
}

/* A struct of m x n elements whose fields are all unset (null). */
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames) {
  const size_t count = nfields > 0 ? size_t(nfields) : 0;
  if (n != 0 && m > SIZE_MAX / n / (count > 0 ? count : 1))
    end_call("velotoolkit:memory", "out of memory: a struct of " + std::to_string(m) + " x " + std::to_string(n) +
                                       " elements",
             true);
  mxArray *array = new (std::nothrow) mxArray_tag{m, n, nullptr, HOST_STRUCT, false, false, {}, {}};
  if (array == nullptr) end_call("velotoolkit:memory", "out of memory", true);
  try {
    array->names.assign(fieldnames, fieldnames + count);
    array->fields.assign(m * n * count, nullptr);
  } catch (const std::bad_alloc &) {
    free_array(array);
    end_call("velotoolkit:memory", "out of memory", true);
  }
  return made_in_call(array);
}

/* The struct takes value over: it leaves made, and a value the field held
** before is freed, as a real host frees it. */
void mxSetField(mxArray *array, mwIndex index, const char *fieldname, mxArray *value) {
  const size_t count = array->names.size();
  if (array->cls != HOST_STRUCT || index >= array->m * array->n) {
    std::fprintf(stderr, "velotoolkit: mxSetField: no element %zu in a struct of %zu\n", size_t(index),
                 array->cls == HOST_STRUCT ? array->m * array->n : size_t(0));
    std::abort();
  }
  for (size_t f = 0; f < count; ++f) {
    if (array->names[f] != fieldname) continue;
    mxArray *&slot = array->fields[index * count + f];
    if (slot != value) free_array(slot);
    forget_made(value);
    slot = value;
    return;
  }
  std::fprintf(stderr, "velotoolkit: mxSetField: the struct has no field %s\n", fieldname);
  std::abort();
}

} // extern "C"
