/*
** matfile_peer.cpp -- the matrix library's side of the MAT-file exchange
** with GNU Octave.
**
**   matfile_peer write FILE.mat EXPECTED.txt
**       writes a fixed set of variables (seeded random numbers and values
**       whose bits are easily lost) with NUMBRA_WRITE_MATLABDATAFILE, and
**       lists them in EXPECTED.txt for the peer to compare against.
**   matfile_peer check FILE.mat EXPECTED.txt
**       reads every variable listed in EXPECTED.txt from FILE.mat with
**       NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH, the first one also with
**       NUMBRA_ALLOC_FROM_MATLABDATAFILE, and compares shapes and bits.
**   matfile_peer refuse FILE.mat NAME
**       searches FILE.mat for the complex variable NAME, which must be
**       refused with the library's message, and then opens the file again,
**       which must succeed: the refusal closed it.
**
** EXPECTED.txt has one line per variable, in file order:
**   name rows columns bits bits ...
** with each element's IEEE bits as 16 hexadecimal digits, column-major.
** Exit status 0 when everything matched, 1 otherwise (reasons on stderr).
*/
#include "numbra/numbra.h"
#include "mexhost/standalone/standalone_host.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* One variable as both sides see it. */
struct Variable {
  std::string name;            /* at most 15 characters when written by the library */
  int rows = 0;                /* number of rows */
  int cols = 0;                /* number of columns */
  std::vector<uint64_t> bits;  /* rows * cols IEEE bit patterns, column-major */
};

uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Variable make(const std::string &name, int rows, int cols, const std::vector<double> &column_major) {
  Variable v;
  v.name = name;
  v.rows = rows;
  v.cols = cols;
  for (double d : column_major) v.bits.push_back(bits_of(d));
  return v;
}

/* Numbers over the whole range of doubles, both signs, fixed seed. */
std::vector<double> wide_random(std::mt19937 &generator, int count) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-1070, 1020);
  std::vector<double> values;
  for (int e = 0; e < count; ++e) values.push_back(std::ldexp(mantissa(generator), exponent(generator)));
  return values;
}

std::vector<Variable> variables_to_write() {
  std::mt19937 generator(20240611u);
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> counting;
  for (int e = 1; e <= 9; ++e) counting.push_back(e / 7.0);
  return {
      make("a", 3, 4, wide_random(generator, 12)),
      make("specials", 2, 6,
           {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), from_bits(0x7FF840F440000000ull),
            from_bits(0xFFF8000000000001ull), std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::epsilon(), 0.1}),
      make("scalar", 1, 1, {-42.5}),
      make("row", 1, 9, counting),
      make("col", 9, 1, counting),
      make("fifteen_chars_x", 2, 2, {1.0, 2.0, 3.0, 4.0}),
      make("empty", 0, 3, {}),
      make("big", 40, 25, wide_random(generator, 1000)),
  };
}

void write_expected(const std::string &file, const std::vector<Variable> &variables) {
  std::ofstream out(file);
  for (const Variable &v : variables) {
    out << v.name << ' ' << v.rows << ' ' << v.cols;
    for (uint64_t b : v.bits) {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, b);
      out << ' ' << hex;
    }
    out << '\n';
  }
}

std::vector<Variable> read_expected(const std::string &file) {
  std::vector<Variable> variables;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Variable v;
    if (!(fields >> v.name >> v.rows >> v.cols)) continue;
    std::string hex;
    while (fields >> hex) v.bits.push_back(std::stoull(hex, nullptr, 16));
    variables.push_back(v);
  }
  return variables;
}

/* Writes the variables; returns the number of failures. */
int write_file(const std::string &file, const std::vector<Variable> &variables) {
  MexCallResult r = mex_run([&] {
    FILEIO_HANDLE h = NUMBRA_OPEN_WRITE_MATLABDATAFILE(file.c_str());
    for (const Variable &v : variables) {
      NUMBRA *m = NUMBRA_ALLOC(v.rows, v.cols);
      for (size_t e = 0; e < v.bits.size(); ++e) m->Data[e] = from_bits(v.bits[e]);
      NUMBRA_WRITE_MATLABDATAFILE(h, m, v.name.c_str());
      NUMBRA_FREE(m);
    }
    NUMBRA_CLOSE_MATLABDATAFILE(h);
  });
  if (!r.failed) return 0;
  std::fprintf(stderr, "writing %s failed:%s\n%s\n", file.c_str(), r.printed.c_str(), r.error.c_str());
  return 1;
}

