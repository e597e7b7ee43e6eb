/*
** engine_module.cpp -- velotoolkit._engine: the extensions' gateways and
** FUZGRID's table, called from Python with NumPy arrays.
**
** Each function turns its Python arguments into input views of the host
** (python_host.h) and runs the extension's own gateway: the gateway checks
** every argument with the texts and identifiers it gives in Octave, so each
** message has one home.  A refused call becomes a Python exception of this
** module (VeloTypeError when the argument was no real numbers, VeloValueError
** otherwise, MemoryError's subclass VeloMemoryError when an output could not
** be had or the extension refused one as too large, "<name>:memory"),
** carrying the extension's identifier in .identifier and what the library
** printed in .output.
**
** Threads: a gateway runs under the engine lock (the library's state is
** process-wide, python_host.h), so the engine's calls follow one another;
** the loop, a batch and a call that waits for the engine release the
** interpreter's lock, so other Python threads run meanwhile (run_gateway).
**
** Ctrl-C: Python's own SIGINT handler only records the signal, and the
** interpreter acts on it between bytecodes, which it does not run during a
** call.  So while the main thread runs the compiled loop (or a batch of
** model steps) with Python's default handler in place, a handler of this
** module stands before Python's: it raises a flag the loop's interrupt
** poll reads (MEX_INTERRUPT_HOOK, mexhost/interrupt.h) and passes the
** signal on to Python's handler.  The loop then ends its call, the host
** frees the call's arrays, and the call raises what Python's handler
** raises: KeyboardInterrupt.
*/
#include "python/host/python_host.h"

#include "contact/contact.h"
#include "fuzgrid/fuzzy.h"
#include "mexhost/host_memory.h"
#include "mexhost/input_checks.h"
#include "mexhost/interrupt.h"
#include "wall_loop/loop.h"
#include "velostep/model.h"
#include "noise/noise.h"
#include "rangepair/world.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <signal.h>

