/*
** fuzz_input.cpp -- decoding a fuzzer's bytes into one gateway call.
*/
#include "tests/fuzz/fuzz_input.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

/* Values at which floating-point code tends to go wrong. */
const double SPECIAL_VALUES[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 10.0, 20.0, 1e-12, -1e-12, 1e-16,
    3.141592653589793, -3.141592653589793, 1.5707963267948966, 6.283185307179586,
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::signaling_NaN(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN,
    std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
    1e16, -1e16, 1e154, 1e308, 2147483648.0, -2147483649.0, 9.223372036854775807e18,
    DBL_EPSILON, 1.0 + DBL_EPSILON, 0.1, 1e-300};
// 38 entries, so the 64 selectors below 0x40 reach every one; selectors 38 to 63 wrap round to
// entries 0 to 25.
const size_t SPECIAL_COUNT = sizeof SPECIAL_VALUES / sizeof SPECIAL_VALUES[0];

/* Form bytes at and above this describe an odd array. */
const uint8_t ODD_FORM = 0xC0;

/* Limits of an odd array's own shape. */
const size_t ODD_ROWS = 32;
const size_t ODD_COLUMNS = 12;

/* The shape a form byte below ODD_FORM gives the natural shape. */
void natural_shape(uint8_t form, const FUZZ_SHAPE &shape, size_t *rows, size_t *columns) {
  *rows = shape.rows_vary ? size_t(form & 0x1F) : shape.rows;
  *columns = shape.columns + ((form & 0x20) != 0 ? 1 : 0);
  // The swap comes after the extra column is added: form 0x63 on a map of 4 columns gives 3 x 5,
  // then 5 x 3.
  if ((form & 0x40) != 0) {
    size_t swap = *rows;
    *rows = *columns;
    *columns = swap;
  }
}

/* One input: its form, then its elements. */
MexValue decode_array(FUZZ_BYTES *bytes, const FUZZ_SHAPE &shape) {
  const uint8_t form = FUZZ_BYTE(bytes);
  MexValue value;
  if (form < ODD_FORM) {
    natural_shape(form, shape, &value.m, &value.n);
  } else {
    const int cls = form & 0x07;
    // Values 0 to 6 are cast as they are, so the numbering of MexClass decides which class a form
    // byte gives.
    value.cls = cls == 7 ? MEX_DOUBLE : MexClass(cls);
    value.complex = (form & 0x08) != 0;
    value.sparse = (form & 0x10) != 0;
    if ((form & 0x20) != 0) {
      // Rows are read before columns, giving at most 31 x 11; either may be 0, which leaves an
      // empty array.
      value.m = FUZZ_BYTE(bytes) % ODD_ROWS;
      value.n = FUZZ_BYTE(bytes) % ODD_COLUMNS;
    } else {
      // A varying shape takes a fixed 3 rows here, because the low form bits already hold the
      // class and flags.
      value.m = shape.rows_vary ? 3 : shape.rows;
      value.n = shape.columns;
    }
  }
  /* Exactly m * n elements, so that a read past the array is a read past
  ** a heap block of its own. */
  value.re.resize(value.m * value.n);
  for (double &element : value.re) element = FUZZ_NUMBER(bytes);
  return value;
}

/* A count byte: v % modulus, or the gateway's own count above largest. */
int decode_count(FUZZ_BYTES *bytes, int modulus, int largest, int own) {
  // With modulus 16 and largest 10, bytes 0 to 10 stand for themselves and 11 to 15 give own, so
  // the right count comes up more often than any other.
  const int v = FUZZ_BYTE(bytes) % modulus;
  return v <= largest ? v : own;
}

/* text ends with suffix. */
bool ends_with(const std::string &text, const char *suffix) {
  const size_t length = std::strlen(suffix);
  // The size test must come first: for a text shorter than the suffix the unsigned subtraction
  // would wrap.
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

uint8_t FUZZ_BYTE(FUZZ_BYTES *bytes) {
  const uint8_t byte = bytes->position < bytes->size ? bytes->data[bytes->position] : 0;
  ++bytes->position;
  return byte;
}

double FUZZ_NUMBER(FUZZ_BYTES *bytes) {
  const uint8_t selector = FUZZ_BYTE(bytes);
  if (selector < 0x40) return SPECIAL_VALUES[selector % SPECIAL_COUNT];
  // Selectors 0x40 to 0xBF give -8.0 to 7.875 in steps of 1/8.
  if (selector < 0xC0) return (double(selector) - 128.0) / 8.0;
  uint8_t bits[sizeof(double)];
  // The bytes are taken in the machine's own byte order; those missing at the end of the input
  // read as 0.
  for (uint8_t &b : bits) b = FUZZ_BYTE(bytes);
  double number;
  std::memcpy(&number, bits, sizeof number);
  return number;
}

FUZZ_CALL FUZZ_DECODE_CALL(FUZZ_BYTES *bytes, const FUZZ_SHAPE *shapes, int inputs, int outputs) {
  FUZZ_CALL call;
  // Both counts are read before any array, so the order of these reads is part of the input
  // layout: changing it gives every stored input another meaning.
  const int input_count = decode_count(bytes, 16, 10, inputs);
  call.outputs = decode_count(bytes, 8, 4, outputs);
  const FUZZ_SHAPE scalar = {1, 1, false};
  // The test on i keeps shapes from being read past its end when input_count exceeds inputs.
  for (int i = 0; i < input_count; ++i) call.inputs.push_back(decode_array(bytes, i < inputs ? shapes[i] : scalar));
  return call;
}

// The shape is not looked at: an empty array passes, so callers test for elements themselves.
bool FUZZ_IS_PLAIN_DOUBLE(const MexValue &value) {
  return value.cls == MEX_DOUBLE && !value.complex && !value.sparse;
}

bool FUZZ_ENDED_BY_LIBRARY_REPORT(const MexCallResult &result, const char *extension) {
  return result.failed && result.error == "Aborting..." && result.identifier == std::string(extension) + ":numbra" &&
         (result.printed.find("\n*** Warning (") != std::string::npos ||
          result.printed.find("\n*** Error (") != std::string::npos);
}

void FUZZ_REQUIRE(bool holds, const char *what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz target: %s\n", what);
  // The abort is what libFuzzer records as a crash, and unlike an assert it stays in builds with
  // NDEBUG.
  std::abort();
}

bool FUZZ_COUNTS_DECIDED(const FUZZ_CALL &call, const MexCallResult &result, int inputs, int outputs,
                         const char *input_message, const char *output_message) {
  if (int(call.inputs.size()) != inputs) {
    FUZZ_REQUIRE(result.error == input_message && ends_with(result.identifier, ":nargin"),
                 "a wrong input count got another end");
    return true;
  }
  // Too few outputs count as wrong too, so a gateway that accepts a range of output counts cannot
  // be judged here.
  if (call.outputs != outputs) {
    FUZZ_REQUIRE(result.error == output_message && ends_with(result.identifier, ":nargout"),
                 "a wrong output count got another end");
    return true;
  }
  return false;
}
