// redraw.cpp: the redraw of a pass, the two-sweep traversal of an entity
// list, the pass and clip windows, and the attributes every entity type
// shares (pen width, line style, colour, dash colours).
#include <algorithm>
#include <cmath>

#include "config/config.h"
#include "platform/platform.h"
#include "render/internal.h"
#include "render/render.h"
#include "support/support.h"

RenderState render_state;
RenderWindows render_windows;

namespace {

// Walks in progress: the windows are computed when the outermost one starts.
int walk_depth = 0;

enum class Sweep { curves, others };

template <Sweep sweep>
void draw_node(EntityNode* node, int attributes, LineRun* run) {
  const uint16_t type = node->type & ENT_TYPE_MASK;
  if constexpr (sweep == Sweep::curves) {
    if (type == ENT_CURVE) draw_curve(static_cast<const CurveData*>(node->data), attributes);
    return;
  }
  if (type == ENT_LINE) {
    draw_line_in_run(static_cast<const LineData*>(node->data), attributes, run);
    return;
  }
  run->held = 0;
  switch (type) {
    case ENT_ARC:
      draw_arc(static_cast<const ArcData*>(node->data), attributes);
      break;
    case ENT_MARKER:
      draw_marker(static_cast<const MarkerData*>(node->data), attributes);
      break;
    case ENT_TEXT:
      draw_text(static_cast<const TextData*>(node->data), attributes);
      break;
    case ENT_GROUP:
      draw_group(static_cast<const GroupData*>(node->data), attributes);
      break;
    default:  // curves were drawn by the first sweep; symbols and others are not drawn
      break;
  }
}

// Entities drawn between two asks for a key after the first: the poll costs
// more than a short line, and sixteen entities of any kind take a small part
// of the terminal's own quiet time (key_waiting_throttled).
constexpr int KEY_POLL_INTERVAL = 16;

// One sweep from the oldest node round to the head. 0 when a key stopped it.
// The keyboard is asked after the first entity and then after every
// KEY_POLL_INTERVAL entities, never after the last; a nested walk that a key
// stopped stops this one at once.
template <Sweep sweep>
int sweep_list(EntityNode* list, int attributes) {
  EntityNode* const first = list->next;
  EntityNode* node = first;
  int until_poll = 1;
  LineRun run;
  run.keep = gk_inq_call_trace() == nullptr;
  for (;;) {
    draw_node<sweep>(node, attributes, &run);
    node = node->next;
    if (node == first) return 1;
    if (print_aborted) return 0;
    if (--until_poll == 0) {
      until_poll = KEY_POLL_INTERVAL;
      if (key_waiting_throttled()) {
        print_aborted = 1;
        return 0;
      }
    }
  }
}

}  // namespace

void reset_render() {
  render_state = RenderState{};
  render_windows = RenderWindows{};
  walk_depth = 0;
  reset_spline_engine();
  reset_text_renderer();
}

void set_render_window(const RenderWindow& w) {
  render_state.window = w;
  render_state.window_set = 1;
  refresh_render_windows();
}

void enter_world_window() {
  const RenderWindow& w = render_state.window;
  if (render_state.window_set && w.banded) {
    gk_set_world_band(w.band);
  } else {
    gk_set_world(wxmin, wymin, wxmax, wymax);
  }
}

void render_band_offset(int* column, int* row) {
  const RenderWindow& w = render_state.window;
  const bool banded = render_state.window_set && w.banded;
  *column = banded ? w.band.first_column : 0;
  *row = banded ? w.band.first_row : 0;
}

void render_page_position(double x, double y, double* u, double* v) {
  const RenderWindow& w = render_state.window;
  if (render_state.window_set && w.banded) {
    *u = (x - w.band.x1) * w.band.page_width / (w.band.x2 - w.band.x1);
    *v = (w.band.y2 - y) * w.band.page_height / (w.band.y2 - w.band.y1);
    return;
  }
  int range_x = 0, range_y = 0;
  gk_inq_drange(&range_x, &range_y);
  *u = (x - wxmin) * (range_x + 1.0) / (static_cast<double>(wxmax) - wxmin);
  *v = (wymax - y) * (range_y + 1.0) / (static_cast<double>(wymax) - wymin);
}

