// The cost of one rangepair measurement, by the size of the map.
//
// BM_RangepairGateway times whole calls of rangepair's mexFunction through
// the standalone host (the host's copying of inputs and outputs, the input
// checks, the rebuilding of the world tables and the measurement), with
// maps of 1, 5 and 20 walls and 0, 5 and 20 arcs.  BM_SensorPairMeasure
// times SENSOR_PAIR_MEASURE alone on the same maps, loaded into the world
// tables by one gateway call first, so the two together show where a call's
// time goes.  Each iteration takes the next of a fixed set of poses.
#include "rangepair/world.h"
#include "mexhost/standalone/standalone_host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Sensor geometry and range limit of every call.
const double kRangeLimit = 8.0, kSpacing = 0.5, kReach = 5.0;

// Number of poses the benchmarks cycle through.
const int kPoses = 16;

// A vehicle pose.
struct Pose {
  double x;     // reference point, world frame
  double y;     // reference point, world frame
  double theta; // heading, radians
};

// A map as the gateway takes it.
struct Map {
  MexValue walls; // N x 4: Xa, Ya, Xb, Yb per row
  MexValue arcs;  // M x 5: Xc, Yc, Radius, AngleFrom, AngleTo per row
};

// A seeded map of the given size around the origin.  The first wall runs
// along y = 2 across the whole area, so that every map is seen from the
// poses; the others lie at random, from 1 to 6 long; arcs have random
// centres, radii from 0.3 to 2 and spans of up to half a turn.
Map MAKE_MAP(int walls, int arcs) {
  std::mt19937 random(20240611u + unsigned(100 * walls + arcs));
  std::uniform_real_distribution<double> place(-5.0, 5.0), length(1.0, 6.0), turn(0.0, 2.0 * M_PI),
      radius(0.3, 2.0), span(0.2, M_PI);
  std::vector<double> wall_rows = {-10.0, 2.0, 10.0, 2.0};
  for (int i = 1; i < walls; ++i) {
    const double xa = place(random), ya = place(random), l = length(random), a = turn(random);
    wall_rows.insert(wall_rows.end(), {xa, ya, xa + l * std::cos(a), ya + l * std::sin(a)});
  }
  std::vector<double> arc_rows;
  for (int k = 0; k < arcs; ++k) {
    const double xc = place(random), yc = place(random), r = radius(random), from = turn(random);
    arc_rows.insert(arc_rows.end(), {xc, yc, r, from, from + span(random)});
  }
  return {mex_rows(size_t(walls), 4, wall_rows),
          arcs > 0 ? mex_rows(size_t(arcs), 5, arc_rows) : mex_empty(0, 5)};
}

// The poses of every benchmark: near the origin, any heading.
std::vector<Pose> MAKE_POSES() {
  std::mt19937 random(7u);
  std::uniform_real_distribution<double> place(-1.0, 1.0), turn(0.0, 2.0 * M_PI);
  std::vector<Pose> poses;
  for (int p = 0; p < kPoses; ++p) poses.push_back({place(random), place(random), turn(random)});
  return poses;
}

// The eight inputs of a call at the pose, on the map.
std::vector<MexValue> CALL_INPUTS(const Pose &pose, const Map &map) {
  return {mex_scalar(pose.x),  mex_scalar(pose.y),        mex_scalar(pose.theta), map.walls,
          map.arcs,            mex_scalar(kRangeLimit),   mex_scalar(kSpacing),   mex_scalar(kReach)};
}

void BM_RangepairGateway(benchmark::State &st) {
  const Map map = MAKE_MAP(int(st.range(0)), int(st.range(1)));
  std::vector<std::vector<MexValue>> calls;
  for (const Pose &pose : MAKE_POSES()) calls.push_back(CALL_INPUTS(pose, map));
  int p = 0, valid = 0;
  for (auto _ : st) {
    MexCallResult result = mex_call(mexFunction, calls[p], 3);
    if (result.failed) {
      st.SkipWithError(result.error.c_str());
      break;
    }
    valid += result.outputs[2].re[0] != 0.0;
    benchmark::DoNotOptimize(result);
    p = (p + 1) % kPoses;
  }
  st.counters["valid"] = benchmark::Counter(double(valid), benchmark::Counter::kAvgIterations);
}

void BM_SensorPairMeasure(benchmark::State &st) {
  const Map map = MAKE_MAP(int(st.range(0)), int(st.range(1)));
  const std::vector<Pose> poses = MAKE_POSES();
  // One call loads the map into the world tables; the measurement only reads them.
  MexCallResult load = mex_call(mexFunction, CALL_INPUTS(poses[0], map), 3);
  if (load.failed) {
    st.SkipWithError(load.error.c_str());
    return;
  }
  int p = 0, valid = 0;
  for (auto _ : st) {
    double Range = NAN, Angle = NAN;
    valid += SENSOR_PAIR_MEASURE(&RANGEPAIR_WORLD_MAP, &Range, &Angle, poses[p].x, poses[p].y, poses[p].theta, kRangeLimit, kSpacing,
                                 kReach);
    benchmark::DoNotOptimize(Range);
    benchmark::DoNotOptimize(Angle);
    p = (p + 1) % kPoses;
  }
  st.counters["valid"] = benchmark::Counter(double(valid), benchmark::Counter::kAvgIterations);
}

// Walls 1, 5, 20 times arcs 0, 5, 20.
void MAP_SIZES(benchmark::internal::Benchmark *b) {
  b->ArgNames({"walls", "arcs"})->ArgsProduct({{1, 5, 20}, {0, 5, 20}})->Unit(benchmark::kNanosecond);
}
BENCHMARK(BM_RangepairGateway)->Apply(MAP_SIZES);
BENCHMARK(BM_SensorPairMeasure)->Apply(MAP_SIZES);

} // namespace

BENCHMARK_MAIN();
