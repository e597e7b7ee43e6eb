/*
** contact_cases.cpp -- CONTACT_FIRST over a file of cases (case_file.h),
** for the Octave test that compares body_contact.m with it: one line a
** case, "none 0 <clearance>", "wall <row> <clearance>" or "arc <row>
** <clearance>", the clearance as the 16 hexadecimal digits of its bits.
*/
#include "tests/contact/case_file.h"
#include "contact/contact.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: contact_cases CASE_FILE\n");
    return 2;
  }
  std::vector<CONTACT_CASE> cases;
  std::string error;
  if (!READ_CONTACT_CASES(argv[1], &cases, &error)) {
    std::fprintf(stderr, "contact_cases: %s\n", error.c_str());
    return 2;
  }
  const char *const kinds[] = {"none", "wall", "arc"};
  for (const CONTACT_CASE &c : cases) {
    CONTACT contact;
    CONTACT_FIRST(&contact, c.Walls.data(), c.Walls.size(), c.Arcs.data(), c.Arcs.size(), c.X, c.Y, c.Radius);
    uint64_t bits;
    std::memcpy(&bits, &contact.Clearance, sizeof bits);
    std::printf("%s %zu %016" PRIx64 "\n", kinds[contact.Kind], contact.Index, bits);
  }
  return 0;
}
