// The velostep gateway through the standalone host: argument counts and
// their precedence, how the state and the parameters are read and the new
// state returned, and the refusal of inputs it cannot read safely.
#include "mexhost/mexhost.h"
#include "tests/same_bits.h"
#include "velostep/model.h"
#include "numbra/numbra.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Zero-based storage of one-based names: index 2 is P3 = 0.3 and index 9 is P10 = 0.01. The tests
// that zero a parameter below rely on this order.
const std::vector<double> kParams = {0.05, 0.05, 0.3, 0.02, 0.03, 0.03, 10.0,
                                     0.001, 1.0, 0.01, 0.002, 0.001, 4.0, 0.3};
// The seven values all differ, and so do the wheel speeds X4 = 1.2 and X5 = 0.8, so reading a
// component from the wrong place changes the step.
const std::vector<double> kState = {0.5, -0.2, 0.3, 1.2, 0.8, 0.05, 0.02};

// Both count messages are compared with the gateway's text character by character, so a change of
// wording has to be made on both sides.
const char kInputCount[] = "Sao necessarias 5 variaves de entrada.";
const char kOutputCount[] = "E necessaria 1 variavel de saida.";

// The identifier that goes with each count message.
const char *CountIdentifier(const char *message) {
  // This compares addresses, not text. It works because the case table stores the kInputCount
  // pointer itself; a second array with the same words would be given the nargout identifier.
  return message == kInputCount ? "velostep:nargin" : "velostep:nargout";
}

// In call order X, P, u1, u2, T. Each caller gets its own vector and can spoil one element without
// affecting another test.
std::vector<MexValue> GoodInputs() {
  return {mex_matrix(7, 1, kState), mex_matrix(14, 1, kParams), mex_scalar(2.0), mex_scalar(0.5),
          mex_scalar(0.01)};
}

// The new state VEHICLE_STEP gives for the first 7 elements of X and the
// first 14 of P, in state order.
std::vector<double> StepOf(const std::vector<double> &X, const std::vector<double> &P, double u1, double u2,
                           double T) {
  VEHICLE_STATE state;
  VEHICLE_PARAMS params;
  // Filled by component number because the record declares its fields as X1 X2 X3 X6 X7 X4 X5; a
  // block copy of X would put the fourth element in X6.
  for (int k = 1; k <= 7; ++k) *VEHICLE_STATE_COMPONENT(&state, k) = X[k - 1];
  for (int k = 1; k <= 14; ++k) *VEHICLE_PARAMS_COMPONENT(&params, k) = P[k - 1];
  // mex_run turns a failing step into a result that can be tested. EXPECT is needed here, since
  // ASSERT cannot be used in a function that returns a value. The step works in place, so the new
  // state is read back from the same record.
  EXPECT_FALSE(mex_run([&] { VEHICLE_STEP(&state, &params, u1, u2, T); }).failed);
  std::vector<double> out;
  for (int k = 1; k <= 7; ++k) out.push_back(*VEHICLE_STATE_COMPONENT(&state, k));
  return out;
}

void ExpectSameBits(const std::vector<double> &got, const std::vector<double> &expected) {
  // Stops the loop from indexing past the shorter vector. A fatal failure leaves this helper only;
  // the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k)
    EXPECT_TRUE(SameBits(got[k], expected[k])) << "element " << k + 1 << ": " << got[k] << " vs " << expected[k];
}

// Changes the class tag of a copy and leaves its elements alone, so a 7-element state retagged as
// single still has enough elements and must be refused for its type.
MexValue WithClass(MexValue v, MexClass cls) {
  v.cls = cls;
  return v;
}
MexValue Complex(MexValue v) {
  v.complex = true;
  return v;
}
MexValue Sparse(MexValue v) {
  v.sparse = true;
  return v;
}

} // namespace

// ---- Counts ---------------------------------------------------------------------

