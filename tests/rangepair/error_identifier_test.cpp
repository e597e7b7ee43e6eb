// Each error of rangepair carries its identifier beside the unchanged text:
// rangepair:nargin, rangepair:nargout and rangepair:input.
#include "standalone_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Eight inputs that pass every check, in the order x, y, theta, Walls, Arcs, RangeLimit, Spacing,
// Reach, so a case that spoils one of them can be refused for that one alone.
std::vector<MexValue> good_inputs() {
  return {mex_scalar(0),     mex_scalar(0),   mex_scalar(0),  mex_rows(1, 4, {-10, 2, 10, 2}),
          mex_empty(),       mex_scalar(3),   mex_scalar(0.5), mex_scalar(5)};
}

// Puts value in place of one good input. The index counts from 0 while the messages count from 1:
// with_input(3, ...) spoils the input reported as "A entrada 4 (Walls)".
std::vector<MexValue> with_input(int input, const MexValue &value) {
  std::vector<MexValue> inputs = good_inputs();
  inputs[size_t(input)] = value;
  return inputs;
}

// Takes its argument by value, so the flag is set on a copy; the elements stay as they were and
// only the flag can cause the refusal.
MexValue complex_value(MexValue v) {
  v.complex = true;
  return v;
}

} // namespace

TEST(RangepairErrorIdentifier, EachBadCallHasItsIdentifierAndText) {
  std::vector<MexValue> seven = good_inputs();
  seven.pop_back();
  // The row with seven inputs and one output breaks both counts and expects the nargin error,
  // which fixes the order of the two checks.
  const struct {
    const char *what;
    std::vector<MexValue> inputs;
    int nout;
    const char *identifier;
    const char *message;
  } cases[] = {
      {"seven inputs", seven, 3, "rangepair:nargin", "Sao necessarias 8 variaves de entrada."},
      {"seven inputs, one output", seven, 1, "rangepair:nargin", "Sao necessarias 8 variaves de entrada."},
      {"one output", good_inputs(), 1, "rangepair:nargout", "Sao necessarias 3 variaves de saida."},
      {"four outputs", good_inputs(), 4, "rangepair:nargout", "Sao necessarias 3 variaves de saida."},
      {"a complex x", with_input(0, complex_value(mex_scalar(1))), 3, "rangepair:input",
       "A entrada 1 (x) deve ser double, real e nao esparsa."},
      {"walls of three columns", with_input(3, mex_rows(1, 3, {0, 0, 1})), 3, "rangepair:input",
       "A entrada 4 (Walls) deve ter ao menos 4 colunas."},
      {"21 arcs", with_input(4, mex_matrix(21, 5, std::vector<double>(105, 1.0))), 3, "rangepair:input",
       "A entrada 5 (Arcs) deve ter no maximo 20 linhas."},
      {"an empty Reach", with_input(7, mex_empty(1, 0)), 3, "rangepair:input",
       "A entrada 8 (Reach) deve ter ao menos um elemento."},
  };
  for (const auto &c : cases) {
    const MexCallResult r = mex_call(mexFunction, c.inputs, c.nout);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.identifier, c.identifier) << c.what;
    EXPECT_EQ(r.error, c.message) << c.what;
    EXPECT_TRUE(r.outputs.empty()) << c.what;
  }
}
