// workload.cpp: the peer benchmark's content and its four writers.
#include "bench/peers/workload.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/drawing_writer/drawing_writer.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double PLOTTER_UNITS = 1016.0;  // HP-GL units an inch
constexpr double POINTS = 72.0;           // PostScript units an inch

// A small generator whose sequence is the same on every host (xorshift64*).
struct Random {
  // Must not start at zero: the shifts and xors would keep it zero, and next() would return 0 for
  // ever.
  uint64_t state;
  double next() {  // uniform in [0, 1)
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // Only the top 53 bits of the product are kept, as many as a double holds exactly, so the
    // largest result is 1 - 2^-53 and rounding can't produce 1.
    return static_cast<double>((state * 2685821657736338717ull) >> 11) * 0x1.0p-53;
  }
  double between(double low, double high) { return low + (high - low) * next(); }
};

// Both edges count as on the page, so a coordinate may equal PAGE_WIDTH or PAGE_HEIGHT exactly;
// write_floor_input clamps for that case.
bool on_page(double x, double y, double margin = 0) {
  return x >= margin && y >= margin && x <= PAGE_WIDTH - margin && y <= PAGE_HEIGHT - margin;
}

// Draws a start, an angle and a length, and starts over with four new draws when the end falls off
// the page, so no segment is clipped or shortened. The start is on the page by its range, which is
// why only the end is tested. Changing the number or order of the draws changes every later shape
// made from the same generator.
Shape random_segment(Random& random, ShapeKind kind, double longest) {
  for (;;) {
    Shape s;
    s.kind = kind;
    s.x0 = random.between(0, PAGE_WIDTH);
    s.y0 = random.between(0, PAGE_HEIGHT);
    double angle = random.between(0, 2 * PI);
    double length = random.between(0, longest);
    s.x1 = s.x0 + length * std::cos(angle);
    s.y1 = s.y0 + length * std::sin(angle);
    if (on_page(s.x1, s.y1)) return s;
  }
}

// The text and justification byte as the drawing stores them: "L" and one
// unused byte before the characters.
std::string drawing_text(const std::string& text) { return "L " + text; }

}  // namespace

Workload segment_workload(const std::string& name, long count, uint64_t seed) {
  Workload w;
  w.name = name;
  w.summary = std::to_string(count) + " random one-pixel segments up to 1/4 inch long";
  Random random{seed};
  w.shapes.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) w.shapes.push_back(random_segment(random, ShapeKind::line, 0.25));
  return w;
}

