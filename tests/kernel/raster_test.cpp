// Rasters: layout, depth, the program's block, erasing, the error latch.

#include <gtest/gtest.h>

#include <vector>

#include "kernel_test_support.h"

namespace {

// Ten one-bit pixels need 10 bits, so each row takes two bytes and the last six bits are padding.
// The dots at x 0 and x 8 each land on the top bit of their byte (0x80); x 9 in row 2 is the
// second bit of the sixth byte (0x40).
TEST(Raster, OneBitLayoutIsRowsTopDownLeftmostPixelHighest) {
  std::vector<uint8_t> block;
  start_raster(&block, 10, 3);
  gk_dot_abs(0, 0);
  gk_dot_abs(8, 0);
  gk_dot_abs(9, 2);
  const GkRasterView view = gk_inq_raster();
  // An assertion that stops the test, because the byte list below only makes sense with two-byte
  // rows.
  ASSERT_EQ(view.row_bytes, 2u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()),
            (std::vector<uint8_t>{0x80, 0x80, 0x00, 0x00, 0x00, 0x40}));
}

TEST(Raster, DeeperPixelsPackFromTheMostSignificantBits) {
  struct Case {
    int max_color;
    std::vector<uint8_t> bytes;  // dots: colour 1 at x 0, colour max at x 3
  };
  // At two bits the four pixels are 01 00 00 11, which is 0x43; at four bits they are the nibbles
  // 1, 0, 0, F; at eight bits each pixel has its own byte.
  const Case cases[] = {
      {3, {0x43}},
      {15, {0x10, 0x0F}},
      {255, {0x01, 0x00, 0x00, 0xFF}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 4, 1, c.max_color);
    gk_dot_abs(0, 0);
    gk_set_color(c.max_color);
    gk_dot_abs(3, 0);
    EXPECT_EQ(block, c.bytes) << "max colour " << c.max_color;
    EXPECT_EQ(take_error(), GK_ERR_NONE);
  }
}

// Each refused value moves up to the next depth that can hold it (2 to 3, 7 to 15, 16 to 255), and
// 300 comes down to the deepest.
TEST(Raster, MaxColorOutsideTheFourDepthsRoundsUpAndLatches) {
  const int asked[] = {0, 2, 7, 16, 300};
  const int got[] = {1, 3, 15, 255, 255};
  for (int i = 0; i < 5; ++i) {
    gk_reset();
    gk_set_max_color(asked[i]);
    EXPECT_EQ(take_error(), GK_ERR_PARAMETER) << asked[i];
    std::vector<uint8_t> block(64);
    // The range names the last pixel, not the size, so 0, 0 is a raster of one pixel and 64 bytes
    // suffice at any depth.
    gk_set_drange(0, 0);
    gk_set_raster_segment(block.data(), block.size());
    EXPECT_EQ(gk_inq_raster().bits_per_pixel, got[i] == 1 ? 1 : got[i] == 3 ? 2 : got[i] == 15 ? 4 : 8)
        << asked[i];
  }
}

TEST(Raster, BlockTooSmallForTheRangeIsRefused) {
  gk_reset();
  gk_set_drange(15, 3);  // 2 bytes a row, 8 bytes
  std::vector<uint8_t> block(7, 0);
  gk_set_raster_segment(block.data(), block.size());
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);
  // With no raster bound, drawing must leave the refused block's bytes alone.
  gk_move_abs(0, 0);
  gk_line_abs(15, 3);
  EXPECT_EQ(block, std::vector<uint8_t>(7, 0));
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);
}

TEST(Raster, GrowingTheRangePastTheBlockUnbindsIt) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 2);
  // Three rows of one byte need 3 bytes and the block has 2. The kernel rechecks the fit when the
  // range changes, not just when the block is handed over.
  gk_set_drange(7, 2);  // one row more than the block holds
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  // The block's size is remembered, so a range that fits binds it again without another
  // gk_set_raster_segment.
  gk_set_drange(7, 0);  // the last, shorter strip still fits
  initgraphics(0);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  EXPECT_EQ(gk_inq_raster().height, 1);
}

TEST(Raster, DeepeningPastTheBlockUnbindsIt) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 2);  // one byte a row
  // Eight pixels of two bits make 2 bytes a row, 4 in all, against a block of 2.
  gk_set_max_color(3);         // two bytes a row
  EXPECT_EQ(gk_inq_raster().pixels, nullptr);
  gk_move_abs(0, 0);
  gk_line_abs(7, 1);
  EXPECT_EQ(block, std::vector<uint8_t>(2, 0));
  gk_set_max_color(1);
  // Back at one bit the same block is bound again, and nothing along the way has left an error
  // latched.
  EXPECT_EQ(gk_inq_raster().pixels, block.data());
  EXPECT_EQ(take_error(), GK_ERR_NONE);
}

