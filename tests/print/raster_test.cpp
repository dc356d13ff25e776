// The raster budget: colour depth, the strip buffer and its accounting, the
// strip height and passes, the corrections, and every raster kind.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "print/print.h"
#include "print_test_util.h"
#include "support/support.h"

namespace {

using RasterTest = PrintTest;
// A reference to the engine's own global, so the values read through it are the ones init_vri and
// close_vri leave there.
PrintState& ps = print_state;

// At one bit a dot, a row of 960 dots is 120 bytes and the page 120 x 720 = 86400 bytes. Most of
// the numbers expected below start from these.
void black_and_white_page(int orientation) {
  prt.printer = 0;
  prt.ncolors = 2;
  prt.xmax = 960;
  prt.ymax = 720;
  prt.orientation = static_cast<int16_t>(orientation);
  prt.strip_height = 8;
  prt.vri = 0;
}

int quiet_init() {
  int result = 0;
  output_of([&] { result = init_vri(); });
  return result;
}

// The depth is rounded up to 1, 2, 4 or 8 bits: 5 colours would need 3 bits and get 4, and 17 need
// 5 and get 8. The highest colour is 2^bits - 1, and ppb is 8 / bits.
TEST_F(RasterTest, ColourDepthByNumberOfColours) {
  struct Case {
    int ncolors, bits, max_color;
    double ppb;
  } cases[] = {{2, 1, 1, 8}, {3, 2, 3, 4}, {4, 2, 3, 4}, {5, 4, 15, 2}, {8, 4, 15, 2},
               {16, 4, 15, 2}, {17, 8, 255, 1}, {256, 8, 255, 1}};
  for (const Case& c : cases) {
    prt.ncolors = static_cast<int16_t>(c.ncolors);
    color_depth();
    EXPECT_EQ(ps.bits_per_pixel, c.bits) << "ncolors " << c.ncolors;
    EXPECT_EQ(ps.max_color, c.max_color) << "ncolors " << c.ncolors;
    EXPECT_DOUBLE_EQ(ps.ppb, c.ppb) << "ncolors " << c.ncolors;
  }
}

TEST_F(RasterTest, AWholePageFitsInOnePass) {
  black_and_white_page(0);
  const int32_t free_before = free_counter;
  ASSERT_EQ(quiet_init(), 1) << errors();
  EXPECT_EQ(ps.small_pass, 120);
  EXPECT_EQ(ps.bpl2, 120);
  EXPECT_EQ(ps.mem_needed, 86400);
  // The buffer is the 86400 bytes of the page plus 15 bytes of slack.
  EXPECT_EQ(ps.buffer_size, 86415);
  EXPECT_EQ(ps.bytes_per_line, 120);
  EXPECT_EQ(ps.delta_height, 720);
  EXPECT_EQ(prt.npasses, 1);
  // Taking the block costs the free count 16 bytes more than the buffer's size, and close_vri has
  // to give those back too.
  EXPECT_EQ(free_counter, free_before - 86415 - 16);
  int x = 0, y = 0;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 959);
  EXPECT_EQ(y, 719);
  close_vri();
  EXPECT_EQ(free_counter, free_before);
  close_vri();  // a second release gives nothing back twice
  EXPECT_EQ(free_counter, free_before);
  EXPECT_EQ(errors(), "");
}