TEST(VelostepGateway, CountsAreCheckedInputsFirst) {
  struct {
    int inputs, outputs;
    const char *message;
  } cases[] = {
      {4, 1, kInputCount}, {6, 1, kInputCount}, {0, 1, kInputCount},
      {4, 0, kInputCount}, {6, 2, kInputCount}, // wrong in both: the input message
      {5, 0, kOutputCount}, {5, 2, kOutputCount},
  };
  for (const auto &c : cases) {
    std::vector<MexValue> inputs = GoodInputs();
    // Cuts from the end or pads with valid scalars: 4 drops T, 6 adds a 1.0. The inputs that
    // remain are good, so the counts are the sole reason to refuse.
    inputs.resize(size_t(c.inputs), mex_scalar(1.0));
    MexCallResult r = mex_call(mexFunction, inputs, c.outputs);
    EXPECT_TRUE(r.failed) << c.inputs << " inputs, " << c.outputs << " outputs";
    EXPECT_EQ(r.error, c.message) << c.inputs << " inputs, " << c.outputs << " outputs";
    EXPECT_EQ(r.identifier, CountIdentifier(c.message)) << c.inputs << " inputs, " << c.outputs << " outputs";
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(r.printed, "");
  }
}

TEST(VelostepGateway, CountsComeBeforeTheInputChecks) {
  std::vector<MexValue> inputs = GoodInputs();
  // An empty X would draw an input error of its own, so getting a count message shows that the
  // counts were tested first.
  inputs[0] = mex_empty();
  EXPECT_EQ(mex_call(mexFunction, inputs, 0).error, kOutputCount);
  // Four inputs with one output: now the input count is wrong while X is still empty.
  inputs.pop_back();
  EXPECT_EQ(mex_call(mexFunction, inputs, 1).error, kInputCount);
}

// ---- Reading and returning --------------------------------------------------------

TEST(VelostepGateway, ReturnsTheModelStepAsA7x1Column) {
  MexCallResult r = mex_call(mexFunction, GoodInputs(), 1);
  ASSERT_FALSE(r.failed) << r.error;
  // Fatal, because the lines below index outputs[0].
  ASSERT_EQ(r.outputs.size(), 1u);
  EXPECT_EQ(r.outputs[0].m, 7u);
  EXPECT_EQ(r.outputs[0].n, 1u);
  EXPECT_EQ(r.outputs[0].cls, MEX_DOUBLE);
  EXPECT_FALSE(r.outputs[0].complex);
  ExpectSameBits(r.outputs[0].re, StepOf(kState, kParams, 2.0, 0.5, 0.01));
  EXPECT_EQ(r.printed, "");
  // Checked while r still holds its output, so the host must have released its own arrays by the
  // time the call returns.
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(VelostepGateway, ElementKOfTheResultIsComponentKOfTheState) {
  // With T = 0 every component comes back where it went in, whatever the
  // order of the record's fields.
  const std::vector<double> X = {1, 2, 3, 4, 5, 6, 7};
  std::vector<MexValue> inputs = GoodInputs();
  inputs[0] = mex_matrix(7, 1, X);
  // The sub-step is T / 10 = 0, so each finite rate adds nothing. Writing the result out in the
  // record's declared order would give 1 2 3 6 7 4 5. The same mix-up on the way in and out would
  // cancel here; the comparisons with StepOf cover that.
  inputs[4] = mex_scalar(0.0);
  MexCallResult r = mex_call(mexFunction, inputs, 1);
  ASSERT_FALSE(r.failed) << r.error;
  ExpectSameBits(r.outputs[0].re, X);
}

TEST(VelostepGateway, StateAsRowOrColumnGivesTheSameColumn) {
  const std::vector<double> expected = StepOf(kState, kParams, 2.0, 0.5, 0.01);
  const MexValue shapes[] = {mex_matrix(7, 1, kState), mex_matrix(1, 7, kState)};
  for (const MexValue &X : shapes) {
    std::vector<MexValue> inputs = GoodInputs();
    inputs[0] = X;
    inputs[1] = mex_matrix(1, 14, kParams);
    MexCallResult r = mex_call(mexFunction, inputs, 1);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.outputs[0].m, 7u);
    EXPECT_EQ(r.outputs[0].n, 1u);
    ExpectSameBits(r.outputs[0].re, expected);
  }
}

