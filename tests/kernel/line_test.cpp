// One-pixel lines, polylines, clipping, device-mode clamping and styles.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel_test_support.h"

namespace {

TEST(Line, BresenhamWalkFromPixelToPixel) {
  std::vector<uint8_t> block;
  start_raster(&block, 12, 6);
  gk_move_abs(1, 1);
  gk_line_abs(10, 4);
  EXPECT_EQ(picture(), rows({"............",
                             ".##.........",
                             "...###......",
                             "......###...",
                             ".........##.",
                             "............"}));
}

TEST(Line, PolylineDrawsAnUprightF) {
  std::vector<uint8_t> block;
  start_raster(&block, 6, 7);
  const float x[] = {1, 1, 4};
  const float y[] = {5, 1, 1};
  gk_polyline_abs(x, y, 3);
  gk_move_abs(1, 3);
  const float dx[] = {2};
  const float dy[] = {0};
  gk_polyline_rel(dx, dy, 1);
  EXPECT_EQ(picture(), rows({"......",
                             ".####.",
                             ".#....",
                             ".###..",
                             ".#....",
                             ".#....",
                             "......"}));
}

TEST(Line, WorldWindowHasYUpAndCoversTheWholeRange) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 4);
  gk_set_world(0, 0, 8, 4);  // one world unit a pixel
  gk_move_abs(0.5, 0.5);     // lower-left pixel
  gk_line_abs(3.5, 0.5);
  gk_move_abs(7.5, 3.5);     // upper-right pixel
  gk_line_abs(7.5, 2.5);
  EXPECT_EQ(picture(), rows({".......#",
                             ".......#",
                             "........",
                             "####...."}));
  int px = 0, py = 0;
  gk_world_to_device(7.99, 0.01, &px, &py);
  EXPECT_EQ(px, 7);
  EXPECT_EQ(py, 3);
  double x = 0, y = 0;
  gk_device_to_world(0, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_DOUBLE_EQ(y, 3.5);
}

TEST(Line, CurrentPointFollowsTheLastLine) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 3);
  gk_move_abs(0, 0);
  gk_line_abs(4, 0);
  gk_line_abs(4, 2);  // from (4, 0)
  EXPECT_EQ(picture(), rows({"#####", "....#", "....#"}));
}

TEST(Line, SegmentWithinOnePixelSetsItOnlyInsideTheViewport) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 1);
  gk_set_viewport(1, 0, 3, 0);
  const double xs[] = {0, 2, 4};
  for (double x : xs) {
    gk_move_abs(x, 0);
    gk_line_abs(x, 0);
  }
  EXPECT_EQ(picture(), rows({"..#.."}));
}

// A viewport that misses the raster clips everything, whichever side it
// lies on; one that overlaps it keeps only the overlap.
TEST(Line, ViewportOutsideTheRasterClipsEverything) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    const char* row0;
  };
  const Case cases[] = {
      {"right of the raster", 5, 0, 9, 0, "....."},
      {"left of it", -9, 0, -1, 0, "....."},
      {"below it", 0, 1, 4, 3, "....."},
      {"overlapping its right end", 3, -2, 40, 2, "...##"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 5, 1);
    gk_set_viewport(c.x1, c.y1, c.x2, c.y2);
    gk_move_abs(0, 0);
    gk_line_abs(4, 0);
    EXPECT_EQ(picture(), rows({c.row0})) << c.name;
  }
}

// A refused window leaves the kernel as it was: in device mode it stays in
// device mode, in world mode it keeps the window before.
TEST(Line, RefusedWorldWindowKeepsModeAndWindow) {
  std::vector<uint8_t> block;
  start_raster(&block, 4, 2);
  gk_set_world(1, 1, 1, 2);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  gk_move_abs(0, 0);  // still raster pixels
  gk_line_abs(3, 0);
  EXPECT_EQ(picture(), rows({"####", "...."}));
  start_raster(&block, 4, 2);
  gk_set_world(0, 0, 4, 2);
  gk_set_world(0, 0, INFINITY, 2);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  gk_move_abs(0.5, 0.5);  // the window before: the bottom row
  gk_line_abs(3.5, 0.5);
  EXPECT_EQ(picture(), rows({"....", "####"}));
}

