// The controller's cost beside a general fuzzy-logic library.
//
// FuzzyController is timed per evaluation (one input pair of FUZGRID's
// 41 x 41 grid per iteration, walking the grid) and for the whole table,
// with all three scales 1, as `FUZGRID 1 1 1` tabulates it.  Beside it,
// where fuzzylite 6 is installed (VELO_HAVE_FUZZYLITE), the same Mamdani
// controller built with fuzzylite: the same seven sets (the triangles and
// two ramps for the shoulders), the 49 rules of our rule table, minimum for
// conjunction and implication, maximum for aggregation, and a centroid over
// the same 21 sample points.  fuzzylite's centroid samples the midpoints of
// `resolution` equal cells of the output range, so an output range of
// [-1.05, 1.05] with resolution 21 puts the samples at -1, -0.9, ..., 1, the
// points our sample loop visits (each rounded its own way).  Before timing,
// the largest difference of the two tables is printed; it is also a counter
// of the fuzzylite table benchmark, so it lands in the JSON output.
#include "fuzgrid/fuzzy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#ifdef VELO_HAVE_FUZZYLITE
#include <fl/Headers.h>
#endif

namespace {

// Points per input on the grid: the normalised range [-1, 1] in steps of 0.05.
const int kGridPoints = 41;

// Every scale of the benchmark: the grid values are the normalised inputs.
const double kScale = 1.0;

// The index-th grid value, rounded in FUZGRID's order (index times 0.05,
// minus 1, times the scale).  0 <= index < kGridPoints.
double GRID_VALUE(int index) { return ((double)index * 0.05 - 1.0) * kScale; }

// Our controller's table, row r for the r-th Gama, column c for the c-th Teta.
void OUR_TABLE(double table[kGridPoints][kGridPoints]) {
  for (int r = 0; r < kGridPoints; ++r)
    for (int c = 0; c < kGridPoints; ++c)
      table[r][c] = FuzzyController(GRID_VALUE(r), GRID_VALUE(c), kScale, kScale, kScale);
}

void BM_FuzzyController(benchmark::State &st) {
  int r = 0, c = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(FuzzyController(GRID_VALUE(r), GRID_VALUE(c), kScale, kScale, kScale));
    if (++c == kGridPoints) {
      c = 0;
      if (++r == kGridPoints) r = 0;
    }
  }
}
BENCHMARK(BM_FuzzyController)->Unit(benchmark::kNanosecond);