Box render_clip_window() {
  const RenderWindow& w = render_state.window;
  if (!render_state.window_set) return Box{wxmin, wymin, wxmax, wymax};
  return Box{static_cast<float>(w.clip_xmin), static_cast<float>(w.clip_ymin),
             static_cast<float>(w.clip_xmax), static_cast<float>(w.clip_ymax)};
}

void refresh_render_windows() {
  RenderWindows& r = render_windows;
  r.clip = render_clip_window();
  // The size of a dot in drawing units: the page's when banded, else the
  // pass window's over the raster.
  const RenderWindow& w = render_state.window;
  double across = 0, down = 0;
  if (render_state.window_set && w.banded && w.band.page_width > 0 && w.band.page_height > 0) {
    across = (w.band.x2 - w.band.x1) / w.band.page_width;
    down = (w.band.y2 - w.band.y1) / w.band.page_height;
  } else {
    int range_x = 0, range_y = 0;
    gk_inq_drange(&range_x, &range_y);
    across = (static_cast<double>(wxmax) - wxmin) / (range_x + 1.0);
    down = (static_cast<double>(wymax) - wymin) / (range_y + 1.0);
  }
  r.pixel = std::max(std::fabs(across), std::fabs(down));
  if (!std::isfinite(r.pixel)) r.pixel = 0;
  // A round pen of width w reaches w/2 dots beyond the geometry; one more dot
  // covers the rounding of the pixel centres.
  int widest = 1;
  for (int16_t width : pen_width) widest = std::max<int>(widest, width);
  const double reach = (widest / 2.0 + 1.0) * r.pixel;
  r.cull = Box{static_cast<float>(wxmin - reach), static_cast<float>(wymin - reach),
               static_cast<float>(wxmax + reach), static_cast<float>(wymax + reach)};
  r.inner = Box{std::max(r.clip.xmin, r.cull.xmin), std::max(r.clip.ymin, r.cull.ymin),
                std::min(r.clip.xmax, r.cull.xmax), std::min(r.clip.ymax, r.cull.ymax)};
}

void disp_redraw() {
  if (debug_mode) report_progress("in disp redraw\n");
  if (kernel_aspect > 0) gk_set_aspect(kernel_aspect);
  aspect_applied = 1;
  draw_entity_list(cell.groups);
  draw_entity_list(cell.visible);
  if (grids && render_state.overlay_grid != nullptr) render_state.overlay_grid();
  const bool several_pages = static_cast<int>(prt.xpages) * prt.ypages > 1;
  if (ticks != 0 && (several_pages || ticks == 3 || (ticks == 2 && prt.npasses > 1)) &&
      render_state.overlay_ticks != nullptr) {
    render_state.overlay_ticks();
  }
}

void draw_entity_list(EntityNode* list) {
  const bool applied_here = aspect_applied == 0;
  if (applied_here) apply_aspect_once();
  enter_world_window();
  walk_entity_list(list, 1);
  gk_reset_world();
  if (applied_here) clear_aspect_applied();
}

void walk_entity_list(EntityNode* list, int attributes) {
  print_aborted = 0;
  if (list != nullptr) {
    if (walk_depth == 0) {
      refresh_render_windows();
      reset_symbol_ink();
    }
    ++walk_depth;
    if (sweep_list<Sweep::curves>(list, attributes)) sweep_list<Sweep::others>(list, attributes);
    --walk_depth;
  }
  set_pen_width(1);
}

void set_pen_width(int width) { gk_set_line_width(width); }

int entity_pen(const EntityHeader* header) {
  return header->pen < PEN_COUNT ? header->pen : 0;
}

int background_colour() {
  return palette != nullptr && bg_index >= 0 && bg_index < prt.ncolors ? palette[bg_index] : 0;
}

int foreground_colour() {
  return palette != nullptr && fg_index >= 0 && fg_index < prt.ncolors ? palette[fg_index] : 1;
}

void apply_line_attributes(const EntityHeader* header) {
  const int type = header->style;
  const int pen = entity_pen(header);
  // A line type the table does not know draws solid.
  gk_set_line_style(type < LINE_TYPE_COUNT ? line_style_map[type] : line_style_map[0]);
  gk_set_color(pen_colour[pen]);
  recolour_dash_pattern(type, pen_colour[pen], background_colour());
}