Workload mixed_workload(uint64_t seed) {
  Workload w;
  w.name = "X";
  w.summary =
      "20,000 lines, 10,000 dashed lines, 5,000 wide lines (7 dots), 5,000 arcs and circles, "
      "2,000 filled polygons, 2,000 texts";
  // Arcs, polygons and texts have no form in the floor's list, and this flag is what makes
  // write_floor_input refuse the workload.
  w.segments_only = false;
  Random random{seed};
  for (int i = 0; i < 20000; ++i) w.shapes.push_back(random_segment(random, ShapeKind::line, 0.5));
  for (int i = 0; i < 10000; ++i) w.shapes.push_back(random_segment(random, ShapeKind::dashed_line, 1.0));
  for (int i = 0; i < 5000; ++i) w.shapes.push_back(random_segment(random, ShapeKind::wide_line, 0.5));
  for (int i = 0; i < 5000; ++i) {
    Shape s;
    s.kind = ShapeKind::arc;
    // For an arc, x0 and y0 are the centre, x1 is the radius and y1 the start angle in radians.
    // The radius is drawn first because the centre's range depends on it: the whole circle has to
    // fit on the page.
    s.x1 = random.between(0.03, 0.3);
    s.x0 = random.between(s.x1, PAGE_WIDTH - s.x1);
    s.y0 = random.between(s.x1, PAGE_HEIGHT - s.x1);
    s.y1 = random.between(0, 2 * PI);
    // Every fourth arc is a full circle, 1,250 of the 5,000, and takes no draw for its sweep. The
    // others end at 1.8 pi, well short of the full-circle test in write_hpgl_input.
    s.sweep = i % 4 == 0 ? 2 * PI : random.between(0.2, 1.8 * PI);
    w.shapes.push_back(s);
  }
  for (int i = 0; i < 2000; ++i) {
    Shape s;
    s.kind = ShapeKind::filled_polygon;
    // The margin of 0.25 inch is more than the largest corner radius, 0.15, so no corner can leave
    // the page.
    double cx = random.between(0.25, PAGE_WIDTH - 0.25);
    double cy = random.between(0.25, PAGE_HEIGHT - 0.25);
    int corners = 3 + i % 4;
    for (int k = 0; k < corners; ++k) {
      // The shift of up to 0.5 radian is less than the smallest spacing, 2 pi / 6 or about 1.05
      // for six corners. The corners therefore keep their order round the centre and the outline
      // doesn't cross itself, whatever the radii.
      double angle = 2 * PI * k / corners + random.between(0, 0.5);
      double radius = random.between(0.03, 0.15);
      s.points.push_back(cx + radius * std::cos(angle));
      s.points.push_back(cy + radius * std::sin(angle));
    }
    w.shapes.push_back(s);
  }
  const char* words[] = {"FLANGE", "BOLT M8", "SECTION A-A", "R 0.40", "SCALE 1:1", "THRU"};
  for (int i = 0; i < 2000; ++i) {
    Shape s;
    s.kind = ShapeKind::text;
    // A text runs to the right from x0, so the right margin is the wide one: it leaves 2 inches
    // for at most 11 characters 0.1 inch high.
    s.x0 = random.between(0.2, PAGE_WIDTH - 2.0);
    s.y0 = random.between(0.2, PAGE_HEIGHT - 0.5);
    s.height = 0.1;
    s.text = words[i % 6];
    w.shapes.push_back(s);
  }
  return w;
}

// ---------------------------------------------------------------------------
// The drawing
// ---------------------------------------------------------------------------