TEST(Style, SegmentWithinOnePixelTakesOneStepOfTheRuns) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 1, 15);
  const int16_t pattern[13] = {2, 2, 1, 3, 1};
  gk_define_line_style(4, pattern);
  gk_set_line_style(4);
  gk_move_abs(1, 0);
  gk_line_abs(1, 0);  // its pixel, at the first run
  gk_line_abs(1, 0);  // continues on that pixel: draws nothing, the runs stay
  gk_line_abs(3, 0);
  EXPECT_EQ(picture(), rows({".232."}));
}

// Every line of the table is drawn once into a 24 x 16 page and once into
// the same page behind a viewport; inside the viewport both must agree, and
// nothing may show outside it.
TEST(Line, ClippingKeepsEveryPixelOfTheWalkAtEachEdge) {
  struct Segment {
    double x0, y0, x1, y1;
  };
  const Segment lines[] = {
      {-7.3, 2.2, 30.1, 13.6},  {3.3, -9.0, 9.7, 25.2},  {20.2, -3.1, -2.6, 17.4},
      {-5.0, -5.0, 28.0, 20.0}, {5.5, 7.5, 40.0, 7.25},  {12.1, 30.0, 12.9, -8.0},
      {-3.0, 15.9, 26.0, 0.2},  {6.0, 4.0, 17.0, 11.0},
  };
  const int viewport[4] = {5, 3, 17, 11};
  for (const Segment& s : lines) {
    std::vector<uint8_t> whole_block, clipped_block;
    start_raster(&whole_block, 24, 16);
    gk_set_world(0, 0, 24, 16);
    gk_move_abs(s.x0, s.y0);
    gk_line_abs(s.x1, s.y1);
    const std::string whole = picture();
    start_raster(&clipped_block, 24, 16);
    gk_set_viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gk_set_world(0, 0, 24, 16);
    gk_move_abs(s.x0, s.y0);
    gk_line_abs(s.x1, s.y1);
    const std::string clipped = picture();
    int inside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        const char expected = x >= viewport[0] && x <= viewport[2] && y >= viewport[1] && y <= viewport[3]
                                  ? whole[y * 25 + x]
                                  : '.';
        inside += expected == '#';
        ASSERT_EQ(clipped[y * 25 + x], expected)
            << "line " << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1 << " at " << x << "," << y
            << "\n" << clipped;
      }
    EXPECT_GT(inside, 0) << "line " << s.x0 << "," << s.y0 << " misses the viewport";
  }
}

// A segment of a walk test: its two ends in world units.
struct TestSegment {
  double x0, y0, x1, y1;
};

using SegmentMaker = TestSegment (*)(std::mt19937& random, int width, int height);

// Draws rounds of random segments (from `make`) twice, with the solid pen
// and with a style of one run in the pen's colour, which takes the stepped
// walk, at every depth, in ink and in paper, behind random viewports; the
// two pictures must be the same.
void expect_solid_walks_stepped_pixels(const char* name, int width, int height, unsigned seed, SegmentMaker make) {
  std::mt19937 random(seed);
  const int max_colors[] = {1, 3, 15, 255};
  std::uniform_int_distribution<int> column(0, width - 1), row(0, height - 1);
  for (int max_color : max_colors) {
    std::uniform_int_distribution<int> color(0, max_color);
    for (int round = 0; round < 40; ++round) {
      int viewport[4] = {column(random), row(random), column(random), row(random)};
      if (viewport[0] > viewport[2]) std::swap(viewport[0], viewport[2]);
      if (viewport[1] > viewport[3]) std::swap(viewport[1], viewport[3]);
      if (round % 4 == 0) {  // the whole raster, up to its last byte
        viewport[0] = viewport[1] = 0;
        viewport[2] = width - 1;
        viewport[3] = height - 1;
      }
      std::string pictures[2];
      std::vector<uint8_t> blocks[2];
      std::mt19937 segments(random());
      for (int styled = 0; styled < 2; ++styled) {
        std::mt19937 again = segments;
        start_raster(&blocks[styled], width, height, max_color);
        gk_set_color(max_color);
        gk_erase();
        gk_set_viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        gk_set_world(0, 0, width, height);
        gk_set_line_style(styled ? 4 : 1);
        for (int i = 0; i < 30; ++i) {
          const TestSegment s = make(again, width, height);
          // Ink, paper and the colours between.
          const int pick = color(again) % 4;
          const int16_t c = static_cast<int16_t>(pick == 0 ? 0 : pick == 1 ? max_color : color(again));
          const int16_t one_run[13] = {1, c, 30000};
          gk_define_line_style(4, one_run);
          gk_set_color(c);
          gk_move_abs(s.x0, s.y0);
          gk_line_abs(s.x1, s.y1);
        }
        pictures[styled] = picture();
      }
      ASSERT_EQ(pictures[0], pictures[1]) << name << ": seed " << seed << ", colours 0.." << max_color << ", round "
                                          << round << ", viewport " << viewport[0] << "," << viewport[1] << " - "
                                          << viewport[2] << "," << viewport[3];
    }
  }
}

