/*
** case_file.h -- reading a file of contact cases (touching.cases has the
** format): one case a line, "name | x y radius | walls | arcs | expected",
** walls 4 numbers and arcs 5 numbers each, expected "none", "wall <row>"
** or "arc <row>"; lines starting with # and empty lines are skipped.  The
** walls become SEGMENT records as the world tables build them.
*/
#ifndef TESTS_CONTACT_CASE_FILE_H
#define TESTS_CONTACT_CASE_FILE_H

#include "rangepair/geometry.h"

#include <string>
#include <vector>

struct CONTACT_CASE {
  std::string Name;
  double X, Y, Radius;
  std::vector<SEGMENT> Walls;
  std::vector<ARC> Arcs;
  std::string Expected;
};

/* Reads every case of the file at path; false (with a reason in error)
** when the file cannot be read or a line is not in the format. */
bool READ_CONTACT_CASES(const char *path, std::vector<CONTACT_CASE> *cases, std::string *error);

#endif /* TESTS_CONTACT_CASE_FILE_H */
