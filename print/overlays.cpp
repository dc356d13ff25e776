// overlays.cpp: the page window of a pass and the three overlays the redraw
// draws over the entities: the drawing's grid, the border (drawing limits,
// sheet outline, origin cross) and the registration ticks.
//
// Every overlay is a function of the page, never of the strip: positions,
// density limits and dash phases come from the page window, and the kernel
// clips to the strip, so a page prints the same in one pass or in many.

#include <cmath>
#include <utility>

#include "config/config.h"
#include "platform/platform.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"

namespace {

PrintState& ps = print_state;

constexpr int GRID_COLUMNS = 101;  // the density limit allows at most 101 columns
constexpr int GRID_ROW_BATCH = 100;

// The page window of the pass: the band's page when the pass is banded,
// else the world window itself.
void page_window(double* x1, double* y1, double* x2, double* y2) {
  const RenderWindow& w = render_state.window;
  if (render_state.window_set && w.banded) {
    *x1 = w.band.x1, *y1 = w.band.y1, *x2 = w.band.x2, *y2 = w.band.y2;
  } else {
    *x1 = wxmin, *y1 = wymin, *x2 = wxmax, *y2 = wymax;
  }
}

struct SheetRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

SheetRect sheet_rect() {
  const DrawingHeader& h = drawing_header;
  SheetRect s;
  s.x0 = h.drawing_limits.xmin - h.margin_left / h.drawing_scale;
  s.y0 = h.drawing_limits.ymin - h.margin_bottom / h.drawing_scale;
  s.x1 = s.x0 + h.sheet_width / h.drawing_scale;
  s.y1 = s.y0 + h.sheet_height / h.drawing_scale;
  return s;
}

// The first grid position of the row or column at or before `lo` (after it
// when lo lies before the origin), on the origin's lattice.
double grid_start(double lo, double origin, double step) {
  return lo - std::fmod(lo - origin, step);
}

// Whether positions from `start` by `step` below `end` can be walked and
// printed: no more than `most` of them (one a dot row of the page; closer
// rows would print as a solid band), and a step that the coordinates'
// precision does not swallow (the walk would never end). A drawing's grid
// ratio may be anything.
bool walkable(double start, double end, double step, double most) {
  return (end - start) / step <= most && start + step > start;
}

void draw_major_grid(const SheetRect& area, double width, double most_rows) {
  const DrawingGlobals& g = drawing_globals;
  const double sx = g.grid_major_spacing;
  if (!(sx > 0.0) || !(width / sx < 25.0)) return;
  const double sy = sx * g.grid_y_ratio;
  if (!(sy > 0.0)) return;
  if (!walkable(grid_start(area.y0, g.grid_origin_y, sy), area.y1, sy, most_rows) ||
      !walkable(grid_start(area.x0, g.grid_origin_x, sx), area.x1, sx, 25.0)) {
    return;
  }
  gk_set_line_width(3);
  for (double y = grid_start(area.y0, g.grid_origin_y, sy); y < area.y1; y += sy)
    for (double x = grid_start(area.x0, g.grid_origin_x, sx); x < area.x1; x += sx)
      gk_thick_dot(x, y);
  gk_set_line_width(1);
}

void draw_dot_grid(const SheetRect& area, double width, double most_rows) {
  const DrawingGlobals& g = drawing_globals;
  const double sx = g.grid_dot_spacing;
  if (!(sx > 0.0) || !(width / sx < 100.0)) return;
  const double sy = sx * g.grid_y_ratio;
  if (!(sy > 0.0)) return;
  if (!walkable(grid_start(area.y0, g.grid_origin_y, sy), area.y1, sy, most_rows) ||
      !walkable(grid_start(area.x0, g.grid_origin_x, sx), area.x1, sx, GRID_COLUMNS)) {
    return;
  }
  int columns[GRID_COLUMNS + 1];
  int ncolumns = 0;
  for (double x = grid_start(area.x0, g.grid_origin_x, sx); x < area.x1 && ncolumns <= GRID_COLUMNS;
       x += sx)
    gk_world_to_device(x, 0.0, &columns[ncolumns++], nullptr);
  int maxx = 0, maxy = 0;
  gk_inq_drange(&maxx, &maxy);
  double y = grid_start(area.y0, g.grid_origin_y, sy);
  while (y < area.y1) {
    enter_world_window();
    apply_aspect_once();
    int rows[GRID_ROW_BATCH];
    int nrows = 0;
    for (; y < area.y1 && nrows < GRID_ROW_BATCH; y += sy)
      gk_world_to_device(0.0, y, nullptr, &rows[nrows++]);
    gk_reset_world();
    // Device positions are clamped into the raster, so dots of other strips
    // are left out here rather than piled on the strip's edge.
    for (int r = 0; r < nrows; ++r) {
      if (rows[r] < 0 || rows[r] > maxy) continue;
      for (int c = 0; c < ncolumns; ++c)
        if (columns[c] >= 0 && columns[c] <= maxx) gk_dot_abs(columns[c], rows[r]);
    }
  }
}

// An axis-parallel stroke between two page pixels, drawn in device mode
// within the raster of the pass (the kernel clamps device positions, so the
// part outside the strip is cut here).
void tick_stroke(int x0, int y0, int x1, int y1) {
  int maxx = 0, maxy = 0;
  gk_inq_drange(&maxx, &maxy);
  x0 -= ps.pass_first_column, x1 -= ps.pass_first_column;
  y0 -= ps.pass_first_row, y1 -= ps.pass_first_row;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x1 < 0 || y1 < 0 || x0 > maxx || y0 > maxy) return;
  x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > maxx ? maxx : x1, y1 = y1 > maxy ? maxy : y1;
  gk_move_abs(x0, y0);
  gk_line_abs(x1, y1);
}

