// lines.cpp: line entities, polylines, polygons, fills and smooth curves,
// and the dash colours of the line types.
#include "config/config.h"
#include "render/internal.h"
#include "render/render.h"

namespace {

// The mapped points of the curve being drawn: the spline engine draws from
// here, and a polyline is culled from here before its arrays are allocated.
Point curve_points[CURVE_POINT_LIMIT];

void draw_smooth(const CurveData* curve, int width) {
  gk_move_abs(curve_points[0].x, curve_points[0].y);
  if (curve->flags & CURVE_MARK_POINTS) {
    draw_vertex_marks(curve_points, curve->count);
    // The marks are one dot wide; the curve keeps its pen's width.
    set_pen_width(width);
  }
  const Box& window = render_windows.clip;
  spline_setup(2, spline_line_to, spline_move_to, window.xmin, window.ymin, window.xmax,
               window.ymax, 0, 0, viewdep.width, viewdep.height);
  CurveData mapped = *curve;
  mapped.points = curve_points;
  draw_spline(&mapped);
}

// The kernel's coordinate arrays of a polyline: its points and, for a
// closed one, the first point again. Kept here rather than taken from the
// memory manager for every curve of every pass: a pass then allocates
// nothing, and a low memory warns once, not once per curve and pass.
float polyline_x[CURVE_POINT_LIMIT + 1];
float polyline_y[CURVE_POINT_LIMIT + 1];

void draw_polyline(const CurveData* curve, int fill_colour) {
  const int closed = (curve->flags & CURVE_CLOSED) ? 1 : 0;
  const int n = curve->count + closed;
  for (int i = 0; i < curve->count; ++i) {
    polyline_x[i] = curve_points[i].x;
    polyline_y[i] = curve_points[i].y;
  }
  if (closed) {
    polyline_x[n - 1] = polyline_x[0];
    polyline_y[n - 1] = polyline_y[0];
  }
  if (curve->flags & CURVE_FILLED) {
    gk_fill_polygon(polyline_x, polyline_y, n, fill_colour);
  } else {
    gk_polyline_abs(polyline_x, polyline_y, n);
  }
}

}  // namespace

void recolour_dash_pattern(int line_type, int dash, int gap) {
  if (line_type < 0 || line_type >= LINE_TYPE_COUNT) return;
  int16_t* pattern = dash_pattern[line_type];
  const int runs = pattern[0];
  if (runs <= 0) return;
  for (int k = 0; k < runs && 1 + 2 * k < DASH_PATTERN_WORDS; ++k) {
    pattern[1 + 2 * k] = static_cast<int16_t>(k % 2 == 0 ? dash : gap);
  }
  // The kernel keeps its own copy of a style: give it the new colours.
  if (line_style_map[line_type] > 3) gk_define_line_style(line_style_map[line_type], pattern);
}

void draw_line(const LineData* line, int attributes) {
  LineRun run;
  draw_line_in_run(line, attributes, &run);
}

void draw_line_in_run(const LineData* line, int attributes, LineRun* run) {
  Point p1{line->x1, line->y1};
  Point p2{line->x2, line->y2};
  xf_point(&p1, &p1);
  xf_point(&p2, &p2);
  // Most lines lie wholly inside both windows: neither test can then drop
  // or move them.
  if (!point_inside(p1, render_windows.inner) || !point_inside(p2, render_windows.inner)) {
    const Box& cull = render_windows.cull;
    if (outcode(p1, cull.xmin, cull.ymin, cull.xmax, cull.ymax) &
        outcode(p2, cull.xmin, cull.ymin, cull.xmax, cull.ymax)) {
      return;
    }
    const Box& clip = render_windows.clip;
    if (!clip_line(&p1, &p2, clip.xmin, clip.ymin, clip.xmax, clip.ymax)) return;
  }
  const int pen = entity_pen(&line->header);
  const int type = line->header.style;
  if (!run->held || run->type != type || run->pen != pen || run->colour != pen_colour[pen] ||
      run->width != pen_width[pen]) {
    if (attributes) apply_line_attributes(&line->header);
    set_pen_width(pen_width[pen]);
    run->held = run->keep;
    run->type = type;
    run->pen = pen;
    run->colour = pen_colour[pen];
    run->width = pen_width[pen];
  }
  gk_move_abs(p1.x, p1.y);
  gk_line_abs(p2.x, p2.y);
}

void draw_curve(const CurveData* curve, int attributes) {
  // The reader keeps at most CURVE_POINT_LIMIT points; anything else is not
  // a curve that a file can hold.
  if (curve->count <= 0 || curve->count > CURVE_POINT_LIMIT || curve->points == nullptr) return;
  const bool smooth = (curve->flags & CURVE_SMOOTH) != 0;
  if (smooth && curve->count < 2) return;
  Box box;
  for (int i = 0; i < curve->count; ++i) {
    xf_point(&curve->points[i], &curve_points[i]);
    box_add_point(&box, curve_points[i]);
  }
  // The box of the points the size limit measures.
  const Box points_box = box;
  // The spline through the points swings past them: culling by the points
  // alone would drop the swing from the strips it reaches.
  if (smooth) box = spline_swing_box(box);
  const double limit = CURVE_SIZE_LIMIT_SIXTEENTHS * sixteenth;
  if (box_outside(box, render_windows.cull) || points_box.xmax - points_box.xmin > limit ||
      points_box.ymax - points_box.ymin > limit) {
    return;
  }
  const int pen = entity_pen(&curve->header);
  int fill_colour = background_colour();
  if (attributes) {
    apply_line_attributes(&curve->header);
    fill_colour = pen_colour[pen];
  }
  set_pen_width(pen_width[pen]);
  if (smooth) {
    draw_smooth(curve, pen_width[pen]);
  } else {
    gk_move_abs(curve_points[0].x, curve_points[0].y);
    draw_polyline(curve, fill_colour);
  }
}
