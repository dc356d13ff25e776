// render.h: entity rendering: the redraw of a view, the two-sweep traversal
// of the entity lists, and the draw operation of every entity type (lines,
// polylines and fills, splines, arcs, text, markers, groups and symbol
// instances), all through the graphics kernel.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
// Nothing here writes to the screen except the debug trace; errors go
// through the message hooks of support/.
//
// Coordinates: entity points are in the coordinates of the list that holds
// them and are mapped through the current matrix (geom/) before any test.
// The world window is in drawing units; `sixteenth` is 1/16 paper inch in
// drawing units and scales every size threshold of the renderer.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "drawing/drawing.h"
#include "geom/geom.h"
#include "gfx/gfx.h"

// ---------------------------------------------------------------------------
// The window of a pass
// ---------------------------------------------------------------------------

// What the print engine hands the renderer for every pass.
struct RenderWindow {
  GkWorldBand band;  // what the kernel maps: the page window and this pass's band
  int banded = 0;    // 0: plain gk_set_world(wxmin, wymin, wxmax, wymax)
  // The page window widened by the widest pen. Clipping that moves end points
  // (clip_line, the chords of arcs, spline subdivision) uses this window and
  // never the strip, so that every pass computes the same geometry.
  double clip_xmin = 0, clip_ymin = 0, clip_xmax = 0, clip_ymax = 0;
};

// A window as four floats, as the text cull window is kept.
struct CullWindow {
  float x_from = -1e38f, x_to = 1e38f;
  float y_from = -1e38f, y_to = 1e38f;
};

// An overlay drawn by the redraw after the entity lists (installed by the
// print engine, which owns the grid and the ticks).
using OverlayFunction = void (*)();

// The renderer's state. The names below the record are the names the rest
// of the program uses.
struct RenderState {
  // The world window of the current pass (set by the print engine per pass);
  // culling tests use it, widened by the widest pen's reach.
  float wxmin = 0.0f, wymin = 0.0f, wxmax = 1.0f, wymax = 1.0f;
  double sixteenth = 0.0625;
  // 1 when a key press stopped the last walk; read by the page loop.
  int16_t print_aborted = 0;
  // The last window given by set_render_window; window_set 0 until then.
  RenderWindow window;
  int window_set = 0;
  // Texts whose mapped box lies wholly outside it are not drawn (the print
  // view widened by 1.5 of its size on each side; set with the view).
  CullWindow text_cull;
  OverlayFunction overlay_grid = nullptr;   // draw_grid
  OverlayFunction overlay_ticks = nullptr;  // draw_ticks
  // Result of arc_visibility for the arc being drawn (0 out, 1 in, 2 partly).
  int16_t arc_visibility_class = 0;
};

extern RenderState render_state;
inline float& wxmin = render_state.wxmin;
inline float& wymin = render_state.wymin;
inline float& wxmax = render_state.wxmax;
inline float& wymax = render_state.wymax;
inline double& sixteenth = render_state.sixteenth;
inline int16_t& print_aborted = render_state.print_aborted;
inline CullWindow& cull_window = render_state.text_cull;
inline int16_t& arc_visibility_class = render_state.arc_visibility_class;

// Back to the start state: the unit window, no pass window, no overlays, the
// spline engine before its first setup, the text measurements forgotten.
void reset_render();

// Called by the print engine for every pass, after the pass window is set.
void set_render_window(const RenderWindow& w);

// Enters world mode with the pass's mapping: gk_set_world_band(band) when the
// pass is banded, else gk_set_world(wxmin, wymin, wxmax, wymax). Every world
// window of the renderer and of the overlays is entered through this.
void enter_world_window();

// The window that clipping which moves end points uses: the clip window of
// the last set_render_window, or wxmin..wymax without one.
Box render_clip_window();

// ---------------------------------------------------------------------------
// Redraw and traversal
// ---------------------------------------------------------------------------

// Redraws the view for the current pass: the group list and the visible list
// of the drawing root, then the grid and the ticks when they are on.
void disp_redraw();
// Draws one entity list inside the world window with full entity attributes.
void draw_entity_list(EntityNode* list);
// Walks the ring from its oldest node in two sweeps, curves first, then the
// other types, with `attributes` handed to every draw operation. The
// keyboard is asked after a sweep's first entity and then after every
// sixteenth: a key waiting stops the walk (print_aborted = 1) and is left
// for the page loop. Ends with the pen width 1.
void walk_entity_list(EntityNode* list, int attributes);

// gk_set_line_width(width).
void set_pen_width(int width);
// Kernel style, colour and dash colours of the entity's pen and line type.
void apply_line_attributes(const EntityHeader* header);

