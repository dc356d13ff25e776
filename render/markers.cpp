// markers.cpp: point markers from their glyph strings, plain groups, symbol
// instances, vertex marks and the world-to-pixel mapping.
#include <cmath>
#include <cstdint>
#include <vector>

#include "config/config.h"
#include "render/internal.h"
#include "render/render.h"

constexpr GlyphPoint glyph_points[GLYPH_POINT_COUNT] = {
    {100, 0},    {100, 100},  {0, 100},    {-100, 100}, {-100, 0},   {-100, -100},  // A-F
    {0, -100},   {100, -100}, {400, 50},   {400, -50},  {50, 87},    {-50, 87},     // G-L
    {-50, -87},  {50, -87},   {71, 71},    {-71, 71},   {-71, -71},  {71, -71},     // M-R
    {200, 0},    {0, 200},    {-200, 0},   {0, -200},   {0, 0},      {-92, 138},    // S-X
    {-71, 171},  {-38, 192},  {38, 192},   {71, 171},   {92, 138},   {-123, 50},    // Y-^
    {-121, 105}, {-97, 154},  {-54, 188},  {54, 188},   {97, 154},   {121, 105},    // _-d
    {123, 50},   {400, 100},  {400, -100}, {-50, -110}, {50, 110},                  // e-i
};
static_assert(sizeof glyph_points / sizeof glyph_points[0] == 'i' - 'A' + 1);

constexpr const char* marker_glyphs[MARKER_STYLE_COUNT] = {
    "mCdGmAdEe",                // 0 upright cross
    "mBdFmDdHe",                // 1 diagonal cross
    "mBdDdFdHdBe",              // 2 square
    "mCdEdGdAdCe",              // 3 diamond
    "cWe",                      // 4 circle
    "mBdDdFdHdBdFmDdHe",        // 5 square with diagonal cross
    "mCdEdGdAdCdGmEdAe",        // 6 diamond with upright cross
    "cWmCdGmAdEe",              // 7 circle with upright cross
    "mEd^d_d`dadTdbdcdddedAe",  // 8 curved arch on the x axis
    "mEdDdXdYdZdTd[d\\d]dBdAe", // 9 arch with straight sides
    "mEdTdVdAe",                // 10 zig-zag through the origin
    "mWdfdgdWe",                // 11 long closed arrowhead
    "mWdIdJdWe",                // 12 long slim closed arrowhead
    "mWdBdHdWe",                // 13 short closed arrowhead
    "mBdWdHe",                  // 14 short open arrowhead
    "cWmSdUmTdVe",              // 15 circle with long cross hairs
    "mCdEdGdAdCe",              // 16 diamond (as 3)
    "mWdfmgdWe",                // 17 long open arrowhead
    "mFdBe",                    // 18 rising diagonal stroke
    "mDdHe",                    // 19 falling diagonal stroke
    "mAdKdLdEdMdNdAe",          // 20 hexagon
    "cWmEdAe",                  // 21 circle with horizontal bar
    "cWmhdie",                  // 22 circle with slash
};
static_assert(sizeof marker_glyphs / sizeof marker_glyphs[0] == MARKER_STYLE_COUNT);