/* The gateways, each built with its mexFunction renamed (python/CMakeLists.txt). */
extern "C" {
void velo_mex_velostep(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void velo_mex_rangepair(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void velo_mex_lut_lookup(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void velo_mex_wall_loop(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void velo_mex_rangepair_noisy(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void velo_mex_wall_batch(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
}

namespace py = pybind11;

namespace {

std::mutex engine_lock; /* held around every gateway call */

PyObject *value_error = nullptr;  /* VeloValueError */
PyObject *type_error = nullptr;   /* VeloTypeError */
PyObject *memory_error = nullptr; /* VeloMemoryError */

/* One argument as the host sees it, and what keeps its numbers alive. */
struct HOST_ARGUMENT {
  mxArray_tag array;
  py::object keep; /* the float64, column-major array array.data points into */
  double scalar;   /* the number of a Python float or int */
};

/* An argument the gateway must refuse: its class says why, no number is read. */
void refusable(HOST_ARGUMENT *arg, HOST_CLASS cls, bool complex) {
  arg->scalar = 0.0;
  arg->array = HOST_VIEW(1, 1, &arg->scalar, cls, complex);
}

/* Python numbers directly; anything else through NumPy: real numbers of any
** dtype become float64 in column-major order (a copy only when they are not
** that already), booleans, text, complex and other objects keep a class the
** gateways refuse.  A 0-d array is 1 x 1, a 1-D array of k elements 1 x k,
** an array of more dimensions m x (the product of the others). */
void to_host(py::handle value, HOST_ARGUMENT *arg) {
  PyObject *object = value.ptr();
  if (PyFloat_CheckExact(object)) {
    arg->scalar = PyFloat_AS_DOUBLE(object);
    arg->array = HOST_VIEW(1, 1, &arg->scalar, HOST_DOUBLE, false);
    return;
  }
  if (PyBool_Check(object)) return refusable(arg, HOST_LOGICAL, false);
  if (PyLong_CheckExact(object)) {
    const double number = PyLong_AsDouble(object);
    if (number == -1.0 && PyErr_Occurred()) {
      PyErr_Clear(); /* beyond the doubles' range */
      return refusable(arg, HOST_OTHER, false);
    }
    arg->scalar = number;
    arg->array = HOST_VIEW(1, 1, &arg->scalar, HOST_DOUBLE, false);
    return;
  }
  py::array array = py::array::ensure(value);
  if (!array) return refusable(arg, HOST_OTHER, false);
  switch (array.dtype().kind()) {
  case 'f': case 'i': case 'u': break;
  case 'b': return refusable(arg, HOST_LOGICAL, false);
  case 'c': return refusable(arg, HOST_DOUBLE, true);
  case 'U': case 'S': return refusable(arg, HOST_CHAR, false);
  default: return refusable(arg, HOST_OTHER, false);
  }
  auto numbers = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(array);
  if (!numbers) {
    PyErr_Clear();
    return refusable(arg, HOST_OTHER, false);
  }
  size_t m = 1, n = 1;
  if (numbers.ndim() == 1) {
    n = size_t(numbers.shape(0));
  } else if (numbers.ndim() >= 2) {
    m = size_t(numbers.shape(0));
    for (py::ssize_t d = 1; d < numbers.ndim(); ++d) n *= size_t(numbers.shape(d));
  }
  arg->array = HOST_VIEW(m, n, numbers.data(), HOST_DOUBLE, false);
  arg->keep = std::move(numbers);
}

/* Raises the module's exception of type with the message, the identifier
** and what the library printed. */
[[noreturn]] void raise_error(PyObject *type, const std::string &message, const std::string &identifier,
                              const std::string &printed) {
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  error.attr("identifier") = identifier;
  error.attr("output") = printed;
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

bool ends_with(const std::string &text, const char *tail) {
  const size_t length = std::strlen(tail);
  return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

/* The exception of a failed call, its message as Octave shows it:
** "<function>: <the extension's text>" and a suffix where given. */
[[noreturn]] void raise_outcome(const char *function, const HOST_OUTCOME &outcome, const std::string &suffix = "") {
  PyObject *type = value_error;
  if (outcome.out_of_memory || ends_with(outcome.identifier, ":memory"))
    type = memory_error;
  else if (outcome.refused_type && ends_with(outcome.identifier, ":input"))
    type = type_error;
  raise_error(type, std::string(function) + ": " + outcome.message + suffix, outcome.identifier, outcome.printed);
}

/* Runs one gateway call under the engine lock.  A short call (a step, a
** measurement, a look-up: about a microsecond) keeps the interpreter's lock
** when the engine is free: handing it over would cost a good part of the
** call, and no thread waits a noticeable time.  A long one (long_call), or
** one that finds the engine busy, runs without it. */
HOST_OUTCOME run_gateway(HOST_GATEWAY gateway, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                         bool long_call) {
  if (!long_call) {
    std::unique_lock<std::mutex> engine(engine_lock, std::try_to_lock);
    if (engine.owns_lock()) return HOST_RUN(gateway, nlhs, plhs, nrhs, prhs);
  }
  py::gil_scoped_release unlocked;
  std::lock_guard<std::mutex> engine(engine_lock);
  return HOST_RUN(gateway, nlhs, plhs, nrhs, prhs);
}

/* The interrupt request of the running loop (see the file's header).  Only
** the thread that armed it sees it, so a call of another thread never ends
** for a Ctrl-C that Python would not deliver to it either. */
std::atomic<bool> interrupt_signalled{false};
thread_local bool interrupt_armed = false;
struct sigaction python_sigint; /* Python's SIGINT disposition while ours stands before it */

bool interrupt_requested() { return interrupt_armed && interrupt_signalled.load(std::memory_order_relaxed); }

/* Async-signal-safe: a lock-free store, then Python's own handler. */
void on_sigint(int signal, siginfo_t *info, void *context) {
  interrupt_signalled.store(true, std::memory_order_relaxed);
  if (python_sigint.sa_flags & SA_SIGINFO)
    python_sigint.sa_sigaction(signal, info, context);
  else if (python_sigint.sa_handler != SIG_DFL && python_sigint.sa_handler != SIG_IGN)
    python_sigint.sa_handler(signal);
}

/* With the interpreter's lock held: puts on_sigint before Python's handler
** when this is the main thread and SIGINT raises KeyboardInterrupt there
** (Python's default); a program's own SIGINT handler is left to act after
** the call.  Returns whether it did. */
bool arm_interrupt() {
  py::module_ threading = py::module_::import("threading");
  if (!threading.attr("current_thread")().is(threading.attr("main_thread")())) return false;
  py::module_ signal_module = py::module_::import("signal");
  if (!signal_module.attr("getsignal")(signal_module.attr("SIGINT")).is(signal_module.attr("default_int_handler")))
    return false;
  struct sigaction ours;
  std::memset(&ours, 0, sizeof ours);
  if (sigaction(SIGINT, nullptr, &python_sigint) != 0) return false;
  ours.sa_sigaction = on_sigint;
  ours.sa_mask = python_sigint.sa_mask;
  ours.sa_flags = (python_sigint.sa_flags & ~SA_RESETHAND) | SA_SIGINFO;
  interrupt_signalled.store(false, std::memory_order_relaxed);
  if (sigaction(SIGINT, &ours, nullptr) != 0) return false;
  interrupt_armed = true;
  return true;
}

void disarm_interrupt() {
  sigaction(SIGINT, &python_sigint, nullptr);
  interrupt_armed = false;
}

/* With the interpreter's lock held, after a loop that ended for an
** interrupt request: Python's handler runs now and its exception is raised
** (KeyboardInterrupt, or whatever a handler put in its place raises). */
[[noreturn]] void raise_interrupt() {
  if (PyErr_CheckSignals() == 0) PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

/* An output of a successful call, freed whatever happens to the caller. */
typedef std::unique_ptr<mxArray, void (*)(mxArray *)> OUTPUT;
OUTPUT own(mxArray *array) { return OUTPUT(array, HOST_FREE_ARRAY); }

/* Runs gateway on the Python arguments; outputs owned by the caller. */
template <size_t N>
void call(const char *function, HOST_GATEWAY gateway, const py::handle (&values)[N], int nlhs, OUTPUT *outputs) {
  HOST_ARGUMENT args[N];
  const mxArray *prhs[N];
  for (size_t k = 0; k < N; ++k) {
    to_host(values[k], &args[k]);
    prhs[k] = &args[k].array;
  }
  mxArray *plhs[4] = {nullptr, nullptr, nullptr, nullptr};
  const HOST_OUTCOME outcome = run_gateway(gateway, nlhs, plhs, int(N), prhs, false);
  if (outcome.failed) raise_outcome(function, outcome);
  for (int k = 0; k < nlhs; ++k) outputs[k] = own(plhs[k]);
}

double scalar_of(const OUTPUT &output) { return output->data[0]; }

/* A 1-D array of an output's elements (a copy: the outputs read this way are small). */
py::array_t<double> vector_of(const OUTPUT &output) {
  const size_t count = output->m * output->n;
  py::array_t<double> result(static_cast<py::ssize_t>(count));
  if (count > 0) std::memcpy(result.mutable_data(), output->data, count * sizeof(double));
  return result;
}

/* An m x n output as an (m, n) column-major array that takes over its block. */
py::array matrix_of(OUTPUT output) {
  const py::ssize_t m = py::ssize_t(output->m), n = py::ssize_t(output->n);
  if (m * n == 0) return py::array_t<double, py::array::f_style>({m, n}); /* no block to take over */
  double *data = HOST_TAKE_DATA(output.release());
  py::capsule owner;
  try {
    owner = py::capsule(data, [](void *block) { std::free(block); });
  } catch (...) {
    std::free(data);
    throw;
  }
  const py::ssize_t element = py::ssize_t(sizeof(double));
  return py::array_t<double>({m, n}, {element, element * (m > 0 ? m : 1)}, data, owner);
}

/* Field f of element 0 of a struct output: None while unset, a float for
** one double, otherwise an (m, n) array of a copy of its numbers. */
py::object field_value(const mxArray *field) {
  if (field == nullptr) return py::none();
  if (field->m * field->n == 1) return py::float_(field->data[0]);
  py::array_t<double, py::array::f_style> copy({py::ssize_t(field->m), py::ssize_t(field->n)});
  if (field->m * field->n > 0) std::memcpy(copy.mutable_data(), field->data, field->m * field->n * sizeof(double));
  return std::move(copy);
}

/* Element e of a struct output as a dict of its fields, in their order. */
py::dict dict_of(const OUTPUT &output, size_t e = 0) {
  py::dict fields;
  const size_t count = output->names.size();
  for (size_t f = 0; f < count; ++f) fields[output->names[f].c_str()] = field_value(output->fields[e * count + f]);
  return fields;
}

py::object velostep_single(py::handle X, py::handle P, py::handle u1, py::handle u2, py::handle T) {
  OUTPUT state[1] = {own(nullptr)};
  call("velostep", velo_mex_velostep, {X, P, u1, u2, T}, 1, state);
  return vector_of(state[0]);
}

/* A drive input of a batch: one number for every row, or one per row (then a
** 1 x 1 view of the row's element is passed each call). */
struct BATCH_INPUT {
  HOST_ARGUMENT arg;
  bool per_row;
  py::array_t<double> rows;
};

/* Rows of a batch between two interrupt polls: about half a millisecond. */
const py::ssize_t kBatchPollRows = 1024;

void batch_input(py::handle value, const char *name, py::ssize_t rows, BATCH_INPUT *input) {
  input->per_row = false;
  py::array array = py::array::ensure(value);
  if (array && array.ndim() >= 1 && array.size() > 1) {
    const char kind = array.dtype().kind();
    if (array.ndim() == 1 && array.size() == rows && (kind == 'f' || kind == 'i' || kind == 'u')) {
      input->rows = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
      input->per_row = true;
      return;
    }
    raise_error(value_error,
                std::string("velostep: ") + name + " must be one number or one per row of X (" +
                    std::to_string(rows) + " rows), not " + std::to_string(array.size()) + " numbers",
                "velostep:input", "");
  }
  to_host(value, &input->arg);
}

py::object velostep_batch(py::array X, py::handle P, py::handle u1, py::handle u2, py::handle T) {
  auto states = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(X);
  const py::ssize_t rows = states.shape(0);
  HOST_ARGUMENT params, period;
  to_host(P, &params);
  to_host(T, &period);
  BATCH_INPUT inputs[2];
  batch_input(u1, "u1", rows, &inputs[0]);
  batch_input(u2, "u2", rows, &inputs[1]);
  py::array_t<double> result({rows, py::ssize_t(VEHICLE_STATE_COUNT)});
  double *out = result.mutable_data();
  const double *in = states.data();
  /* With no row the arguments are still checked, by a call on a state of
  ** zeros whose result is dropped, so an empty batch refuses what a full
  ** one refuses. */
  const double zeros[VEHICLE_STATE_COUNT] = {0, 0, 0, 0, 0, 0, 0};
  const py::ssize_t calls = rows > 0 ? rows : 1;
  HOST_OUTCOME outcome{};
  py::ssize_t row = 0;
  bool interrupted = false;
  const bool armed = arm_interrupt();
  {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> engine(engine_lock);
    mxArray_tag state, drive[2];
    const mxArray *prhs[5] = {&state, &params.array, &drive[0], &drive[1], &period.array};
    for (row = 0; row < calls; ++row) {
      /* Ctrl-C, asked as often as the compiled loop asks. */
      if (row % kBatchPollRows == 0 && interrupt_requested()) {
        interrupted = true;
        break;
      }
      state = HOST_VIEW(VEHICLE_STATE_COUNT, 1, rows > 0 ? in + row * VEHICLE_STATE_COUNT : zeros, HOST_DOUBLE, false);
      for (int k = 0; k < 2; ++k)
        drive[k] = inputs[k].per_row ? HOST_VIEW(1, 1, inputs[k].rows.data() + row, HOST_DOUBLE, false)
                                     : inputs[k].arg.array;
      mxArray *plhs[1] = {nullptr};
      outcome = HOST_RUN(velo_mex_velostep, 1, plhs, 5, prhs);
      if (outcome.failed) break;
      if (rows > 0) std::memcpy(out + row * VEHICLE_STATE_COUNT, plhs[0]->data, sizeof zeros);
      HOST_FREE_ARRAY(plhs[0]);
    }
  }
  if (armed) disarm_interrupt();
  if (interrupted) raise_interrupt();
  if (outcome.failed) raise_outcome("velostep", outcome, rows > 0 ? " (row " + std::to_string(row) + " of X)" : "");
  return std::move(result);
}

/* velostep over one state, or over every row of an (n, 7) array. */
py::object velostep(py::handle X, py::handle P, py::handle u1, py::handle u2, py::handle T) {
  if (py::isinstance<py::array>(X)) {
    py::array states = py::reinterpret_borrow<py::array>(X);
    const char kind = states.dtype().kind();
    if (states.ndim() == 2 && states.shape(1) == VEHICLE_STATE_COUNT && (kind == 'f' || kind == 'i' || kind == 'u'))
      return velostep_batch(states, P, u1, u2, T);
  }
  return velostep_single(X, P, u1, u2, T);
}

py::tuple rangepair(py::handle x, py::handle y, py::handle theta, py::handle walls, py::handle arcs,
                    py::handle range_limit, py::handle spacing, py::handle reach) {
  OUTPUT out[3] = {own(nullptr), own(nullptr), own(nullptr)};
  call("rangepair", velo_mex_rangepair, {x, y, theta, walls, arcs, range_limit, spacing, reach}, 3, out);
  return py::make_tuple(scalar_of(out[0]), scalar_of(out[1]), scalar_of(out[2]) != 0.0);
}

double lut_lookup(py::handle lut, py::handle gama, py::handle teta, py::handle gama_max, py::handle teta_max) {
  OUTPUT out[1] = {own(nullptr)};
  call("lut_lookup", velo_mex_lut_lookup, {lut, gama, teta, gama_max, teta_max}, 1, out);
  return scalar_of(out[0]);
}

/* Runs a long call (the loop, the batch) of function's gateway on any
** number of Python arguments (the gateway refuses another count itself),
** without the interpreter's lock and with Ctrl-C armed; nlhs outputs, owned
** by the caller. */
void call_long(const char *function, HOST_GATEWAY gateway, const py::args &args, int nlhs, OUTPUT *outputs) {
  const size_t count = args.size();
  std::vector<HOST_ARGUMENT> host(count);
  std::vector<const mxArray *> prhs(count + 1, nullptr);
  for (size_t k = 0; k < count; ++k) {
    to_host(args[k], &host[k]);
    prhs[k] = &host[k].array;
  }
  std::vector<mxArray *> plhs(size_t(nlhs), nullptr);
  const bool armed = arm_interrupt();
  const HOST_OUTCOME outcome = run_gateway(gateway, nlhs, plhs.data(), int(count), prhs.data(), true);
  if (armed) disarm_interrupt();
  if (outcome.failed && outcome.identifier == std::string(function) + ":interrupted") raise_interrupt();
  if (outcome.failed) raise_outcome(function, outcome);
  for (int k = 0; k < nlhs; ++k) outputs[k] = own(plhs[size_t(k)]);
}

py::tuple wall_loop(py::args args) {
  OUTPUT out[3] = {own(nullptr), own(nullptr), own(nullptr)};
  call_long("wall_loop", velo_mex_wall_loop, args, 3, out);
  py::array state_vector = vector_of(out[1]);
  py::dict stats_fields = dict_of(out[2]);
  return py::make_tuple(matrix_of(std::move(out[0])), state_vector, stats_fields);
}

py::tuple rangepair_noisy(py::args args) {
  if (args.size() != 10) throw py::type_error("_rangepair_noisy takes rangepair's 8 arguments, e_rear and e_front");
  const py::handle values[10] = {args[0], args[1], args[2], args[3], args[4],
                                 args[5], args[6], args[7], args[8], args[9]};
  OUTPUT out[3] = {own(nullptr), own(nullptr), own(nullptr)};
  call("rangepair_noisy", velo_mex_rangepair_noisy, values, 3, out);
  return py::make_tuple(scalar_of(out[0]), scalar_of(out[1]), scalar_of(out[2]) != 0.0);
}

/* Column e of a field of a struct of rows: a float for a row, an (m, 1)
** array of a copy of the column otherwise. */
py::object column_value(const mxArray *field, size_t e) {
  if (field->m == 1) return py::float_(field->data[e]);
  py::array_t<double, py::array::f_style> copy({py::ssize_t(field->m), py::ssize_t(1)});
  std::memcpy(copy.mutable_data(), field->data + e * field->m, field->m * sizeof(double));
  return std::move(copy);
}

/* The compiled batch: wall_batch's 8 inputs -> a list of one dict per run,
** its log and report with its column of every row of the statistics.
** Its threads never call the host; the caller's thread polls for Ctrl-C. */
py::list wall_batch(py::args args) {
  OUTPUT out[2] = {own(nullptr), own(nullptr)};
  call_long("wall_batch", velo_mex_wall_batch, args, 2, out);
  const mxArray *stats = out[1].get();
  py::list runs;
  for (size_t e = 0; e < out[0]->m * out[0]->n; ++e) {
    py::dict run = dict_of(out[0], e);
    for (size_t f = 0; f < stats->names.size(); ++f) run[stats->names[f].c_str()] = column_value(stats->fields[f], e);
    runs.append(run);
  }
  return runs;
}

/* The seeded normal draws of periods 0 .. periods - 1 of the run with seed
** seed: a (periods, NOISE_DRAWS) array, row n period n's. */
py::array seeded_normals(double seed, double periods) {
  const auto whole = [](double v) { return v >= 0 && v <= NOISE_LARGEST_COUNT && std::floor(v) == v; };
  if (!whole(seed) || !whole(periods))
    raise_error(value_error, "seeded_normals: seed and periods must be whole numbers from 0 to 2^53 - 1",
                "seeded_normals:input", "");
  const py::ssize_t rows = py::ssize_t(periods);
  py::array_t<double> draws({rows, py::ssize_t(NOISE_DRAWS)});
  double *out = draws.mutable_data();
  {
    py::gil_scoped_release unlocked;
    for (py::ssize_t n = 0; n < rows; ++n) NOISE_PERIOD_DRAWS(out + n * NOISE_DRAWS, uint64_t(seed), uint64_t(n));
  }
  return std::move(draws);
}

/* The body's contact check of the Python loop, run as a gateway so that its
** map is checked, and refused, as rangepair's is:
**   [kind, index] = body_contact (x, y, radius, Walls, Arcs)
** at the position (x, y): kind CONTACT_NONE, CONTACT_WALL or CONTACT_ARC,
** index the row of Walls or Arcs from 1 (0 without a contact), the same
** test as the compiled loop's (CONTACT_FIRST on the map as it loads it). */
const char *const kContactInputNames[5] = {"x", "y", "body_radius", "Walls", "Arcs"};
const MEX_GATEWAY kContactGateway = {"body_contact", 5, 5, 2, 2, kContactInputNames};

void contact_gateway(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kContactGateway, nlhs, nrhs, prhs);
  for (int input = 0; input < 3; ++input) MEX_CHECK_SCALAR(&inputs, input);
  RANGEPAIR_CHECK_MAP(&inputs, 3, RANGEPAIR_WALL_COLUMNS);
  RANGEPAIR_CHECK_MAP(&inputs, 4, RANGEPAIR_ARC_COLUMNS);
  RANGEPAIR_SENSOR_MAP map;
  RANGEPAIR_LOAD_WALLS(&map, mxGetPr(prhs[3]), mxGetM(prhs[3]));
  RANGEPAIR_LOAD_ARCS(&map, mxGetPr(prhs[4]), mxGetM(prhs[4]));
  CONTACT contact;
  CONTACT_FIRST(&contact, map.Walls, size_t(map.WallCount), map.Arcs, size_t(map.ArcCount), mxGetScalar(prhs[0]),
                mxGetScalar(prhs[1]), mxGetScalar(prhs[2]));
  plhs[0] = MEX_CREATE_DOUBLE_MATRIX("body_contact", 1, 1);
  *mxGetPr(plhs[0]) = double(contact.Kind);
  plhs[1] = MEX_CREATE_DOUBLE_MATRIX("body_contact", 1, 1);
  *mxGetPr(plhs[1]) = double(contact.Index);
}

/* -> (kind, index): kind 'wall', 'arc' or None, index from 1 (0: none). */
py::tuple body_contact(py::handle x, py::handle y, py::handle radius, py::handle walls, py::handle arcs) {
  OUTPUT out[2] = {own(nullptr), own(nullptr)};
  call("body_contact", contact_gateway, {x, y, radius, walls, arcs}, 2, out);
  const double kind = scalar_of(out[0]);
  py::object name = py::none();
  if (kind == CONTACT_WALL) name = py::str("wall");
  if (kind == CONTACT_ARC) name = py::str("arc");
  return py::make_tuple(name, int(scalar_of(out[1])));
}

/* FUZGRID's table as its LUT1.MAT gives it: each value rounded as the
** program writes it ("%f", six decimals, in the C locale whatever the
** process's locale) and read back as the nearest double, as Octave's
** load does. */
py::array fuzgrid_table(py::handle gama_max, py::handle teta_max, py::handle deltaw_max) {
  const py::handle values[3] = {gama_max, teta_max, deltaw_max};
  double scales[3];
  for (int k = 0; k < 3; ++k) {
    HOST_ARGUMENT arg;
    to_host(values[k], &arg);
    if (arg.array.cls != HOST_DOUBLE || arg.array.complex || arg.array.m * arg.array.n != 1)
      raise_error(type_error, "fuzgrid_table: each scale must be a real numeric scalar", "fuzgrid_table:input", "");
    scales[k] = arg.array.data[0];
  }
  enum { kGridPoints = 41 };
  py::array_t<double, py::array::f_style> table({py::ssize_t(kGridPoints), py::ssize_t(kGridPoints)});
  double *out = table.mutable_data();
  {
    py::gil_scoped_release unlocked;
    for (int r = 0; r < kGridPoints; ++r) {
      /* FUZGRID's grid value: index times 0.05, minus 1, times the scale. */
      const double Gama = (double(r) * 0.05 - 1.0) * scales[0];
      for (int c = 0; c < kGridPoints; ++c) {
        const double Teta = (double(c) * 0.05 - 1.0) * scales[1];
        const double value = FuzzyController(Gama, Teta, scales[0], scales[1], scales[2]);
        char text[400];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
        double parsed = value;
        std::from_chars(text, written.ptr, parsed);
        out[r + c * kGridPoints] = parsed;
      }
    }
  }
  return std::move(table);
}

/* The floor of the benchmarks: takes velostep's arguments, reads none of
** them and returns a new 7-element array, as velostep does. */
py::object empty_call(py::handle, py::handle, py::handle, py::handle, py::handle) {
  return py::array_t<double>(VEHICLE_STATE_COUNT);
}

PyObject *new_error(py::module_ &module, const char *name, PyObject *base, const char *doc) {
  const std::string qualified = std::string("velotoolkit.") + name;
  py::tuple bases = py::make_tuple(py::reinterpret_borrow<py::object>(module.attr("VeloError")),
                                   py::reinterpret_borrow<py::object>(base));
  PyObject *type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.attr(name) = py::reinterpret_steal<py::object>(type);
  return type;
}

} // namespace

PYBIND11_MODULE(_engine, module) {
  module.doc() = "The compiled engine of velotoolkit: the extensions' gateways and FUZGRID's table.";
  InitRules();
  MEX_INTERRUPT_HOOK = interrupt_requested;

  py::object base = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "velotoolkit.VeloError",
      "An error of velotoolkit: .identifier is the error's identifier as in Octave "
      "(\"<function>:<what>\"), .output what the engine printed before it ended the call.",
      PyExc_Exception, nullptr));
  if (!base) throw py::error_already_set();
  module.attr("VeloError") = base;
  value_error = new_error(module, "VeloValueError", PyExc_ValueError, "A value velotoolkit refuses (ValueError).");
  type_error = new_error(module, "VeloTypeError", PyExc_TypeError,
                         "An argument that is not real numbers where velotoolkit needs them (TypeError).");
  memory_error = new_error(module, "VeloMemoryError", PyExc_MemoryError, "An output no memory could be had for.");

  module.def("velostep", &velostep, py::arg("X"), py::arg("P"), py::arg("u1"), py::arg("u2"), py::arg("T"),
             R"doc(velostep(X, P, u1, u2, T) -> numpy.ndarray

Advances the robot's model by one sample period T (s): ten explicit Euler
sub-steps of T / 10, the same arithmetic as velostep in Octave, bit for bit.

X   the state: 7 numbers X1..X7 (x, y in m; heading in rad; the wheel speeds
    X4 (right), X5 (left) in m/s; the drive states X6, X7), any shape with at
    least 7 elements (the first 7 are read) -> a new array of shape (7,).
    Or an (n, 7) array, one state per row -> an (n, 7) array whose every row
    equals the single call on that row.
P   the 14 parameters (see the README's table), any shape.
u1, u2  drive inputs of the right and the left wheel, V: numbers; for an
    (n, 7) X also arrays of n numbers, one per row.
T   sample period, s.

Raises VeloTypeError / VeloValueError (identifier "velostep:input") for an
argument velostep refuses, VeloValueError ("velostep:numbra", message
"velostep: Aborting...", the library's report in .output) when the model
cannot be stepped (an exactly singular mass matrix).)doc");

  module.def("rangepair", &rangepair, py::arg("x"), py::arg("y"), py::arg("theta"), py::arg("walls"),
             py::arg("arcs"), py::arg("range_limit"), py::arg("spacing"), py::arg("reach"),
             R"doc(rangepair(x, y, theta, walls, arcs, range_limit, spacing, reach) -> (Range, Angle, Valid)

The pair of range sensors of the robot at (x, y) (m) with heading theta
(rad) against a map, as rangepair in Octave, bit for bit.

walls   (N, 4) array, one wall per row: Xa, Ya, Xb, Yb (m); N <= 20; a
        1-D array of 4 numbers is one wall; an empty array is no wall.
arcs    (M, 5) array, one arc per row: Xc, Yc, Radius (m), AngleFrom,
        AngleTo (rad, counter-clockwise); M <= 20.
range_limit  a |Range| at or above it is not valid, m.
spacing distance between the sensors along the heading, m.
reach   how far each beam reaches to either side, m.

Returns Range (m, positive for a surface on the left; NaN when a sensor saw
nothing), Angle (rad) and Valid (bool).  Errors: "rangepair:input".)doc");

  module.def("lut_lookup", &lut_lookup, py::arg("lut"), py::arg("gama"), py::arg("teta"), py::arg("gama_max"),
             py::arg("teta_max"),
             R"doc(lut_lookup(lut, gama, teta, gama_max, teta_max) -> float

Reads a FUZGRID table by bilinear interpolation, as lut_lookup in Octave,
bit for bit.

lut     the table, (n + 1, at least n + 1) with n + 1 >= 2 (FUZGRID's is
        41 x 41): row r for gama = (r / n * 2 - 1) * gama_max, column c for
        teta = (c / n * 2 - 1) * teta_max.
gama, teta  the point (for the controller: Range - d_set in m, Angle in rad).
gama_max, teta_max  the scales the table spans.
A point outside the grid is clamped to its edge.  Errors: "lut_lookup:input".)doc");

  module.def("fuzgrid_table", &fuzgrid_table, py::arg("gama_max"), py::arg("teta_max"), py::arg("deltaw_max"),
             R"doc(fuzgrid_table(gama_max, teta_max, deltaw_max) -> numpy.ndarray of shape (41, 41)

The fuzzy steering controller tabulated on FUZGRID's 41 x 41 grid, computed
in this process: the same numbers as the LUT1.MAT that FUZGRID writes for
these scales (each value rounded to six decimals, as the file holds it).
Row r is gama = (r * 0.05 - 1) * gama_max (m), column c teta = (c * 0.05 - 1)
* teta_max (rad); the values are in the unit of deltaw_max (V).
Raises VeloTypeError ("fuzgrid_table:input") for a scale that is not one
real number.)doc");

  module.def("_wall_loop", &wall_loop,
             "The compiled loop (wall_loop's 16 to 20 inputs, in its order) -> (log of shape (rows, 14), final "
             "state, stats dict). "
             "velotoolkit.wall_following is the function to call.");
  module.def("_rangepair_noisy", &rangepair_noisy,
             "rangepair's measurement with e_rear and e_front added to the two sensors' readings before the pair "
             "forms Range and Angle: (x, y, theta, walls, arcs, range_limit, spacing, reach, e_rear, e_front) -> "
             "(Range, Angle, Valid).");
  module.def("_wall_batch", &wall_batch,
             "The compiled batch (wall_batch's 8 inputs, in its order) -> one dict per run. "
             "velotoolkit.wall_following_batch is the function to call.");
  module.def("_seeded_normals", &seeded_normals, py::arg("seed"), py::arg("periods"),
             "The four standard normal draws (rear sensor, front sensor, u1, u2) of each period 0 .. periods - 1 "
             "of the run with this seed -> a (periods, 4) array.");
  module.def("_body_contact", &body_contact, py::arg("x"), py::arg("y"), py::arg("body_radius"), py::arg("walls"),
             py::arg("arcs"),
             "The compiled loop's contact check at one position -> (kind: 'wall', 'arc' or None, index from 1; "
             "0 without a contact): the first wall, then arc, within body_radius of (x, y).");
  module.def("_empty_call", &empty_call, py::arg("X"), py::arg("P"), py::arg("u1"), py::arg("u2"), py::arg("T"),
             "Takes velostep's arguments, does nothing and returns a new array of 7 numbers: the benchmarks' floor.");
}