int write_drawing_input(const Workload& workload, const std::string& path) {
  DrawingBytes out;
  out.version = 300;
  DrawingHeader header;
  // Sheet and limits are given in inches with a scale of 1, so the shapes' coordinates go into the
  // entities unconverted.
  header.sheet_width = static_cast<float>(PAGE_WIDTH);
  header.sheet_height = static_cast<float>(PAGE_HEIGHT);
  header.drawing_scale = 1;
  header.drawing_limits = Box{0, 0, static_cast<float>(PAGE_WIDTH), static_cast<float>(PAGE_HEIGHT)};
  TitleBlock title;
  std::snprintf(title.title, sizeof title.title, "PEERS %s", workload.name.c_str());
  write_drawing_start(&out, &header, &title, "PEERS");
  write_end_mark(&out);  // no symbols

  // Pen 1 draws one-pixel lines; pen 2 is the wide pen of the benchmark's
  // configuration. Line type 2 is the dashed one.
  std::vector<Point> corners;
  for (const Shape& s : workload.shapes) {
    switch (s.kind) {
      case ShapeKind::line:
      case ShapeKind::dashed_line:
      case ShapeKind::wide_line: {
        LineData l;
        l.header.pen = s.kind == ShapeKind::wide_line ? 2 : 1;
        l.header.style = s.kind == ShapeKind::dashed_line ? 2 : 0;
        l.x1 = static_cast<float>(s.x0), l.y1 = static_cast<float>(s.y0);
        l.x2 = static_cast<float>(s.x1), l.y2 = static_cast<float>(s.y1);
        write_entity_body(&out, ENT_LINE, &l);
        break;
      }
      case ShapeKind::arc: {
        ArcData a;
        a.header.pen = 1;
        a.centre_x = static_cast<float>(s.x0), a.centre_y = static_cast<float>(s.y0);
        a.radius = static_cast<float>(s.x1);
        // Angles stay in radians here, while the HP-GL and PostScript writers turn them into
        // degrees.
        a.start = static_cast<float>(s.y1), a.sweep = static_cast<float>(s.sweep);
        write_entity_body(&out, ENT_ARC, &a);
        break;
      }
      case ShapeKind::filled_polygon: {
        corners.clear();
        for (std::size_t k = 0; k + 1 < s.points.size(); k += 2) {
          corners.push_back(Point{static_cast<float>(s.points[k]), static_cast<float>(s.points[k + 1])});
        }
        // c.points borrows the storage of corners, which the next polygon clears and refills, so
        // corners must stay unchanged until the entity is written. The closed flag joins the last
        // corner to the first, which is why the first is not repeated.
        CurveData c;
        c.header.pen = 1;
        c.flags = CURVE_FILLED | CURVE_CLOSED;
        c.count = static_cast<int16_t>(corners.size());
        c.points = corners.data();
        write_entity_body(&out, ENT_CURVE, &c);
        break;
      }
      case ShapeKind::text: {
        // Has to be a named local: t.text points into it while the entity is written. The length
        // counts the two leading bytes too, so "R 0.40" is stored with length 8.
        std::string stored = drawing_text(s.text);
        TextData t;
        t.header.pen = 1;
        float h = static_cast<float>(s.height);
        t.placement = Placement{static_cast<float>(s.x0), static_cast<float>(s.y0), h, h, 0, 0};
        t.text = stored.data();
        t.length = static_cast<int16_t>(stored.size());
        write_entity_body(&out, ENT_TEXT, &t);
        break;
      }
    }
  }
  // Ends the list of entities written by the loop. The two marks after it close lists that are
  // left empty, and their order is part of the format.
  write_end_mark(&out);  // visible
  write_end_mark(&out);  // groups
  write_end_mark(&out);  // masked
  return save_drawing_bytes(&out, path);
}

// ---------------------------------------------------------------------------
// HP-GL
// ---------------------------------------------------------------------------

namespace {

// Rounds to the nearest plotter unit instead of cutting off: 0.25 inch gives 254, and 2.1 inches,
// 2133.6 units, gives 2134.
long plu(double inches) { return std::lround(inches * PLOTTER_UNITS); }

}  // namespace

