/*
** input_checks.h -- the gateways' checks of their argument counts and of
** their inputs: one policy and one wording for every extension.
**
** Policy: a gateway checks its call before it reads anything, so that a bad
** call can never make it read past an array.  The counts come first, inputs
** before outputs (MEX_CHECK_COUNTS); then each input in position order with
** the checks below.  A failed check ends the call through MEX_END_CALL with
** the identifier "<name>:nargin", "<name>:nargout" or "<name>:input", name
** being the extension's MEX_GATEWAY Name.
**
** Wording: the count messages are composed from the gateway's counts, in
** Portuguese, as the extensions have always printed them (the spelling
** "variaves" included: callers' scripts match these texts):
**   fewest .. most     inputs                              outputs
**   n .. n (n > 1)     "Sao necessarias n variaves de entrada."  "... de saida."
**   1 .. 1 and 0 .. 1  "E necessaria 1 variavel de entrada."     "... de saida."
**   0 .. n (n > 1)     "Sao permitidas no maximo n variaves de entrada."  "... de saida."
**   m .. n (0 < m < n) "Sao necessarias de m a n variaves de entrada."    "... de saida."
** The one text for 1 .. 1 and 0 .. 1 is where the counting rules of two
** extensions differ: velostep needs its one output, while lut_lookup
** also runs as a statement (its result becomes ans) and still prints "E
** necessaria 1 variavel de saida." to a call asking for two.
** Every input error reads "A entrada <n> (<name>) deve <requirement>.", n
** counted from 1 and the input's name as the help text gives it.
**
** A new extension describes its gateway once, its name first, and passes
** that to the checks:
**
**   const char *const kInputNames[] = {"LUT", "Gama", "Teta", "GamaMax", "TetaMax"};
**   const MEX_GATEWAY kGateway = {"lut_lookup", 5, 5, 0, 1, kInputNames};
**
**   void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
**     const MEX_INPUTS inputs = MEX_CHECK_COUNTS(&kGateway, nlhs, nrhs, prhs);
**     MEX_CHECK_SCALAR(&inputs, 1);
**     ...
**
** and its errors are then "lut_lookup:nargin", "lut_lookup:nargout" and
** "lut_lookup:input".
*/
#ifndef MEXHOST_INPUT_CHECKS_H
#define MEXHOST_INPUT_CHECKS_H

#include "mexhost/mexhost.h"

/* What the checks know of one extension's gateway. */
typedef struct {
  const char *Name;               /* the extension's name: the prefix of its error identifiers */
  int FewestInputs;              /* fewest inputs a call may pass */
  int InputCount;                /* most inputs a call may pass */
  int FewestOutputs;             /* fewest outputs a call may ask for; 0 allows a statement */
  int MostOutputs;               /* most outputs a call may ask for */
  const char *const *InputNames; /* InputCount names, by position, as the help text gives them */
} MEX_GATEWAY;

/* The inputs of one call whose counts have been checked.  Named, so that a
** host-free module's header can declare a function of it without this
** header (lut_lookup/interpolation.h). */
typedef struct MEX_INPUTS {
  const MEX_GATEWAY *gateway; /* the extension called */
  const mxArray *const *prhs; /* the call's input arrays */
  int count;                  /* their number, FewestInputs .. InputCount */
} MEX_INPUTS;

/* MEX_CALLED_GATEWAY: the gateway of the call now running, as its
** MEX_CHECK_COUNTS, the first thing every call does, sets it; NULL before
** any call.  Code a gateway calls that ends the call with an error of its
** own names the extension called by it: the matrix library's failures carry
** "<name>:numbra".  Inline, so the library reads it without linking the
** checks. */
inline const MEX_GATEWAY *MEX_CALLED_GATEWAY = nullptr;

/* MEX_CHECK_COUNTS makes gateway the called one, then ends the call when
** nrhs lies outside FewestInputs .. InputCount ("<name>:nargin"), or else when nlhs lies outside
** FewestOutputs .. MostOutputs ("<name>:nargout"), with the count message
** of the Wording above, and returns the call's inputs for the checks below.
** nlhs, nrhs, prhs: the arguments of mexFunction. */
MEX_INPUTS MEX_CHECK_COUNTS(const MEX_GATEWAY *gateway, int nlhs, int nrhs, const mxArray *const prhs[]);

/* MEX_REJECT_INPUT ends the call with the input error ("<name>:input") of
** one input.
**   input        position, counted from 0.
**   requirement  what the input must be or have, in Portuguese, ending in a
**                full stop: a printf format for the arguments that follow. */
[[noreturn]] void MEX_REJECT_INPUT(const MEX_INPUTS *inputs, int input, const char *requirement, ...)
    MEXHOST_PRINTF(3, 4);

/* MEX_CHECK_REAL_DOUBLE rejects an input that is not a real, full, double
** array (complex, sparse, single, integer, logical, char, cell, struct). */
void MEX_CHECK_REAL_DOUBLE(const MEX_INPUTS *inputs, int input);

/* MEX_CHECK_SCALAR rejects what MEX_CHECK_REAL_DOUBLE rejects, and an input
** with no element to read as the scalar. */
void MEX_CHECK_SCALAR(const MEX_INPUTS *inputs, int input);

/* MEX_CHECK_ELEMENTS rejects what MEX_CHECK_REAL_DOUBLE rejects, and an
** input with fewer than count elements; its shape does not matter. */
void MEX_CHECK_ELEMENTS(const MEX_INPUTS *inputs, int input, int count);

#endif /* MEXHOST_INPUT_CHECKS_H */