/* Compares a matrix read back with what was expected; returns 1 on a difference. */
int differs(const char *how, const Variable &v, const NUMBRA *m) {
  if (m == nullptr) {
    std::fprintf(stderr, "%s %s: no matrix\n", how, v.name.c_str());
    return 1;
  }
  if (m->Nl != v.rows || m->Nc != v.cols || v.bits.size() != size_t(v.rows) * size_t(v.cols)) {
    std::fprintf(stderr, "%s %s: %d x %d, expected %d x %d\n", how, v.name.c_str(), m->Nl, m->Nc, v.rows, v.cols);
    return 1;
  }
  for (size_t e = 0; e < v.bits.size(); ++e)
    if (bits_of(m->Data[e]) != v.bits[e]) {
      std::fprintf(stderr, "%s %s: element %zu is %016" PRIx64 ", expected %016" PRIx64 "\n", how, v.name.c_str(), e,
                   bits_of(m->Data[e]), v.bits[e]);
      return 1;
    }
  return 0;
}

/* Reads every expected variable back; returns the number of failures. */
int check_file(const std::string &file, const std::vector<Variable> &expected) {
  if (expected.empty()) {
    std::fprintf(stderr, "nothing to compare\n");
    return 1;
  }
  int failures = 0;
  MexCallResult r = mex_run([&] {
    FILEIO_HANDLE h = NUMBRA_OPEN_READ_MATLABDATAFILE(file.c_str());
    NUMBRA *first = NUMBRA_ALLOC_FROM_MATLABDATAFILE(h);
    failures += differs("first variable", expected[0], first);
    if (first != nullptr) NUMBRA_FREE(first);
    for (const Variable &v : expected) {
      NUMBRA *m = NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, v.name.c_str());
      failures += differs("search", v, m);
      NUMBRA_FREE(m);
    }
    NUMBRA_CLOSE_MATLABDATAFILE(h);
  });
  if (r.failed) {
    std::fprintf(stderr, "reading %s failed:%s\n%s\n", file.c_str(), r.printed.c_str(), r.error.c_str());
    return failures + 1;
  }
  return failures;
}

/* Requires the search for the complex variable name to be refused, and the
** file to open again afterwards; returns the number of failures. */
int check_refusal(const std::string &file, const std::string &name) {
  const std::string expected = "\n*** Error (NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH): Variable <" + name +
                               "> has an imaginary part; only real matrices are read.\n";
  MexCallResult r = mex_run([&] {
    FILEIO_HANDLE h = NUMBRA_OPEN_READ_MATLABDATAFILE(file.c_str());
    NUMBRA_ALLOC_FROM_MATLABDATAFILE_SEARCH(h, name.c_str());
  });
  if (!r.failed || r.printed != expected) {
    std::fprintf(stderr, "searching %s in %s: %s, printed \"%s\"\n", name.c_str(), file.c_str(),
                 r.failed ? "failed" : "returned", r.printed.c_str());
    return 1;
  }
  MexCallResult again = mex_run([&] { NUMBRA_CLOSE_MATLABDATAFILE(NUMBRA_OPEN_READ_MATLABDATAFILE(file.c_str())); });
  if (again.failed) {
    std::fprintf(stderr, "%s does not open again after the refusal:%s\n", file.c_str(), again.printed.c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "refuse") == 0) return check_refusal(argv[2], argv[3]) == 0 ? 0 : 1;
  if (argc != 4 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
    std::fprintf(stderr, "usage: matfile_peer write|check FILE.mat EXPECTED.txt | refuse FILE.mat NAME\n");
    return 2;
  }
  if (std::strcmp(argv[1], "write") == 0) {
    std::vector<Variable> variables = variables_to_write();
    write_expected(argv[3], variables);
    return write_file(argv[2], variables) == 0 ? 0 : 1;
  }
  return check_file(argv[2], read_expected(argv[3])) == 0 ? 0 : 1;
}
