// internal.h: what the files of render/ share and nobody else uses.
#pragma once

#include "drawing/drawing.h"
#include "render/render.h"

// The windows of the current walk, computed from the pass window, the clip
// window and the pens when a walk starts (refresh_render_windows).
struct RenderWindows {
  Box clip;          // clipping that moves end points
  Box cull;          // the pass window widened by the widest pen's reach
  Box inner;         // where both hold: a point inside is neither culled nor clipped
  double pixel = 0;  // the larger side of a device pixel, drawing units
};
extern RenderWindows render_windows;

// Recomputes render_windows from wxmin..wymax, the render window and the pen
// widths. Called at the start of every walk; the draw operations only read.
void refresh_render_windows();

// The page pixel shown at raster pixel (0, 0): the band's first column and
// row when the pass is banded, else 0 and 0.
void render_band_offset(int* column, int* row);

// The exact position of a world point on the page, in dots (x across, y
// down from the page's top-left corner; pixel (i, j) covers [i, i+1) x
// [j, j+1)), under the pass's mapping.
void render_page_position(double x, double y, double* u, double* v);

// 1 when p lies inside the box, edges included; 0 for a coordinate that is
// not a number, which the callers then treat the long way.
inline int point_inside(Point p, const Box& box) {
  return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
}

// What the kernel holds from the last line entity a sweep drew, so that a
// run of lines of one pen and line type sets the kernel's style, colour,
// dash colours and width once. A sweep starts one afresh and forgets it
// whenever it draws anything but a line, since every other draw operation
// sets those its own way. Never held while a call trace listens: the trace
// then sees every call the drawing makes.
struct LineRun {
  int keep = 0;   // 1: the run may be held (no call trace)
  int held = 0;   // 1: the kernel holds the attributes of the fields below
  int type = 0;   // the line type (the header's style byte)
  int pen = 0;    // entity_pen of the header
  int colour = 0; // pen_colour[pen] when they were set
  int width = 0;  // pen_width[pen] when they were set
};

// draw_line within a sweep: the kernel's line attributes are set only when
// they differ from the ones `run` holds.
void draw_line_in_run(const LineData* line, int attributes, LineRun* run);

// 1 when the box lies wholly outside `window` (each comparison as the cull
// tests of the draw operations make it).
inline int box_outside(const Box& box, const Box& window) {
  return box.xmax < window.xmin || box.xmin > window.xmax || box.ymax < window.ymin ||
         box.ymin > window.ymax;
}

// 1 when the square of half size `reach` about (x, y) lies wholly outside.
inline int square_outside(double x, double y, double reach, const Box& window) {
  return x + reach < window.xmin || x - reach > window.xmax || y + reach < window.ymin ||
         y - reach > window.ymax;
}

// The box a spline through points within `points` stays inside: each span
// keeps within its Bezier hull, whose control points lie at most 5/6 of the
// points' extent outside it (the quadratic end tangents), so the box is
// widened by its own size on every side.
inline Box spline_swing_box(const Box& points) {
  const float wide = points.xmax - points.xmin, high = points.ymax - points.ymin;
  return Box{points.xmin - wide, points.ymin - high, points.xmax + wide, points.ymax + high};
}

// How far the ink of a text of this height and width factor can reach from
// its position, in any direction: its widest line (drawn or greeked), the
// spacing of its lines, the cell above the first baseline and the descent.
// Negative when the font's widths are unknown (the kernel may then draw
// with another font, so the text must not be culled by it).
double text_ink_reach(const TextData* text, double height, double width);

// A marker's glyph reaches at most 2.5 times the larger of its sizes from
// its position (the long arrowheads' points at (2, 0.5) of the glyph frame,
// under any turn and slant).
constexpr double MARKER_GLYPH_REACH = 2.5;

// Forgets the ink boxes of the symbols (computed again as they are met);
// called when a walk of the drawing starts.
void reset_symbol_ink();

// The spline engine's state back to before its first setup.
void reset_spline_engine();
// The text measurements forgotten (the font widths are read again).
void reset_text_renderer();