// From 50000 free bytes the buffer becomes 50000 - 1024 + 15 = 48991, room for 408 rows of 120
// bytes; 408 is already a multiple of the strip height 8, and 720 rows then need 2 passes. In
// landscape the strip is 408 dots wide, 51 bytes x 960 rows = 48960. From 2000 bytes the buffer is
// 991, or 8 rows, hence 720 / 8 = 90 passes.
TEST_F(RasterTest, LessMemoryGivesTallestWholeStrips) {
  struct Case {
    int32_t free;
    int orientation;
    int64_t buffer;
    int delta_height, npasses, drangex, drangey;
  } cases[] = {
      // The whole free count fails (its header does not fit), 1024 less succeeds.
      {50000, 0, 48991, 408, 2, 959, 407},
      {50000, 1, 48991, 408, 2, 407, 959},  // landscape: 960 rows of the strip's width
      {2000, 0, 991, 8, 90, 959, 7},        // the most passes: one printer pass a strip
  };
  for (const Case& c : cases) {
    black_and_white_page(c.orientation);
    free_counter = c.free;
    std::string trace = output_of([&] {
      debug_mode = 1;
      feed_keys(std::string(20, ' '));
      init_vri();
      debug_mode = 0;
    });
    // The first request is the smaller of the free count and the whole page.
    EXPECT_NE(trace.find("initial buffer size = " + std::to_string(c.free < 86400 ? c.free : 86400)),
              std::string::npos)
        << trace;
    EXPECT_EQ(ps.buffer_size, c.buffer) << "free " << c.free;
    EXPECT_EQ(ps.delta_height, c.delta_height) << "free " << c.free;
    EXPECT_EQ(prt.npasses, c.npasses) << "free " << c.free;
    EXPECT_EQ(ps.drangex, c.drangex) << "free " << c.free;
    EXPECT_EQ(ps.drangey, c.drangey) << "free " << c.free;
    int error = 0, function = 0;
    gk_inq_error(&function, &error);
    EXPECT_EQ(error, 0) << "the kernel took the block, free " << c.free;
    close_vri();
    EXPECT_EQ(free_counter, c.free);
  }
}

TEST_F(RasterTest, PassesCountTheRestOfThePage) {
  // The free count itself never fits (its header does not), so the buffer
  // is the count less 1024 and its slack: exactly 240 rows of 120 bytes.
  black_and_white_page(0);
  // This is 29809: one step down gives 28785, and the slack of 15 brings it to 28800 = 240 x 120.
  const int32_t budget = 240 * 120 + 1024 - 15;
  free_counter = budget;
  ASSERT_EQ(quiet_init(), 1);
  EXPECT_EQ(ps.delta_height, 240);
  EXPECT_EQ(prt.npasses, 3);
  close_vri();
  // 728 rows are three strips of 240 and 8 rows over, which still cost a whole pass.
  prt.ymax = 728;  // one printer pass more
  free_counter = budget;
  ASSERT_EQ(quiet_init(), 1);
  EXPECT_EQ(prt.npasses, 4);
}

// 1000 rows hold 41 printer passes of 24, so the height drops to 984; 1001 dots drop to 1000,
// which is 125 whole bytes. Both cuts are reported, yet init_vri still succeeds.
TEST_F(RasterTest, HeightAndWidthAreCutToWholePasses) {
  black_and_white_page(0);
  prt.ymax = 1000;
  prt.strip_height = 24;
  ASSERT_EQ(quiet_init(), 1);
  EXPECT_EQ(prt.ymax, 984);
  EXPECT_EQ(errors(), "printer height setup wrong\n");
  close_vri();
  // Starts the second half from fresh settings, so that only the width is wrong there.
  reset_settings();
  black_and_white_page(0);
  prt.xmax = 1001;
  ASSERT_EQ(quiet_init(), 1);
  EXPECT_EQ(prt.xmax, 1000);
  EXPECT_EQ(errors(), "printer width setup wrong\n");
}

// A width that is not whole bytes: the raster's rows are 110 bytes for 875
// dots, one more than the cut width says. The strip must fit the real rows.
TEST_F(RasterTest, OddWidthStripsFitTheirBuffer) {
  for (int orientation : {0, 1}) {
    black_and_white_page(orientation);
    prt.xmax = 875;
    prt.ymax = 1100;
    free_counter = 20000;
    ASSERT_EQ(quiet_init(), 1) << "orientation " << orientation;
    const GkRasterView raster = gk_inq_raster();
    ASSERT_NE(raster.pixels, nullptr) << "orientation " << orientation;
    // Row size and height come from the kernel's own view of the raster, so the check does not
    // rest on the width the print engine worked out.
    EXPECT_LE(raster.row_bytes * raster.height, static_cast<std::size_t>(ps.buffer_size))
        << "orientation " << orientation;
    // A strip has to hold whole printer passes of 8 rows.
    EXPECT_EQ(ps.delta_height % 8, 0);
    EXPECT_GT(ps.delta_height, 0);
    close_vri();
    errors();
  }
}

