// Circles and arcs.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kernel_test_support.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Quadrants (1 upper right, counter-clockwise to 4 lower right) that hold
// set pixels off the axes through (cx, cy).
std::set<int> quadrants(int width, int height, int cx, int cy) {
  std::set<int> found;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!pixel_at(x, y) || x == cx || y == cy) continue;
      found.insert(x > cx ? (y < cy ? 1 : 4) : (y < cy ? 2 : 3));
    }
  return found;
}

TEST(Arc, RunsCounterClockwiseFromTheFirstAngleToTheSecond) {
  struct Case {
    double a1, a2;
    std::set<int> quadrants;
  };
  const Case cases[] = {
      {0, PI / 2, {1}},
      {PI / 2, PI, {2}},
      {PI, 3 * PI / 2, {3}},
      {3 * PI / 2, 2 * PI, {4}},
      {PI / 2, 0, {2, 3, 4}},
      {-PI / 2, PI / 2, {4, 1}},
      {PI, PI / 2, {3, 4, 1}},
      {5 * PI / 2, 3 * PI, {2}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 21, 21);
    gk_move_abs(10, 10);
    gk_arc(8, c.a1, c.a2);
    EXPECT_EQ(quadrants(21, 21, 10, 10), c.quadrants) << "arc from " << c.a1 << " to " << c.a2;
  }
}

TEST(Arc, WorldCircleFollowsTheScaleOfEachAxis) {
  std::vector<uint8_t> block;
  start_raster(&block, 41, 21);
  gk_set_world(0, 0, 20.5, 21);  // two pixels a unit across, one down
  gk_move_abs(10, 10.5);          // device (20, 10.5)
  gk_circle(5);
  int x_min = 99, x_max = -1, y_min = 99, y_max = -1;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 41; ++x)
      if (pixel_at(x, y)) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
      }
  // The ends fall on the pixel edges 10 and 30; each takes the pixel on
  // the centre's side, so the circle is symmetric about u = 20.
  EXPECT_EQ(x_min, 10);
  EXPECT_EQ(x_max, 29);
  EXPECT_EQ(y_min, 5);
  EXPECT_EQ(y_max, 15);
  EXPECT_EQ(pixel_at(20, 5), 1);
  EXPECT_EQ(pixel_at(20, 10), 0);  // the centre stays clear
}

TEST(Arc, CircleIsClosedAndKeepsTheCurrentPoint) {
  std::vector<uint8_t> block;
  start_raster(&block, 13, 13);
  gk_move_abs(6, 6);
  gk_circle(5);
  EXPECT_EQ(picture(), rows({".............",
                             "....#####....",
                             "...#.....#...",
                             "..#.......#..",
                             ".#.........#.",
                             ".#.........#.",
                             ".#.........#.",
                             ".#.........#.",
                             ".#.........#.",
                             "..#.......#..",
                             "...#.....#...",
                             "....#####....",
                             "............."}));
  gk_line_abs(6, 0);  // from the centre
  EXPECT_EQ(pixel_at(6, 3), 1);
}

TEST(Arc, RadiusZeroIsADotAndEqualAnglesAPoint) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 3);
  gk_move_abs(1, 1);
  gk_circle(0);
  gk_move_abs(2, 1);
  gk_arc(2, 0.0, 0.0);  // the point at angle 0, two pixels right
  EXPECT_EQ(picture(), rows({".....", ".#..#", "....."}));
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

TEST(Arc, HugeRadiusDrawsItsVisiblePartFlat) {
  std::vector<uint8_t> block;
  start_raster(&block, 40, 20);
  gk_set_world(0, 0, 40, 20);
  gk_move_abs(20, -1e7 + 10.5);  // the top of the circle runs through device row 9
  gk_circle(1e7);
  std::string expected;
  for (int y = 0; y < 20; ++y) expected += std::string(40, y == 9 ? '#' : '.') + "\n";
  EXPECT_EQ(picture(), expected);
}