// Ends near the raster, and one segment in four with its second end far
// away: a major extent beyond 2^19 takes the stepped walk for both, below
// it the solid one clips it.
TestSegment near_or_far_segment(std::mt19937& random, int width, int height) {
  std::uniform_real_distribution<double> near_x(-20.0, width + 20.0), near_y(-20.0, height + 20.0);
  std::uniform_real_distribution<double> far(-600000.0, 600000.0);
  std::uniform_int_distribution<int> chance(0, 3);
  const bool far_end = chance(random) == 0;
  const double x0 = near_x(random), y0 = near_y(random);
  const double x1 = far_end ? far(random) : near_x(random), y1 = far_end ? far(random) : near_y(random);
  return {x0, y0, x1, y1};
}

// Short segments in every direction, up to 150 pixels long: below and above
// 128 pixels on either axis, steep and shallow (rows of one pixel and rows
// longer than 57), many ending in the raster's last rows and columns.
TestSegment short_segment(std::mt19937& random, int width, int height) {
  std::uniform_real_distribution<double> x(-10.0, width + 10.0), y(-10.0, height + 10.0);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586), length(0.0, 150.0);
  std::uniform_int_distribution<int> chance(0, 3);
  const double x0 = x(random), y0 = chance(random) == 0 ? height - 2.5 : y(random);
  const double a = angle(random), r = length(random);
  return {x0, y0, x0 + r * std::cos(a), y0 + r * std::sin(a)};
}

// A solid walk finds each step, or each row of steps, from where it starts;
// a styled one carries the error term from step to step. A style of one run
// in the pen's colour must still set the very pixels of the solid pen, in
// small rasters (rows shorter than 8 bytes) and larger ones.
TEST(Line, SolidWalkSetsThePixelsOfTheSteppedWalk) {
  expect_solid_walks_stepped_pixels("near and far ends", 53, 41, 20261222, near_or_far_segment);
  expect_solid_walks_stepped_pixels("short segments", 330, 90, 20261223, short_segment);
  expect_solid_walks_stepped_pixels("short segments, small raster", 21, 9, 20261224, short_segment);
}

TEST(Line, DeviceModeClampsWhileWorldModeClips) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 4);
  gk_move_abs(-3, 1);  // becomes (0, 1)
  gk_line_abs(12, 6);  // becomes (7, 3)
  EXPECT_EQ(picture(), rows({"........",
                             "##......",
                             "..####..",
                             "......##"}));
  start_raster(&block, 8, 4);
  gk_set_world(0, 0, 8, 4);
  gk_move_abs(-2.5, 4.5);  // pixel (-3, -1)
  gk_line_abs(9.5, -1.5);  // pixel (9, 5): the walk enters at (0, 1)
  EXPECT_EQ(picture(), rows({"........",
                             "##......",
                             "..##....",
                             "....##.."}));
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

// In device mode every position is moved onto the nearest pixel of the
// range before it is drawn: dots, pen dots, circle centres, fill corners.
TEST(Line, DeviceModeClampsEveryPrimitivesPositions) {
  struct Case {
    const char* name;
    void (*draw)();
    std::string picture;
  };
  const Case cases[] = {
      {"dots left and above right", [] { gk_dot_abs(-5, 2); gk_dot_abs(40, -3); },
       rows({"......#", ".......", "#......", ".......", "......."})},
      {"pen dot below", [] { gk_set_line_width(3); gk_thick_dot(3, 99); },
       rows({".......", ".......", ".......", "..###..", "..###.."})},
      {"circle centre left", [] { gk_move_abs(-30, 2); gk_circle(2); },
       rows({"##.....", "..#....", "..#....", "..#....", "##....."})},
      {"fill corners outside", [] {
         const float x[] = {-10, 20, 20}, y[] = {-10, -10, 3};
         gk_fill_polygon(x, y, 3, 1);
       },
       rows({"######.", "..####.", "....##.", ".......", "......."})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 7, 5);
    c.draw();
    EXPECT_EQ(picture(), c.picture) << c.name;
    EXPECT_EQ(take_error(), GK_ERR_NONE) << c.name;
  }
}

