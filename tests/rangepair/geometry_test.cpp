// Segments: building from end points, normalising the normal form, moving
// into the world frame, and crossing a beam with a wall.
#include "rangepair/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double PI = RANGEPAIR_PI;
const double TWO_PI = RANGEPAIR_TWO_PI;

SEGMENT from_points(double xa, double ya, double xb, double yb) {
  SEGMENT s;
  SEGMENT_FROM_POINTS(&s, xa, ya, xb, yb);
  return s;
}

// Does (x, y) lie on the segment's line, within tol?
bool on_line(const SEGMENT &s, double x, double y, double tol) {
  // In the normal form a line is x cos Phi + y sin Phi = Rho, so the difference is the distance of
  // the point from the line and tol is a length.
  return std::fabs(x * std::cos(s.Phi) + y * std::sin(s.Phi) - s.Rho) <= tol;
}

} // namespace

struct FromPointsCase {
  const char *what;
  double xa, ya, xb, yb;
  double rho, phi, length; // expected, each within 1e-15 relative
};

TEST(SegmentFromPoints, NormalFormOfKnownSegments) {
  // Phi is the direction from the origin towards the line, so y = -1 gives Rho 1 and Phi 3 pi/2,
  // not Rho -1. Through the origin both normals would fit and 7 pi/4 is the one expected. Two
  // equal points have no direction: the line is taken as vertical through the point, so (3, 4)
  // gives Rho 3 and Phi 0, and (-3, 4) gives Rho 3 and Phi pi.
  const FromPointsCase cases[] = {
      {"horizontal above the origin", -10, 2, 10, 2, 2, PI / 2, 20},
      {"horizontal below the origin", -10, -1, 10, -1, 1, 3 * PI / 2, 20},
      {"vertical left of the origin", -0.25, 5, -0.25, -5, 0.25, PI, 10},
      {"vertical right of the origin", 3, -1, 3, 4, 3, 0, 5},
      {"sloped, normal at 45 degrees", 0, 2, 2, 0, std::sqrt(2.0), PI / 4, 2 * std::sqrt(2.0)},
      {"sloped, normal at 225 degrees", 0, -2, -2, 0, std::sqrt(2.0), 5 * PI / 4, 2 * std::sqrt(2.0)},
      {"through the origin", -1, -1, 1, 1, 0, 7 * PI / 4, 2 * std::sqrt(2.0)},
      {"one point, positive X", 3, 4, 3, 4, 3, 0, 0},
      {"one point, negative X", -3, 4, -3, 4, 3, PI, 0},
  };
  for (const FromPointsCase &c : cases) {
    SCOPED_TRACE(c.what);
    const SEGMENT s = from_points(c.xa, c.ya, c.xb, c.yb);
    EXPECT_NEAR(s.Rho, c.rho, 1e-15 * (1 + c.rho));
    EXPECT_NEAR(s.Phi, c.phi, 1e-15 * (1 + c.phi));
    EXPECT_NEAR(s.Length, c.length, 1e-15 * (1 + c.length));
    // The range that holds for every normal form: Rho is not negative and Phi lies in [0, 2 pi),
    // with 2 pi itself excluded.
    EXPECT_GE(s.Rho, 0.0);
    EXPECT_GE(s.Phi, 0.0);
    EXPECT_LT(s.Phi, TWO_PI);
    // The end points are kept exactly and in the order given, even where the normal was turned
    // round.
    EXPECT_EQ(s.Xa, c.xa);
    EXPECT_EQ(s.Ya, c.ya);
    EXPECT_EQ(s.Xb, c.xb);
    EXPECT_EQ(s.Yb, c.yb);
  }
}

TEST(SegmentFromPoints, HorizontalSegmentTurnsThroughMinusPiExactly) {
  // -2 Sxy is -0 for a horizontal segment, so atan2 gives -pi and Phi
  // starts at -pi/2; turning the negative Rho round lands exactly on pi/2.
  const SEGMENT s = from_points(-10, 2, 10, 2);
  EXPECT_EQ(s.Rho, 2.0);
  EXPECT_EQ(s.Phi, PI / 2);
  EXPECT_EQ(s.Length, 20.0);
}

