// The standalone host keeps the contract of a real host: mexErrMsgIdAndTxt
// and mexErrMsgTxt end the call, printing is captured, and every array of a
// call is freed.  MEX_END_CALL passes its identifier and text through as
// they are.
#include "mexhost/end_call.h"
#include "mexhost/input_checks.h"
#include "mexhost/standalone/standalone_host.h"

#include <gtest/gtest.h>

namespace {

// Prints the input count before checking it, so a refused call still has captured text to look at.
// The output takes the shape of the first input with each element doubled, which tells computed
// results apart from an input handed straight back.
void echo_first_input(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexPrintf("n=%d", nrhs);
  // mexErrMsgTxt does not return, so prhs[0] below is read only when there is an input.
  if (nrhs < 1) mexErrMsgTxt("need one input");
  plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
  double *out = mxGetPr(plhs[0]);
  for (size_t e = 0; e < mxGetNumberOfElements(prhs[0]); ++e) out[e] = 2.0 * mxGetPr(prhs[0])[e];
  (void)nlhs;
}

// Set only if mexErrMsgTxt comes back to its caller. Nothing resets it, so one such return would
// stay visible for the rest of the program.
bool reached_after_error = false;
void error_then_continue(int, mxArray *[], int, const mxArray *[]) {
  mexErrMsgTxt("stop");
  reached_after_error = true;
}

} // namespace

TEST(StandaloneHost, CallCopiesOutputsAndCapturesPrinting) {
  MexCallResult r = mex_call(echo_first_input, {mex_rows(2, 2, {1, 2, 3, 4})}, 1);
  // A fatal check, like the size check below: outputs[0] must not be indexed after a failed call.
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.printed, "n=1");
  ASSERT_EQ(r.outputs.size(), 1u);
  EXPECT_EQ(r.outputs[0].m, 2u);
  EXPECT_EQ(r.outputs[0].n, 2u);
  // mex_rows takes its values row by row while arrays are stored by column: 1 2 / 3 4 is held as
  // 1, 3, 2, 4, and doubling gives 2, 6, 4, 8.
  EXPECT_EQ(r.outputs[0].re, (std::vector<double>{2, 6, 4, 8}));
  // r still holds the output values here, so they must live outside the host's own arrays.
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(StandaloneHost, ErrorEndsTheCallAndFreesItsArrays) {
  MexCallResult r = mex_call(error_then_continue, {mex_scalar(1)}, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "stop");
  EXPECT_FALSE(reached_after_error);
  EXPECT_TRUE(r.outputs.empty());
  EXPECT_EQ(mex_live_arrays(), 0u);

  // A second call after a failed one starts afresh: its error is its own, not the earlier "stop",
  // and the text printed before the error is kept.
  r = mex_call(echo_first_input, {}, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed, "n=0");
  EXPECT_EQ(r.error, "need one input");
}

TEST(StandaloneHost, ScalarOfAnEmptyArrayIsZeroAndClassTagsAreSeen) {
  MexValue v = mex_empty(0, 4);
  MexValue c = mex_scalar(3);
  // Only the class tag changes; the value stays stored as it was. mxIsDouble must therefore answer
  // from the tag.
  c.cls = MEX_INT32;
  MexCallResult r = mex_call(
      [](int, mxArray *[], int, const mxArray *prhs[]) {
        mexPrintf("%g %d %d %d", mxGetScalar(prhs[0]), int(mxGetM(prhs[0])), int(mxIsDouble(prhs[0])),
                  int(mxIsDouble(prhs[1])));
      },
      {v, c}, 0);
  // In order: the scalar of the 0 x 4 array, its row count, its class test (double, 1) and the
  // class test of the array tagged int32 (0).
  EXPECT_EQ(r.printed, "0 0 1 0");
}

TEST(StandaloneHost, EndingACallKeepsItsIdentifierAndText) {
  const struct {
    const char *what;
    // A plain function pointer, so the lambdas in the table can capture nothing.
    void (*body)();
    const char *identifier;
    const char *text;
  } cases[] = {
      {"formatted", [] { mexErrMsgIdAndTxt("demo:input", "A entrada %d (%s) deve ser.", 2, "y"); }, "demo:input",
       "A entrada 2 (y) deve ser."},
      {"no identifier", [] { mexErrMsgTxt("stop"); }, "", "stop"},
      {"MEX_END_CALL", [] { MEX_END_CALL("demo:numbra", "Aborting..."); }, "demo:numbra", "Aborting..."},
      {"a '%' in the text is printed", [] { MEX_END_CALL("demo:input", "100% %d %s"); }, "demo:input", "100% %d %s"},
  };
  for (const auto &c : cases) {
    const MexCallResult r = mex_run(c.body);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.identifier, c.identifier) << c.what;
    // In the last case the text holds %d and %s with no arguments behind them; using it as a
    // format string would read arguments that were never passed.
    EXPECT_EQ(r.error, c.text) << c.what;
  }
}