// A window of astronomical size maps like a small one; one whose width no
// double holds is refused and the window before stays.
TEST(Line, HugeWorldWindowsMapLikeSmallOnes) {
  std::vector<uint8_t> block;
  start_raster(&block, 7, 5);
  gk_set_world(0, 0, 7, 5);
  gk_move_abs(0.5, 0.5);
  gk_line_abs(6.5, 3.5);
  const std::string small = picture();
  EXPECT_EQ(small, rows({".......", ".....##", "...##..", ".##....", "#......"}));
  for (double size : {1e30, 1e300}) {
    start_raster(&block, 7, 5);
    gk_set_world(-size, -size, size, size);
    // The same pixel centres as above.
    gk_move_abs(-size + 2 * size * 0.5 / 7, -size + 2 * size * 0.5 / 5);
    gk_line_abs(-size + 2 * size * 6.5 / 7, -size + 2 * size * 3.5 / 5);
    EXPECT_EQ(picture(), small) << "window of " << size;
    EXPECT_EQ(take_error(), GK_ERR_NONE) << "window of " << size;
  }
  start_raster(&block, 7, 5);
  gk_set_world(0, 0, 7, 5);
  gk_set_world(-1e308, -1e308, 1e308, 1e308);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  gk_move_abs(0.5, 0.5);
  gk_line_abs(6.5, 3.5);
  EXPECT_EQ(picture(), small);
}

TEST(Line, NonFinitePositionsDrawNothingAndLoseThePoint) {
  std::vector<uint8_t> block;
  start_raster(&block, 4, 2);
  gk_set_world(0, 0, 4, 2);
  gk_move_abs(0.5, 0.5);
  gk_line_abs(NAN, 1);
  gk_line_abs(3.5, 0.5);  // no current point: only moves
  gk_line_abs(3.5, 1.5);
  gk_move_abs(INFINITY, 0);
  gk_circle(1);
  EXPECT_EQ(picture(), rows({"...#", "...#"}));
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

TEST(Line, HugeCoordinatesStillClipExactly) {
  std::vector<uint8_t> block;
  start_raster(&block, 6, 3);
  gk_set_world(0, 0, 6, 3);
  gk_move_abs(-1e12, 1.5);
  gk_line_abs(1e12, 1.5);
  gk_move_abs(1e30, 1e30);
  gk_line_abs(-1e30, -1e30);
  EXPECT_EQ(picture().substr(7, 6), "######");
}

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

TEST(Style, RunsPaintTheirOwnColoursGapsIncluded) {
  std::vector<uint8_t> block;
  start_raster(&block, 16, 1, 15);
  gk_erase();
  gk_set_color(9);
  gk_erase();  // gaps in colour 0 must show on a coloured page
  gk_set_color(5);
  const int16_t pattern[13] = {3, 2, 3, 0, 1, 7, 2};
  gk_define_line_style(4, pattern);
  gk_set_line_style(4);
  gk_move_abs(0, 0);
  gk_line_abs(15, 0);
  EXPECT_EQ(picture(), rows({"222.77222.77222."}));
}

TEST(Style, BuiltInDottedAndShortDashUseTheCurrentColour) {
  std::vector<uint8_t> block;
  start_raster(&block, 14, 2, 3);
  gk_set_color(3);
  gk_set_line_style(2);
  gk_move_abs(0, 0);
  gk_line_abs(13, 0);
  gk_set_line_style(3);
  gk_move_abs(0, 1);
  gk_line_abs(13, 1);
  EXPECT_EQ(picture(), rows({"3..3..3..3..3.", "333333...33333"}));
}

TEST(Style, PatternContinuesAtJointsAndRestartsAtAMove) {
  const int16_t pattern[13] = {2, 1, 3, 0, 2};
  std::vector<uint8_t> block;
  start_raster(&block, 9, 5);
  gk_define_line_style(5, pattern);
  gk_set_line_style(5);
  gk_move_abs(0, 0);
  gk_line_abs(4, 0);
  gk_line_abs(4, 4);  // the joint pixel is drawn once, the runs go on
  gk_move_abs(8, 0);  // a move starts the runs again
  gk_line_abs(8, 4);
  EXPECT_EQ(picture(), rows({"###.....#",
                             "....#...#",
                             "....#...#",
                             "....#....",
                             ".........",
                             }));
}

TEST(Style, RunColourAboveTheDepthPaintsTheHighestColour) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 5, 3);
  const int16_t pattern[13] = {2, 6, 2, 0, 1};  // colour 6 in a four-colour raster
  gk_define_line_style(4, pattern);
  gk_set_line_style(4);
  gk_move_abs(0, 0);
  gk_line_abs(7, 0);
  gk_set_line_width(3);
  gk_move_abs(2, 3);
  gk_line_abs(5, 3);
  EXPECT_EQ(picture(), rows({"33.33.33",
                             "........",
                             ".333.33.",
                             ".333.33.",
                             ".333.33."}));
}