TEST(SegmentFromPoints, BothEndPointsLieOnTheLineForManySegments) {
  // The normal form must describe the line through the two points, for
  // segments in every direction and at every distance from the origin.
  for (int k = 0; k < 72; ++k) {
    // Steps of 5 degrees. The end points lie 7 and 4 from (3, -2) on opposite sides, so each
    // length is 11 while the line's distance from the origin changes with the direction.
    const double a = k * (TWO_PI / 72);
    const double xa = 3 + 7 * std::cos(a), ya = -2 + 7 * std::sin(a);
    const double xb = 3 - 4 * std::cos(a), yb = -2 - 4 * std::sin(a);
    const SEGMENT s = from_points(xa, ya, xb, yb);
    SCOPED_TRACE(k);
    EXPECT_TRUE(on_line(s, xa, ya, 1e-13));
    EXPECT_TRUE(on_line(s, xb, yb, 1e-13));
    EXPECT_NEAR(s.Length, 11.0, 1e-14);
  }
}

struct NormalizeCase {
  const char *what;
  double rho, phi;         // before
  double rho_out, phi_out; // after, exact
};

TEST(LineNormalize, BringsRhoAndPhiIntoRange) {
  // The expected angles are written with the same fmod steps so that they can be compared exactly.
  // fmod keeps the sign of its first argument: -7 becomes about -0.717, and adding 2 pi gives
  // 5.566. In the turn case, 1.5 pi + pi = 2.5 pi reduces to 0.5 pi.
  const NormalizeCase cases[] = {
      {"negative Rho turns the normal round", -2, -PI / 2, 2, -PI / 2 + PI},
      {"negative Phi", 1, -1, 1, std::fmod(-1.0, TWO_PI) + TWO_PI},
      {"Phi exactly 2 pi", 1, TWO_PI, 1, 0},
      {"Phi above 2 pi", 1, TWO_PI + 1, 1, std::fmod(TWO_PI + 1, TWO_PI)},
      {"Phi below -2 pi", 1, -7, 1, std::fmod(-7.0, TWO_PI) + TWO_PI},
      // The turn of a negative Rho comes first, so the reduction sees Phi + pi.
      {"turn then reduce", -1, 1.5 * PI, 1, std::fmod(1.5 * PI + PI, TWO_PI)},
      {"already normal", 4, 1, 4, 1},
      {"zero stays zero", 0, 0, 0, 0},
  };
  for (const NormalizeCase &c : cases) {
    SCOPED_TRACE(c.what);
    // 11 to 15 are markers for the end points and the length. They fit no real segment, so a
    // member that is recomputed instead of left alone shows up.
    SEGMENT s = {c.rho, c.phi, 11, 12, 13, 14, 15};
    LINE_NORMALIZE(&s);
    EXPECT_EQ(s.Rho, c.rho_out);
    EXPECT_EQ(s.Phi, c.phi_out);
    EXPECT_EQ(s.Xa, 11);
    EXPECT_EQ(s.Ya, 12);
    EXPECT_EQ(s.Xb, 13);
    EXPECT_EQ(s.Yb, 14);
    EXPECT_EQ(s.Length, 15) << "only Rho and Phi may change";
  }
}

TEST(SegmentToWorld, NoMoveReproducesTheRecordBitForBit) {
  const SEGMENT cases[] = {from_points(-0.25, 5, -0.25, -5), from_points(1, 2, 3, -4), from_points(-10, -1, 10, -1)};
  for (const SEGMENT &in : cases) {
    SEGMENT out;
    // With cos 0 = 1 and sin 0 = 0 nothing has to be rounded, which is why exact equality can be
    // asked for.
    SEGMENT_TO_WORLD(&out, &in, 0, 0, 0);
    EXPECT_EQ(out.Rho, in.Rho);
    EXPECT_EQ(out.Phi, in.Phi);
    EXPECT_EQ(out.Xa, in.Xa);
    EXPECT_EQ(out.Ya, in.Ya);
    EXPECT_EQ(out.Xb, in.Xb);
    EXPECT_EQ(out.Yb, in.Yb);
    EXPECT_EQ(out.Length, in.Length);
  }
}

