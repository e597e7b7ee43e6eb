// The reordered measurement against the plain-order reference kept in
// measure_reference.cpp, bit for bit: the validity flag, and Range and Angle
// (written or not, the sign of zero and NaN included) on seeded sets that
// reach what the order decides: maps crowded with arcs, beams tangent to an
// arc's circle, crossings at the ends of an arc's tolerance, candidates at
// equal distances, walls both beams cross, and the values the gateway
// accepts without complaint (NaN, infinities, huge and subnormal numbers,
// zero and negative radii, reversed and huge arc angles, zero and negative
// Spacing and Reach).
#include "rangepair/measure.h"
#include "tests/rangepair/measure_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The map every case of this file measures against.
RANGEPAIR_SENSOR_MAP TestMap;

const double PI = RANGEPAIR_PI;
const double NOT_WRITTEN = -777.0; // Range and Angle before a call

struct Pose {
  double x, y, theta, limit, spacing, reach;
};

struct Result {
  int valid;
  double range, angle;
};

Result run(int (*measure)(const RANGEPAIR_SENSOR_MAP *, double *, double *, double, double, double, double, double, double),
           const Pose &p) {
  Result r{-1, NOT_WRITTEN, NOT_WRITTEN};
  r.valid = measure(&TestMap, &r.range, &r.angle, p.x, p.y, p.theta, p.limit, p.spacing, p.reach);
  return r;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// The draws of every set: the standard's mt19937_64, doubles formed here.
struct Draws {
  std::mt19937_64 bits;
  explicit Draws(uint64_t seed) : bits(seed) {}
  double uniform(double lo, double hi) { return lo + (hi - lo) * (double(bits() >> 11) * 0x1.0p-53); }
  bool one_in(unsigned n) { return bits() % n == 0; }
  double wild() {
    static const double kWild[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   0.0, -0.0, 5e-324, -5e-324, 1e300, -1e300, 1.7976931348623157e308,
                                   1e17, -1e17, 2 * PI, -2 * PI, PI, 1e-12};
    return kWild[bits() % (sizeof kWild / sizeof kWild[0])];
  }
  // base, or in one draw of `rarity` a wild value.
  double maybe_wild(double base, unsigned rarity) { return one_in(rarity) ? wild() : base; }
};

// A pose near the origin with the usual sensor geometry.
Pose ordinary_pose(Draws *d) {
  return {d->uniform(-1, 1), d->uniform(-1, 1), d->uniform(-7, 7), d->uniform(0.5, 9), d->uniform(0.1, 1),
          d->uniform(0.5, 6)};
}

void random_wall(Draws *d, int i) {
  const double xa = d->uniform(-5, 5), ya = d->uniform(-5, 5), l = d->uniform(0.5, 8), a = d->uniform(0, 2 * PI);
  SEGMENT_FROM_POINTS(&TestMap.Walls[i], xa, ya, xa + l * std::cos(a), ya + l * std::sin(a));
}

void random_arc(Draws *d, int k) {
  const double from = d->uniform(-2 * PI, 2 * PI);
  TestMap.Arcs[k] = ARC{d->uniform(-5, 5), d->uniform(-5, 5), d->uniform(0.05, 3), from, from + d->uniform(-1, 7)};
}

// Where the beam of sensor `which` (-1 behind, +1 ahead) of the pose is.
void sensor_of(const Pose &p, int which, double *Sx, double *Sy, double *beta) {
  *Sx = p.x + which * (p.spacing / 2.0) * std::cos(p.theta);
  *Sy = p.y + which * (p.spacing / 2.0) * std::sin(p.theta);
  *beta = p.theta + PI / 2.0;
}

// ---- The sets: each fills the world tables and returns the pose ------------

// Up to 20 arcs and a few walls, all at random.
Pose arc_heavy(Draws *d) {
  TestMap.WallCount = int(d->bits() % 4);
  for (int i = 0; i < TestMap.WallCount; ++i) random_wall(d, i);
  TestMap.ArcCount = RANGEPAIR_MAP_CAPACITY - int(d->bits() % 6);
  for (int k = 0; k < TestMap.ArcCount; ++k) random_arc(d, k);
  return ordinary_pose(d);
}

// A full map of walls and arcs.
Pose full_map(Draws *d) {
  TestMap.WallCount = TestMap.ArcCount = RANGEPAIR_MAP_CAPACITY;
  for (int i = 0; i < TestMap.WallCount; ++i) random_wall(d, i);
  for (int k = 0; k < TestMap.ArcCount; ++k) random_arc(d, k);
  return ordinary_pose(d);
}

// Arcs whose circles touch a sensor's beam line, give or take an ulp: the
// discriminant is about zero, of either sign.
Pose tangent_beams(Draws *d) {
  const Pose p = ordinary_pose(d);
  TestMap.WallCount = int(d->bits() % 2);
  for (int i = 0; i < TestMap.WallCount; ++i) random_wall(d, i);
  TestMap.ArcCount = 1 + int(d->bits() % 6);
  for (int k = 0; k < TestMap.ArcCount; ++k) {
    double Sx, Sy, beta;
    sensor_of(p, d->one_in(2) ? -1 : 1, &Sx, &Sy, &beta);
    const double t = d->uniform(-6, 6), r = d->uniform(0.1, 2), side = d->one_in(2) ? 1.0 : -1.0;
    const double Xc = Sx + t * std::cos(beta) + side * r * std::cos(p.theta);
    const double Yc = Sy + t * std::sin(beta) + side * r * std::sin(p.theta);
    const double from = d->uniform(0, 2 * PI);
    TestMap.Arcs[k] = ARC{Xc, Yc, r, from, from + d->uniform(0, 4)};
  }
  return p;
}

// Arcs whose ends lie at their crossing with a beam, within a few ulps of
// the edge of the 1e-4 tolerance or of the end itself.
Pose roots_at_arc_ends(Draws *d) {
  const Pose p = ordinary_pose(d);
  TestMap.WallCount = 0;
  TestMap.ArcCount = 1 + int(d->bits() % 4);
  for (int k = 0; k < TestMap.ArcCount; ++k) {
    double Sx, Sy, beta;
    sensor_of(p, d->one_in(2) ? -1 : 1, &Sx, &Sy, &beta);
    const double Xc = Sx + d->uniform(-3, 3), Yc = Sy + d->uniform(-3, 3);
    const double r = std::hypot(Xc - Sx, Yc - Sy) * d->uniform(0.3, 1.5);
    // The crossing of the beam line and the circle with +sqrt.
    const double b = 2.0 * ((Sx - Xc) * std::cos(beta) + (Sy - Yc) * std::sin(beta));
    const double c = (Sx - Xc) * (Sx - Xc) + (Sy - Yc) * (Sy - Yc) - r * r;
    const double t = (-b + std::sqrt(std::fmax(b * b - 4.0 * c, 0.0))) / 2.0;
    double psi = std::atan2(Sy + t * std::sin(beta) - Yc, Sx + t * std::cos(beta) - Xc);
    if (psi < 0) psi += 2 * PI;
    // The tolerance's edges, and points just inside and outside the margin
    // within which the exact wrap decides; half a turn away for the wrap's own edge.
    const double edges[] = {0.0, 1e-4, -1e-4, 1e-4 + 1.5e-9, 1e-4 - 1.5e-9, -1e-4 + 1.5e-9, -1e-4 - 1.5e-9,
                            1e-4 + 0.5e-9, -1e-4 - 0.5e-9, PI, -PI, PI - 1.5e-9, -PI + 1.5e-9, 2 * PI, 4 * PI + 1e-4};
    const double edge = edges[d->bits() % (sizeof edges / sizeof edges[0])];
    const double ulps = double(int(d->bits() % 9) - 4) * std::ldexp(1.0, -50);
    const double span = d->uniform(0.1, 3);
    if (d->one_in(2))
      TestMap.Arcs[k] = ARC{Xc, Yc, r, psi + edge + ulps, psi + span};
    else
      TestMap.Arcs[k] = ARC{Xc, Yc, r, psi - span, psi - edge + ulps};
  }
  return p;
}

// Candidates at equal distances: sensors at the centres of circles (two
// roots of equal size), arcs and walls listed twice, half circles facing
// each other across the vehicle.
Pose equal_distances(Draws *d) {
  Pose p = ordinary_pose(d);
  p.theta = double(int(d->bits() % 8)) * (PI / 4); // also headings with exact cosines
  double Sx, Sy, beta;
  sensor_of(p, d->one_in(2) ? -1 : 1, &Sx, &Sy, &beta);
  const double r = d->uniform(0.2, 4);
  TestMap.ArcCount = 0;
  TestMap.Arcs[TestMap.ArcCount++] = ARC{Sx, Sy, r, d->uniform(-PI, PI), d->uniform(0, 2 * PI)};
  TestMap.Arcs[TestMap.ArcCount++] = TestMap.Arcs[0];
  random_arc(d, TestMap.ArcCount);
  TestMap.Arcs[TestMap.ArcCount + 1] = TestMap.Arcs[TestMap.ArcCount];
  TestMap.ArcCount += 2;
  TestMap.Arcs[TestMap.ArcCount++] = ARC{p.x, p.y, r, 0.0, PI};
  TestMap.Arcs[TestMap.ArcCount++] = ARC{p.x, p.y, r, PI, 2 * PI};
  TestMap.WallCount = 0;
  random_wall(d, TestMap.WallCount++);
  TestMap.Walls[TestMap.WallCount] = TestMap.Walls[TestMap.WallCount - 1];
  ++TestMap.WallCount;
  return p;
}

// Long walls along the heading that both beams cross, the vehicle near the
// origin or far from it (so the beams' normalised angles are one angle or
// half a turn apart), at headings with exact cosines among random ones:
// the second beam meets the walls the first has met.
Pose walls_across_both_beams(Draws *d) {
  Pose p = ordinary_pose(d);
  const double far = d->one_in(2) ? d->uniform(-40, 40) : 0.0;
  p.x = p.x + far;
  p.y = d->one_in(4) ? 0.0 : p.y - far;
  if (d->one_in(3)) p.theta = double(int(d->bits() % 16) - 8) * (PI / 4);
  if (d->one_in(8)) p.theta = -0.0;
  TestMap.WallCount = 1 + int(d->bits() % 6);
  for (int i = 0; i < TestMap.WallCount; ++i) {
    const double offset = d->uniform(-1.2, 1.2) * p.reach, half = d->uniform(0.5, 3) * p.spacing;
    const double cx = p.x - offset * std::sin(p.theta), cy = p.y + offset * std::cos(p.theta);
    const double tilt = p.theta + (d->one_in(3) ? 0.0 : d->uniform(-0.5, 0.5));
    SEGMENT_FROM_POINTS(&TestMap.Walls[i], cx - half * std::cos(tilt), cy - half * std::sin(tilt),
                        cx + half * std::cos(tilt), cy + half * std::sin(tilt));
  }
  if (d->one_in(3)) TestMap.Walls[TestMap.WallCount - 1] = TestMap.Walls[0];
  TestMap.ArcCount = int(d->bits() % 3);
  for (int k = 0; k < TestMap.ArcCount; ++k) random_arc(d, k);
  return p;
}

// Any of the above with wild values in the pose, the geometry and the map.
Pose hostile(Draws *d) {
  Pose p;
  switch (d->bits() % 4) {
  case 0: p = full_map(d); break;
  case 1: p = tangent_beams(d); break;
  case 2: p = walls_across_both_beams(d); break;
  default: p = roots_at_arc_ends(d); break;
  }
  const unsigned rarity = 6;
  p = {d->maybe_wild(p.x, rarity),     d->maybe_wild(p.y, rarity),       d->maybe_wild(p.theta, rarity),
       d->maybe_wild(p.limit, rarity), d->maybe_wild(p.spacing, rarity), d->maybe_wild(p.reach, rarity)};
  for (int k = 0; k < TestMap.ArcCount; ++k) {
    ARC &a = TestMap.Arcs[k];
    a = ARC{d->maybe_wild(a.Xc, 2 * rarity), d->maybe_wild(a.Yc, 2 * rarity), d->maybe_wild(a.Radius, rarity),
            d->maybe_wild(a.AngleFrom, rarity), d->maybe_wild(a.AngleTo, rarity)};
    if (d->one_in(rarity)) a.Radius = -a.Radius;
    if (d->one_in(rarity)) std::swap(a.AngleFrom, a.AngleTo);
  }
  for (int i = 0; i < TestMap.WallCount; ++i) {
    if (!d->one_in(rarity)) continue;
    const SEGMENT &w = TestMap.Walls[i];
    SEGMENT_FROM_POINTS(&TestMap.Walls[i], d->maybe_wild(w.Xa, 2), d->maybe_wild(w.Ya, 2), d->maybe_wild(w.Xb, 2),
                        d->maybe_wild(w.Yb, 2));
  }
  return p;
}

struct OrderSet {
  const char *what;
  Pose (*make)(Draws *);
  uint64_t seed;
};

} // namespace