TEST(Style, RedefiningAStyleTakesACopy) {
  int16_t pattern[13] = {2, 1, 1, 0, 1};
  std::vector<uint8_t> block;
  start_raster(&block, 6, 1);
  gk_define_line_style(6, pattern);
  pattern[2] = 5;  // the kernel keeps what it was given
  gk_set_line_style(6);
  gk_move_abs(0, 0);
  gk_line_abs(5, 0);
  EXPECT_EQ(picture(), rows({"#.#.#."}));
}

TEST(Style, UndefinedOrEmptyStylesAreSolid) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 2);
  gk_set_line_style(10);
  gk_move_abs(0, 0);
  gk_line_abs(4, 0);
  const int16_t empty[13] = {0};
  gk_define_line_style(7, empty);
  gk_set_line_style(7);
  gk_move_abs(0, 1);
  gk_line_abs(4, 1);
  EXPECT_EQ(picture(), rows({"#####", "#####"}));
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

}  // namespace

namespace {

// Far geometry. A one-pixel line from the page's corner (0, 0) in the whole
// direction (D, E) walks, near the corner, the very pixels of the short line
// from the corner to (M D, M E): the walk's steps depend on E / D alone. So
// a line with an end k (D, E) away, for any whole k, must draw the picture
// of the short one, whether it starts at the corner, ends there or passes
// through it from -k (D, E). The window is one unit a pixel with the page's
// corner at world (0, 0), so that every end is exact.
struct FarLine {
  int d, e;
};

std::string far_picture(double x0, double y0, double x1, double y1) {
  std::vector<uint8_t> block;
  start_raster(&block, 40, 24);
  gk_set_world(0, -24, 40, 0);
  gk_move_abs(x0, -y0);
  gk_line_abs(x1, -y1);
  return picture();
}

TEST(Line, FarEndsWalkThePixelsOfTheExactSegment) {
  const FarLine directions[] = {{5, 3}, {2, 7}, {1, 1}, {7, 0}, {3, -1}};
  // 2^28, 2^40, 2^56 (7e16), 2^57, 2^70 (1e21), 2^400 (3e120) and 2^1018
  // (2.8e306) times the direction away.
  for (double k : {268435456.0, 1099511627776.0, 72057594037927936.0, 144115188075855872.0, std::ldexp(1.0, 70),
                   std::ldexp(1.0, 400), std::ldexp(1.0, 1018)}) {
    for (const FarLine& f : directions) {
      const double far_x = k * f.d, far_y = k * f.e, m = 64;
      const std::string out = far_picture(0, 0, far_x, far_y);
      EXPECT_EQ(out, far_picture(0, 0, m * f.d, m * f.e)) << "from the corner to " << k << " x (" << f.d << ", " << f.e << ")";
      EXPECT_EQ(far_picture(far_x, far_y, 0, 0), far_picture(m * f.d, m * f.e, 0, 0))
          << "to the corner from " << k << " x (" << f.d << ", " << f.e << ")";
      EXPECT_EQ(far_picture(-far_x, -far_y, far_x, far_y), far_picture(-m * f.d, -m * f.e, m * f.d, m * f.e))
          << "through the corner, " << k << " x (" << f.d << ", " << f.e << ") each way";
      EXPECT_NE(out, far_picture(0, 0, 0, 0)) << "the line must cross the raster";
    }
  }
}

// Ends that are not whole multiples of the direction, up to the largest
// doubles: the line lands within a pixel of the short line's pixels, and is
// drawn at all.
TEST(Line, EndsBeyondAnyIntegerStayOnTheirLine) {
  const FarLine directions[] = {{5, 3}, {2, 7}, {1, 1}};
  for (double k : {1.5e20, 7e22, 1e24, 3e120, 1e199, 2e250, 1e306}) {
    for (const FarLine& f : directions) {
      const std::string far = far_picture(-k * f.d, -k * f.e, k * f.d, k * f.e);
      const std::string near = far_picture(-64.0 * f.d, -64.0 * f.e, 64.0 * f.d, 64.0 * f.e);
      int set = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
          if (far[y * 41 + x] != '#') continue;
          ++set;
          bool close = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              close = close || (nx >= 0 && nx < 40 && ny >= 0 && ny < 24 && near[ny * 41 + nx] == '#');
            }
          EXPECT_TRUE(close) << k << " x (" << f.d << ", " << f.e << ") pixel " << x << "," << y << "\n" << far;
        }
      EXPECT_GT(set, 10) << k << " x (" << f.d << ", " << f.e << ")";
    }
  }
}