TEST(SegmentToWorld, QuarterTurnFromOneOne) {
  const SEGMENT in = from_points(-0.25, 5, -0.25, -5);
  SEGMENT out;
  // A quarter turn followed by the shift takes (x, y) to (1 - y, 1 + x): (-0.25, 5) goes to (-4,
  // 0.75) and (-0.25, -5) to (6, 0.75). Turning Phi from pi gives 3 pi/2 with Rho = -0.75, so the
  // result must be normalised again to reach 0.75 and pi/2.
  SEGMENT_TO_WORLD(&out, &in, 1, 1, PI / 2);
  EXPECT_NEAR(out.Xa, -4, 1e-15);
  EXPECT_NEAR(out.Ya, 0.75, 1e-15);
  EXPECT_NEAR(out.Xb, 6, 1e-15);
  EXPECT_NEAR(out.Yb, 0.75, 1e-15);
  EXPECT_NEAR(out.Rho, 0.75, 1e-15);
  EXPECT_NEAR(out.Phi, PI / 2, 1e-15);
  EXPECT_EQ(out.Length, 10);
}

TEST(SegmentToWorld, MovedLineStillRunsThroughMovedEndPoints) {
  const SEGMENT in = from_points(-0.25, 5, -0.25, -5);
  // Headings below zero and near a full turn are included, so that the moved Phi has to be brought
  // back into range.
  const double poses[][3] = {{0, 0, 1}, {3, -2, 0.3}, {-7, 5, 2.5}, {1, 1, -1.2}, {0.5, 9, 6.0}, {-4, -4, 4.7}};
  for (const auto &p : poses) {
    SEGMENT out;
    SEGMENT_TO_WORLD(&out, &in, p[0], p[1], p[2]);
    SCOPED_TRACE(p[2]);
    EXPECT_TRUE(on_line(out, out.Xa, out.Ya, 1e-13));
    EXPECT_TRUE(on_line(out, out.Xb, out.Yb, 1e-13));
    EXPECT_GE(out.Rho, 0.0);
    EXPECT_GE(out.Phi, 0.0);
    EXPECT_LT(out.Phi, TWO_PI);
    EXPECT_EQ(out.Length, in.Length);
  }
}

TEST(SegmentToWorld, LengthIsRecomputedOnlyWhenZeroOrNotANumber) {
  SEGMENT in = from_points(0, 0, 3, 4);
  SEGMENT out;
  in.Length = 0;
  SEGMENT_TO_WORLD(&out, &in, 1, 2, 0.7);
  EXPECT_NEAR(out.Length, 5, 1e-14);
  in.Length = std::numeric_limits<double>::quiet_NaN();
  SEGMENT_TO_WORLD(&out, &in, 1, 2, 0.7);
  EXPECT_NEAR(out.Length, 5, 1e-14);
  in.Length = 42; // a stale length is carried, not checked
  SEGMENT_TO_WORLD(&out, &in, 1, 2, 0.7);
  EXPECT_EQ(out.Length, 42);
}

struct IntersectCase {
  const char *what;
  double xa, ya, xb, yb; // the wall
  int hit;
  bool written;          // X and Y written
  double x, y;           // the crossing, when written
  double phi = NAN;      // when given, the wall's normal angle instead of its own
  // The beam; unless given, that of a sensor at (0, 0) reaching 5 to either
  // side, whose Phi is -0: a point's offset from it is exactly -x.
  double bxa = 0, bya = 5, bxb = 0, byb = -5;
};

