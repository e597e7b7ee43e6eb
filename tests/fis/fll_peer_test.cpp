// FUZGRID's controller as fuzzylite sees it: the .fll files that
// toolkit/fuzgrid_fis.m wrote for a table of scales (the fixture, listed in
// $VELO_FLL_DIR/cases.txt) loaded with fuzzylite's importer and evaluated at
// FUZGRID's 41 x 41 grid points, at the sets' break points and outside the
// inputs' ranges, against FuzzyController.
#include "fuzgrid/fuzzy.h"

#include <fl/Headers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Largest difference allowed between fuzzylite and the engine.
const double TOLERANCE = 1e-12;

struct FllCase {
  double GamaMax;   // scales the file was written for
  double TetaMax;
  double DeltawMax;
  std::string path; // the .fll file
};

std::string FllFolder() {
  const char* folder = std::getenv("VELO_FLL_DIR");
  return folder ? folder : "";
}

std::vector<FllCase> ReadCases() {
  std::vector<FllCase> cases;
  std::ifstream list(FllFolder() + "/cases.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    FllCase c;
    std::string name;
    if (fields >> c.GamaMax >> c.TetaMax >> c.DeltawMax >> name) {
      c.path = FllFolder() + "/" + name;
      cases.push_back(c);
    }
  }
  return cases;
}

// Grid value of index i (0 .. 40) for a scale, in FUZGRID's order of operations.
double GridValue(int i, double scale) { return (i * 0.05 - 1.0) * scale; }

// The input pairs checked beside the grid, for the scales (G, T): every pair
// of break points k/3 of the scale (k = -3 .. 3: the sets' peaks and ends,
// the grid's corners among them), points just beside a break point, and
// points outside the ranges, where the shoulders saturate.
std::vector<std::pair<double, double>> EdgeInputs(double G, double T) {
  std::vector<std::pair<double, double>> inputs;
  for (int i = -3; i <= 3; i++)
    for (int j = -3; j <= 3; j++) inputs.push_back({i / 3.0 * G, j / 3.0 * T});
  const double outside[][2] = {{1.5, 0.0}, {-4.0, 0.4}, {0.0, 10.0}, {2.0, -2.0},
                               {-1e6, 1e6}, {1.0 + 1e-9, -0.5}, {2.0 / 3.0 - 1e-3, 1.0 / 3.0 + 1e-3}};
  for (const auto& p : outside) inputs.push_back({p[0] * G, p[1] * T});
  return inputs;
}

class FllPeer : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitRules(); }
};

TEST_F(FllPeer, ReproducesTheEngineOnTheGridAtBreakPointsAndOutside) {
  std::vector<FllCase> cases = ReadCases();
  ASSERT_FALSE(cases.empty()) << "no cases in " << FllFolder() << "/cases.txt";
  for (const FllCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<fl::Engine> engine(fl::FllImporter().fromFile(c.path));
    std::string status;
    ASSERT_TRUE(engine->isReady(&status)) << status;
    ASSERT_EQ(engine->numberOfRuleBlocks(), 1u);
    ASSERT_EQ(engine->getRuleBlock(0)->numberOfRules(), 49u);

    std::vector<std::pair<double, double>> inputs;
    for (int r = 0; r <= 40; r++)
      for (int col = 0; col <= 40; col++)
        inputs.push_back({GridValue(r, c.GamaMax), GridValue(col, c.TetaMax)});
    const size_t gridPoints = inputs.size();
    for (const auto& p : EdgeInputs(c.GamaMax, c.TetaMax)) inputs.push_back(p);

    double worst = 0.0;
    for (size_t n = 0; n < inputs.size(); n++) {
      double Gama = inputs[n].first, Teta = inputs[n].second;
      engine->setInputValue("Gama", Gama);
      engine->setInputValue("Teta", Teta);
      engine->process();
      double got = engine->getOutputValue("Deltaw");
      double want = FuzzyController(Gama, Teta, c.GamaMax, c.TetaMax, c.DeltawMax);
      ASSERT_NEAR(got, want, TOLERANCE)
          << (n < gridPoints ? "grid point" : "edge input") << " Gama = " << Gama
          << ", Teta = " << Teta;
      worst = std::fmax(worst, std::fabs(got - want));
    }
    std::printf("%s: %zu inputs, largest difference %.3g\n", c.path.c_str(), inputs.size(), worst);
  }
}

} // namespace

// Debian's libfuzzylite.so carries the fuzzylite console program's main,
// which would stand in for GoogleTest's unless the program has its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