void BM_FuzzyControllerTable(benchmark::State &st) {
  static double table[kGridPoints][kGridPoints];
  for (auto _ : st) {
    OUR_TABLE(table);
    benchmark::DoNotOptimize(table);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FuzzyControllerTable)->Unit(benchmark::kMicrosecond);

#ifdef VELO_HAVE_FUZZYLITE

// ---- The same controller in fuzzylite ------------------------------------------

// fuzzylite's name of the set of each label -3 .. 3 ("m" minus, "p" plus).
std::string TERM_NAME(int label) {
  static const char *const names[7] = {"m3", "m2", "m1", "z0", "p1", "p2", "p3"};
  return names[label + 3];
}

// The seven sets on the normalised universe, as our grade functions draw
// them: label L centred at -L/3, the two outer ones shoulders.
template <typename Variable> void ADD_SEVEN_SETS(Variable *variable) {
  const double third = 1.0 / 3.0, two_thirds = 2.0 / 3.0;
  variable->addTerm(new fl::Ramp(TERM_NAME(-3), two_thirds, 1.0));
  variable->addTerm(new fl::Triangle(TERM_NAME(-2), third, two_thirds, 1.0));
  variable->addTerm(new fl::Triangle(TERM_NAME(-1), 0.0, third, two_thirds));
  variable->addTerm(new fl::Triangle(TERM_NAME(0), -third, 0.0, third));
  variable->addTerm(new fl::Triangle(TERM_NAME(1), -two_thirds, -third, 0.0));
  variable->addTerm(new fl::Triangle(TERM_NAME(2), -1.0, -two_thirds, -third));
  variable->addTerm(new fl::Ramp(TERM_NAME(3), -two_thirds, -1.0));
}

// The engine and its three variables, owned by the engine.
struct FuzzyliteController {
  fl::Engine *engine = nullptr;       // the whole controller
  fl::InputVariable *gama = nullptr;  // first input, normalised
  fl::InputVariable *teta = nullptr;  // second input, normalised
  fl::OutputVariable *deltaw = nullptr; // output, normalised
};

// Builds the controller from our rule table (InitRules must have run).
// Returns an engine that is not ready, with status, if fuzzylite refuses it.
FuzzyliteController FUZZYLITE_CONTROLLER(std::string *status) {
  FuzzyliteController fc;
  fc.engine = new fl::Engine("FUZGRID");
  fc.gama = new fl::InputVariable("Gama", -1.0, 1.0);
  fc.teta = new fl::InputVariable("Teta", -1.0, 1.0);
  ADD_SEVEN_SETS(fc.gama);
  ADD_SEVEN_SETS(fc.teta);
  fc.engine->addInputVariable(fc.gama);
  fc.engine->addInputVariable(fc.teta);

  // Midpoints of 21 cells of width 0.1 over [-1.05, 1.05]: -1, -0.9, ..., 1.
  fc.deltaw = new fl::OutputVariable("Deltaw", -1.05, 1.05);
  ADD_SEVEN_SETS(fc.deltaw);
  fc.deltaw->setAggregation(new fl::Maximum);
  fc.deltaw->setDefuzzifier(new fl::Centroid(21));
  fc.deltaw->setDefaultValue(fl::nan);
  fc.engine->addOutputVariable(fc.deltaw);

  fl::RuleBlock *rules = new fl::RuleBlock("rules");
  rules->setConjunction(new fl::Minimum);
  rules->setDisjunction(new fl::Maximum);
  rules->setImplication(new fl::Minimum);
  rules->setActivation(new fl::General);
  for (int i = 0; i < RULE_COUNT; ++i)
    rules->addRule(fl::Rule::parse("if Gama is " + TERM_NAME(RuleGama[i]) + " and Teta is " +
                                       TERM_NAME(RuleTeta[i]) + " then Deltaw is " +
                                       TERM_NAME(RuleDeltaw[i]),
                                   fc.engine));
  fc.engine->addRuleBlock(rules);
  fc.engine->isReady(status);
  return fc;
}

// One evaluation, scaled as FuzzyController scales its output.
double FUZZYLITE_EVALUATE(const FuzzyliteController &fc, double Gama, double Teta) {
  fc.gama->setValue(Gama / kScale);
  fc.teta->setValue(Teta / kScale);
  fc.engine->process();
  return fc.deltaw->getValue() * kScale;
}

void FUZZYLITE_TABLE(const FuzzyliteController &fc, double table[kGridPoints][kGridPoints]) {
  for (int r = 0; r < kGridPoints; ++r)
    for (int c = 0; c < kGridPoints; ++c) table[r][c] = FUZZYLITE_EVALUATE(fc, GRID_VALUE(r), GRID_VALUE(c));
}

FuzzyliteController the_fuzzylite;  // built in main, before any benchmark runs
double table_difference = 0.0;      // largest |ours - fuzzylite| over the grid

void BM_Fuzzylite(benchmark::State &st) {
  int r = 0, c = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(FUZZYLITE_EVALUATE(the_fuzzylite, GRID_VALUE(r), GRID_VALUE(c)));
    if (++c == kGridPoints) {
      c = 0;
      if (++r == kGridPoints) r = 0;
    }
  }
}
BENCHMARK(BM_Fuzzylite)->Unit(benchmark::kNanosecond);

void BM_FuzzyliteTable(benchmark::State &st) {
  static double table[kGridPoints][kGridPoints];
  for (auto _ : st) {
    FUZZYLITE_TABLE(the_fuzzylite, table);
    benchmark::DoNotOptimize(table);
    benchmark::ClobberMemory();
  }
  st.counters["max_abs_diff"] = table_difference;
}
BENCHMARK(BM_FuzzyliteTable)->Unit(benchmark::kMicrosecond);

// Builds the fuzzylite controller and measures the largest difference of
// the two tables; false, with a message, when fuzzylite refuses the
// controller or a table entry is not a number.
bool COMPARE_TABLES() {
  std::string status;
  the_fuzzylite = FUZZYLITE_CONTROLLER(&status);
  if (!status.empty()) {
    std::fprintf(stderr, "fuzzylite refuses the controller: %s\n", status.c_str());
    return false;
  }
  static double ours[kGridPoints][kGridPoints], theirs[kGridPoints][kGridPoints];
  OUR_TABLE(ours);
  FUZZYLITE_TABLE(the_fuzzylite, theirs);
  for (int r = 0; r < kGridPoints; ++r)
    for (int c = 0; c < kGridPoints; ++c) {
      const double difference = std::fabs(ours[r][c] - theirs[r][c]);
      if (std::isnan(difference)) {
        std::fprintf(stderr, "grid point (%d, %d): %g ours, %g fuzzylite\n", r, c, ours[r][c], theirs[r][c]);
        return false;
      }
      if (difference > table_difference) table_difference = difference;
    }
  std::printf("41 x 41 table, FuzzyController against fuzzylite %s (centroid over the same 21 sample "
              "points): largest difference %.3g\n",
              fl::fuzzylite::version().c_str(), table_difference);
  return true;
}

#endif // VELO_HAVE_FUZZYLITE

} // namespace

int main(int argc, char **argv) {
  InitRules();
#ifdef VELO_HAVE_FUZZYLITE
  if (!COMPARE_TABLES()) return 1;
#else
  std::printf("fuzzylite not installed: FuzzyController timed alone\n");
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef VELO_HAVE_FUZZYLITE
  delete the_fuzzylite.engine;
#endif
  return 0;
}