int write_hpgl_input(const Workload& workload, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return 0;
  // Pen 1 draws thin lines, pen 2 the wide ones (set on hp2xx's command line).
  std::fprintf(f, "IN;SP1;LT;\n");
  // The page's corners fix the plot's extent.
  std::fprintf(f, "PU0,0;PD0,0;PU%ld,%ld;PD%ld,%ld;\n", plu(PAGE_WIDTH), plu(PAGE_HEIGHT),
               plu(PAGE_WIDTH), plu(PAGE_HEIGHT));
  // These two mirror what the opening SP1 and LT have set. They have to agree with it, because
  // use() writes a command only when its wanted value differs.
  int pen = 1;
  bool dashed = false;
  // Called before each shape. Pen and line type are tracked apart, so going from dashed to wide
  // lines writes "SP2;LT;" once, and the remaining wide lines add nothing.
  auto use = [&](int wanted_pen, bool wanted_dash) {
    // The assignment inside the call prints the new pen and remembers it in one step.
    if (pen != wanted_pen) std::fprintf(f, "SP%d;", pen = wanted_pen);
    if (dashed != wanted_dash) {
      dashed = wanted_dash;
      // Pattern 2 (dashes) with a short period; the exact period matters little
      // to the time.
      std::fprintf(f, dashed ? "LT2,0.5;" : "LT;");
    }
  };
  for (const Shape& s : workload.shapes) {
    switch (s.kind) {
      case ShapeKind::line:
      case ShapeKind::dashed_line:
      case ShapeKind::wide_line:
        use(s.kind == ShapeKind::wide_line ? 2 : 1, s.kind == ShapeKind::dashed_line);
        std::fprintf(f, "PU%ld,%ld;PD%ld,%ld;\n", plu(s.x0), plu(s.y0), plu(s.x1), plu(s.y1));
        break;
      case ShapeKind::arc:
        use(1, false);
        // The small tolerance absorbs rounding in the sweep. CI draws round the current position,
        // so the pen goes to the centre; AA starts at the current position, so there it goes to
        // the rim first. With centre (2,3), radius 0.1 and start 0 that is 2134,3048, and a sweep
        // of pi is written as 180.00.
        if (s.sweep >= 2 * PI - 1e-9) {
          std::fprintf(f, "PU%ld,%ld;CI%ld;\n", plu(s.x0), plu(s.y0), plu(s.x1));
        } else {
          std::fprintf(f, "PU%ld,%ld;PD;AA%ld,%ld,%.2f;PU;\n", plu(s.x0 + s.x1 * std::cos(s.y1)),
                       plu(s.y0 + s.x1 * std::sin(s.y1)), plu(s.x0), plu(s.y0), s.sweep * 180 / PI);
        }
        break;
      case ShapeKind::filled_polygon:
        use(1, false);
        // The pen is at the first corner when PM0 opens the polygon, so PD lists only the others.
        // The first pair follows PD directly, hence a comma only from k = 4 on. PM2 closes the
        // outline, and FP fills it.
        std::fprintf(f, "PU%ld,%ld;PM0;PD", plu(s.points[0]), plu(s.points[1]));
        for (std::size_t k = 2; k + 1 < s.points.size(); k += 2) {
          std::fprintf(f, "%s%ld,%ld", k > 2 ? "," : "", plu(s.points[k]), plu(s.points[k + 1]));
        }
        std::fprintf(f, ";PM2;FP;PU;\n");
        break;
      case ShapeKind::text:
        use(1, false);
        // SI takes the character width and cap height in centimetres.
        std::fprintf(f, "PU%ld,%ld;SI%.3f,%.3f;LB%s\003\n", plu(s.x0), plu(s.y0), s.height * 2.54 * 0.7,
                     s.height * 2.54, s.text.c_str());
        break;
    }
  }
  std::fprintf(f, "PU;SP0;\n");
  return std::fclose(f) == 0;
}

// ---------------------------------------------------------------------------
// PostScript
// ---------------------------------------------------------------------------

