/*
 * Puts the shared state of the print layers into a known condition around a test and adds lines to
 * the drawing in memory. SetUp resets the layers after the settings fixture has run; TearDown goes
 * the other way, ending with that fixture.
 */
#include "print_test_util.h"

#include "config/config.h"
#include "gfx/gfx.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"

namespace {

void reset_print_layers() {
  gk_reset();
  reset_drawing();
  reset_render();
  reset_print_state();
}

}  // namespace

void add_line(double x1, double y1, double x2, double y2, int pen, int line_type) {
  LineData line;
  line.header.pen = static_cast<uint8_t>(pen);
  line.header.style = static_cast<uint8_t>(line_type);
  line.x1 = static_cast<float>(x1);
  line.y1 = static_cast<float>(y1);
  line.x2 = static_cast<float>(x2);
  line.y2 = static_cast<float>(y2);
  ent_new_line(&cell.visible, &line);
  drawing_loaded = 1;
}

void PrintTest::SetUp() {
  ConfigTest::SetUp();
  reset_print_layers();
  init_misc();
  batch_mode = 1;
  free_counter = 64 * 1024 * 1024;
  drawing_header.drawing_scale = 1.0f;
  drawing_loaded = 1;
}

void PrintTest::TearDown() {
  // A failed ASSERT skips the test's own close_vri, so a raster may still be held here.
  close_vri();
  reset_print_layers();
  batch_mode = 0;
  ConfigTest::TearDown();
}
