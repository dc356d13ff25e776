// Device view parameters, the kernel aspect, start-up names and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "config/config.h"
#include "../kernel/kernel_test_support.h"
#include "kernel/kernel_internal.h"
#include "config_test_util.h"
#include "drawing/drawing.h"
#include "gfx/gfx.h"
#include "support/support.h"

namespace {

using StartupTest = ConfigTest;

// Checks the start-up state that drawing relies on: page settings turned into device view
// parameters, the aspect handed to the kernel, cell and view names, dash patterns, trace output
// and font numbers. Tests typically set globals such as prt or kernel_aspect directly, run a
// start-up routine, then read other globals back or ask the kernel through its inquiry calls. That
// state outlives a single call, so tests that start a raster or name the views reset it before
// they end.
TEST_F(StartupTest, DeviceViewInBothOrientations) {
  struct Case {
    int orientation, xpages, ypages;
    int width, height;
    // pixel_aspect is ydpi / xdpi, and area_aspect is height / width times ypages / xpages. For
    // orientation 1 with 2 x 3 pages that is 120 / 72 = 1.667 and 960 / 720 * 3 / 2 = 2; for
    // orientation 0 with 2 x 1 pages the area gives 0.75 / 2 = 0.375.
    double xdpi, ydpi, pixel_aspect, area_aspect;
  } cases[] = {
      {1, 1, 1, 720, 960, 72, 120, 1 / 0.6, 1 / 0.75},
      {0, 1, 1, 960, 720, 120, 72, 0.6, 0.75},
      {0, 2, 1, 960, 720, 120, 72, 0.6, 0.375},
      {1, 2, 3, 720, 960, 72, 120, 1 / 0.6, (1 / 0.75) * 1.5},
  };
  for (const Case& c : cases) {
    reset_settings();
    prt.orientation = static_cast<int16_t>(c.orientation);
    prt.xpages = static_cast<int16_t>(c.xpages);
    prt.ypages = static_cast<int16_t>(c.ypages);
    set_viewdep_params();
    EXPECT_EQ(viewdep.width, c.width) << "orientation " << c.orientation;
    EXPECT_EQ(viewdep.height, c.height) << "orientation " << c.orientation;
    EXPECT_DOUBLE_EQ(viewdep.xdpi, c.xdpi) << "orientation " << c.orientation;
    EXPECT_DOUBLE_EQ(viewdep.ydpi, c.ydpi) << "orientation " << c.orientation;
    EXPECT_DOUBLE_EQ(viewdep.pixel_aspect, c.pixel_aspect) << "orientation " << c.orientation;
    EXPECT_DOUBLE_EQ(viewdep.area_aspect, c.area_aspect)
        << "orientation " << c.orientation << ", pages " << c.xpages << " x " << c.ypages;
    EXPECT_DOUBLE_EQ(prt.page_aspect, 0.75);
    EXPECT_DOUBLE_EQ(prt.dot_aspect, 0.6);
    // kernel_aspect is a float, so the expected double is narrowed first; 1 / 0.6 would not
    // compare equal otherwise. The value read back from the kernel below carries the same
    // rounding.
    EXPECT_EQ(kernel_aspect, static_cast<float>(c.pixel_aspect));
    double aspect = 0;
    gk_inq_aspect(&aspect);
    EXPECT_DOUBLE_EQ(aspect, static_cast<float>(c.pixel_aspect));
  }
}

TEST_F(StartupTest, AspectIsAppliedOncePerPass) {
  kernel_aspect = 2.5f;
  gk_set_aspect(1.0);
  apply_aspect_once();
  double aspect = 0;
  gk_inq_aspect(&aspect);
  EXPECT_DOUBLE_EQ(aspect, 2.5);
  EXPECT_EQ(aspect_applied, 1);
  // With aspect_applied set, the next apply_aspect_once leaves this 1.0 in place; only after
  // clear_aspect_applied does 2.5 reach the kernel again.
  gk_set_aspect(1.0);
  apply_aspect_once();
  gk_inq_aspect(&aspect);
  EXPECT_DOUBLE_EQ(aspect, 1.0);
  clear_aspect_applied();
  EXPECT_EQ(aspect_applied, 0);
  apply_aspect_once();
  gk_inq_aspect(&aspect);
  EXPECT_DOUBLE_EQ(aspect, 2.5);
}

TEST_F(StartupTest, InitMiscNamesTheCellAndTheViews) {
  reset_drawing();
  init_misc();
  int32_t after_first = free_counter;
  init_misc();  // again, as every print job does: the old names are released
  EXPECT_EQ(free_counter, after_first);
  ASSERT_NE(cell.name, nullptr);
  EXPECT_STREQ(cell.name, "First");
  EXPECT_STREQ(view_names[0], " Default view");
  EXPECT_STREQ(view_names[1], " Extent view");
  // Two fixed names come first, so entry n holds view n - 2 with its number padded to two places:
  // entry 11 is "# 9" and entry 12 is "#10". A null entry ends the list.
  EXPECT_STREQ(view_names[2], " View # 0");
  EXPECT_STREQ(view_names[11], " View # 9");
  EXPECT_STREQ(view_names[12], " View #10");
  EXPECT_STREQ(view_names[17], " View #15");
  EXPECT_EQ(view_names[18], nullptr);
  reset_drawing();
}

TEST(DashPatterns, RunsOfEachLineType) {
  // Both tables are indexed by line type: type 1 has style 7 and the runs 4, 4. An empty list
  // stands for a type without dash runs.
  const int styles[] = {1, 7, 4, 5, 6, 3, 8, 9};
  const std::vector<int> runs[] = {{},
                                   {4, 4},
                                   {8, 2},
                                   {24, 2, 4, 2},
                                   {16, 2, 4, 2, 4, 2},
                                   {},
                                   {12, 2, 1, 2, 1, 2},
                                   {12, 2, 12, 2, 1, 2}};
  for (int t = 0; t < LINE_TYPE_COUNT; ++t) {
    EXPECT_EQ(line_style_map[t], styles[t]) << "line type " << t;
    // Word 0 is the number of runs, followed by a pair for each run: 1 for drawn or 0 for a gap,
    // then its length. The runs 24, 2, 4, 2 are stored as 4, 1, 24, 0, 2, 1, 4, 0, 2.
    const int16_t* record = dash_pattern[t];
    ASSERT_EQ(record[0], static_cast<int>(runs[t].size())) << "line type " << t;
    for (std::size_t k = 0; k < runs[t].size(); ++k) {
      EXPECT_EQ(record[1 + 2 * k], k % 2 == 0 ? 1 : 0) << "line type " << t << " run " << k;
      EXPECT_EQ(record[2 + 2 * k], runs[t][k]) << "line type " << t << " run " << k;
    }
    // The unused tail must be zero; with four runs it begins at word 1 + 2 * 4 = 9.
    for (int w = 1 + 2 * static_cast<int>(runs[t].size()); w < DASH_PATTERN_WORDS; ++w) {
      EXPECT_EQ(record[w], 0) << "line type " << t << " word " << w;
    }
  }
}

TEST_F(StartupTest, KernelDrawsTheRegisteredDashes) {
  std::vector<uint8_t> block;
  start_raster(&block, 40, 3);
  init_kernel();
  const struct {
    int style, y;
  } lines[] = {{7, 0}, {5, 1}, {9, 2}};
  for (const auto& line : lines) {
    gk_set_line_style(line.style);
    gk_move_abs(0, line.y);
    gk_line_abs(39, line.y);
  }
  // A pattern starts over when its runs are used up. Style 5 takes 24 + 2 + 4 + 2 = 32 dots, so
  // the last 8 of the 40 belong to a new 24-dot run; style 9 repeats after 31 and ends with 9
  // drawn dots.
  EXPECT_EQ(picture(), rows({"####....####....####....####....####....",
                             "########################..####..########",
                             "############..############..#..#########"}));
  EXPECT_EQ(take_error(), 0);
  gk_reset();
}

TEST_F(StartupTest, DebugTrace) {
  debug_mode = 1;
  std::string shown = output_of([] {
    set_viewdep_params();
    // FONT_COUNT is one past the last font, yet the message is still expected: the trace comes out
    // even for a number that is refused.
    load_font(FONT_COUNT);
  });
  EXPECT_EQ(shown, "setting viewdep params\nsetting aspect, aspect = 1.666667\nloading font...\n");
  shown = output_of([] { startup_init(); });
  EXPECT_EQ(shown.rfind("init kernel...\ninit misc...\nin init_cell...\nin init_view_names...\n", 0), 0u)
      << shown;
  debug_mode = 0;
  reset_drawing();
}

TEST_F(StartupTest, FontsLoadByNumber) {
  EXPECT_STREQ(font_files[0], "vntf301.fnt");
  EXPECT_STREQ(font_files[18], "vntf205.fnt");
  EXPECT_EQ(load_font(-1), 0);
  EXPECT_EQ(load_font(FONT_COUNT), 0);
  EXPECT_EQ(loaded_font, -1);
  EXPECT_EQ(load_font(3), 1) << "vntf104.fnt on the kernel-file path";
  EXPECT_EQ(loaded_font, 3);
}

// At the end of a run the device option 1 is given and the raster released.
TEST_F(StartupTest, ShutdownGivesTheExitOptionAndClosesTheDevice) {
  std::vector<uint8_t> block;
  start_raster(&block, 8, 2);
  ASSERT_EQ(kernel_state.initialised, 1);
  shutdown_graphics();
  EXPECT_EQ(kernel_state.device_option, 1);
  EXPECT_EQ(kernel_state.initialised, 0);
  EXPECT_EQ(take_error(), 0);
  gk_reset();
}

}  // namespace
