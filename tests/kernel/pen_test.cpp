// The round pen: wide lines and thick dots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "kernel/kernel_internal.h"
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

namespace {

// Slow reference for a styled wide segment after a move: each painted pixel
// takes the run at floor(clamp(t) x steps), t the projection of its centre
// onto the segment, steps the longer side of the segment in pixels.
int reference_run_color(const int16_t* pattern, double px, double py, double u0, double v0, double u1,
                        double v1) {
  const double du = u1 - u0, dv = v1 - v0, length2 = du * du + dv * dv;
  double t = length2 > 0.0 ? ((px - u0) * du + (py - v0) * dv) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double steps = std::max(std::fabs(du), std::fabs(dv));
  int period = 0;
  for (int r = 0; r < pattern[0]; ++r) period += pattern[2 + 2 * r];
  int q = static_cast<int>(std::floor(t * steps)) % period;
  int r = 0;
  while (q >= pattern[2 + 2 * r]) q -= pattern[2 + 2 * r++];
  return pattern[1 + 2 * r];
}

TEST(Pen, WideDashesGiveEachPixelTheRunAtItsProjection) {
  struct Case {
    double x0, y0, x1, y1;
    int width;
  };
  const Case cases[] = {
      {2.5, 10.5, 37.5, 10.5, 5},      {37.25, 3.75, 1.5, 17.125, 4}, {20.5, 1.0, 21.75, 19.5, 7},
      {6.0, 18.0, 30.0, 2.0, 11},      {-9.0, -4.0, 50.0, 25.0, 3},   {12.0, 9.0, 12.0, 9.0, 6},
      {33.0, 15.5, 33.0, 4.5, 9},      {4.125, 2.875, 35.625, 3.0, 2}, {30.0, 19.0, 8.0, 1.0, 40},
  };
  const int16_t pattern[13] = {5, 3, 4, 0, 1, 7, 3, 12, 2, 5, 5};
  for (const Case& c : cases) {
    // The pen's footprint, drawn solid.
    std::vector<uint8_t> solid_block;
    start_raster(&solid_block, 40, 20, 15);
    gk_set_world(0, 0, 40, 20);
    gk_set_line_width(c.width);
    gk_move_abs(c.x0, c.y0);
    gk_line_abs(c.x1, c.y1);
    std::vector<int> footprint;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) footprint.push_back(pixel_at(x, y));
    // The same segment dashed, on a page of colour 9.
    std::vector<uint8_t> block;
    start_raster(&block, 40, 20, 15);
    gk_set_color(9);
    gk_erase();
    gk_set_color(1);
    gk_set_world(0, 0, 40, 20);
    gk_define_line_style(4, pattern);
    gk_set_line_style(4);
    gk_set_line_width(c.width);
    gk_move_abs(c.x0, c.y0);
    gk_line_abs(c.x1, c.y1);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        const int expected = footprint[y * 40 + x]
                                 ? reference_run_color(pattern, x + 0.5, y + 0.5, c.x0, 20 - c.y0, c.x1, 20 - c.y1)
                                 : 9;
        ASSERT_EQ(pixel_at(x, y), expected)
            << "width " << c.width << " from " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1
            << " at pixel " << x << "," << y << "\n" << picture();
      }
  }
}

}  // namespace

namespace {

// A band raster of the page holding random wide segments, painted once by
// kernel_wide_segment and once by the pixel-by-pixel reference.
struct StyledCase {
  int max_color;
  int first_column, first_row, width, height;  // the band within a 160 x 120 page
};

// A raster for the band of case c, in world mode over the whole page.
void start_band(const StyledCase& c, std::vector<uint8_t>* block) {
  start_raster(block, c.width, c.height, c.max_color);
  GkWorldBand band;
  band.x2 = 160;
  band.y2 = 120;
  band.page_width = 160;
  band.page_height = 120;
  band.first_column = c.first_column;
  band.first_row = c.first_row;
  gk_set_world_band(band);
}

// Paints one wide segment with kernel_wide_segment, or with the
// pixel-by-pixel reference when by_pixel is 1.
void paint_wide(const DeviceSegment& s, const StrokePen& pen, double start, double steps, int by_pixel) {
  if (by_pixel) kernel_wide_segment_by_pixel(s, pen, start, steps);
  else kernel_wide_segment(s, pen, start, steps);
}

// A painter of random segments for a band case and seed, the fast way
// (by_pixel 0) or by the reference (1).
using BandPainter = std::vector<uint8_t> (*)(const StyledCase& c, unsigned seed, int by_pixel);

// Asserts that for every case and seeds 1..seeds the fast painter and the
// reference leave the same raster.
template <std::size_t N>
void expect_fast_matches_reference(const StyledCase (&cases)[N], unsigned seeds, BandPainter paint) {
  for (const StyledCase& c : cases)
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      const std::vector<uint8_t> fast = paint(c, seed, 0);
      const std::vector<uint8_t> plain = paint(c, seed, 1);
      ASSERT_EQ(fast, plain) << "seed " << seed << ", colours 0.." << c.max_color << ", band at "
                             << c.first_column << "," << c.first_row << " of " << c.width << " x " << c.height;
    }
}

