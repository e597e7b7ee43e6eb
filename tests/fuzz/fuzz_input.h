/*
** fuzz_input.h -- turning a fuzzer's bytes into the inputs of one gateway
** call through the standalone host.
**
** The bytes are read front to back; once they run out every further byte
** reads as 0, so every byte string decodes to exactly one call and a short
** string is a call with small, plain inputs.
**
** It also holds what every fuzz target uses: the stop on a broken rule.
**
** Layout (one byte each unless said):
**   input count    v % 16; values 11 to 15 give the gateway's own count
**   output count   v % 8; values 5 to 7 give the gateway's own count
**   per input, a form byte F:
**     F < 0xC0     a real full double of the position's natural shape:
**                  bits 0-4 the rows where the natural shape lets the rows
**                  vary (the maps), bit 5 one column more, bit 6 the shape
**                  transposed
**     F >= 0xC0    an odd array: bits 0-2 the class (7: double), bit 3
**                  complex, bit 4 sparse; bit 5 set: rows and columns from
**                  the next two bytes (% 32, % 12), else the natural shape
**   then the elements of that input, column-major, one number each:
**     a selector byte s: s < 0x40 one of the special values (zeros, signs,
**     NaN, infinities, denormals, the largest and smallest doubles, angles
**     near multiples of pi, ...); s < 0xC0 the small number (s - 0x80) / 8,
**     so that maps of walls and arcs near the vehicle are easy to reach;
**     otherwise the next 8 bytes as the bits of a double.
*/
#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

#include "mexhost/standalone/standalone_host.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/* The bytes of one input and how far they have been read. */
struct FUZZ_BYTES {
  const uint8_t *data; /* the fuzzer's bytes */
  size_t size;         /* their number */
  size_t position;     /* bytes read so far; may pass size (reads give 0 then) */
};

/* The natural shape of an input position of a gateway. */
struct FUZZ_SHAPE {
  size_t rows;       /* rows, when they do not vary */
  size_t columns;    /* columns */
  bool rows_vary;    /* the rows come from the form byte (a map of walls or arcs) */
};

/* The call a byte string describes. */
struct FUZZ_CALL {
  std::vector<MexValue> inputs; /* in order; as many as the input count says */
  int outputs;                  /* output slots requested */
};

/* FUZZ_BYTE: the next byte, or 0 once the bytes have run out. */
uint8_t FUZZ_BYTE(FUZZ_BYTES *bytes);

/* FUZZ_NUMBER: the next number, as laid out above. */
double FUZZ_NUMBER(FUZZ_BYTES *bytes);

/*
** FUZZ_DECODE_CALL decodes the whole call.
**   bytes    the fuzzer's bytes, read from position 0.
**   shapes   natural shape of every input position of the gateway;
**            inputs beyond them take a 1 x 1 shape.
**   inputs   the gateway's own input count (shapes holds as many).
**   outputs  the gateway's own output count.
*/
FUZZ_CALL FUZZ_DECODE_CALL(FUZZ_BYTES *bytes, const FUZZ_SHAPE *shapes, int inputs, int outputs);

/* FUZZ_COUNTS_DECIDED: true when the call had a wrong number of inputs or of
** outputs, after requiring that it then ended with the matching count
** message and identifier ("<name>:nargin", "<name>:nargout"; inputs are
** checked first); false when both counts were right and
** the call's ending is still to be judged. */
bool FUZZ_COUNTS_DECIDED(const FUZZ_CALL &call, const MexCallResult &result, int inputs, int outputs,
                         const char *input_message, const char *output_message);

/* FUZZ_REQUIRE: stops the fuzzer, naming what, when a call ended in a way
** no call may end (holds is false). */
void FUZZ_REQUIRE(bool holds, const char *what);

/* FUZZ_IS_PLAIN_DOUBLE: the value is a real, full double array. */
bool FUZZ_IS_PLAIN_DOUBLE(const MexValue &value);

/* FUZZ_ENDED_BY_LIBRARY_REPORT: the matrix library's report ended the call
** of extension (its "*** Warning" or "*** Error" text, then "Aborting..."
** as "<extension>:numbra"). */
bool FUZZ_ENDED_BY_LIBRARY_REPORT(const MexCallResult &result, const char *extension);

#endif /* FUZZ_INPUT_H */