// A circle whose radius no integer holds, on a flipped window of unequal
// scales, draws without overflow (the sanitizers watch) and keeps its
// visible part on the curve's side of the raster.
TEST(Arc, AstronomicalCircleOnAFlippedWindowIsSafe) {
  std::vector<uint8_t> block;
  start_raster(&block, 16, 8);
  gk_set_world(10, 0, -10, 3);  // flipped across, three times finer down
  gk_move_abs(0, 1.5);
  gk_circle(1.7e299);
  gk_arc(1.7e299, 0.5, 2.5);
  gk_move_abs(0, 1.7e299 + 1.5);  // the bottom of this one crosses the raster
  gk_circle(1.7e299);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

// A radius or angle that is not finite draws nothing and is no error; a
// negative radius is refused as a parameter and draws the centre's dot.
TEST(Arc, BadRadiiAndAnglesDrawNothingOrTheCentre) {
  struct Case {
    const char* name;
    void (*draw)();
    const char* middle;  // the raster's middle row
    int error;
  };
  const Case cases[] = {
      {"circle of NaN", [] { gk_circle(NAN); }, ".....", GK_ERR_NONE},
      {"circle of infinity", [] { gk_circle(INFINITY); }, ".....", GK_ERR_NONE},
      {"arc of NaN radius", [] { gk_arc(NAN, 0.0, 1.0); }, ".....", GK_ERR_NONE},
      {"arc from NaN", [] { gk_arc(1.0, NAN, 1.0); }, ".....", GK_ERR_NONE},
      {"arc to infinity", [] { gk_arc(1.0, 0.0, -INFINITY); }, ".....", GK_ERR_NONE},
      {"circle of radius -2", [] { gk_circle(-2.0); }, "..#..", GK_ERR_PARAMETER},
      {"arc of radius -2", [] { gk_arc(-2.0, 0.0, 1.0); }, "..#..", GK_ERR_PARAMETER},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 5, 5);
    gk_move_abs(2, 2);
    c.draw();
    EXPECT_EQ(picture(), rows({".....", ".....", c.middle, ".....", "....."})) << c.name;
    EXPECT_EQ(take_error(), c.error) << c.name;
  }
}

}  // namespace

namespace {

// A dashed line from far off the raster shows the pattern where its whole
// length puts it, not where a cut would: from 2^30 + 5 or 2^40 + 5 pixels
// away, with a period of 8 that divides 2^30, it looks as from 5 away.
TEST(Style, FarStartsKeepThePhaseOfTheWholeLength) {
  for (int width : {1, 3}) {
    auto draw = [width](double start) {
      std::vector<uint8_t> block;
      start_raster(&block, 30, 5, 3);
      gk_set_world(0, 0, 30, 5);
      const int16_t pattern[13] = {2, 2, 5, 1, 3};
      gk_define_line_style(6, pattern);
      gk_set_line_style(6);
      gk_set_line_width(width);
      gk_move_abs(-start + 0.5, 2.5);
      gk_line_abs(29.5, 2.5);
      return picture();
    };
    const std::string near = draw(5);
    EXPECT_NE(near.find('2'), std::string::npos);
    for (double far : {1073741824.0, 1099511627776.0})
      EXPECT_EQ(draw(far + 5), near) << "width " << width << " from " << far << " + 5 away";
    // 2^70 pixels away, a whole number of periods: as from the raster's edge.
    EXPECT_EQ(draw(std::ldexp(1.0, 70)), draw(0)) << "width " << width << " from 2^70 away";
  }
}

}  // namespace