TEST(Raster, NothingIsWrittenOutsideTheBlock) {
  // The raster sits between guard bytes; every primitive is thrown at it
  // far beyond its edges.
  std::vector<uint8_t> memory(64 + 3 * 5 + 64, 0xA5);
  gk_reset();
  gk_set_drange(19, 4);  // 20 x 5 at 1 bit: 3 bytes a row
  gk_set_raster_segment(memory.data() + 64, 15);
  initgraphics(0);
  gk_set_world(-10, -10, 30, 15);
  gk_set_color(1);
  // From the thinnest line to 1023, the widest the kernel accepts.
  for (int width : {1, 2, 7, 1023}) {
    gk_set_line_width(width);
    gk_move_abs(-1e6, -3e5);
    gk_line_abs(4e6, 2e7);
    gk_thick_dot(10, 2);
    gk_circle(1e7);
    gk_circle(9);
    gk_arc(12, 1, 5);
  }
  // Coordinates of 1e30 fit no integer type, so clipping has to happen before any conversion to
  // pixel positions.
  const float x[] = {-1e30f, 50, 8};
  const float y[] = {-40, 1e30f, -9};
  gk_fill_polygon(x, y, 3, 1);
  // Erasing touches the whole raster, so it also shows that the fill stops at byte 15.
  gk_erase();
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(memory[i], 0xA5) << "guard before, byte " << i;
    EXPECT_EQ(memory[64 + 15 + i], 0xA5) << "guard after, byte " << i;
  }
}

TEST(Raster, EraseFillsEveryPixelWithTheCurrentColour) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 3, 15);
  gk_set_color(3);
  gk_erase();
  EXPECT_EQ(picture(), rows({"33333", "33333", "33333"}));
  gk_set_color(0);
  gk_erase();
  EXPECT_EQ(picture(), rows({".....", ".....", "....."}));
}

TEST(Raster, InitgraphicsClearsThePage) {
  std::vector<uint8_t> block;
  start_raster(&block, 3, 2);
  // Fills the page first, so that the blank picture below can only come from initgraphics.
  gk_erase();
  initgraphics(0);
  EXPECT_EQ(picture(), rows({"...", "..."}));
}

TEST(Raster, RangeOutsideTheDeviceLimitsIsClamped) {
  gk_reset();
  gk_set_drange(-4, 40000);
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  EXPECT_EQ(error, GK_ERR_PARAMETER);
  EXPECT_EQ(function, GK_OP_SET_DRANGE);
  int x = -1, y = -1;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 32767);
}

TEST(Errors, InquiryHandsBackTheLastErrorAndClearsIt) {
  gk_reset();
  gk_set_line_width(0);
  // The latch holds one error: this one replaces the line width's, and reading it empties the
  // latch.
  gk_set_color(9);
  int function = -1, error = -1;
  gk_inq_error(&function, &error);
  EXPECT_EQ(function, GK_OP_SET_COLOR);
  EXPECT_EQ(error, GK_ERR_PARAMETER);
  gk_inq_error(&function, &error);
  EXPECT_EQ(function, GK_OP_NONE);
  EXPECT_EQ(error, GK_ERR_NONE);
}

TEST(Errors, ParametersOutOfRangeAreClampedAndLatched) {
  struct Case {
    const char* name;
    void (*call)();
    int op;
  };
  // The raster below has max colour 1, which makes 2 the first colour too high. The null point
  // arrays come with a count of 0 or -1, so there are no points to read.
  const Case cases[] = {
      {"colour above max", [] { gk_set_color(2); }, GK_OP_SET_COLOR},
      {"colour below 0", [] { gk_set_color(-1); }, GK_OP_SET_COLOR},
      {"style 0", [] { gk_set_line_style(0); }, GK_OP_SET_LINE_STYLE},
      {"style 11", [] { gk_set_line_style(11); }, GK_OP_SET_LINE_STYLE},
      {"width 0", [] { gk_set_line_width(0); }, GK_OP_SET_LINE_WIDTH},
      {"width 1024", [] { gk_set_line_width(1024); }, GK_OP_SET_LINE_WIDTH},
      {"define style 3", [] { const int16_t p[13] = {1, 1, 4}; gk_define_line_style(3, p); },
       GK_OP_DEFINE_LINE_STYLE},
      {"seven runs", [] { const int16_t p[13] = {7, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1}; gk_define_line_style(4, p); },
       GK_OP_DEFINE_LINE_STYLE},
      {"fill colour 5", [] { gk_fill_polygon(nullptr, nullptr, 0, 5); }, GK_OP_FILL_POLYGON},
      {"negative count", [] { gk_polyline_abs(nullptr, nullptr, -1); }, GK_OP_POLYLINE_ABS},
      {"empty world", [] { gk_set_world(1, 1, 1, 2); }, GK_OP_SET_WORLD},
      {"negative radius", [] { gk_circle(-2); }, GK_OP_CIRCLE},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    // Each case starts from a fresh raster, and gk_inq_error also tells which call latched the
    // error.
    start_raster(&block, 4, 4);
    c.call();
    int function = 0, error = 0;
    gk_inq_error(&function, &error);
    EXPECT_EQ(error, GK_ERR_PARAMETER) << c.name;
    EXPECT_EQ(function, c.op) << c.name;
  }
}

TEST(Errors, ClampedValuesAreTheNearestInRange) {
  std::vector<uint8_t> block;
  start_raster(&block, 12, 1, 3);
  gk_set_color(7);  // becomes 3
  gk_dot_abs(0, 0);
  gk_set_color(-5);  // becomes 0
  gk_dot_abs(0, 0);
  gk_set_color(9);
  gk_set_line_width(5000);  // becomes 1023: the whole row
  // A dot 1023 wide reaches about 511 pixels to either side of x 6, far past both ends of the
  // 12-pixel row.
  gk_thick_dot(6, 0);
  EXPECT_EQ(picture(), rows({"333333333333"}));
}

}  // namespace
