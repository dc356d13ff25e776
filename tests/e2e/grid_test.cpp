// A drawing's grid as the file gives it: rows closer than a dot of the
// page are not printed (a page of them would be solid, and a step below the
// coordinates' precision would never end the walk over them), while an
// ordinary grid prints its dots.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"
#include "tools/drawing_writer/drawing_writer.h"

namespace {

std::string grid_drawing(float y_ratio, float origin_y) {
  DrawingHeader header;
  header.sheet_width = 8, header.sheet_height = 10;
  header.drawing_scale = 1;
  header.drawing_limits = Box{0, 0, 8, 10};
  DrawingGlobals globals;
  globals.grid_dot_spacing = 0.5f;
  globals.grid_major_spacing = 1;
  globals.grid_y_ratio = y_ratio;
  globals.grid_origin_y = origin_y;
  LineData line;
  line.header.pen = 1;
  line.x1 = 1, line.y1 = 1, line.x2 = 7, line.y2 = 9;
  EntityNode node;
  node.type = ENT_LINE, node.data = &line;
  EntityNode* visible = nullptr;
  ent_link(&visible, &node);
  DrawingSource source;
  source.header = &header;
  source.globals = &globals;
  source.visible = visible;
  DrawingBytes out;
  write_drawing(&out, &source);
  return std::string(out.bytes.begin(), out.bytes.end());
}

long ink_of(float y_ratio, float origin_y) {
  PrintSetup setup;  // the LaserJet at 75 dpi, portrait
  setup.printer = 8, setup.row = 0, setup.grids = 1, setup.ticks = 0;
  setup.driver_text = driver_as(shipped_file("gklasr.prn"), "pnm", "%n.pnm");
  PageSet set;
  std::string why;
  EXPECT_EQ(print_pages(setup, grid_drawing(y_ratio, origin_y), "pnm", &set, &why), 1)
      << "grid ratio " << y_ratio << ", origin " << origin_y << ": " << why;
  return set.pages.size() == 1 ? ink_count(set.pages[0]) : -1;
}

TEST(GridTest, RowsTooCloseToPrintAreLeftOutAndTheJobEnds) {
  const long plain = ink_of(1, 0);
  const long without_rows = ink_of(1e-30f, 0);
  EXPECT_GT(without_rows, 0);
  // The ordinary grid adds its dots to the same line and border.
  EXPECT_GT(plain, without_rows);
}

}  // namespace