std::vector<uint8_t> paint_styled(const StyledCase& c, unsigned seed, int by_pixel) {
  std::vector<uint8_t> block;
  start_band(c, &block);
  // Built-in styles 2 and 3, and defined ones of short and long periods.
  const int16_t defined[][13] = {
      {4, 1, 24, 0, 2, 1, 4, 0, 2},
      {5, 3, 4, 0, 1, 7, 3, 12, 2, 5, 5},
      {2, -1, 1, 0, 1},
      {3, 2, 700, 0, 90, 1, 3},
      {6, 1, 1, 2, 1, 3, 1, 0, 2, 5, 1, 6, 9},
  };
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-30.0, 190.0), v(-30.0, 150.0), phase(0.0, 1.0);
  std::uniform_int_distribution<int> width(2, 31), pick(0, 6), half(0, 1);
  for (int n = 0; n < 12; ++n) {
    LineStyle style;
    const int which = pick(random);
    if (which < 2) {
      style = kernel_state.styles[2 + which];
    } else {
      gk_define_line_style(KERNEL_FIRST_DEFINED_STYLE, defined[which - 2]);
      style = kernel_state.styles[KERNEL_FIRST_DEFINED_STYLE];
    }
    StrokePen pen;
    pen.width = width(random);
    pen.style = &style;
    pen.color = c.max_color;
    // Pixel-centre and quarter-pixel ends (exact positions on whole
    // numbers), arbitrary ones, and horizontal, vertical and diagonal runs.
    auto snap = [&](double x) { return half(random) ? std::floor(x * 4.0) / 4.0 + 0.5 * half(random) : x; };
    DeviceSegment s{snap(u(random)), snap(v(random)), 0.0, 0.0};
    switch (pick(random)) {
      case 0: s.u1 = s.u0 + 40.0 * (half(random) ? 1 : -1); s.v1 = s.v0; break;
      case 1: s.u1 = s.u0; s.v1 = s.v0 + 40.0 * (half(random) ? 1 : -1); break;
      case 2: s.u1 = s.u0 + 33.0; s.v1 = s.v0 - 33.0; break;
      case 3: s.u1 = s.u0; s.v1 = s.v0; break;
      default: s.u1 = snap(u(random)); s.v1 = snap(v(random)); break;
    }
    const double steps = std::max(std::fabs(s.u1 - s.u0), std::fabs(s.v1 - s.v0));
    // A polyline's later segments start at any phase.
    const double start = half(random) ? 0.0 : std::floor(phase(random) * style.period) + 0.25 * pick(random);
    paint_wide(s, pen, start, steps, by_pixel);
  }
  return block;
}

TEST(Pen, StyledWideSegmentsMatchThePixelByPixelRule) {
  const StyledCase cases[] = {
      {1, 0, 0, 160, 120}, {15, 0, 0, 160, 120}, {1, 0, 37, 160, 29}, {3, 13, 64, 101, 56}, {255, 5, 90, 155, 30},
  };
  expect_fast_matches_reference(cases, 150, paint_styled);
}