TEST(VelostepGateway, ReadsTheFirstElementsOfLongerArrays) {
  std::vector<double> longState = kState, longParams = kParams;
  longState.insert(longState.end(), {99.0, -99.0});
  longParams.push_back(1e9);
  // X has 9 elements and P has 15, and the scalars come as small rows and columns. The surplus
  // values are far from the real ones, so using one would show in the result.
  std::vector<MexValue> inputs = {mex_matrix(3, 3, longState), mex_matrix(15, 1, longParams),
                                  mex_matrix(1, 2, {2.0, 7.0}), mex_matrix(2, 1, {0.5, -7.0}),
                                  mex_matrix(1, 3, {0.01, 1.0, 2.0})};
  MexCallResult r = mex_call(mexFunction, inputs, 1);
  ASSERT_FALSE(r.failed) << r.error;
  ExpectSameBits(r.outputs[0].re, StepOf(kState, kParams, 2.0, 0.5, 0.01));
}

TEST(VelostepGateway, ZeroDivisorGivesNonFiniteStateNotAnError) {
  std::vector<double> P = kParams;
  // With P3 = 0 the entries of the mass matrix become infinite and its determinant inf - inf =
  // NaN. NaN does not compare below the singularity limit, so the step carries on. The heading
  // rate is then inf * 1.2 - inf * 0.8, also NaN.
  P[2] = 0.0; // P3, the distance between the wheels
  std::vector<MexValue> inputs = GoodInputs();
  inputs[1] = mex_matrix(14, 1, P);
  MexCallResult r = mex_call(mexFunction, inputs, 1);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_FALSE(std::isfinite(r.outputs[0].re[2])) << "the heading rate divides by P3";
}

TEST(VelostepGateway, SingularMassMatrixEndsTheCallWithoutOutput) {
  std::vector<double> P = kParams;
  P[0] = 0.0; // P1 and P10 zero: the first column of M is zero
  // Both zeros are needed: with P1 = 0 alone, P10 = 0.01 would stay on the diagonal and the matrix
  // could still be inverted.
  P[9] = 0.0;
  std::vector<MexValue> inputs = GoodInputs();
  inputs[1] = mex_matrix(14, 1, P);
  // A baseline rather than an assumed zero, so the loop measures just what its own calls leave
  // behind.
  const int live = NUMBRA_LIVE_RECORDS();
  // Many failing calls, as a long session makes them: nothing stays behind.
  for (int call = 0; call < 1000; ++call) {
    MexCallResult r = mex_call(mexFunction, inputs, 1);
    ASSERT_TRUE(r.failed);
    // The error text is general; the cause is in the printed output, so both are checked.
    EXPECT_EQ(r.error, "Aborting...");
    EXPECT_EQ(r.identifier, "velostep:numbra");
    EXPECT_NE(r.printed.find("in function NUMBRA_GAUSSJORDAN: Singular matrix"), std::string::npos) << r.printed;
    EXPECT_TRUE(r.outputs.empty());
    ASSERT_EQ(mex_live_arrays(), 0u) << "call " << call;
    ASSERT_EQ(NUMBRA_LIVE_RECORDS(), live) << "call " << call;
  }
}

// ---- Bad inputs ---------------------------------------------------------------------

