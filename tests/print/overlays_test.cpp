// The overlays pass by pass: which corner marks each strip of a page draws.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "gfx/gfx.h"
#include "page_test_util.h"
#include "print/print.h"
#include "print_test_util.h"

namespace {

using OverlaysTest = PrintTest;

// Which corners of the page have ink in this strip's raster: "TL TR BL BR"
// with a dash for a corner without (a corner outside the strip is a dash).
std::string corners_in_raster(int first_column, int first_row, int page_columns,
                              int page_rows) {
  const GkRasterView r = gk_inq_raster();
  auto ink = [&](int page_x, int page_y) {
    const int x = page_x - first_column, y = page_y - first_row;
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return false;
    return ((r.pixels[y * r.row_bytes + x / 8] >> (7 - x % 8)) & 1) != 0;
  };
  const int xr = page_columns - 1, yb = page_rows - 1;
  std::string text;
  text += ink(0, 0) ? "TL" : "-";
  text += ink(xr, 0) ? " TR" : " -";
  text += ink(0, yb) ? " BL" : " -";
  text += ink(xr, yb) ? " BR" : " -";
  return text;
}

TEST_F(OverlaysTest, TicksOfAThreePassPageLandOnTheirPasses) {
  struct Case {
    int orientation;
    const char* passes[3];
  } cases[] = {
      {0, {"TL TR - -", "- - - -", "- - BL BR"}},  // strips of rows from the top
      {1, {"TL - BL -", "- - - -", "- TR - BR"}},  // strips of columns from the left
  };
  for (const Case& c : cases) {
    set_page(800, 1000, 100, c.orientation);
    free_counter = budget_for_strip(336, 100);
    ASSERT_EQ(quietly([] { return init_vri(); }), 1);
    ASSERT_EQ(prt.npasses, 3);
    const int columns = c.orientation ? 1000 : 800, rows = c.orientation ? 800 : 1000;
    print_state.page_columns = columns;
    print_state.page_rows = rows;
    for (int k = 0; k < 3; ++k) {
      const int length = k < 2 ? 336 : 1000 - 672;
      if (c.orientation) gk_set_drange(length - 1, 799);
      else gk_set_drange(799, length - 1);
      initgraphics(0);
      print_state.pass_first_column = c.orientation ? k * 336 : 0;
      print_state.pass_first_row = c.orientation ? 0 : k * 336;
      draw_ticks();
      EXPECT_EQ(corners_in_raster(print_state.pass_first_column, print_state.pass_first_row,
                                  columns, rows),
                c.passes[k])
          << "orientation " << c.orientation << ", pass " << k + 1;
      EXPECT_EQ(print_state.tickpass, k < 2 ? k + 1 : 0) << "pass " << k + 1;
    }
    close_vri();
  }
}

// A strip shorter than a mark: the mark is finished by the strip before.
TEST_F(OverlaysTest, AMarkLongerThanTheLastStripIsShared) {
  set_page(800, 1000, 100, 0, 4);  // strips of 4 rows; marks 6 long
  free_counter = budget_for_strip(332, 100);
  ASSERT_EQ(quietly([] { return init_vri(); }), 1);
  ASSERT_EQ(print_state.delta_height, 332);
  ASSERT_EQ(prt.npasses, 4);  // the last strip holds 4 rows
  print_state.page_columns = 800;
  print_state.page_rows = 1000;
  int ink_rows = 0;
  for (int k = 0; k < 4; ++k) {
    const int length = k < 3 ? 332 : 4;
    gk_set_drange(799, length - 1);
    initgraphics(0);
    print_state.pass_first_row = k * 332;
    draw_ticks();
    const GkRasterView r = gk_inq_raster();
    for (int y = 0; y < r.height; ++y)
      if (r.pixels[y * r.row_bytes] & 0x80) ++ink_rows;  // column 0
  }
  // Column 0 carries the top mark's 7 dots and the bottom mark's 7.
  EXPECT_EQ(ink_rows, 14);
  close_vri();
}

}  // namespace