TEST(SegmentIntersect, BeamsAgainstWalls) {
  const IntersectCase cases[] = {
      {"horizontal wall inside", -10, 2, 10, 2, 1, true, 0, 2},
      {"horizontal wall on the right side", -10, -1, 10, -1, 1, true, 0, -1},
      {"sloped wall", -10, 0, 10, 4, 1, true, 0, 2},
      {"wall ending on the beam's line", 0, 2, 10, 2, 1, true, 0, 2},
      {"wall starting on the beam's line", -3, -4, 0, -4, 1, true, 0, -4},
      {"crossing exactly at the beam's end", -10, 5, 10, 5, 0, true, 0, 5},
      {"crossing beyond the beam's end", -10, 6, 10, 6, 0, true, 0, 6},
      {"wall wholly on one side", 1, 2, 10, 2, 0, false, 0, 0},
      {"wall wholly on the other side", -10, 2, -0.5, 3, 0, false, 0, 0},
      {"parallel wall beside the beam", 1, -5, 1, 5, 0, false, 0, 0},
      {"collinear wall on the beam", 0, 1, 0, 3, 0, false, 0, 0},
      {"crossing, directions within a sine of 1e-12", -1e-13, -1, 1e-13, 1, 0, false, 0, 0},
      {"crossing, directions a sine of 1e-11 apart", -1e-11, -1, 1e-11, 1, 1, true, 0, 0},
      // The parallel test's edge: the sine of the directions' difference
      // exactly 1e-12 is parallel, one double more is a crossing.
      {"crossing, directions a sine of exactly 1e-12 apart", -1e-12, -1, 1e-12, 1, 0, false, 0, 0, -1e-12},
      {"crossing, directions a sine of one double above 1e-12 apart", -1e-12, -1, 1e-12, 1, 1, true, 0, 0,
       -0x1.19799812dea12p-40},
      // A tilted beam: the wall's first end lies on the beam's line, where
      // Rho - x cos Phi - y sin Phi is exactly 0 in this order (as
      // Rho - (x cos Phi + y sin Phi) it is -1.1e-16, the same side as the
      // other end, and the crossing would be lost).
      {"tilted beam, wall starting exactly on the beam's line", -0x1.5f9521c55ff1ap+0, 0x1.36fe5d3eeca43p+1,
       -0x1.bf2a438abfe34p-1, 0x1.56fe5d3eeca43p+1, 1, true, -1.3733693224784873, 2.4296375806091262, NAN,
       -0x1.c14bb586c3ab7p+0, 0x1.62b42df0dd598p+1, -0x1.4dad9ba2761cp-7, 0x1.35c57a1921f01p+0},
  };
  for (const IntersectCase &c : cases) {
    SCOPED_TRACE(c.what);
    const SEGMENT beam = from_points(c.bxa, c.bya, c.bxb, c.byb);
    SEGMENT wall = from_points(c.xa, c.ya, c.xb, c.yb);
    if (!std::isnan(c.phi)) wall.Phi = c.phi;
    double X = 1234, Y = 5678;
    EXPECT_EQ(SEGMENT_INTERSECT(&X, &Y, &beam, &wall), c.hit);
    if (c.written) {
      EXPECT_NEAR(X, c.x, 1e-12);
      EXPECT_NEAR(Y, c.y, 1e-12);
    } else {
      EXPECT_EQ(X, 1234) << "X must be left untouched";
      EXPECT_EQ(Y, 5678) << "Y must be left untouched";
    }
  }
}

TEST(SegmentIntersect, SlopedWallAgainstTheBeamOfTheRearSensor) {
  const SEGMENT beam = from_points(-0.25, 5, -0.25, -5);
  const SEGMENT wall = from_points(-10, 2, 10, 2.5);
  double X, Y;
  // Must be an ASSERT: X and Y have no value until a crossing is stored. At x = -0.25 the wall has
  // run 9.75 of its 20, so y = 2 + 0.5 * 9.75 / 20 = 2.24375, which is 2.25 - 1/160.
  ASSERT_EQ(SEGMENT_INTERSECT(&X, &Y, &beam, &wall), 1);
  EXPECT_NEAR(X, -0.25, 1e-14);
  EXPECT_NEAR(Y, 2.25 - 1.0 / 160, 1e-14);
}

TEST(SegmentIntersect, BeamTurnedAboutAPointOfTheWallFindsThatPoint) {
  // A beam turned through a full circle about (2, 0), a point inside the wall.
  const SEGMENT wall = from_points(-6, 4, 8, -3);
  int judged = 0;
  for (int k = 0; k < 360; ++k) {
    const double a = k * (TWO_PI / 360);
    const SEGMENT beam = from_points(2 + 20 * std::cos(a), 20 * std::sin(a), 2 - 20 * std::cos(a),
                                     -20 * std::sin(a));
    // The normals differ by the same angle as the directions, so a sine near zero means parallel,
    // whichever way the beam points.
    if (std::fabs(std::sin(beam.Phi - wall.Phi)) < 1e-9) continue; // along the wall: no crossing point
    ++judged;
    double X, Y;
    SCOPED_TRACE(k);
    EXPECT_EQ(SEGMENT_INTERSECT(&X, &Y, &beam, &wall), 1);
    EXPECT_NEAR(X, 2, 1e-12);
    EXPECT_NEAR(Y, 0, 1e-12);
  }
  // At most two opposite directions of a full circle run along the wall, so at least 358 of the
  // 360 must be judged; otherwise the loop could pass by skipping.
  EXPECT_GE(judged, 358);
}
