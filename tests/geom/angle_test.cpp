/*
 * Holds the angle and distance helpers to values that can be worked out by hand. Most tests run a
 * table of cases through one function and put the failing input in the message. Angles are in
 * radians, and results that must lie in one turn are checked against 0 <= a < 2 pi without
 * tolerance, because rounding can land on 2 pi itself. The tests share no state, so their order
 * does not matter.
 */
#include "geom/geom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double PI = GEOM_PI;

TEST(VectorAngle, DirectionsAroundTheCircle) {
  struct Case {
    double dy, dx, expected;
  };
  // As with atan2, dy comes first: {1, 0} points straight up and gives pi / 2. The null vector has
  // no direction and must give 0.
  const Case cases[] = {
      {0, 0, 0.0},          {1, 0, PI / 2},       {-1, 0, 3 * PI / 2},
      {0, 1, 0.0},          {0, -1, PI},          {1, 1, PI / 4},
      {-1, 1, 7 * PI / 4},  {-1, -1, 5 * PI / 4}, {1, -1, 3 * PI / 4},
      {-0.0, 1, 0.0},
  };
  for (const Case& c : cases) {
    double a = vector_angle(c.dy, c.dx);
    EXPECT_NEAR(a, c.expected, 1e-15) << "vector_angle(" << c.dy << ", " << c.dx << ")";
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * PI);
  }
}

TEST(VectorAngle, TinyNegativeDirectionStaysBelowFullTurn) {
  // atan2 gives -1e-300; adding 2 pi would round to 2 pi itself.
  double a = vector_angle(-1e-300, 1.0);
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 2 * PI);
}

TEST(NormalizeAngle, BringsAnglesIntoOneTurn) {
  struct Case {
    double a, expected;
  };
  // One added turn is not enough for -7: it gives about -0.72, and the second brings it to 5.57.
  const Case cases[] = {
      {0.0, 0.0},        {-PI / 2, 3 * PI / 2}, {5 * PI, PI},   {2 * PI, 0.0},
      {-2 * PI, 0.0},    {PI / 3, PI / 3},      {-7.0, -7.0 + 4 * PI},
      {-1e-20, 0.0},  // a result of 2 pi after rounding is a full turn: 0
  };
  for (const Case& c : cases) {
    double r = normalize_angle(c.a);
    EXPECT_NEAR(r, c.expected, 1e-14) << "normalize_angle(" << c.a << ")";
    EXPECT_GE(r, 0.0) << c.a;
    EXPECT_LT(r, 2 * PI) << c.a;
  }
}

TEST(Distances, SquaredDistanceAndHypotenuse) {
  EXPECT_EQ(distance_squared(Point{1, 2}, Point{4, 6}), 25.0);
  EXPECT_EQ(distance_squared(Point{4, 6}, Point{1, 2}), 25.0);
  EXPECT_EQ(distance_squared(Point{-3, 0}, Point{-3, 0}), 0.0);
  EXPECT_EQ(hypotenuse(3, 4), 5.0);
  EXPECT_EQ(hypotenuse(-3, -4), 5.0);
  EXPECT_EQ(hypotenuse(0, 0), 0.0);
  // Computed in double precision: float coordinates far apart do not overflow.
  EXPECT_DOUBLE_EQ(distance_squared(Point{-3e38f, 0}, Point{3e38f, 0}),
                   std::pow(2.0 * static_cast<double>(3e38f), 2));
}

TEST(PointsEqual, ExactComparison) {
  EXPECT_EQ(points_equal(Point{2, 3}, Point{2, 3}), 1);
  EXPECT_EQ(points_equal(Point{2, 3}, Point{2, 3.0001f}), 0);
  EXPECT_EQ(points_equal(Point{2, 3}, Point{2.0001f, 3}), 0);
  // Zeros of opposite sign are equal, so the comparison goes by value and not by bytes.
  EXPECT_EQ(points_equal(Point{0.0f, 0.0f}, Point{-0.0f, -0.0f}), 1);
}

TEST(AngleInArc, StrictlyInsideTheSweep) {
  struct Case {
    double a, start, sweep;
    int inside;
  };
  // With start 3 pi / 2 and sweep pi, the angle 2 pi + 0.1 lies pi / 2 + 0.1 past the start and is
  // inside, while pi lies 3 pi / 2 past it and is not.
  const Case cases[] = {
      {PI / 4, 0, PI / 2, 1},
      {0, 0, PI / 2, 0},  // the start is not inside
      {PI / 2, 0, PI / 2, 0},  // nor the end
      {PI / 4, PI / 2, -PI / 2, 1},  // the same arc, swept clockwise
      {0, PI / 2, -PI / 2, 0},
      {PI / 2, PI / 2, -PI / 2, 0},
      {PI, 0, PI / 2, 0},
      {0, 3 * PI / 2, PI, 1},  // across the zero direction
      {2 * PI + 0.1, 3 * PI / 2, PI, 1},
      {-0.1, 3 * PI / 2, PI, 1},
      {PI, 3 * PI / 2, PI, 0},
      {-PI / 4, -PI / 2, PI / 2, 1},  // unnormalised start
      {PI / 4, -PI / 2, PI / 2, 0},
      {PI, 0, 2 * PI, 1},  // a full circle holds all but its start
      {0, 0, 2 * PI, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(angle_in_arc(c.a, c.start, c.sweep), c.inside)
        << "angle " << c.a << " start " << c.start << " sweep " << c.sweep;
  }
}

TEST(ArcEndPoints, StartAndEndOnTheCircle) {
  Point start, end;
  arc_end_points(10, 20, 5, 0, PI / 2, &start, &end);
  EXPECT_FLOAT_EQ(start.x, 15.0f);
  EXPECT_FLOAT_EQ(start.y, 20.0f);
  // The cosine of pi / 2 is not exactly 0 in floating point, so this coordinate gets an absolute
  // tolerance.
  EXPECT_NEAR(end.x, 10.0f, 1e-5);
  EXPECT_FLOAT_EQ(end.y, 25.0f);

  // A clockwise sweep ends before its start.
  arc_end_points(0, 0, 2, PI, -PI / 2, &start, &end);
  // The start lies at pi and the end at pi - pi / 2 = pi / 2, which is (0, 2) on a circle of
  // radius 2.
  EXPECT_FLOAT_EQ(start.x, -2.0f);
  EXPECT_NEAR(start.y, 0.0f, 1e-6);
  EXPECT_NEAR(end.x, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(end.y, 2.0f);
}

}  // namespace
