// The round pen: wide lines and thick dots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_test_support.h"

namespace {

TEST(Pen, ThickDotsAreDiscsOfTheWidth) {
  struct Case {
    int width;
    std::string picture;
  };
  const Case cases[] = {
      {1, rows({".......", ".......", ".......", "...#...", ".......", ".......", "......."})},
      {2, rows({".......", ".......", "...#...", "..###..", "...#...", ".......", "......."})},
      {3, rows({".......", ".......", "..###..", "..###..", "..###..", ".......", "......."})},
      {5, rows({".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 7, 7);
    gk_set_line_width(c.width);
    gk_thick_dot(3, 3);
    EXPECT_EQ(picture(), c.picture) << "width " << c.width;
  }
}

TEST(Pen, WideLineHasRoundEnds) {
  std::vector<uint8_t> block;
  start_raster(&block, 10, 5);
  gk_set_line_width(3);
  gk_move_abs(2, 2);
  gk_line_abs(7, 2);
  EXPECT_EQ(picture(), rows({"..........",
                             ".########.",
                             ".########.",
                             ".########.",
                             ".........."}));
}

// Slow reference: a pixel is painted when its centre lies within w/2 of the
// segment.
bool within_pen(double px, double py, double u0, double v0, double u1, double v1, double r) {
  const double du = u1 - u0, dv = v1 - v0, length2 = du * du + dv * dv;
  double t = length2 > 0 ? ((px - u0) * du + (py - v0) * dv) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = u0 + t * du - px, ey = v0 + t * dv - py;
  return ex * ex + ey * ey <= r * r;
}

TEST(Pen, WideSegmentsPaintEveryCentreWithinHalfTheWidth) {
  struct Case {
    double x0, y0, x1, y1;
    int width;
  };
  const Case cases[] = {
      {3.25, 4.5, 27.75, 15.125, 4},  {20.5, 2.0, 6.0, 17.75, 7}, {10.0, 10.0, 10.0, 10.0, 6},
      {-4.0, 8.25, 35.5, 7.5, 3},     {15.0, -6.0, 16.5, 30.0, 2}, {2.0, 19.0, 29.0, 1.0, 11},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 32, 20);
    gk_set_world(0, 0, 32, 20);
    gk_set_line_width(c.width);
    gk_move_abs(c.x0, c.y0);
    gk_line_abs(c.x1, c.y1);
    // World (x, y) is device (x, 20 - y) at one pixel a unit.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(pixel_at(x, y) == 1,
                  within_pen(x + 0.5, y + 0.5, c.x0, 20 - c.y0, c.x1, 20 - c.y1, c.width / 2.0))
            << "width " << c.width << " from " << c.x0 << "," << c.y0 << " to " << c.x1 << ","
            << c.y1 << " at pixel " << x << "," << y << "\n" << picture();
  }
}

TEST(Pen, WideDashesFollowTheProjectionOntoTheLine) {
  std::vector<uint8_t> block;
  start_raster(&block, 12, 5, 15);
  gk_set_color(9);
  gk_erase();
  const int16_t pattern[13] = {2, 1, 2, 0, 2};
  gk_define_line_style(4, pattern);
  gk_set_line_style(4);
  gk_set_line_width(3);
  gk_move_abs(2, 2);
  gk_line_abs(9, 2);
  EXPECT_EQ(picture(), rows({"999999999999",
                             "9111..11...9",
                             "9111..11...9",
                             "9111..11...9",
                             "999999999999"}));
}

}  // namespace
