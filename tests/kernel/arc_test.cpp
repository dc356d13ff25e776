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
  EXPECT_EQ(x_min, 10);
  EXPECT_EQ(x_max, 30);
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
                             "..#.......#..",
                             ".#.........#.",
                             ".#.........#.",
                             ".#.........#.",
                             "..#.......#..",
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
