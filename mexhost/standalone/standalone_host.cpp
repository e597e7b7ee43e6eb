/*
** standalone_host.cpp -- the standalone host's arrays, printing and calls.
**
** Invariant: every mxArray this host hands out was made by new_array and is
** counted in live_arrays until delete_array frees it; mex_call frees all the
** arrays of its call (inputs, and outputs once copied) before it returns,
** also when the call ended through mexErrMsgIdAndTxt or mexErrMsgTxt.
** Arrays a call made and did not return (its temporaries) are freed then
** too, as Octave and MATLAB free them at the end of every MEX call.
*/
#include "mexhost/standalone/standalone_host.h"

#include "mexhost/interrupt.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unordered_set>

struct mxArray_tag {
  MexValue value; /* shape, class and elements */
};

namespace {

/* Thrown by mexErrMsgIdAndTxt and mexErrMsgTxt; caught only by mex_run. */
struct MexCallEnded {
  std::string identifier; /* empty when the call ended through mexErrMsgTxt */
  std::string text;
};

std::string captured;       /* mexPrintf's text since the current run began */
bool inside_run = false;    /* a mex_run is on the stack */
size_t live_arrays = 0;     /* arrays made and not yet freed */
std::unordered_set<const mxArray *> call_arrays; /* those made inside the current call */
long polls_before_interrupt = -1; /* interrupt polls left before one reports a request; -1 never */

/* The interrupt hook while a request is set up: counts the polls down. */
bool interrupt_requested() {
  if (polls_before_interrupt < 0) return false;
  if (polls_before_interrupt == 0) return true;
  --polls_before_interrupt;
  return false;
}

mxArray *new_array(const MexValue &value) {
  ++live_arrays;
  mxArray *array = new mxArray{value};
  if (inside_run) call_arrays.insert(array);
  return array;
}

void delete_array(const mxArray *array) {
  if (array == nullptr) return;
  call_arrays.erase(array);
  --live_arrays;
  delete array;
}

/* The text of format with its arguments. */
std::string formatted(const char *format, va_list args) MEXHOST_PRINTF(1, 0);
std::string formatted(const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (length > 0) {
    std::unique_ptr<char[]> buffer(new char[size_t(length) + 1]);
    vsnprintf(buffer.get(), size_t(length) + 1, format, again);
    text.assign(buffer.get(), size_t(length));
  }
  va_end(again);
  return text;
}

/* Ends the current run with the identifier and text; outside a run there is
** no call to end, so the process stops. */
[[noreturn]] void end_call(const char *identifier, const std::string &text) {
  if (!inside_run) {
    fprintf(stderr, "call ended outside a call: %s\n", text.c_str());
    std::abort();
  }
  throw MexCallEnded{identifier, text};
}

} // namespace

MexValue mex_scalar(double value) { return mex_matrix(1, 1, {value}); }

MexValue mex_matrix(size_t m, size_t n, const std::vector<double> &column_major) {
  MexValue v;
  v.m = m;
  v.n = n;
  v.re = column_major;
  v.re.resize(m * n, 0.0);
  return v;
}

MexValue mex_rows(size_t m, size_t n, const std::vector<double> &row_major) {
  std::vector<double> column_major(m * n, 0.0);
  for (size_t r = 0; r < m; ++r)
    for (size_t c = 0; c < n; ++c)
      if (r * n + c < row_major.size()) column_major[r + c * m] = row_major[r * n + c];
  return mex_matrix(m, n, column_major);
}

MexValue mex_empty(size_t m, size_t n) { return mex_matrix(m, n, {}); }

MexCallResult mex_run(const std::function<void()> &body) {
  MexCallResult result;
  captured.clear();
  inside_run = true;
  try {
    body();
  } catch (const MexCallEnded &ended) {
    result.failed = true;
    result.identifier = ended.identifier;
    result.error = ended.text;
  }
  inside_run = false;
  result.printed = captured;
  captured.clear();
  return result;
}

MexCallResult mex_call(MexFunctionPointer fn, const std::vector<MexValue> &inputs, int nout) {
  std::vector<const mxArray *> in;
  for (const MexValue &v : inputs) in.push_back(new_array(v));
  /* At least one slot: MATLAB passes room for one output even when none is requested. */
  std::vector<mxArray *> out(nout > 0 ? size_t(nout) : 1, nullptr);
  MexCallResult result = mex_run([&] {
    fn(nout, out.data(), int(in.size()), in.empty() ? nullptr : in.data());
  });
  for (mxArray *a : out) {
    if (a != nullptr && !result.failed) result.outputs.push_back(a->value);
    delete_array(a);
  }
  for (const mxArray *a : in) delete_array(a);
  while (!call_arrays.empty()) delete_array(*call_arrays.begin());
  return result;
}

size_t mex_live_arrays() { return live_arrays; }

void mex_request_interrupt_after(long polls) {
  polls_before_interrupt = polls;
  MEX_INTERRUPT_HOOK = polls >= 0 ? interrupt_requested : nullptr;
}

const MexValue *mex_field(const MexValue &value, const std::string &name) {
  for (size_t f = 0; f < value.field_names.size(); ++f)
    if (value.field_names[f] == name && f < value.fields.size()) return &value.fields[f];
  return nullptr;
}

extern "C" {

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  if (inside_run)
    captured += text;
  else
    fputs(text.c_str(), stdout);
  return int(text.size());
}

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  end_call(identifier, text);
}

void mexErrMsgTxt(const char *text) { end_call("", text); }

double *mxGetPr(const mxArray *array) {
  return const_cast<double *>(array->value.re.data());
}

double mxGetScalar(const mxArray *array) {
  return array->value.re.empty() ? 0.0 : array->value.re[0];
}

size_t mxGetM(const mxArray *array) { return array->value.m; }
size_t mxGetN(const mxArray *array) { return array->value.n; }
size_t mxGetNumberOfElements(const mxArray *array) { return array->value.m * array->value.n; }
bool mxIsDouble(const mxArray *array) { return array->value.cls == MEX_DOUBLE; }
bool mxIsComplex(const mxArray *array) { return array->value.complex; }
bool mxIsSparse(const mxArray *array) { return array->value.sparse; }

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  MexValue v;
  try {
    v = mex_empty(m, n);
  } catch (const std::exception &) { /* bad_alloc, or length_error past a size_t */
    char text[120];
    snprintf(text, sizeof text, "mex: failed to allocate %zu bytes of memory", m * n * sizeof(double));
    end_call("", text);
  }
  v.complex = (flag == mxCOMPLEX);
  return new_array(v);
}

mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames) {
  MexValue v;
  v.m = m;
  v.n = n;
  v.cls = MEX_STRUCT;
  for (int f = 0; f < nfields; ++f) v.field_names.push_back(fieldnames[f]);
  v.fields.assign(m * n * size_t(nfields), mex_empty());
  return new_array(v);
}

void mxSetField(mxArray *array, mwIndex index, const char *fieldname, mxArray *value) {
  MexValue &s = array->value;
  for (size_t f = 0; f < s.field_names.size(); ++f) {
    if (s.field_names[f] != fieldname) continue;
    s.fields[index * s.field_names.size() + f] = value->value;
    delete_array(value); /* the struct owns the value now: its copy stands for it */
    return;
  }
  fprintf(stderr, "mxSetField: no field %s\n", fieldname);
  std::abort();
}

} // extern "C"
