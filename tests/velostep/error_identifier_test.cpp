// Each error of velostep carries its identifier beside the unchanged text:
// velostep:nargin, velostep:nargout, velostep:input, and velostep:numbra for
// a report of the matrix library.
#include "standalone_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the five inputs X, P, u1, u2 and T of a call that is meant to succeed, so a case that
// changes one of them fails for that reason alone. A replacement for params must keep 14 values,
// because the matrix is built as 14 x 1.
std::vector<MexValue> good_inputs(std::vector<double> params = {0.05, 0.05, 0.3, 0.02, 0.03, 0.03, 10.0, 0.001,
                                                                1.0, 0.01, 0.002, 0.001, 4.0, 0.3}) {
  return {mex_matrix(7, 1, {0.5, -0.2, 0.3, 1.2, 0.8, 0.05, 0.02}), mex_matrix(14, 1, params), mex_scalar(2.0),
          mex_scalar(0.5), mex_scalar(0.01)};
}

// The index counts from 0 while the messages count from 1: with_input(4, ...) replaces T, which
// the gateway reports as "A entrada 5 (T)".
std::vector<MexValue> with_input(int input, const MexValue &value) {
  std::vector<MexValue> inputs = good_inputs();
  inputs[size_t(input)] = value;
  return inputs;
}

// Changes just the class tag and leaves size and values alone, so 14 single parameters pass the
// size rule and can be refused only for their type.
MexValue single(MexValue v) {
  v.cls = MEX_SINGLE;
  return v;
}

} // namespace

// The row with six inputs and no output is wrong in both counts and expects the input message,
// which fixes the precedence. In the last row P1 and P10 are 0, which clears the first column of
// the mass matrix.
TEST(VelostepErrorIdentifier, EachBadCallHasItsIdentifierAndText) {
  std::vector<MexValue> four = good_inputs();
  four.pop_back();
  std::vector<MexValue> six = good_inputs();
  six.push_back(mex_scalar(1.0));
  const struct {
    const char *what;
    std::vector<MexValue> inputs;
    int nout;
    const char *identifier;
    const char *message;
  } cases[] = {
      {"four inputs", four, 1, "velostep:nargin", "Sao necessarias 5 variaves de entrada."},
      {"six inputs, no output", six, 0, "velostep:nargin", "Sao necessarias 5 variaves de entrada."},
      {"no input", {}, 1, "velostep:nargin", "Sao necessarias 5 variaves de entrada."},
      {"no output", good_inputs(), 0, "velostep:nargout", "E necessaria 1 variavel de saida."},
      {"two outputs", good_inputs(), 2, "velostep:nargout", "E necessaria 1 variavel de saida."},
      {"a short state", with_input(0, mex_matrix(6, 1, {1, 2, 3, 4, 5, 6})), 1, "velostep:input",
       "A entrada 1 (X) deve ter ao menos 7 elementos."},
      {"single parameters", with_input(1, single(mex_matrix(14, 1, std::vector<double>(14, 1.0)))), 1,
       "velostep:input", "A entrada 2 (P) deve ser double, real e nao esparsa."},
      {"an empty period", with_input(4, mex_empty()), 1, "velostep:input",
       "A entrada 5 (T) deve ter ao menos um elemento."},
      {"a singular mass matrix", good_inputs({0, 0.05, 0.3, 0.02, 0.03, 0.03, 10, 0.001, 1, 0, 0.002, 0.001, 4, 0.3}),
       1, "velostep:numbra", "Aborting..."},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
  // which row it was.
  for (const auto &c : cases) {
    const MexCallResult r = mex_call(mexFunction, c.inputs, c.nout);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.identifier, c.identifier) << c.what;
    EXPECT_EQ(r.error, c.message) << c.what;
    EXPECT_TRUE(r.outputs.empty()) << c.what;
  }
}
