/*
** counter_generator.cpp -- Philox4x32-10: a keyed bijection of 128-bit
** counters, ten rounds of two 32 x 32 -> 64-bit products with the key
** bumped by two Weyl constants between rounds.
*/
#include "noise/noise.h"

namespace {

const uint32_t kMultiplier0 = 0xD2511F53u;
const uint32_t kMultiplier1 = 0xCD9E8D57u;
const uint32_t kWeyl0 = 0x9E3779B9u;
const uint32_t kWeyl1 = 0xBB67AE85u;
const int kRounds = 10;

void multiply_high_low(uint32_t a, uint32_t b, uint32_t *pHigh, uint32_t *pLow) {
  const uint64_t product = uint64_t(a) * uint64_t(b);
  *pHigh = uint32_t(product >> 32);
  *pLow = uint32_t(product);
}

void philox_round(uint32_t ctr[4], const uint32_t key[2]) {
  uint32_t hi0, lo0, hi1, lo1;
  multiply_high_low(kMultiplier0, ctr[0], &hi0, &lo0);
  multiply_high_low(kMultiplier1, ctr[2], &hi1, &lo1);
  const uint32_t next[4] = {hi1 ^ ctr[1] ^ key[0], lo1, hi0 ^ ctr[3] ^ key[1], lo0};
  for (int k = 0; k < 4; ++k) ctr[k] = next[k];
}

} // namespace

void NOISE_PHILOX4X32(uint32_t out[4], const uint32_t counter[4], const uint32_t key[2]) {
  uint32_t round_key[2] = {key[0], key[1]};
  for (int k = 0; k < 4; ++k) out[k] = counter[k];
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) {
      round_key[0] += kWeyl0; /* modulo 2^32 */
      round_key[1] += kWeyl1;
    }
    philox_round(out, round_key);
  }
}