TEST(VelostepGateway, RefusesInputsItCannotRead) {
  const MexValue state = mex_matrix(7, 1, kState);
  const MexValue params = mex_matrix(14, 1, kParams);
  // Each row spoils one input of an otherwise good call. The sizes sit just under the limits, 6
  // for X and 13 for P, and the 7 x 0 array shows that elements are counted, not rows.
  struct {
    int input; // counted from 0
    MexValue value;
    const char *message;
  } cases[] = {
      {0, mex_matrix(6, 1, {1, 2, 3, 4, 5, 6}), "A entrada 1 (X) deve ter ao menos 7 elementos."},
      {0, mex_matrix(1, 6, {1, 2, 3, 4, 5, 6}), "A entrada 1 (X) deve ter ao menos 7 elementos."},
      {0, mex_empty(), "A entrada 1 (X) deve ter ao menos 7 elementos."},
      {0, mex_empty(7, 0), "A entrada 1 (X) deve ter ao menos 7 elementos."},
      {0, Complex(state), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {0, Sparse(state), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {0, WithClass(state, MEX_SINGLE), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {0, WithClass(state, MEX_INT32), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {0, WithClass(state, MEX_CHAR), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {0, WithClass(mex_empty(1, 1), MEX_CELL), "A entrada 1 (X) deve ser double, real e nao esparsa."},
      {1, mex_matrix(13, 1, std::vector<double>(13, 1.0)), "A entrada 2 (P) deve ter ao menos 14 elementos."},
      {1, mex_scalar(1.0), "A entrada 2 (P) deve ter ao menos 14 elementos."},
      {1, WithClass(params, MEX_LOGICAL), "A entrada 2 (P) deve ser double, real e nao esparsa."},
      {1, WithClass(params, MEX_STRUCT), "A entrada 2 (P) deve ser double, real e nao esparsa."},
      {2, mex_empty(), "A entrada 3 (u1) deve ter ao menos um elemento."},
      {2, Complex(mex_scalar(1.0)), "A entrada 3 (u1) deve ser double, real e nao esparsa."},
      {3, mex_empty(1, 0), "A entrada 4 (u2) deve ter ao menos um elemento."},
      {3, WithClass(mex_scalar(1.0), MEX_LOGICAL), "A entrada 4 (u2) deve ser double, real e nao esparsa."},
      {4, mex_empty(0, 3), "A entrada 5 (T) deve ter ao menos um elemento."},
      {4, Sparse(mex_scalar(0.01)), "A entrada 5 (T) deve ser double, real e nao esparsa."},
      {4, WithClass(mex_scalar(0.01), MEX_CHAR), "A entrada 5 (T) deve ser double, real e nao esparsa."},
  };
  for (const auto &c : cases) {
    std::vector<MexValue> inputs = GoodInputs();
    inputs[size_t(c.input)] = c.value;
    MexCallResult r = mex_call(mexFunction, inputs, 1);
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
    // Size and type refusals share this identifier; the message alone tells them apart.
    EXPECT_EQ(r.identifier, "velostep:input") << c.message;
    EXPECT_TRUE(r.outputs.empty()) << c.message;
    EXPECT_EQ(r.printed, "") << c.message;
  }
}

TEST(VelostepGateway, TheFirstBadInputIsTheOneReported) {
  std::vector<MexValue> inputs = GoodInputs();
  // T, P and X are all bad at once, spoiled from last to first. Mending X then has to bring up P,
  // while T is still empty.
  inputs[4] = mex_empty();
  inputs[1] = mex_scalar(1.0);
  inputs[0] = mex_matrix(2, 1, {1.0, 2.0});
  EXPECT_EQ(mex_call(mexFunction, inputs, 1).error, "A entrada 1 (X) deve ter ao menos 7 elementos.");
  inputs[0] = mex_matrix(7, 1, kState);
  EXPECT_EQ(mex_call(mexFunction, inputs, 1).error, "A entrada 2 (P) deve ter ao menos 14 elementos.");
  // Type before size within one input.
  inputs[1] = Complex(mex_scalar(1.0));
  // P is now both complex and 13 elements short, and the type message must win.
  EXPECT_EQ(mex_call(mexFunction, inputs, 1).error, "A entrada 2 (P) deve ser double, real e nao esparsa.");
}