// Pen tables are indexed by this: pens above 15 (the file allows 0..255)
// draw as pen 0.
int entity_pen(const EntityHeader* header);
// palette[bg_index] and palette[fg_index], or 0 and 1 without a palette.
int background_colour();
int foreground_colour();

// Region code of p against the rectangle: 1 left of xmin, else 2 right of
// xmax; then 4 above ymax, else 8 below ymin; 0 inside (edges are inside).
int outcode(Point p, double xmin, double ymin, double xmax, double ymax);
// Cohen-Sutherland: 0 nothing inside, 1 inside already (points unchanged),
// 2 shortened (p1 and p2 moved onto the window's edges).
int clip_line(Point* p1, Point* p2, double xmin, double ymin, double xmax, double ymax);

// ---------------------------------------------------------------------------
// Lines and curves
// ---------------------------------------------------------------------------

// The draw operations of the entity types are called by a walk: the
// outermost walk computes the windows they cull and clip against (the pass
// window widened by the widest pen's reach, and the clip window).

// Size limit of a polyline or a curve: 2000 sixteenths (125 paper inches).
constexpr double CURVE_SIZE_LIMIT_SIXTEENTHS = 2000.0;

void draw_line(const LineData* line, int attributes);
// Polylines, polygons, fills and smooth curves; culled by the mapped extent
// and skipped when larger than the size limit.
void draw_curve(const CurveData* curve, int attributes);
// Rewrites the colour words of the dash pattern of a line type (dashes in
// `dash`, gaps in `gap`) and defines the kernel style again with it, as the
// kernel keeps a copy of a pattern. Line types without runs are left alone.
void recolour_dash_pattern(int line_type, int dash, int gap);

// ---------------------------------------------------------------------------
// Splines
// ---------------------------------------------------------------------------

// A point callback of the spline engine, in world coordinates.
using SplinePointFunction = void (*)(double x, double y);

// The default callbacks: the point rounded to floats, then gk_line_abs or
// gk_move_abs.
void spline_line_to(double x, double y);
void spline_move_to(double x, double y);

// The spline engine, set per curve by spline_setup and kept until the next.
struct SplineEngine {
  int16_t mode = 0;          // 0 before the first setup (nothing is drawn); 2 after
  int16_t depth = 4;         // subdivision depth in world coordinates
  double tolerance = 0;      // spans shorter than this are skipped
  double window[4] = {0, 0, 0, 0};     // xmin, ymin, xmax, ymax of the clip window
  // x1, y1, x2, y2: the page in dots. Kept for the callers; the pixel path
  // draws in world mode, where the kernel clips exactly to the raster.
  int device_rect[4] = {0, 0, 0, 0};
  SplinePointFunction line_to = spline_line_to;
  SplinePointFunction move_to = spline_move_to;
  int16_t pixel_depth = 15;  // of the pixel subdivision, 0..15
};
extern SplineEngine spline_engine;
inline int16_t& spline_mode = spline_engine.mode;
inline int16_t& spline_depth = spline_engine.depth;
inline double& spline_tolerance = spline_engine.tolerance;
inline double (&spline_window)[4] = spline_engine.window;
inline int (&spline_device_rect)[4] = spline_engine.device_rect;

// Mode 2 (the only one) sets the depth 3 and the tolerance (xmax - xmin) / 512.
void spline_setup(int mode, SplinePointFunction line_to, SplinePointFunction move_to,
                  double xmin, double ymin, double xmax, double ymax, int x1, int y1, int x2,
                  int y2);
// The interpolating spline through the curve's points (already mapped):
// closed, or open with quadratic end conditions; two points are one clipped
// segment. Nothing before the first setup or for a spline kind other than 0.
void draw_spline(const CurveData* curve);
// One cubic Hermite span from (x1, y1) with tangent (tx1, ty1) to (x2, y2)
// with tangent (tx2, ty2). Spans more than 20 window widths long, shorter
// than the tolerance, or not finite are skipped.
void spline_hermite_segment(double x1, double y1, double tx1, double ty1, double x2, double y2,
                            double tx2, double ty2);
// Flattens a cubic Bezier by midpoint subdivision in world coordinates while
// it crosses the window (clip non-zero), and in device pixels once a piece
// lies inside.
void bezier_subdivide(double x0, double y0, double x1, double y1, double x2, double y2,
                      double x3, double y3, int depth, int clip);
// Flattens a Bezier that lies inside the window with integer second
// differences in half pixels of the page. The pixels reached are drawn to
// as the world positions of their centres, so the kernel clips them exactly
// and every strip of a page draws the same pixels.
void bezier_device(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                   double y3, int depth);