namespace {

// The steps of a vertex mark, in device pixels (y down).
constexpr int VERTEX_STEPS = 5;
constexpr int vertex_dx[VERTEX_STEPS] = {1, 0, -2, 0, 2};
constexpr int vertex_dy[VERTEX_STEPS] = {0, 1, 0, -2, 0};

// The box a symbol's ink can cover, in the symbol's own coordinates. The
// stored box of a symbol holds its entities' extents, which leave out the
// glyphs of markers, the reach of texts and the swing of splines: culling an
// instance by it would drop their ink from the strips that only it reaches,
// and the page would then depend on the number of passes.
struct SymbolInk {
  const SymbolData* symbol = nullptr;
  Box box;
  int unbounded = 0;  // culling by the box is not safe (a font without widths)
  int state = 0;      // 0 free, 1 being computed, 2 done
};
// Open addressing, keyed by the symbol; sized for the drawing's symbols
// when a walk starts, so that it allocates only when the drawing grows.
std::vector<SymbolInk> ink_table;

// Nesting beyond this is not measured; such a symbol is not culled.
constexpr int INK_DEPTH_LIMIT = 256;

SymbolInk* ink_slot(const SymbolData* symbol) {
  if (ink_table.empty()) return nullptr;
  const std::size_t mask = ink_table.size() - 1;
  std::size_t at = (reinterpret_cast<std::uintptr_t>(symbol) >> 4) * 0x9E3779B97F4A7C15ull >> 7;
  for (std::size_t probe = 0; probe <= mask; ++probe, ++at) {
    SymbolInk& slot = ink_table[at & mask];
    if (slot.symbol == symbol || slot.symbol == nullptr) return &slot;
  }
  return nullptr;
}

void add_square(Box* box, double x, double y, double reach) {
  box_add_point(box, Point{static_cast<float>(x - reach), static_cast<float>(y - reach)});
  box_add_point(box, Point{static_cast<float>(x + reach), static_cast<float>(y + reach)});
}

// Widens `box` by the four corners of `b` mapped through `m`.
void add_mapped_box(Box* box, const Box& b, const Matrix& m) {
  const Point corners[4] = {
      {b.xmin, b.ymin}, {b.xmin, b.ymax}, {b.xmax, b.ymax}, {b.xmax, b.ymin}};
  for (const Point& corner : corners) {
    Point mapped;
    mx_transform_point(&m, &corner, &mapped);
    box_add_point(box, mapped);
  }
}

SymbolInk symbol_ink(const SymbolData* symbol, int depth);

// Widens `box` by the ink of every entity of the list; 0 when some ink
// cannot be bounded.
int add_list_ink(const EntityNode* list, Box* box, int depth) {
  if (list == nullptr) return 1;
  if (depth > INK_DEPTH_LIMIT) return 0;
  const EntityNode* node = list;
  do {
    node = node->next;
    switch (node->type & ENT_TYPE_MASK) {
      case ENT_LINE: {
        const LineData* line = static_cast<const LineData*>(node->data);
        box_add_point(box, Point{line->x1, line->y1});
        box_add_point(box, Point{line->x2, line->y2});
        break;
      }
      case ENT_ARC: {
        const ArcData* arc = static_cast<const ArcData*>(node->data);
        add_square(box, arc->centre_x, arc->centre_y, std::fabs(arc->radius));
        break;
      }
      case ENT_MARKER: {
        const Placement& at = static_cast<const MarkerData*>(node->data)->placement;
        add_square(box, at.x, at.y,
                   MARKER_GLYPH_REACH * std::fmax(std::fabs(at.sx), std::fabs(at.sy)));
        break;
      }
      case ENT_TEXT: {
        const TextData* text = static_cast<const TextData*>(node->data);
        const double height = std::fabs(text->placement.sy);
        if (!(height > 0)) break;
        const double reach = text_ink_reach(text, height, std::fabs(text->placement.sx / height));
        if (!(reach >= 0)) return 0;
        add_square(box, text->placement.x, text->placement.y, reach);
        break;
      }
      case ENT_CURVE: {
        const CurveData* curve = static_cast<const CurveData*>(node->data);
        Box own;
        for (int i = 0; i < curve->count && curve->points != nullptr; ++i) {
          box_add_point(&own, curve->points[i]);
        }
        if (own.xmax < own.xmin) break;
        // A spline swings past its points, within its spans' hulls.
        if (curve->flags & CURVE_SMOOTH) own = spline_swing_box(own);
        box_add_point(box, Point{own.xmin, own.ymin});
        box_add_point(box, Point{own.xmax, own.ymax});
        break;
      }
      case ENT_GROUP: {
        const GroupData* group = static_cast<const GroupData*>(node->data);
        if (group->header.style != GROUP_SYMBOL) {
          if (!add_list_ink(group->target, box, depth + 1)) return 0;
          break;
        }
        if (group->target == nullptr || (group->target->type & ENT_TYPE_MASK) != ENT_SYMBOL) {
          break;
        }
        const SymbolInk nested =
            symbol_ink(static_cast<const SymbolData*>(group->target->data), depth + 1);
        if (nested.unbounded) return 0;
        if (nested.box.xmax < nested.box.xmin) break;
        Matrix placed;
        mx_from_placement(&group->placement, &placed);
        add_mapped_box(box, nested.box, placed);
        break;
      }
      default:
        break;
    }
  } while (node != list);
  return 1;
}

SymbolInk symbol_ink(const SymbolData* symbol, int depth) {
  SymbolInk* slot = ink_slot(symbol);
  if (slot != nullptr && slot->state == 2) return *slot;
  SymbolInk ink;
  ink.symbol = symbol;
  ink.state = 2;
  // A symbol met again while it is measured (a ring of instances) is not
  // culled.
  if (depth > INK_DEPTH_LIMIT || (slot != nullptr && slot->state == 1)) {
    ink.unbounded = 1;
    return ink;
  }
  if (slot != nullptr) {
    slot->symbol = symbol;
    slot->state = 1;
  }
  ink.unbounded = !add_list_ink(symbol->entities, &ink.box, depth);
  // The slot may have been taken by a nested symbol's probe: find it again.
  slot = ink_slot(symbol);
  if (slot != nullptr) *slot = ink;
  return ink;
}

}  // namespace

