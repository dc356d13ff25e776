// text.cpp: text entities in the kernel's stroke fonts, justified and
// spaced, or greeked when too small; and text measured from the advance
// widths of the font files, for culling and for the extent view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/gfx_font.h"
#include "platform/platform.h"
#include "render/internal.h"
#include "render/render.h"
#include "support/support.h"

namespace {

constexpr FontMetrics metrics_of(int font) {
  FontMetrics m;
  m.width_factor = font >= 12 && font <= 15 ? 0.875f : 0.6f;
  return m;
}

constexpr std::array<uint8_t, 256> build_char_map() {
  std::array<uint8_t, 256> map{};
  for (int c = 32; c <= 126; ++c) map[c] = static_cast<uint8_t>(c);
  map[10] = 10;
  map[13] = 13;
  map[0xED] = 24;  // diameter sign
  map[0xF8] = 25;  // degree sign
  map[0xF1] = 26;  // plus-minus
  map[0xEA] = 27;  // Omega
  map[0xE6] = 28;  // micro sign
  return map;
}
constexpr std::array<uint8_t, 256> char_table = build_char_map();

}  // namespace

constexpr FontMetrics font_metrics[FONT_COUNT] = {
    metrics_of(0),  metrics_of(1),  metrics_of(2),  metrics_of(3),  metrics_of(4),
    metrics_of(5),  metrics_of(6),  metrics_of(7),  metrics_of(8),  metrics_of(9),
    metrics_of(10), metrics_of(11), metrics_of(12), metrics_of(13), metrics_of(14),
    metrics_of(15), metrics_of(16), metrics_of(17), metrics_of(18),
};
static_assert(FONT_COUNT == 19, "one metrics record per font");

