/*
** noise_draws.cpp -- prints the four draws of each (seed, period) pair
** given on the command line as 16-digit hexadecimal bit patterns, one
** line per pair: noise_draws SEED PERIOD [SEED PERIOD ...].
*/
#include "noise/noise.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: noise_draws SEED PERIOD [SEED PERIOD ...]\n");
    return 2;
  }
  for (int k = 1; k + 1 < argc; k += 2) {
    const uint64_t seed = std::strtoull(argv[k], nullptr, 10);
    const uint64_t period = std::strtoull(argv[k + 1], nullptr, 10);
    double draws[NOISE_DRAWS];
    NOISE_PERIOD_DRAWS(draws, seed, period);
    for (double d : draws) {
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      std::printf("%016" PRIx64 "%s", bits, &d == &draws[NOISE_DRAWS - 1] ? "\n" : " ");
    }
  }
  return 0;
}