void reset_symbol_ink() {
  std::size_t count = 0;
  if (const EntityNode* head = cell.symbols) {
    const EntityNode* node = head;
    do {
      node = node->next;
      ++count;
    } while (node != head);
  }
  std::size_t size = 16;
  while (size < 2 * count) size <<= 1;
  ink_table.assign(size, SymbolInk{});
}

void draw_marker(const MarkerData* marker, int attributes) {
  Placement t;
  xf_placement(&marker->placement, &t);
  const float s = std::fabs(t.sx) > std::fabs(t.sy) ? std::fabs(t.sx) : std::fabs(t.sy);
  if (square_outside(t.x, t.y, MARKER_GLYPH_REACH * s, render_windows.cull)) return;
  const int style = marker->header.style;
  if (style >= MARKER_STYLE_COUNT) return;
  const int pen = entity_pen(&marker->header);
  gk_set_line_style(line_style_map[0]);
  if (attributes) gk_set_color(pen_colour[pen]);
  set_pen_width(pen_width[pen]);
  if (!mx_push(&marker->placement)) return;
  draw_glyph(marker_glyphs[style], pen);
  mx_pop();
}

void draw_glyph(const char* glyph, int pen) {
  ArcData circle;
  circle.header.pen = static_cast<uint8_t>(pen);
  circle.radius = 0.5f;
  circle.start = 0.0f;
  circle.sweep = 6.2831855f;  // 2 pi as a float: a full circle
  for (const char* step = glyph; step[0] != 'e' && step[0] != '\0' && step[1] != '\0';
       step += 2) {
    const int index = static_cast<unsigned char>(step[1]) - 'A';
    if (index < 0 || index >= GLYPH_POINT_COUNT) return;
    const Point p{static_cast<float>(glyph_points[index].x * 0.005),
                  static_cast<float>(glyph_points[index].y * 0.005)};
    Point q;
    xf_point(&p, &q);
    switch (step[0]) {
      case 'm':
        gk_move_abs(q.x, q.y);
        break;
      case 'd':
        gk_line_abs(q.x, q.y);
        break;
      case 'c':
        circle.centre_x = p.x;
        circle.centre_y = p.y;
        draw_arc(&circle, 0);
        break;
      default:
        return;
    }
  }
}

void draw_group(const GroupData* group, int attributes) {
  if (group->header.style != GROUP_SYMBOL) {
    walk_entity_list(group->target, attributes);
    return;
  }
  const EntityNode* symbol = group->target;
  if (symbol == nullptr || (symbol->type & ENT_TYPE_MASK) != ENT_SYMBOL) return;
  if (!mx_push(&group->placement)) return;
  draw_symbol(symbol, attributes);
  mx_pop();
}

void draw_symbol(const EntityNode* symbol, int attributes) {
  const SymbolData* body = static_cast<const SymbolData*>(symbol->data);
  const SymbolInk ink = symbol_ink(body, 0);
  if (ink.unbounded) {
    walk_entity_list(body->entities, attributes);
    return;
  }
  // Drawn only inside its instance's mx_push: the current matrix is the
  // instance's.
  Box box;
  add_mapped_box(&box, ink.box, current_matrix);
  if (box_outside(box, render_windows.cull)) return;
  walk_entity_list(body->entities, attributes);
}

void world_to_pixel(Point point, int* px, int* py) {
  const bool applied_here = aspect_applied == 0;
  if (applied_here) apply_aspect_once();
  enter_world_window();
  gk_world_to_device(point.x, point.y, px, py);
  gk_reset_world();
  if (applied_here) clear_aspect_applied();
}

void draw_vertex_marks(const Point* points, int n) {
  set_pen_width(1);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) continue;
    int x = 0, y = 0;
    world_to_pixel(points[i], &x, &y);
    // A vertex mapped to the far end of the pixel range lies far off any
    // raster; its mark would step past the range of int.
    constexpr int FAR = 1 << 30;
    if (x < -FAR || x > FAR || y < -FAR || y > FAR) continue;
    // The mark's pixels are reached in world mode, through their centres, so
    // that the kernel clips a mark at a strip's edge exactly instead of
    // pressing it onto the edge as device mode would.
    enter_world_window();
    double wx = 0, wy = 0;
    gk_device_to_world(x, y, &wx, &wy);
    gk_move_abs(wx, wy);
    for (int k = 0; k < VERTEX_STEPS; ++k) {
      x += vertex_dx[k];
      y += vertex_dy[k];
      gk_device_to_world(x, y, &wx, &wy);
      gk_line_abs(wx, wy);
    }
  }
  enter_world_window();
}
