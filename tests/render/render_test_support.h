// render_test_support.h: a clean renderer drawing into a small memory
// raster, with one world unit per pixel, and entity builders.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "render/render.h"
#include "tests/kernel/kernel_test_support.h"

inline std::vector<std::string> render_errors;
inline void capture_render_error(const char* m) { render_errors.push_back(m); }

// Every test starts with an empty drawing, the built-in settings (pen i
// colour 1, width 1; paper 0), no transform, and a width x height raster
// whose world window is 0..width by 0..height: pixel column i covers
// x in [i, i + 1), raster row r covers y in [height - r - 1, height - r).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool initialised = false;
    static int16_t built_in_patterns[LINE_TYPE_COUNT][DASH_PATTERN_WORDS];
    if (!initialised) {
      mem_init();
      std::memcpy(built_in_patterns, dash_pattern, sizeof built_in_patterns);
      initialised = true;
    }
    // Drawing recolours the patterns in place.
    std::memcpy(dash_pattern, built_in_patterns, sizeof built_in_patterns);
    reset_message_hooks();
    msg_error_hook = capture_render_error;
    render_errors.clear();
    reset_config();
    set_palette();
    reset_drawing();
    mx_stack_reset();
    reset_render();
    console_script_end();
  }
  void TearDown() override {
    reset_drawing();
    mx_stack_reset();
    console_script_end();
    reset_message_hooks();
  }

  // A raster of colours 0..max_color, the window on it, the line styles
  // defined, pens 0..15 of colour 1.
  void raster(int width, int height, int max_color = 1) {
    start_raster(&block_, width, height, max_color);
    loaded_font = -1;  // the kernel was reset: it holds no font
    prt.ncolors = static_cast<int16_t>(max_color + 1);
    set_palette();
    for (int16_t& colour : pen_colour) colour = 1;
    init_kernel();
    wxmin = 0;
    wymin = 0;
    wxmax = static_cast<float>(width);
    wymax = static_cast<float>(height);
  }

  // Draws the visible list as a pass does, and answers the raster.
  std::string draw() {
    gk_set_color(0);
    gk_erase();
    disp_redraw();
    return picture();
  }

  static EntityHeader pen(int number, int style = 0) {
    EntityHeader h;
    h.pen = static_cast<uint8_t>(number);
    h.style = static_cast<uint8_t>(style);
    return h;
  }
  static void add_line(EntityNode** list, float x1, float y1, float x2, float y2,
                       EntityHeader header = {}) {
    LineData line;
    line.header = header;
    line.x1 = x1, line.y1 = y1, line.x2 = x2, line.y2 = y2;
    ASSERT_TRUE(ent_new_line(list, &line));
  }
  static void add_curve(EntityNode** list, std::vector<Point> points, uint16_t flags,
                        EntityHeader header = {}) {
    CurveData curve;
    curve.header = header;
    curve.flags = flags;
    curve.count = static_cast<int16_t>(points.size());
    curve.points = points.data();
    ASSERT_TRUE(ent_new_curve(list, &curve));
  }
  static void add_arc(EntityNode** list, float cx, float cy, float r, float start, float sweep,
                      EntityHeader header = {}) {
    ArcData arc;
    arc.header = header;
    arc.centre_x = cx, arc.centre_y = cy, arc.radius = r, arc.start = start, arc.sweep = sweep;
    ASSERT_TRUE(ent_new_arc(list, &arc));
  }
  static void add_marker(EntityNode** list, int style, Placement placement) {
    MarkerData marker;
    marker.header.style = static_cast<uint8_t>(style);
    marker.placement = placement;
    ASSERT_TRUE(ent_new_marker(list, &marker));
  }
  // `text` is the stored form: justification, a space, then the lines.
  static void add_text(EntityNode** list, const char* text, Placement placement, int font = 0) {
    TextData body;
    body.header.style = static_cast<uint8_t>(font);
    body.placement = placement;
    body.text = const_cast<char*>(text);
    body.length = static_cast<int16_t>(std::strlen(text));
    ASSERT_TRUE(ent_new_text(list, &body));
  }
  // A symbol of the given entities (taken over), its box their extents.
  static EntityNode* add_symbol(const char* name, EntityNode* entities) {
    SymbolData symbol;
    symbol.entities = entities;
    symbol.name = const_cast<char*>(name);
    list_extents(entities, &symbol.box);
    EXPECT_TRUE(ent_new_symbol(&cell.symbols, &symbol));
    return cell.symbols;
  }
  static void add_instance(EntityNode** list, EntityNode* symbol, Placement placement) {
    GroupData group;
    group.header.style = GROUP_SYMBOL;
    group.placement = placement;
    group.target = symbol;
    group.name = static_cast<SymbolData*>(symbol->data)->name;
    ASSERT_TRUE(ent_new_group(list, &group));
  }

 private:
  std::vector<uint8_t> block_;
};