// One L: the corner (cx, cy) with arms to (ax, cy) and (cx, ay).
void tick_mark(int cx, int cy, int ax, int ay) {
  tick_stroke(ax, cy, cx, cy);
  tick_stroke(cx, cy, cx, ay);
}

}  // namespace

void set_page_window(double nxmin, double nymin, double nxmax, double nymax) {
  wxmin = static_cast<float>(nxmin);
  wymin = static_cast<float>(nymin);
  wxmax = static_cast<float>(nxmax);
  wymax = static_cast<float>(nymax);
  sixteenth = 0.0625 / drawing_header.drawing_scale;
}

void draw_grid() {
  draw_border();
  enter_world_window();
  apply_aspect_once();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  page_window(&x1, &y1, &x2, &y2);
  const SheetRect sheet = sheet_rect();
  SheetRect area;
  area.x0 = std::fmax(x1, sheet.x0);
  area.y0 = std::fmax(y1, sheet.y0);
  area.x1 = std::fmin(x2, sheet.x1);
  area.y1 = std::fmin(y2, sheet.y1);
  gk_set_color(foreground_colour());
  const double most_rows = viewdep.height + 1.0;
  draw_major_grid(area, x2 - x1, most_rows);
  draw_dot_grid(area, x2 - x1, most_rows);
  gk_reset_world();
  clear_aspect_applied();
}

void draw_border() {
  ++ps.borderpass;
  enter_world_window();
  apply_aspect_once();
  const Box& limits = drawing_header.drawing_limits;
  const double l = limits.xmin, b = limits.ymin, r = limits.xmax, t = limits.ymax;
  gk_set_line_style(line_style_map[1]);
  gk_set_color(foreground_colour());
  recolour_dash_pattern(1, foreground_colour(), background_colour());
  // The whole box on every pass, in one path: the strip shows the part of it
  // that crosses it, with the page's dash phase.
  gk_move_abs(l, b);
  gk_line_abs(r, b);
  gk_line_abs(r, t);
  gk_line_abs(l, t);
  gk_line_abs(l, b);
  if (ps.borderpass >= prt.npasses) ps.borderpass = 0;
  const SheetRect sheet = sheet_rect();
  gk_set_line_style(line_style_map[0]);
  gk_move_abs(sheet.x0, sheet.y0);
  gk_line_abs(sheet.x0, sheet.y1);
  gk_line_abs(sheet.x1, sheet.y1);
  gk_line_abs(sheet.x1, sheet.y0);
  gk_line_abs(sheet.x0, sheet.y0);
  const double a = 0.5 / drawing_header.drawing_scale;
  gk_move_abs(-a, 0.0);
  gk_line_abs(a, 0.0);
  gk_move_abs(0.0, -a);
  gk_line_abs(0.0, a);
  gk_reset_world();
  clear_aspect_applied();
}

void draw_ticks() {
  ++ps.tickpass;
  enter_world_window();
  gk_reset_world();
  clear_aspect_applied();
  gk_set_color(foreground_colour());
  gk_set_line_width(1);
  const int tx = static_cast<int>(viewdep.xdpi / 16.0);
  const int ty = static_cast<int>(viewdep.ydpi / 16.0);
  // The page's last dot column and row, whatever the window's scale.
  int columns = ps.page_columns, rows = ps.page_rows;
  if (columns <= 0 || rows <= 0) {
    int maxx = 0, maxy = 0;
    gk_inq_drange(&maxx, &maxy);
    columns = maxx + 1, rows = maxy + 1;
  }
  const int x1 = columns - 1, y1 = rows - 1;
  const int x1t = x1 - tx, y1t = y1 - ty;
  const int last = ps.tickpass >= prt.npasses;
  if (debug_mode) {
    console_printf("drawing scale = %f\n", drawing_header.drawing_scale);
    console_printf("tickpass = %d\n", ps.tickpass);
    console_printf("prt.npasses = %d\n", prt.npasses);
    console_printf("wxmin = %g\n", wxmin);
    console_printf("wxmax = %g\n", wxmax);
    console_printf("wymin = %g\n", wymin);
    console_printf("wymax = %g\n", wymax);
    console_printf("tx = %d, ty = %d, X1 = %d, Y1 = %d, X1t = %d, Y1t = %d\n", tx, ty, x1, y1,
                   x1t, y1t);
    push_any_key();
    if (last && prt.npasses > 1) {
      console_printf("formatting last set of ticks...\n");
      console_printf(prt.orientation == 1 ? "landscape final tick\n" : "portrait final tick\n");
    }
  }
  // Each mark is drawn by the passes whose strip it crosses: the near
  // corners on the first pass, the far ones on the last (and a mark longer
  // than a strip is finished on the next).
  tick_mark(0, 0, tx, ty);     // C00
  tick_mark(0, y1, tx, y1t);   // C0Y
  tick_mark(x1, y1, x1t, y1t); // CXY
  tick_mark(x1, 0, x1t, ty);   // CX0
  if (last) ps.tickpass = 0;
}

void install_print_overlays() {
  render_state.overlay_grid = draw_grid;
  render_state.overlay_ticks = draw_ticks;
}