const uint8_t char_map[256] = {
#define ROW(r)                                                                                  \
  char_table[r], char_table[r + 1], char_table[r + 2], char_table[r + 3], char_table[r + 4],   \
      char_table[r + 5], char_table[r + 6], char_table[r + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

namespace {

// What the program reads of a font file: 1/k, the descent and the advance
// widths, read once per font and kept.
struct FontWidths {
  int state = 0;       // 0 not read yet, 1 read, -1 missing or unreadable
  double cell = 0;     // k = 1 / (the float at offset 10), font units
  double descent = 0;  // d
  uint8_t advance[FONT_CODES] = {};
  int widest = 0;      // the largest advance
};
FontWidths font_width_cache[FONT_COUNT];

const FontWidths* font_widths(int font) {
  if (font < 0 || font >= FONT_COUNT) return nullptr;
  FontWidths& widths = font_width_cache[font];
  if (widths.state == 0) {
    widths.state = -1;
    char path[PATH_BUFFER_SIZE];
    uint8_t bytes[FONT_HEADER_SIZE];
    std::size_t size = 0;
    if (platform_find_kernel_file(font_files[font], path, sizeof path)) {
      if (std::FILE* file = std::fopen(path, "rb")) {
        size = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
      }
    }
    FontHeader header;
    if (size == FONT_HEADER_SIZE && read_font_header(bytes, size, &header) &&
        header.inverse_height > 0) {
      widths.cell = 1.0 / header.inverse_height;
      widths.descent = header.descent;
      std::memcpy(widths.advance, header.advance, sizeof widths.advance);
      for (uint8_t advance : widths.advance) widths.widest = std::max<int>(widths.widest, advance);
      widths.state = 1;
    }
  }
  return widths.state == 1 ? &widths : nullptr;
}

double kernel_text_aspect() {
  double aspect = 1.0;
  gk_inq_aspect(&aspect);
  return aspect > 0 ? aspect : 1.0;
}

// The sum of the advance widths of a mapped line, in font units.
double line_units(const char* line, const FontWidths& widths) {
  double units = 0;
  for (const char* c = line; *c != '\0'; ++c) {
    units += widths.advance[static_cast<uint8_t>(*c) & (FONT_CODES - 1)];
  }
  return units;
}

// The width of a line of `units` font units at `height` with width factor
// `factor`, as the kernel draws it at the kernel's `aspect`.
double units_width(const FontWidths& widths, double units, double aspect, double height,
                   double factor) {
  const double k = widths.cell;
  const double ascent = (k - widths.descent) / k;
  const float size = static_cast<float>(height / (aspect * ascent));
  // The kernel draws a font unit (size x aspect) / k tall and factor times
  // that wide.
  return factor * size * aspect * units / k;
}

// The text state of the entity being drawn, fixed by its first line.
struct TextLineState {
  double height = 0;   // H, the mapped height
  double width = 0;    // W, the width factor
  double sine = 0, cosine = 1;
  double spacing = 0;  // between baselines
  double justify = 0;  // 0 left, -0.5 centre, -1 right
  int with_font = 0;
  int colour = 0;      // of the text and its greeking lines
};
TextLineState line_state;

// The line being drawn and the line being measured.
char drawn_line[TEXT_LINE_LIMIT + 1];
char measured_line[TEXT_LINE_LIMIT + 1];

double greeked_length(const char* line, int font, double height, double width) {
  const int n = static_cast<int>(std::strlen(line));
  return (font_metrics[font].char_spacing * (n - 1) + 1.0) * height * width;
}

void set_text_colours(int colour) { gk_set_text_color(colour, colour); }

// At least text_ink_reach, from the number of characters alone: each as
// wide as the font's widest advance (or its greeked width), each a line.
// Negative when the font's widths are unknown.
double text_reach_bound(const TextData* text, double height, double width) {
  const int font = entity_font(text);
  const FontWidths* widths = font_widths(font);
  if (widths == nullptr) return -1;
  const double n = static_cast<double>(std::strlen(text->text + 2));
  const double k = widths->cell;
  const double ascent = (k - widths->descent) / k;
  const FontMetrics& m = font_metrics[font];
  const double per_character =
      std::max(width * widths->widest / (k * ascent), m.char_spacing * width);
  // A little over, for the float rounding of the measured size.
  return 1.001 * (n * height * per_character + height * (m.line_spacing * n + 3.0 + width) +
                  height * width);
}

// The font whose width factor and line spacing size a text's box: the
// drawing's current font.
int box_font() {
  return drawing_globals.current_font < FONT_COUNT ? drawing_globals.current_font : 0;
}

// The height of `count` lines of height `h` in the box font, none when no
// line has a width.
double lines_height(int count, double widest, double h) {
  if (count == 0 || widest == 0) return 0;
  return count == 1 ? h : font_metrics[box_font()].line_spacing * (count - 1) * h + h;
}

// A text's lines measured once from the advance widths of its font, for
// both the reach of its ink at its mapped size and its box at its stored
// size: a pass culls a text by both, and the lines are walked once.
struct TextMeasure {
  int known = 0;             // the font's widths could be read
  int lines = 0;
  double reach_widest = 0;   // the widest line, drawn or greeked, mapped
  double box_first = 0;      // the first line's width, stored size
  double box_widest = 0;     // the widest line, stored size
};

// Measures `text` (which has lines) at the mapped `height` and width factor
// `width`, and at its stored height with the box font's width factor.
TextMeasure measure_text(const TextData* text, double height, double width) {
  TextMeasure m;
  const int font = entity_font(text);
  const FontWidths* widths = font_widths(font);
  m.known = widths != nullptr;
  const double aspect = kernel_text_aspect();
  const double box_height = std::fabs(text->placement.sy);
  const double box_factor = font_metrics[box_font()].width_factor;
  const char* cursor = text->text + 2;
  while (next_text_line(&cursor, measured_line) > 0) {
    double drawn = 0, box = 0;
    if (widths != nullptr) {
      const double units = line_units(measured_line, *widths);
      drawn = units_width(*widths, units, aspect, height, width);
      box = units_width(*widths, units, aspect, box_height, box_factor);
    }
    m.reach_widest = std::max(m.reach_widest, drawn);
    m.reach_widest = std::max(m.reach_widest, greeked_length(measured_line, font, height, width));
    if (m.lines == 0) m.box_first = box;
    m.box_widest = std::max(m.box_widest, box);
    ++m.lines;
  }
  return m;
}

// text_ink_reach from the measure of `text` at `height` and `width`.
double ink_reach(const TextData* text, const TextMeasure& m, double height, double width) {
  if (!m.known) return -1;
  return m.reach_widest +
         height * (font_metrics[entity_font(text)].line_spacing * m.lines + 3.0 + width);
}

// text_box from the measure of `text` (all zero for a text without lines).
void box_of(const TextData* text, const TextMeasure& m, Point* c1, Point* c2) {
  const Placement& at = text->placement;
  const double first = m.box_first, widest = m.box_widest;
  const double height = lines_height(m.lines, widest, std::fabs(at.sy));
  const char justification = text->text != nullptr ? text->text[0] : 'L';
  double x0 = at.x;
  if (justification == 'C') x0 = at.x + first / 2 - widest / 2;
  if (justification == 'R') x0 = at.x + first - widest;
  const double y0 = at.y + drawing_globals.text_box_offset;
  if (at.angle == 0) {
    *c1 = Point{static_cast<float>(x0), static_cast<float>(y0)};
    *c2 = Point{static_cast<float>(x0 + widest), static_cast<float>(y0 - height)};
    return;
  }
  // The rectangle turned about its lower-left corner, and its bounds.
  const double s = std::sin(at.angle), c = std::cos(at.angle);
  const double ox = x0, oy = y0 - height;
  const double corners[4][2] = {{0, 0}, {widest, 0}, {widest, height}, {0, height}};
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const auto& corner : corners) {
    const double x = ox + corner[0] * c - corner[1] * s;
    const double y = oy + corner[0] * s + corner[1] * c;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  *c1 = Point{static_cast<float>(xmin), static_cast<float>(ymax)};
  *c2 = Point{static_cast<float>(xmax), static_cast<float>(ymin)};
}

int has_lines(const TextData* text) {
  return text->text != nullptr && std::strlen(text->text) >= 2;
}

}  // namespace

// The extents of the drawing measure texts with text_box from the start.
const bool text_box_installed = (text_box_hook = text_box, true);

void reset_text_renderer() {
  for (FontWidths& widths : font_width_cache) widths = FontWidths{};
  line_state = TextLineState{};
  text_box_hook = text_box;
}

double text_ink_reach(const TextData* text, double height, double width) {
  if (!has_lines(text)) return 0;
  // Without the font's widths nothing bounds the ink: no lines are measured.
  if (font_widths(entity_font(text)) == nullptr) return -1;
  return ink_reach(text, measure_text(text, height, width), height, width);
}

int entity_font(const TextData* text) {
  return text->header.style < FONT_COUNT ? text->header.style : 0;
}

int next_text_line(const char** cursor, char* line) {
  const char* at = *cursor;
  int length = 0;
  if (*at == '\r' || *at == '\n') line[length++] = ' ';
  for (; *at != '\0' && *at != '\r' && *at != '\n'; ++at) {
    const uint8_t mapped = char_map[static_cast<uint8_t>(*at)];
    if (mapped != 0 && length < TEXT_LINE_LIMIT) line[length++] = static_cast<char>(mapped);
  }
  if (*at == '\r' || *at == '\n') ++at;
  line[length] = '\0';
  *cursor = at;
  return length;
}

double text_width(const char* line, double height, double factor) {
  const FontWidths* widths = font_widths(loaded_font);
  if (widths == nullptr) return 0.0;
  return units_width(*widths, line_units(line, *widths), kernel_text_aspect(), height, factor);
}

void text_extent(const char* text, double* first_width, double* widest, double* height,
                 int use_default_height) {
  const double h = use_default_height ? drawing_globals.text_default_height : *height;
  const double factor = font_metrics[box_font()].width_factor;
  *first_width = 0;
  *widest = 0;
  int count = 0;
  const char* cursor = text;
  while (next_text_line(&cursor, measured_line) > 0) {
    const double w = text_width(measured_line, h, factor);
    if (count == 0) *first_width = w;
    *widest = std::max(*widest, w);
    ++count;
  }
  *height = lines_height(count, *widest, h);
}

void text_box(const TextData* text, Point* c1, Point* c2) {
  box_of(text, has_lines(text) ? measure_text(text, 0, 0) : TextMeasure{}, c1, c2);
}

int place_text_line(Placement* t, const char* line, int index, const TextData* text, Point* p,
                    Point* q) {
  TextLineState& st = line_state;
  const int font = entity_font(text);
  double length = 0;
  if (index == 0) {
    st.height = std::fabs(t->sy);
    st.width = std::fabs(t->sx / st.height);
    st.sine = std::sin(t->angle);
    st.cosine = std::cos(t->angle);
    st.with_font = st.height >= drawing_globals.text_min_height * sixteenth;
    if (!st.with_font) {
      length = greeked_length(line, font, st.height, st.width);
      gk_set_line_style(line_style_map[0]);
    } else {
      if (font != loaded_font) {
        if (load_font(font)) {
          set_text_colours(st.colour);
        } else {
          show_error("Unable to load font file: ", font_files[font]);
        }
      }
      double h = 0, w = 0, d = 0;
      // The ascent is a ratio: measured at a size that every pass of a page
      // shares (the clip window's width), so that every pass gets the same.
      const Box& page = render_windows.clip;
      gk_set_text_size(static_cast<double>(page.xmax) - page.xmin, st.width, 0);
      gk_inq_text_extent(line, &h, &w, &d);
      const double ascent = h > 0 && h > d ? (h - d) / h : 1.0;
      const double size = st.height / (kernel_text_aspect() * ascent);
      gk_set_text_size(size, st.width, 0);
      gk_set_text_angle(t->angle);
      gk_inq_text_extent(line, &h, &length, &d);
      const double descent = h > d ? d / (h - d) : 0.0;
      // The cell's corner lies below the baseline by the descent and left of
      // the position by an eighth of the width factor.
      t->x = static_cast<float>(
          t->x + st.height * (descent * st.sine - 0.125 * st.width * st.cosine));
      t->y = static_cast<float>(
          t->y - st.height * (descent * st.cosine + 0.125 * st.width * st.sine));
    }
    *p = Point{t->x, t->y};
    st.spacing = font_metrics[font].line_spacing * st.height;
    const char justification = text->text[0];
    st.justify = justification == 'C' ? -0.5 : justification == 'R' ? -1.0 : 0.0;
    // The reference point of the later lines: the centre or the right end of
    // the first line.
    t->x = static_cast<float>(t->x - st.justify * length * st.cosine);
    t->y = static_cast<float>(t->y - st.justify * length * st.sine);
  } else {
    if (st.with_font) {
      double h = 0, d = 0;
      gk_inq_text_extent(line, &h, &length, &d);
    } else {
      length = greeked_length(line, font, st.height, st.width);
    }
    *p = Point{static_cast<float>(t->x + index * st.spacing * st.sine +
                                  st.justify * length * st.cosine),
               static_cast<float>(t->y + st.justify * length * st.sine -
                                  index * st.spacing * st.cosine)};
  }
  *q = Point{static_cast<float>(p->x + length * st.cosine),
             static_cast<float>(p->y + length * st.sine)};
  return st.with_font;
}

void draw_text(const TextData* text, int attributes) {
  if (!has_lines(text)) return;
  Placement t;
  xf_placement(&text->placement, &t);
  const double height = std::fabs(t.sy);
  // A text of no height has no width factor: nothing to draw.
  if (!(height > 0) || !std::isfinite(height) || !std::isfinite(t.sx / height) ||
      !std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.angle)) {
    return;
  }
  // A bound from the text's length first, so that a text far from the pass
  // costs no measuring; then its measured reach.
  const double width = std::fabs(t.sx / height);
  const double bound = text_reach_bound(text, height, width);
  if (bound >= 0 && square_outside(t.x, t.y, bound, render_windows.cull)) return;
  // The lines are measured once for the two culls that need their widths.
  const TextMeasure measure = measure_text(text, height, width);
  const double reach = ink_reach(text, measure, height, width);
  if (reach >= 0 && square_outside(t.x, t.y, reach, render_windows.cull)) return;
  Point c1, c2;
  box_of(text, measure, &c1, &c2);
  Placement corner1 = text->placement, corner2 = text->placement;
  corner1.x = c1.x, corner1.y = c1.y;
  corner2.x = c2.x, corner2.y = c2.y;
  xf_placement(&corner1, &corner1);
  xf_placement(&corner2, &corner2);
  const CullWindow& cull = cull_window;
  if (cull.x_from > corner2.x || cull.x_to < corner1.x || cull.y_from > corner1.y ||
      cull.y_to < corner2.y) {
    return;
  }
  const int colour = attributes ? pen_colour[entity_pen(&text->header)] : background_colour();
  line_state.colour = colour;
  set_text_colours(colour);
  gk_set_color(colour);
  gk_set_line_style(line_style_map[0]);
  set_pen_width(1);
  gk_set_text_cursor(1, 1, background_colour());
  const char* cursor = text->text + 2;
  for (int index = 0; next_text_line(&cursor, drawn_line) > 0; ++index) {
    Point p, q;
    if (place_text_line(&t, drawn_line, index, text, &p, &q)) {
      gk_move_text_cursor(p.x, p.y);
      gk_text(drawn_line);
    } else {
      gk_move_abs(p.x, p.y);
      gk_line_abs(q.x, q.y);
    }
  }
}
