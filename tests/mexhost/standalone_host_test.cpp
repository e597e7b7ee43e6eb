// The standalone host keeps the contract of a real host: mexErrMsgIdAndTxt
// and mexErrMsgTxt end the call, printing is captured, and every array of a
// call is freed.  MEX_END_CALL passes its identifier and text through as
// they are.
#include "end_call.h"
#include "standalone_host.h"

#include <gtest/gtest.h>

namespace {

// Prints the input count before checking it, so a refused call still has text to capture, and
// returns each element doubled so that a result cannot be mistaken for the untouched input.
void echo_first_input(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  mexPrintf("n=%d", nrhs);
  // Must not return: with no inputs, the next line would read a prhs[0] that was not passed.
  if (nrhs < 1) mexErrMsgTxt("need one input");
  plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
  double *out = mxGetPr(plhs[0]);
  for (size_t e = 0; e < mxGetNumberOfElements(prhs[0]); ++e) out[e] = 2.0 * mxGetPr(prhs[0])[e];
  (void)nlhs;
}

// Becomes true only if mexErrMsgTxt returns to its caller, which would break the rule that an
// error ends the call.
bool reached_after_error = false;
void error_then_continue(int, mxArray *[], int, const mxArray *[]) {
  mexErrMsgTxt("stop");
  reached_after_error = true;
}

} // namespace

TEST(StandaloneHost, CallCopiesOutputsAndCapturesPrinting) {
  MexCallResult r = mex_call(echo_first_input, {mex_rows(2, 2, {1, 2, 3, 4})}, 1);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.printed, "n=1");
  ASSERT_EQ(r.outputs.size(), 1u);
  EXPECT_EQ(r.outputs[0].m, 2u);
  EXPECT_EQ(r.outputs[0].n, 2u);
  // mex_rows takes the numbers row by row while the elements are held column by column: rows {1,
  // 2} and {3, 4} are stored as 1, 3, 2, 4 and come back doubled as 2, 6, 4, 8.
  EXPECT_EQ(r.outputs[0].re, (std::vector<double>{2, 6, 4, 8}));
  EXPECT_EQ(mex_live_arrays(), 0u);
}

TEST(StandaloneHost, ErrorEndsTheCallAndFreesItsArrays) {
  MexCallResult r = mex_call(error_then_continue, {mex_scalar(1)}, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "stop");
  EXPECT_FALSE(reached_after_error);
  EXPECT_TRUE(r.outputs.empty());
  EXPECT_EQ(mex_live_arrays(), 0u);

  r = mex_call(echo_first_input, {}, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.printed, "n=0");
  EXPECT_EQ(r.error, "need one input");
}

TEST(StandaloneHost, ScalarOfAnEmptyArrayIsZeroAndClassTagsAreSeen) {
  MexValue v = mex_empty(0, 4);
  MexValue c = mex_scalar(3);
  // Only the class tag changes, so a 0 from mxIsDouble for this input must come from the tag.
  c.cls = MEX_INT32;
  MexCallResult r = mex_call(
      [](int, mxArray *[], int, const mxArray *prhs[]) {
        mexPrintf("%g %d %d %d", mxGetScalar(prhs[0]), int(mxGetM(prhs[0])), int(mxIsDouble(prhs[0])),
                  int(mxIsDouble(prhs[1])));
      },
      {v, c}, 0);
  // In order: the scalar of the 0 x 4 array, its 0 rows, its double class, and the int32 input not
  // being double.
  EXPECT_EQ(r.printed, "0 0 1 0");
}

// The last case passes conversions with no arguments to fill them; used as a format, that text
// would read arguments that do not exist.
TEST(StandaloneHost, EndingACallKeepsItsIdentifierAndText) {
  const struct {
    const char *what;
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
    EXPECT_EQ(r.error, c.text) << c.what;
  }
}