// One printer pass needs 24 rows x 120 bytes = 2880 bytes. Landscape needs the same, 3 bytes x 960
// rows, so 2000 is too little either way.
TEST_F(RasterTest, TooLittleMemoryForOnePrinterPass) {
  for (int orientation : {0, 1}) {
    black_and_white_page(orientation);
    prt.strip_height = 24;
    free_counter = 2000;  // one line of 120 bytes, not 24
    EXPECT_EQ(quiet_init(), 0) << "orientation " << orientation;
    EXPECT_EQ(errors(), "!!!! not enough memory...\n") << "orientation " << orientation;
    EXPECT_EQ(free_counter, 2000) << "nothing is kept";
    EXPECT_EQ(ps.buffer_size, 0);
  }
}

// 32767 is the largest value the int16_t settings can hold. The small pages are lower than one
// strip in some cases, and cutting them to whole passes must not leave a height of 0.
TEST_F(RasterTest, PagesOfOneDotAndOfTheLargestSize) {
  struct Case {
    int xmax, ymax, strip_height, ncolors;
  } cases[] = {{1, 1, 8, 2}, {1, 1, 1, 2}, {7, 3, 72, 16}, {32767, 32767, 72, 2},
               {32767, 32767, 1, 256}};
  for (const Case& c : cases) {
    black_and_white_page(0);
    prt.xmax = static_cast<int16_t>(c.xmax);
    prt.ymax = static_cast<int16_t>(c.ymax);
    prt.strip_height = static_cast<int16_t>(c.strip_height);
    prt.ncolors = static_cast<int16_t>(c.ncolors);
    free_counter = 4 * 1024 * 1024;
    ASSERT_EQ(quiet_init(), 1) << c.xmax << " x " << c.ymax;
    const GkRasterView raster = gk_inq_raster();
    ASSERT_NE(raster.pixels, nullptr) << c.xmax << " x " << c.ymax;
    EXPECT_LE(raster.row_bytes * raster.height, static_cast<std::size_t>(ps.buffer_size));
    // The strips together must reach the end of the page, or its last rows would be lost. prt.ymax
    // is read after init_vri, which may have cut it.
    EXPECT_GE(int64_t{prt.npasses} * ps.delta_height, prt.ymax) << c.xmax << " x " << c.ymax;
    EXPECT_GT(prt.ymax, 0);
    close_vri();
    errors();
  }
}

// These kinds hold the page in one piece. The page is landscape, so the drawing range is 720 x 960
// dots, with the highest coordinates 719 and 959.
TEST_F(RasterTest, WholePageKinds) {
  black_and_white_page(1);
  prt.vri = 1;  // VDIN: data block and a whole-page buffer
  ASSERT_EQ(quiet_init(), 1) << errors();
  EXPECT_EQ(ps.data_size, 4096 + 15);
  // This entry holds the buffer's size in units of 16 bytes.
  EXPECT_EQ(ps.mattr[1], ps.buffer_size / 16);
  EXPECT_EQ(prt.npasses, 1);
  EXPECT_EQ(ps.drangex, 719);
  EXPECT_EQ(ps.drangey, 959);
  close_vri();
  EXPECT_EQ(ps.data_size, 0);
  prt.vri = 2;
  ASSERT_EQ(quiet_init(), 1) << errors();
  int x = 0, y = 0;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 719);
  EXPECT_EQ(y, 959);
  EXPECT_EQ(ps.buffer_size, 0) << "no memory of the program's";
  close_vri();
  prt.vri = 3;
  ASSERT_EQ(quiet_init(), 1) << errors();
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 2375) << "the device's own page";
  close_vri();
}

TEST_F(RasterTest, ModeMenuChoosesTheDevicePage) {
  black_and_white_page(0);
  prt.vri = 4;
  // C is the third entry of the menu and is stored as mode 2, counted from 0. Its 4800 x 3150 dots
  // replace the 960 x 720 set above.
  feed_keys("C");
  std::string screen = output_of([] { init_vri(); });
  EXPECT_NE(screen.find("SELECT MODE"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C - 4800 x 3150  11in. page"), std::string::npos) << screen;
  EXPECT_EQ(ps.graphics_mode, 2);
  int x = 0, y = 0;
  gk_inq_drange(&x, &y);
  EXPECT_EQ(x, 4799);
  EXPECT_EQ(y, 3149);
  close_vri();
  // The raster opened by this second call is released by the fixture's TearDown.
  feed_keys("\x1b");  // Escape keeps the mode
  output_of([] { init_vri(); });
  EXPECT_EQ(ps.graphics_mode, 2);
}

}  // namespace
