/*
** case_file.cpp -- the parser of case_file.h.  Numbers are read with
** strtod, which rounds correctly, so a number written to round-trip comes
** back with the same bits.
*/
#include "tests/contact/case_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

/* The numbers of one field, or false when it holds anything else. */
bool read_numbers(const std::string &field, std::vector<double> *numbers) {
  std::istringstream words(field);
  std::string word;
  // An empty or blank field gives no words and succeeds with no numbers, which is how a case
  // leaves out its walls or arcs.
  while (words >> word) {
    char *end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod must consume the whole word: "1.5x" stops at x and fails, and a word with no number
    // stops at its first character. "nan" and "inf" are accepted.
    if (*end != '\0') return false;
    numbers->push_back(value);
  }
  return true;
}

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // For "  arc 1 " first is 2 and the last non-space is at 6, so 5 characters are kept.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool read_case(const std::string &line, CONTACT_CASE *c) {
  std::vector<std::string> fields;
  std::istringstream parts(line);
  std::string field;
  while (std::getline(parts, field, '|')) fields.push_back(field);
  // getline yields no field after a final bar, so a line ending right at its fourth bar has only
  // four fields and is rejected.
  if (fields.size() != 5) return false;
  std::vector<double> point, walls, arcs;
  // The numeric fields are all checked before c is first written, so a rejected line leaves it
  // untouched.
  if (!read_numbers(fields[1], &point) || point.size() != 3) return false;
  if (!read_numbers(fields[2], &walls) || walls.size() % 4 != 0) return false;
  if (!read_numbers(fields[3], &arcs) || arcs.size() % 5 != 0) return false;
  c->Name = trimmed(fields[0]);
  c->X = point[0];
  c->Y = point[1];
  c->Radius = point[2];
  for (size_t i = 0; i < walls.size(); i += 4) {
    SEGMENT wall;
    SEGMENT_FROM_POINTS(&wall, walls[i], walls[i + 1], walls[i + 2], walls[i + 3]);
    c->Walls.push_back(wall);
  }
  for (size_t k = 0; k < arcs.size(); k += 5)
    c->Arcs.push_back(ARC{arcs[k], arcs[k + 1], arcs[k + 2], arcs[k + 3], arcs[k + 4]});
  c->Expected = trimmed(fields[4]);
  return true;
}

}  // namespace

bool READ_CONTACT_CASES(const char *path, std::vector<CONTACT_CASE> *cases, std::string *error) {
  std::ifstream file(path);
  if (!file) {
    *error = std::string("cannot read ") + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    // Counted before the skip below, so that the number in the error message is the line's place
    // in the file, comments included.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // Must be new for each line, because read_case appends to Walls and Arcs without clearing
    // them.
    CONTACT_CASE c;
    if (!read_case(line, &c)) {
      *error = std::string(path) + ":" + std::to_string(number) + ": not a case";
      // The cases read before the bad line remain in cases.
      return false;
    }
    cases->push_back(c);
  }
  return true;
}