// The count messages are composed from a gateway's counts: the texts the
// extensions print (velostep, lut_lookup, rangepair, wall_loop) and the
// text of a range of inputs, each with its identifier; a count inside the
// range passes both checks.
TEST(CountChecks, MessagesComeFromTheGatewaysCounts) {
  // Eighteen names, as many as the largest input count in the table; gateways with fewer inputs
  // share the same array.
  const char *const names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                               "k", "l", "m", "n", "o", "p", "q", "r"};
  // A gateway lists its name, fewest and most inputs, fewest and most outputs, then the input
  // names. Equal limits give "necessarias N", limits from 0 give "no maximo N", and other ranges
  // give "de A a B". A most of 1 gives the singular text even when the fewest is 0, as lut_lookup
  // shows.
  struct Case {
    MEX_GATEWAY gateway;
    int nlhs, nrhs;
    const char *identifier, *message;
  } cases[] = {
      {{"velostep", 5, 5, 1, 1, names}, 1, 4, "velostep:nargin", "Sao necessarias 5 variaves de entrada."},
      {{"velostep", 5, 5, 1, 1, names}, 0, 5, "velostep:nargout", "E necessaria 1 variavel de saida."},
      {{"velostep", 5, 5, 1, 1, names}, 2, 5, "velostep:nargout", "E necessaria 1 variavel de saida."},
      {{"lut_lookup", 5, 5, 0, 1, names}, 2, 5, "lut_lookup:nargout", "E necessaria 1 variavel de saida."},
      {{"rangepair", 8, 8, 3, 3, names}, 3, 9, "rangepair:nargin", "Sao necessarias 8 variaves de entrada."},
      {{"rangepair", 8, 8, 3, 3, names}, 2, 8, "rangepair:nargout", "Sao necessarias 3 variaves de saida."},
      {{"wall_loop", 16, 16, 0, 2, names}, 3, 16, "wall_loop:nargout", "Sao permitidas no maximo 2 variaves de saida."},
      {{"wall_loop", 16, 16, 0, 2, names}, 0, 15, "wall_loop:nargin", "Sao necessarias 16 variaves de entrada."},
      {{"wall_loop", 16, 18, 0, 3, names}, 1, 15, "wall_loop:nargin", "Sao necessarias de 16 a 18 variaves de entrada."},
      {{"wall_loop", 16, 18, 0, 3, names}, 1, 19, "wall_loop:nargin", "Sao necessarias de 16 a 18 variaves de entrada."},
      {{"wall_loop", 16, 18, 0, 3, names}, 4, 17, "wall_loop:nargout", "Sao permitidas no maximo 3 variaves de saida."},
      {{"one", 1, 1, 2, 4, names}, 1, 0, "one:nargin", "E necessaria 1 variavel de entrada."},
      {{"one", 1, 1, 2, 4, names}, 1, 1, "one:nargout", "Sao necessarias de 2 a 4 variaves de saida."},
      {{"many", 0, 3, 0, 2, names}, 0, 4, "many:nargin", "Sao permitidas no maximo 3 variaves de entrada."},
      {{"some", 2, 2, 1, 3, names}, 0, 2, "some:nargout", "Sao necessarias de 1 a 3 variaves de saida."},
  };
  for (const Case &c : cases) {
    // Inputs are judged before outputs: the gateway "one", called with 1 output and 0 inputs, has
    // both counts wrong and must end with the nargin identifier.
    MexCallResult r = mex_run([&] { MEX_CHECK_COUNTS(&c.gateway, c.nlhs, c.nrhs, nullptr); });
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.identifier, c.identifier) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
  // Every count at an edge of a range passes.
  const MEX_GATEWAY range = {"wall_loop", 16, 18, 0, 3, names};
  // Both limits are inclusive, so the four pairs of 16 or 18 inputs with 0 or 3 outputs must all
  // return normally.
  for (int nrhs : {16, 18})
    for (int nlhs : {0, 3}) EXPECT_FALSE(mex_run([&] { MEX_CHECK_COUNTS(&range, nlhs, nrhs, nullptr); }).failed);
}