TEST(Arc, DashesRunAlongTheArcFromItsStart) {
  std::vector<uint8_t> block;
  start_raster(&block, 21, 21, 3);
  const int16_t pattern[13] = {2, 2, 4, 3, 4};
  gk_define_line_style(8, pattern);
  gk_set_line_style(8);
  gk_move_abs(10, 10);
  gk_arc(8, 0, PI);
  EXPECT_EQ(pixel_at(18, 10), 2);  // the run starts at the first angle
  int twos = 0, threes = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      twos += pixel_at(x, y) == 2;
      threes += pixel_at(x, y) == 3;
    }
  EXPECT_GT(twos, 8);
  EXPECT_GT(threes, 8);
}

}  // namespace

namespace {

TEST(Arc, SmallCirclesAreTheIdealOneLineOfPixels) {
  struct Case {
    double radius;
    std::string picture;
  };
  const Case cases[] = {
      {1, rows({".......", ".......", "...#...", "..#.#..", "...#...", ".......", "......."})},
      {1.5, rows({".......", ".......", "..###..", "..#.#..", "..###..", ".......", "......."})},
      {2, rows({".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."})},
      {3, rows({"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 7, 7);
    gk_set_world(0, 0, 7, 7);
    gk_move_abs(3.5, 3.5);
    gk_circle(c.radius);
    EXPECT_EQ(picture(), c.picture) << "radius " << c.radius;
  }
}

constexpr int BIG = 260;

// The ellipse of a circle of radius r world units around (cx, cy) on a
// window of `aspect` pixels down for one across, in pixels.
struct Ellipse {
  double cu, cv, rx, ry;
};

// Draws the arc and returns the ellipse it lies on.
Ellipse draw_big_arc(std::vector<uint8_t>* block, double aspect, double radius, double a1, double a2) {
  start_raster(block, BIG, BIG);
  gk_set_world(0, 0, BIG, BIG / aspect);
  const double cx = 130.37, cy = 129.61 / aspect;
  gk_move_abs(cx, cy);
  if (a1 == a2) gk_circle(radius);
  else gk_arc(radius, a1, a2);
  return Ellipse{cx, BIG - cy * aspect, radius, radius * aspect};
}

// Distance from (u, v) to the ellipse: the nearest of its points sampled
// finely around the point's own angle.
double distance_to(const Ellipse& e, double u, double v) {
  const double angle = std::atan2(-(v - e.cv) / e.ry, (u - e.cu) / e.rx);
  double best = INFINITY;
  for (int i = -2000; i <= 2000; ++i) {
    const double a = angle + i * 1e-4;
    best = std::min(best, std::hypot(e.cu + e.rx * std::cos(a) - u, e.cv - e.ry * std::sin(a) - v));
  }
  return best;
}

// The ideal curve: in each column where the curve is flatter than 45
// degrees, the pixel that holds it at the column's centre (above and below
// the centre); in each row where it is steeper, the pixel that holds it at
// the row's centre. Worked out in long double from the equation.
std::set<std::pair<int, int>> ideal_pixels(const Ellipse& e) {
  std::set<std::pair<int, int>> out;
  const long double h = std::hypot(static_cast<long double>(e.rx), static_cast<long double>(e.ry));
  const long double xb = e.rx * (e.rx / h), yb = e.ry * (e.ry / h);
  for (int i = 0; i < BIG; ++i) {
    const long double t = (i + 0.5L - e.cu) / e.rx;
    if (std::fabs(i + 0.5L - e.cu) > xb) continue;
    const long double s = std::sqrt(1 - t * t) * e.ry;
    // A curve through an edge takes the pixel on the centre's side.
    out.insert({i, static_cast<int>(std::floor(e.cv - s))});
    out.insert({i, static_cast<int>(std::ceil(e.cv + s)) - 1});
  }
  for (int j = 0; j < BIG; ++j) {
    const long double t = (j + 0.5L - e.cv) / e.ry;
    if (std::fabs(j + 0.5L - e.cv) > yb) continue;
    const long double s = std::sqrt(1 - t * t) * e.rx;
    out.insert({static_cast<int>(std::floor(e.cu - s)), j});
    out.insert({static_cast<int>(std::ceil(e.cu + s)) - 1, j});
  }
  return out;
}

std::set<std::pair<int, int>> set_pixels() {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < BIG; ++y)
    for (int x = 0; x < BIG; ++x)
      if (pixel_at(x, y)) out.insert({x, y});
  return out;
}

int neighbours(const std::set<std::pair<int, int>>& pixels, std::pair<int, int> p) {
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if ((dx || dy) && pixels.count({p.first + dx, p.second + dy})) ++n;
  return n;
}

// Every pixel of a large one-pixel circle lies within half a pixel of the
// curve, every pixel of the ideal curve is there, the few pixels that join
// the flat and the steep parts are the only others, and the curve is
// closed: every pixel has two neighbours at least.
TEST(Arc, LargeCirclesLieOnTheCurveOnEveryAspect) {
  for (double aspect : {1.0, 2.0, 0.6}) {
    for (double radius : {17.3, 61.0, 118.0 / std::max(1.0, aspect)}) {
      std::vector<uint8_t> block;
      const Ellipse e = draw_big_arc(&block, aspect, radius, 0, 0);
      const auto drawn = set_pixels();
      const auto ideal = ideal_pixels(e);
      int extra = 0;
      for (const auto& p : drawn) {
        const double d = distance_to(e, p.first + 0.5, p.second + 0.5);
        EXPECT_LE(d, 0.5 + 1e-6) << "aspect " << aspect << " radius " << radius << " pixel " << p.first << ","
                                 << p.second;
        EXPECT_GE(neighbours(drawn, p), 2) << "aspect " << aspect << " radius " << radius << " gap at pixel "
                                           << p.first << "," << p.second;
        extra += !ideal.count(p);
      }
      for (const auto& p : ideal)
        EXPECT_TRUE(drawn.count(p)) << "aspect " << aspect << " radius " << radius << " misses pixel " << p.first
                                    << "," << p.second;
      EXPECT_LE(extra, 8) << "aspect " << aspect << " radius " << radius;
    }
  }
}

// An arc is the part of its circle's path from the pixel of its first
// angle to the pixel of its second, and nothing else.
TEST(Arc, ArcsStartAndEndOnTheirPixels) {
  struct Case {
    double aspect, a1, a2;
  };
  const Case cases[] = {{1.0, 0.3, 2.0}, {2.0, 5.5, 1.0}, {0.6, 2.5, 4.4}, {1.0, -1.2, -0.4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> whole_block;
    draw_big_arc(&whole_block, c.aspect, 70, 0, 0);
    const auto circle = set_pixels();
    std::vector<uint8_t> block;
    const Ellipse e = draw_big_arc(&block, c.aspect, 70, c.a1, c.a2);
    const auto arc = set_pixels();
    for (double angle : {c.a1, c.a2}) {
      const int x = static_cast<int>(std::floor(e.cu + e.rx * std::cos(angle)));
      const int y = static_cast<int>(std::floor(e.cv - e.ry * std::sin(angle)));
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || arc.count({x + dx, y + dy});
      EXPECT_TRUE(near) << "aspect " << c.aspect << " arc " << c.a1 << ".." << c.a2 << " misses its end at "
                        << angle;
    }
    double sweep = std::fmod(c.a2 - c.a1, 2 * PI);
    if (sweep < 0) sweep += 2 * PI;
    const double slack = 1.5 / std::min(e.rx, e.ry);
    // The angle of a pixel on the circle, from the arc's start.
    auto from_start = [&](const std::pair<int, int>& p) {
      const double angle = std::atan2(-(p.second + 0.5 - e.cv) / e.ry, (p.first + 0.5 - e.cu) / e.rx);
      double a = std::fmod(angle - c.a1, 2 * PI);
      return a < 0 ? a + 2 * PI : a;
    };
    for (const auto& p : arc) {
      EXPECT_TRUE(circle.count(p)) << "aspect " << c.aspect << " pixel off the circle " << p.first << "," << p.second;
      const double a = from_start(p);
      EXPECT_TRUE(a <= sweep + slack || a >= 2 * PI - slack)
          << "aspect " << c.aspect << " arc " << c.a1 << ".." << c.a2 << " pixel " << p.first << "," << p.second;
    }
    // Every pixel of the circle well inside the sweep belongs to the arc.
    for (const auto& p : circle) {
      const double a = from_start(p);
      if (a < slack || a > sweep - slack) continue;
      EXPECT_TRUE(arc.count(p)) << "aspect " << c.aspect << " arc " << c.a1 << ".." << c.a2 << " misses pixel "
                                << p.first << "," << p.second;
    }
  }
}

}  // namespace