TEST(SensorPairMeasureOrder, EqualsThePlainOrderBitForBit) {
  const OrderSet sets[] = {
      {"arcs crowding the map", arc_heavy, 1u},       {"full map of walls and arcs", full_map, 2u},
      {"beams tangent to arcs", tangent_beams, 3u},   {"crossings at the arc ends", roots_at_arc_ends, 4u},
      {"candidates at equal distances", equal_distances, 5u}, {"wild values", hostile, 6u},
      {"walls across both beams", walls_across_both_beams, 7u},
  };
  const int kDraws = 20000;
  for (const OrderSet &set : sets) {
    SCOPED_TRACE(set.what);
    Draws draws(set.seed);
    int valid = 0, mismatches = 0;
    for (int n = 0; n < kDraws && mismatches < 5; ++n) {
      const Pose p = set.make(&draws);
      const Result expected = run(REFERENCE_SENSOR_PAIR_MEASURE, p);
      const Result got = run(SENSOR_PAIR_MEASURE, p);
      valid += expected.valid;
      if (got.valid != expected.valid || !same_bits(got.range, expected.range) ||
          !same_bits(got.angle, expected.angle)) {
        ++mismatches;
        ADD_FAILURE() << "draw " << n << ": valid " << got.valid << " range " << std::hexfloat << got.range
                      << " angle " << got.angle << ", plain order: valid " << expected.valid << " range "
                      << expected.range << " angle " << expected.angle;
      }
    }
    // A set that never gives a valid measurement would compare little.
    EXPECT_GT(valid, 0);
  }
}