// ---------------------------------------------------------------------------
// Pixels and vertex marks
// ---------------------------------------------------------------------------

// The raster pixel of a world point under the pass's mapping.
void world_to_pixel(Point point, int* px, int* py);
// A small mark (five one-dot steps) at each of n mapped points.
void draw_vertex_marks(const Point* points, int n);

// ---------------------------------------------------------------------------
// Arcs and circles
// ---------------------------------------------------------------------------

// Above this radius (in sixteenths) an arc is drawn as chords; the chords'
// height tolerance is a tenth of a sixteenth.
constexpr double ARC_CHORD_RADIUS_SIXTEENTHS = 20.0;
constexpr double ARC_CHORD_TOLERANCE_SIXTEENTHS = 0.1;
// The most chords one arc is drawn with (a radius far beyond the page asks
// for more than any raster can show).
constexpr int ARC_CHORD_LIMIT = 32767;

// Circles and arcs; small arcs under a similarity by the kernel's own
// circle and arc, others by chords.
void draw_arc(const ArcData* arc, int attributes);
// 0 when the full circle's square of the mapped arc placement lies outside
// the clip window, 1 when inside, 2 when it crosses it.
int arc_visibility(const Placement* mapped);
// n chords (at least 4) of the unit circle placed by `placement`
// (untransformed) through the current matrix, over `sweep` radians.
void tessellate_arc(const Placement* placement, double sweep, int n);

// ---------------------------------------------------------------------------
// Markers, groups and symbols
// ---------------------------------------------------------------------------

constexpr int GLYPH_POINT_COUNT = 41;   // addressed by the characters "A" to "i"
constexpr int MARKER_STYLE_COUNT = 23;  // styles 0..22
struct GlyphPoint {
  int16_t x, y;  // 1/200 of the glyph frame
};
extern const GlyphPoint glyph_points[GLYPH_POINT_COUNT];
// Two-character steps ("m" move, "d" draw, "c" circle of radius 0.5, then a
// point character), ended by "e".
extern const char* const marker_glyphs[MARKER_STYLE_COUNT];

// A marker's glyph through its placement. Styles above 22 draw nothing.
void draw_marker(const MarkerData* marker, int attributes);
// Interprets one glyph string in the current matrix; an unknown step ends it.
void draw_glyph(const char* glyph, int pen);
// A plain group draws its members; a symbol instance its symbol, placed.
void draw_group(const GroupData* group, int attributes);
// The symbol's entities in the current matrix, unless its mapped box lies
// outside the window.
void draw_symbol(const EntityNode* symbol, int attributes);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// Per font number 0..18: a value not used, the character spacing, the line
// spacing and the width factor.
struct FontMetrics {
  float unused = 0;
  float char_spacing = 1.5f;
  float line_spacing = 1.5f;
  float width_factor = 0.6f;
};
extern const FontMetrics font_metrics[FONT_COUNT];

// Text character to font character; 0 drops the character.
extern const uint8_t char_map[256];

// The longest text line (a text holds at most STRING_LIMIT characters).
constexpr int TEXT_LINE_LIMIT = STRING_LIMIT;

// The font number a text entity is drawn with: its own, or font 0 for a
// number the font table does not have.
int entity_font(const TextData* text);

void draw_text(const TextData* text, int attributes);
// Copies the line at *cursor through char_map into `line` (TEXT_LINE_LIMIT +
// 1 characters), steps *cursor past it and its one CR or LF, and returns its
// length; 0 at the end of the text. A line that starts on CR or LF is one
// blank.
int next_text_line(const char** cursor, char* line);
// Sets the kernel's text state for line `index` of the entity placed at the
// mapped placement `t` and computes the line's start p and the end q of its
// baseline. Line 0 must come first: it moves t and fixes the state the later
// lines use. 1 when the line is drawn with the font, 0 when greeked.
int place_text_line(Placement* t, const char* line, int index, const TextData* text, Point* p,
                    Point* q);
// The width of a mapped line at `height` with width factor `factor`, from
// the advance widths of the file of loaded_font, as the kernel draws it; 0
// when the file cannot be read.
double text_width(const char* line, double height, double factor);
// Widths of the first and the widest line of a text, and the height of all
// its lines; `height` is the text height in, or text_default_height when
// `use_default_height` is set.
void text_extent(const char* text, double* first_width, double* widest, double* height,
                 int use_default_height);
// The rectangle a text covers, untransformed: c1 the corner of the smallest
// x and the largest y, c2 of the largest x and the smallest y.
void text_box(const TextData* text, Point* c1, Point* c2);