int write_postscript_input(const Workload& workload, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return 0;
  // In inches because the prologue scales the user unit to one inch: 7 dots at 300 dpi are written
  // as 0.0233333.
  const double dot = 1.0 / PAGE_DPI;  // inches
  // The scale comes before the font so that the font size is in inches too. Helvetica's capitals
  // are 0.718 of its size, so dividing by that makes them 0.1 inch high, the height mixed_workload
  // gives its texts.
  std::fprintf(f,
               "%%!PS-Adobe-3.0\n%%%%BoundingBox: 0 0 %d %d\n"
               "%g %g scale\n"
               "/s { moveto lineto stroke } bind def\n"
               "/a { arc stroke } bind def\n"
               "/t { moveto show } bind def\n"
               "/Helvetica findfont 0.1 0.718 div scalefont setfont\n"
               "1 setlinecap 1 setlinejoin\n",
               static_cast<int>(PAGE_WIDTH * POINTS), static_cast<int>(PAGE_HEIGHT * POINTS), POINTS,
               POINTS);
  // Starting at none makes the first stroked shape write its width and dash, whichever kind it is.
  enum { none, thin, dashed, wide } state = none;
  auto use = [&](decltype(state) wanted) {
    if (state == wanted) return;
    state = wanted;
    // A width of 0 asks for the thinnest line the device can draw. The other branch writes an
    // empty dash array as well, or the dashes would carry on into solid lines.
    if (wanted == dashed) {
      std::fprintf(f, "0 setlinewidth [%g %g] 0 setdash\n", DASH_DOTS * dot, GAP_DOTS * dot);
    } else {
      std::fprintf(f, "%g setlinewidth [] 0 setdash\n", wanted == wide ? WIDE_PEN_DOTS * dot : 0.0);
    }
  };
  for (const Shape& s : workload.shapes) {
    switch (s.kind) {
      case ShapeKind::line:
      case ShapeKind::dashed_line:
      case ShapeKind::wide_line:
        use(s.kind == ShapeKind::line ? thin : s.kind == ShapeKind::dashed_line ? dashed : wide);
        // The end goes first because s runs moveto before lineto: moveto takes the topmost pair,
        // x0 y0, and leaves x1 y1 for lineto.
        std::fprintf(f, "%.4f %.4f %.4f %.4f s\n", s.x1, s.y1, s.x0, s.y0);
        break;
      case ShapeKind::arc:
        use(thin);
        // newpath drops any current point, which arc would otherwise join to the arc's start by a
        // straight line. A start of pi / 2 with a sweep of pi becomes 90.000 270.000.
        std::fprintf(f, "newpath %.4f %.4f %.4f %.3f %.3f a\n", s.x0, s.y0, s.x1, s.y1 * 180 / PI,
                     (s.y1 + s.sweep) * 180 / PI);
        break;
      case ShapeKind::filled_polygon:
        // Filling ignores line width and dash, so use() isn't called and its state stays valid for
        // the next stroke.
        std::fprintf(f, "%.4f %.4f moveto", s.points[0], s.points[1]);
        for (std::size_t k = 2; k + 1 < s.points.size(); k += 2) {
          std::fprintf(f, " %.4f %.4f lineto", s.points[k], s.points[k + 1]);
        }
        std::fprintf(f, " closepath fill\n");
        break;
      case ShapeKind::text:
        // The text goes between the parentheses unescaped, so the words must not hold a backslash
        // or an unpaired parenthesis.
        std::fprintf(f, "(%s) %.4f %.4f t\n", s.text.c_str(), s.x0, s.y0);
        break;
    }
  }
  // Sends the finished page to the device; without it gs would write no page.
  std::fprintf(f, "showpage\n");
  return std::fclose(f) == 0;
}

// ---------------------------------------------------------------------------
// The floor's segment list
// ---------------------------------------------------------------------------

int write_floor_input(const Workload& workload, const std::string& path) {
  // Refuses before the file is opened, so nothing is written for a mixed workload.
  if (!workload.segments_only) return 0;
  std::vector<int32_t> words;
  words.reserve(3 + 4 * workload.shapes.size());
  const int32_t width = static_cast<int32_t>(PAGE_WIDTH * PAGE_DPI);
  const int32_t height = static_cast<int32_t>(PAGE_HEIGHT * PAGE_DPI);
  words.push_back(width);
  words.push_back(height);
  words.push_back(static_cast<int32_t>(workload.shapes.size()));
  // A point on the right edge gives exactly width, one column too far, and the floor program
  // rejects the whole list for one such point. The clamp moves it to the last column.
  auto column = [&](double x) { return std::min<int32_t>(width - 1, static_cast<int32_t>(x * PAGE_DPI)); };
  // Shapes measure y upwards and the page counts rows downwards, so y is flipped: the top edge is
  // row 0, and y = 0 gives height, clamped to the last row.
  auto row = [&](double y) {
    return std::min<int32_t>(height - 1, static_cast<int32_t>((PAGE_HEIGHT - y) * PAGE_DPI));
  };
  for (const Shape& s : workload.shapes) {
    words.push_back(column(s.x0));
    words.push_back(row(s.y0));
    words.push_back(column(s.x1));
    words.push_back(row(s.y1));
  }
  std::ofstream out(path, std::ios::binary);
  out.write("VNTFLOOR", 8);
  // The bytes go out least significant first, the order the floor's word_at puts together,
  // whatever the host's own order.
  for (int32_t word : words) {
    uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                        static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
  }
  return out.good() ? 1 : 0;
}