// A random pattern of 1 to 6 runs whose period is 1 to 300, in colours up
// to one past the raster's top colour (the pen's own colour among them).
LineStyle random_style(std::mt19937* random, int max_color) {
  std::uniform_int_distribution<int> count(1, KERNEL_MAX_RUNS), period(1, 300), color(-1, max_color + 1);
  const int runs = count(*random);
  const int total = std::max(period(*random), runs);
  int16_t pattern[13] = {static_cast<int16_t>(runs)};
  int left = total;
  for (int n = 0; n < runs; ++n) {
    const int room = left - (runs - 1 - n);  // each later run keeps one position
    const int length = n == runs - 1 ? left : std::uniform_int_distribution<int>(1, std::max(1, room / 2))(*random);
    pattern[1 + 2 * n] = static_cast<int16_t>(color(*random));
    pattern[2 + 2 * n] = static_cast<int16_t>(length);
    left -= length;
  }
  gk_define_line_style(KERNEL_FIRST_DEFINED_STYLE, pattern);
  return kernel_state.styles[KERNEL_FIRST_DEFINED_STYLE];
}

// Random wide segments of every direction in random patterns (half of them
// the built-in ones) on a band of the page, painted once by
// kernel_wide_segment and once by the pixel-by-pixel reference.
std::vector<uint8_t> paint_any_style(const StyledCase& c, unsigned seed, int by_pixel) {
  std::vector<uint8_t> block;
  start_band(c, &block);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-40.0, 200.0), v(-40.0, 160.0), unit(0.0, 1.0), tiny(-0.02, 0.02);
  std::uniform_int_distribution<int> width(2, 31), kind(0, 7), half(0, 1), builtin(2, 3);
  for (int n = 0; n < 8; ++n) {
    const LineStyle style = half(random) ? kernel_state.styles[builtin(random)] : random_style(&random, c.max_color);
    StrokePen pen;
    pen.width = width(random);
    pen.style = &style;
    pen.color = c.max_color;
    DeviceSegment s{u(random), v(random), 0.0, 0.0};
    const double length = 20.0 + 200.0 * unit(random), sign = half(random) ? 1.0 : -1.0;
    switch (kind(random)) {
      case 0: s.u1 = s.u0 + sign * length; s.v1 = s.v0; break;                   // horizontal
      case 1: s.u1 = s.u0; s.v1 = s.v0 + sign * length; break;                   // vertical
      case 2: s.u1 = s.u0 + sign * length; s.v1 = s.v0 + tiny(random); break;    // all but horizontal
      case 3: s.u1 = s.u0 + tiny(random); s.v1 = s.v0 + sign * length; break;    // all but vertical
      case 4: s.u1 = s.u0 + sign * length; s.v1 = s.v0 + length * (half(random) ? 1 : -1); break;  // diagonal
      default: s.u1 = u(random); s.v1 = v(random); break;
    }
    if (half(random)) {
      // Ends on pixel centres, where positions fall on whole numbers.
      for (double* end : {&s.u0, &s.v0, &s.u1, &s.v1}) *end = std::floor(*end) + 0.5;
    }
    const double steps = std::max(std::fabs(s.u1 - s.u0), std::fabs(s.v1 - s.v0));
    const double start = half(random) ? 0.0 : std::floor(unit(random) * style.period) + 0.25 * kind(random);
    paint_wide(s, pen, start, steps, by_pixel);
  }
  return block;
}

TEST(Pen, StyledWideSegmentsOfAnyPatternMatchThePixelByPixelRule) {
  const StyledCase cases[] = {
      {1, 0, 0, 160, 120}, {3, 0, 0, 160, 120}, {15, 7, 41, 149, 33}, {255, 0, 0, 160, 120}, {1, 3, 90, 157, 30},
  };
  expect_fast_matches_reference(cases, 200, paint_any_style);
}

// The word table with words of one size on every segment, so that most rows
// take several words, each read, masked and written, up to the raster's
// right edge: the same pixels at every depth.
TEST(Pen, StyledWideSegmentsMatchThePixelByPixelRuleWithWordsOfAnySize) {
  const StyledCase cases[] = {
      {1, 0, 0, 160, 120}, {3, 0, 0, 160, 120}, {15, 7, 41, 149, 33}, {255, 0, 0, 160, 120},
  };
  struct WordBits {
    explicit WordBits(int bits) { kernel_pen_word_bits = bits; }
    ~WordBits() { kernel_pen_word_bits = 0; }
  };
  for (int bits : {16, 32, 64}) {
    SCOPED_TRACE(testing::Message() << "words of " << bits << " bits");
    const WordBits forced(bits);
    expect_fast_matches_reference(cases, 60, paint_any_style);
  }
}

}  // namespace
