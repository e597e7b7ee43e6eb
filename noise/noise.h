/*
** noise.h -- seeded Gaussian noise that depends only on a seed and a
** period: the same draws on every thread, process, host and platform.
**
** The generator is counter-based: a draw is a pure function of (seed,
** period, stream), with no state carried from one draw to the next, so
** runs may be made in any order and on any number of threads.  The
** uniform bits come from Philox4x32-10 (four 32-bit words per call, ten
** rounds), whose published known-answer vectors the tests check.  They
** become normal draws by the Box-Muller transform, written out here with
** its own logarithm, sine and cosine, so that no result depends on the C
** library's mathematics functions: every operation is one IEEE double
** operation (+, -, *, /, sqrt) in the order the code gives, and the
** toolkit's Octave function seeded_normals repeats them to the last bit.
**
** Period n of a run with seed s draws four standard normal numbers:
**   stream 0: the two sensors' readings (the rear sensor first),
**   stream 1: the two wheel inputs (u1, then u2);
** each stream is one Philox call with key (s mod 2^32, floor (s / 2^32))
** and counter (n mod 2^32, floor (n / 2^32), stream, 0), whose four words
** give two uniforms and so two normal numbers.
*/
#ifndef NOISE_NOISE_H
#define NOISE_NOISE_H

#include <cstdint>

/* Largest seed and period: both are whole doubles in the toolkit's hosts. */
#define NOISE_LARGEST_COUNT 9007199254740991.0 /* 2^53 - 1 */

/* Indices into the four draws of one period. */
enum { NOISE_REAR_SENSOR, NOISE_FRONT_SENSOR, NOISE_WHEEL_U1, NOISE_WHEEL_U2, NOISE_DRAWS };

/* NOISE_PHILOX4X32 writes Philox4x32-10 of the counter under the key into
** out (out may not alias counter). */
void NOISE_PHILOX4X32(uint32_t out[4], const uint32_t counter[4], const uint32_t key[2]);

/* NOISE_UNIFORM maps 52 bits of two words to (k + 0.5) / 2^52, k the top 52
** bits of hi:lo: exact, strictly between 0 and 1. */
double NOISE_UNIFORM(uint32_t hi, uint32_t lo);

/* NOISE_LOG is the natural logarithm of a positive finite x, to about one
** unit in the last place, by the code's own operations. */
double NOISE_LOG(double x);

/* NOISE_COS_SIN_TURNS writes cos (2 pi t) and sin (2 pi t) for t in [0, 1),
** by the code's own operations. */
void NOISE_COS_SIN_TURNS(double t, double *pCos, double *pSin);

/* NOISE_NORMAL_PAIR turns one Philox block into two standard normal
** numbers (Box-Muller: u1 from words 0 and 1, u2 from words 2 and 3). */
void NOISE_NORMAL_PAIR(double out[2], const uint32_t block[4]);

/* NOISE_PERIOD_DRAWS writes the NOISE_DRAWS standard normal numbers of
** period `period` (counted from 0) of the run with seed `seed`; both are
** whole numbers from 0 to NOISE_LARGEST_COUNT. */
void NOISE_PERIOD_DRAWS(double draws[NOISE_DRAWS], uint64_t seed, uint64_t period);

#endif /* NOISE_NOISE_H */
