// kernel_arc.cpp: circles and arcs around the current point.
//
// A circle of radius r in world units is an ellipse of r x scale pixels
// across and down, so it is round on paper whenever the world window is.
//
// A one-pixel ellipse is the ideal digital curve: where the curve is flatter
// than 45 degrees, the pixel of each column that holds the curve at the
// column's centre; where it is steeper, the pixel of each row that holds it
// at the row's centre. Each pixel is decided by the sign of the curve's
// equation at its two edges (worked out afresh for every pixel, no running
// sum; a square root only guesses the first pixel a strip needs), so its
// centre lies within half a pixel of the curve and a strip computes exactly
// the pixels of the whole page; the clipping rectangle only chooses which
// columns and rows are worked out. The four runs (right, top, left, bottom) are joined into one
// closed path, counter-clockwise on paper, with the few pixels where two
// runs meet mended so that the path has no gap and no pixel twice; the
// position of each pixel along the path is known from its run alone, so the
// style runs continue along the arc from its start in every strip.
//
// A wide pen strokes the curve as chords no further than a quarter pixel
// from it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

constexpr double TWO_PI = 6.283185307179586476925286766559;
constexpr double PI = TWO_PI / 2;
constexpr double CHORD_TOLERANCE = 0.25;  // pixels
constexpr int MIN_CHORDS = 8;             // for a full turn
constexpr int MAX_CHORDS = 65536;
constexpr int MAX_EXTRAS = 8;             // mended pixels where runs meet

// Chords for a full turn of an ellipse whose larger radius is `radius` pixels.
int chords_for_turn(double radius) {
  if (radius <= CHORD_TOLERANCE) return MIN_CHORDS;
  const double step = 2.0 * std::acos(1.0 - CHORD_TOLERANCE / radius);
  const double chords = std::ceil(TWO_PI / step);
  return chords > MAX_CHORDS ? MAX_CHORDS : std::max(MIN_CHORDS, static_cast<int>(chords));
}

// An arc in page pixels: centre, radii as the window gives them (negative
// on a flipped axis), the first angle and the sweep (counter-clockwise in
// world units, radians).
struct ArcShape {
  double cu = 0.0, cv = 0.0, rx = 0.0, ry = 0.0;
  double start = 0.0, sweep = 0.0;
  int full = 0;
};

// ---------------------------------------------------------------------------
// The one-pixel path
// ---------------------------------------------------------------------------

// A page pixel; its coordinates may lie anywhere a double holds a whole
// number.
struct Pixel {
  double x = 0.0, y = 0.0;
};

bool same(const Pixel& a, const Pixel& b) { return a.x == b.x && a.y == b.y; }

// A run of the path: one pixel a row (right, left) or a column (top,
// bottom), taken in the direction the path goes.
struct ConicRun {
  int rows = 0;         // 1: one pixel a row; 0: one pixel a column
  double side = 1.0;    // +1: the pixel right of or below the centre; -1: left or above
  double first = 0.0;   // the row or column of its first pixel
  double step = 1.0;    // +1 or -1 along the path
  double count = 0.0;   // pixels
  double offset = 0.0;  // path index of its first pixel
  double head = 0.0;    // the other coordinate of its first pixel (run_other() at `first`)
};

// A pixel mended in where two runs meet, with its path index.
struct ExtraPixel {
  Pixel pixel;
  double index = 0.0;
};

struct ConicPath {
  double cu = 0.0, cv = 0.0, rx = 0.0, ry = 0.0;  // radii >= 0
  double inverse_rx = 0.0, inverse_ry = 0.0;
  ConicRun runs[4];
  ExtraPixel extras[MAX_EXTRAS];
  int extra_count = 0;
  double total = 0.0;  // pixels of the closed path
  double flat = 0.0;   // |u - cu| <= flat is the part flatter than 45 degrees
};

// floor(value), without a library call for the values pixels have.
inline double pixel_floor(double value) {
  if (!(std::fabs(value) < 4e18)) return std::floor(value);
  const double whole = static_cast<double>(static_cast<int64_t>(value));
  return whole > value ? whole - 1.0 : whole;
}

// The pixel of a row or column of a run is the one whose near edge (seen
// from the centre) lies inside the curve and whose far edge lies on or
// outside it (a curve through an edge takes the pixel nearer the centre, so
// that a circle stays symmetric): the sign of the curve's equation at the
// two edges decides. The
// equation is monotone across a run on either side of the centre, in
// floating point as in exact arithmetic, so whatever the first guess and
// whichever strip asks, the answer is the same pixel.
struct RunCut {
  double along = 0.0;          // the equation's part along the run, at the centre of the row or column
  double across_centre = 0.0;  // the centre's coordinate across the run
  double across_inverse = 0.0; // 1 / the radius across
  double side = 1.0;
};

inline double square(double x) { return x * x; }

// Moves `other` to the pixel that holds the curve.
inline double settle(const RunCut& cut, double other) {
  const double limit = 1.0 - cut.along;  // the part across the curve needs
  for (int moves = 0; moves < 4; ++moves) {
    const double near = square((other - cut.across_centre) * cut.across_inverse);
    const double far = square((other + 1.0 - cut.across_centre) * cut.across_inverse);
    if (cut.side > 0) {
      if (near >= limit) other -= 1.0;
      else if (far < limit) other += 1.0;
      else break;
    } else {
      if (near < limit) other -= 1.0;
      else if (far >= limit) other += 1.0;
      else break;
    }
  }
  return other;
}

RunCut run_cut(const ConicPath& path, const ConicRun& run, double c) {
  RunCut cut;
  cut.along = square((c + 0.5 - (run.rows ? path.cv : path.cu)) * (run.rows ? path.inverse_ry : path.inverse_rx));
  cut.across_centre = run.rows ? path.cu : path.cv;
  cut.across_inverse = run.rows ? path.inverse_rx : path.inverse_ry;
  cut.side = run.side;
  return cut;
}

// The other coordinate of run `run`'s pixel at its row or column `c`: the
// column of a row's pixel, the row of a column's; a square root guesses it.
inline double run_other(const ConicPath& path, const ConicRun& run, double c) {
  const RunCut cut = run_cut(path, run, c);
  const double reach = run.rows ? path.rx : path.ry;
  return settle(cut, pixel_floor(cut.across_centre + run.side * reach * std::sqrt(std::max(0.0, 1.0 - cut.along))));
}

Pixel run_pixel_at(const ConicPath& path, const ConicRun& run, double index) {
  const double c = run.first + run.step * index;
  const double other = run_other(path, run, c);
  return run.rows ? Pixel{other, c} : Pixel{c, other};
}

// Adds the pixels of a straight step from `from` to `to` (not included
// either) as mended pixels: where two runs meet they are at most a few
// pixels apart.
void mend(ConicPath* path, const Pixel& from, const Pixel& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double steps = std::max(std::fabs(dx), std::fabs(dy));
  for (double i = 1; i < steps && path->extra_count < MAX_EXTRAS; ++i) {
    ExtraPixel& extra = path->extras[path->extra_count++];
    extra.pixel = Pixel{from.x + std::round(dx * i / steps), from.y + std::round(dy * i / steps)};
    extra.index = path->total++;
  }
}

ConicPath conic_path(double cu, double cv, double rx, double ry) {
  ConicPath path;
  path.cu = cu;
  path.cv = cv;
  path.rx = rx;
  path.ry = ry;
  path.inverse_rx = rx > 0.0 ? 1.0 / rx : 0.0;
  path.inverse_ry = ry > 0.0 ? 1.0 / ry : 0.0;
  // A curve less than a pixel across each way is the pixel that holds its
  // centre: the runs' search for the pixel beside the curve would walk off
  // (a pixel edge is then many radii from it), and differently in every
  // band of the page.
  if (rx < 1.0 && ry < 1.0) {
    path.extras[0].pixel = Pixel{std::floor(cu), std::floor(cv)};
    path.extra_count = 1;
    path.total = 1;
    return path;
  }
  // Where the curve turns 45 degrees: |u - cu| <= xb is the flat part,
  // |v - cv| <= yb the steep part.
  const double h = std::hypot(rx, ry);
  const double xb = h > 0.0 ? rx * (rx / h) : 0.0, yb = h > 0.0 ? ry * (ry / h) : 0.0;
  path.flat = xb;
  const double col_lo = std::ceil(cu - xb - 0.5), col_hi = std::floor(cu + xb - 0.5);
  const double row_lo = std::ceil(cv - yb - 0.5), row_hi = std::floor(cv + yb - 0.5);
  const double columns = rx > 0.0 && col_hi >= col_lo ? col_hi - col_lo + 1 : 0.0;
  const double rows = ry > 0.0 && row_hi >= row_lo ? row_hi - row_lo + 1 : 0.0;
  // Counter-clockwise on paper (v down): up the right side, leftwards over
  // the top, down the left side, rightwards under the bottom.
  path.runs[0] = ConicRun{1, 1.0, row_hi, -1.0, rows, 0.0};
  path.runs[1] = ConicRun{0, -1.0, col_hi, -1.0, columns, 0.0};
  path.runs[2] = ConicRun{1, -1.0, row_lo, 1.0, rows, 0.0};
  path.runs[3] = ConicRun{0, 1.0, col_lo, 1.0, columns, 0.0};
  Pixel first, last;
  int any = 0;
  ConicRun* last_run = nullptr;
  for (ConicRun& run : path.runs) {
    if (run.count <= 0.0) continue;
    Pixel head = run_pixel_at(path, run, 0);
    if (any && same(head, last)) {
      run.first += run.step;
      run.count -= 1;
      if (run.count <= 0.0) continue;
      head = run_pixel_at(path, run, 0);
    }
    if (any) mend(&path, last, head);
    else first = head;
    any = 1;
    run.head = run.rows ? head.x : head.y;
    run.offset = path.total;
    path.total += run.count;
    last = run_pixel_at(path, run, run.count - 1);
    last_run = &run;
  }
  if (!any) {
    // Smaller than a pixel: the pixel that holds the centre.
    path.extras[0].pixel = Pixel{std::floor(cu), std::floor(cv)};
    path.extra_count = 1;
    path.total = 1;
    return path;
  }
  // Close the path.
  if (same(last, first) && path.total > 1) {
    last_run->count -= 1;
    path.total -= 1;
  } else {
    mend(&path, last, first);
  }
  return path;
}

// The path index of the pixel nearest the curve's point at angle `angle`
// (page pixels, radii signed as the window gives them).
double path_index(const ConicPath& path, const ArcShape& arc, double angle) {
  const double du = arc.rx * std::cos(angle), dv = -arc.ry * std::sin(angle);
  int which = std::fabs(du) <= path.flat ? (dv < 0.0 ? 1 : 3) : (du > 0.0 ? 0 : 2);
  // A run emptied where runs meet: the path goes on with the next one.
  for (int tries = 0; tries < 4 && path.runs[which].count <= 0.0; ++tries) which = (which + 1) % 4;
  const ConicRun& run = path.runs[which];
  if (run.count <= 0.0) return 0.0;
  const double c = std::floor(run.rows ? path.cv + dv : path.cu + du);
  const double index = std::clamp((c - run.first) * run.step, 0.0, run.count - 1);
  return run.offset + index;
}

// What a stroke of the path paints: a span of path indices and the pen.
struct PathStroke {
  const ConicPath* path = nullptr;
  double from = 0.0, to = 0.0;  // path indices from..to (inclusive, from <= to, within the path)
  double start = 0.0;           // path index of the arc's first pixel
  double direction = 1.0;       // +1: the arc follows the path; -1: against it
  double count = 0.0;           // pixels of the arc
  StrokePen pen;
};

// The colour of the pixel at path index p.
int stroke_color(const PathStroke& s, double p) {
  const LineStyle* style = s.pen.style;
  if (!style || style->run_count == 0) return s.pen.color;
  double offset = (p - s.start) * s.direction;
  if (offset < 0.0) offset += s.path->total;
  const int q = static_cast<int>(std::fmod(offset, static_cast<double>(style->period)));
  return kernel_style_color(*style, q, s.pen.color);
}

void paint(const PathStroke& s, const Pixel& pixel, double index) {
  if (pixel.x < k.clip_x1 || pixel.x > k.clip_x2 || pixel.y < k.clip_y1 || pixel.y > k.clip_y2) return;
  kernel_put_pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y), stroke_color(s, index));
}

// ---------------------------------------------------------------------------
// The fast walk along a run
// ---------------------------------------------------------------------------
//
// settle() compares the equation's part across the run at a pixel edge o,
// E(o) = square((o - across_centre) * across_inverse), with the part the row
// (or column) c leaves for it, L(c) = 1 - square((c + 0.5 - along_centre) *
// along_inverse). Both are quadratics: from one row to the next and from one
// edge to the next they change by first differences that change by a
// constant, so the walk keeps them by additions.
//
// Between the row nearest the centre and either end of a run, L only grows
// (the walk approaches that row) or only shrinks (it leaves it), and the
// curve moves across the run one way only: outwards while L grows, inwards
// while it shrinks. The pixel of a row is then the pixel of the row before
// or its neighbour that way, and one edge decides: the edge the move would
// cross, the other edge keeping its side of the curve as L changes
// monotonically. So a row costs the update of one margin, M = E(edge) - L,
// kept in the sense where positive means "move", and one comparison. Where
// the curve would move two pixels in a row (near the ends of a run) or M is
// closer to zero than WALK_GUARD, settle() decides the row itself.
//
// The running values are fixed-point integers of WALK_UNIT to the unit;
// each is within one unit of its value when worked out afresh, which is done
// at least every WALK_RESEED rows. After n rows and at most n moves the
// margin is then within (1 + 2n + n^2) units of what settle() computes (the
// rounding of the doubles it computes is a few units): 5.3e-10 for n = 384,
// below WALK_GUARD with room to spare, so every comparison the walk takes has the sign
// settle()'s has, and every pixel is the one settle() finds. The values
// stay small (E and L below WALK_REACH at a pixel that holds the curve, a
// chunk's moves and rows bounded by the radii), far inside int64_t.

constexpr double WALK_LIMIT = 1099511627776.0;  // 2^40: coordinates and radii below it keep o + 2 exact
constexpr double WALK_UNIT = 281474976710656.0; // 2^48 units to 1
constexpr int64_t WALK_RESEED = 384;            // rows between fresh values: a half-run of a circle up to 540 pixels across in one go
constexpr double WALK_GUARD = 1e-9;             // above the drift of WALK_RESEED rows
constexpr int64_t WALK_GUARD_UNITS = static_cast<int64_t>(WALK_GUARD * WALK_UNIT);
static_assert(1.0 + 2.0 * WALK_RESEED + 1.0 * WALK_RESEED * WALK_RESEED < 0.6 * WALK_GUARD * WALK_UNIT,
              "the drift of a walk between fresh values stays well inside the guard");
constexpr double WALK_REACH = 16.0;             // E beyond it: the edge lies radii from the curve

// Whether the runs of `path` may be walked by additions: radii of a pixel or
// more (the second differences, 2 / radius^2, stay small) and every
// coordinate far below 2^53.
bool fast_walk_fits(const ConicPath& path) {
  return path.rx >= 1.0 && path.ry >= 1.0 && path.rx < WALK_LIMIT && path.ry < WALK_LIMIT &&
         std::fabs(path.cu) < WALK_LIMIT && std::fabs(path.cv) < WALK_LIMIT;
}

inline int64_t walk_units(double value) { return static_cast<int64_t>(value * WALK_UNIT); }

// Whether L grows from row or column c of a run to the next one along it
// (the next one is nearer the centre's row or column). Exact: c and c + 1
// are whole numbers of doubles.
inline bool walk_approaches(double c, double step, double along_centre) {
  return step > 0 ? c + 1.0 < along_centre : c > along_centre;
}

// The running values of a walk, in units, at the pixel `other` of row or
// column `along`; the margin and the steps are of the sense where a
// positive margin moves the pixel.
struct RunWalk {
  int64_t margin = 0;                    // E(edge) - L(row)
  int64_t limit_step = 0, limit_curve = 0;  // change of -L to the next row, and its change
  int64_t edge_step = 0, edge_curve = 0;    // change of E to the edge beyond, and its change
  int64_t other = 0;                     // pixel across the run
  int64_t move = 0;                      // +1 or -1: the way the pixel moves
  int64_t along = 0;                     // row or column of the pixel
};

// Fresh values of the walk at pixel `other` of row or column `c`, for the
// rows after it up to where L turns; 0 when settle()'s comparisons at that
// pixel are too close to call or its edges lie far from the curve (the next
// row is then left to settle()).
int start_walk(RunWalk* w, const ConicPath& path, const ConicRun& run, double c, double other) {
  const RunCut cut = run_cut(path, run, c);
  const auto edge = [&cut](double o) { return square((o - cut.across_centre) * cut.across_inverse); };
  const double limit = 1.0 - cut.along;
  const double near = edge(other), far = edge(other + 1.0);
  if (!(near < WALK_REACH && far < WALK_REACH)) return 0;
  if (std::fabs(near - limit) < WALK_GUARD || std::fabs(far - limit) < WALK_GUARD) return 0;
  const bool holds = run.side > 0 ? near < limit && far >= limit : near >= limit && far < limit;
  if (!holds) return 0;
  // Growing L moves the pixel outwards and the move is due when the edge
  // beyond drops inside the curve (M < 0); shrinking L moves it inwards,
  // due when the edge behind it falls outside (M >= 0).
  const double along_centre = run.rows ? path.cv : path.cu;
  const bool approach = walk_approaches(c, run.step, along_centre);
  const double sense = approach ? -1.0 : 1.0;
  const double move = run.side * (approach ? 1.0 : -1.0);
  const double tested = move > 0 ? far : near;
  const double beyond = move > 0 ? edge(other + 2.0) : edge(other - 1.0);
  const double next_limit = 1.0 - run_cut(path, run, c + run.step).along;
  const double along_inverse = run.rows ? path.inverse_ry : path.inverse_rx;
  w->margin = walk_units(sense * (tested - limit));
  w->limit_step = walk_units(sense * (limit - next_limit));
  w->limit_curve = walk_units(sense * 2.0 * along_inverse * along_inverse);
  w->edge_step = walk_units(sense * (beyond - tested));
  w->edge_curve = walk_units(sense * 2.0 * cut.across_inverse * cut.across_inverse);
  w->other = static_cast<int64_t>(other);
  w->move = static_cast<int64_t>(move);
  w->along = static_cast<int64_t>(c);
  return 1;
}

// Where a walk paints: the raster, its origin, the fill byte of the colour
// and the clipping rectangle's extent across the run.
struct WalkRaster {
  uint8_t* pixels = nullptr;
  int64_t row_bytes = 0;
  int64_t origin_x = 0, origin_y = 0;
  uint8_t fill = 0;
  int64_t other_lo = 0, other_hi = -1;
};

// A pixel of the raster as the offset of its byte and the mask of its bits
// there, stepped one pixel across a row (Across +1: rightwards, -1:
// leftwards) by rotating the mask and carrying into the offset.
struct WalkCursor {
  int64_t offset = 0;
  uint8_t mask = 0;
};

// The cursor of raster pixel (x, y).
template <int Bits>
inline WalkCursor walk_cursor(const WalkRaster& r, int64_t x, int64_t y) {
  const int64_t bit = x * Bits;
  WalkCursor cursor;
  cursor.offset = y * r.row_bytes + (bit >> 3);
  cursor.mask = static_cast<uint8_t>(((1u << Bits) - 1) << (8 - Bits - (bit & 7)));
  return cursor;
}

template <int Bits, int Across>
inline void walk_across(WalkCursor* cursor) {
  const uint8_t m = cursor->mask;
  if (Across > 0) {
    cursor->mask = static_cast<uint8_t>((m >> Bits) | (m << (8 - Bits)));
    cursor->offset += cursor->mask >> 7;  // wrapped round to the first pixel of the next byte
  } else {
    cursor->mask = static_cast<uint8_t>((m << Bits) | (m >> (8 - Bits)));
    cursor->offset -= cursor->mask & 1;  // wrapped round to the last pixel of the byte before
  }
}

// Each row of a run of rows lies in another cache line, seldom one the
// nearest cache holds: the walk asks for the line WALK_AHEAD rows on
// before it gets there; a run of columns asks for it at each move, as its
// next rows lie that way. The address is worked out as an integer, as it may
// lie past either end of the raster (the hint cannot fault).
constexpr int64_t WALK_AHEAD = 8;

inline void walk_prefetch(const uint8_t* pixels, int64_t offset) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pixels) + static_cast<uintptr_t>(offset)), 1);
}

// How a walk paints: pixels outside the clipping rectangle's extent across
// the run skipped, pixels set to the fill byte's bits, or (when the colour
// sets every bit of a pixel) the mask or'ed in.
enum WalkMode { WALK_CLIPPED, WALK_FILL, WALK_SET };

// The page pixel across the run where `cursor` stands, for a cursor that
// lies within the raster: the column for a run of rows (whose row is
// `along`), the row for a run of columns.
template <int Rows, int Bits>
int64_t walk_cursor_other(const WalkCursor& cursor, const WalkRaster& r, int64_t along) {
  if (!Rows) return cursor.offset / r.row_bytes + r.origin_y;
  const int64_t byte = cursor.offset - (along - r.origin_y) * r.row_bytes;
  const int64_t shift = __builtin_ctz(cursor.mask);
  return (byte * 8 + 8 - Bits - shift) / Bits + r.origin_x;
}

// Walks rows n..end - 1 of a run (the rows after w->along) by the running
// values, painting each pixel; returns the first row it left unpainted,
// where settle() must decide. Across is the way a pixel steps across a row:
// the move of the walk for a run of rows, the run's step for a run of
// columns. The readable form, rows numbered from w->along:
//
//   for (each row) {
//     margin += limit_step; limit_step += limit_curve;
//     if (margin > 0) { margin += edge_step; edge_step += edge_curve; other += move; }
//     if (margin too close to call, before or after the move, or due again) return the row;
//     if (Mode != WALK_CLIPPED || other within the clipping rectangle) paint (other, row);
//   }
template <int Rows, int Bits, int Mode, int Across>
int64_t walk_span(RunWalk* w, const WalkRaster& r, int64_t n, int64_t end, int64_t step) {
  int64_t margin = w->margin, limit_step = w->limit_step, edge_step = w->edge_step;
  const int64_t limit_curve = w->limit_curve, edge_curve = w->edge_curve, move = w->move;
  // Only a clipped walk keeps the pixel across the run as it goes; the
  // others find it from the cursor at the end.
  int64_t other = w->other;
  const int64_t first = n;
  uint8_t* const pixels = r.pixels;
  const uint8_t fill = r.fill;
  WalkCursor cursor = Rows ? walk_cursor<Bits>(r, other - r.origin_x, w->along - r.origin_y)
                                 : walk_cursor<Bits>(r, w->along - r.origin_x, other - r.origin_y);
  // The offset of the next row: each row for a run of rows, each move for
  // a run of columns.
  const int64_t line = (Rows ? step : move) * r.row_bytes;
  const int64_t ahead = WALK_AHEAD * line;
  for (; n < end; ++n) {
    margin += limit_step;
    limit_step += limit_curve;
    if (margin > -WALK_GUARD_UNITS) {
      const int64_t next = margin + edge_step;
      // Left to settle(): a margin too close to call, or a move after which
      // the next edge is too close or due to be crossed as well.
      if (margin < WALK_GUARD_UNITS || next > -WALK_GUARD_UNITS) break;
      margin = next;
      edge_step += edge_curve;
      if (Mode == WALK_CLIPPED) other += move;
      if (Rows) walk_across<Bits, Across>(&cursor);
      else {
        cursor.offset += line;
        walk_prefetch(pixels, cursor.offset + ahead);
      }
    }
    if (Rows) cursor.offset += line;
    else walk_across<Bits, Across>(&cursor);
    if (Rows) walk_prefetch(pixels, cursor.offset + ahead);
    if (Mode == WALK_CLIPPED && (other < r.other_lo || other > r.other_hi)) continue;
    uint8_t& byte = pixels[cursor.offset];
    if (Mode == WALK_SET) byte = static_cast<uint8_t>(byte | cursor.mask);
    else byte = static_cast<uint8_t>(byte ^ ((byte ^ fill) & cursor.mask));
  }
  w->along += (n - first) * step;
  w->other = Mode == WALK_CLIPPED ? other : walk_cursor_other<Rows, Bits>(cursor, r, w->along);
  return n;
}

using WalkSpan = int64_t (*)(RunWalk*, const WalkRaster&, int64_t, int64_t, int64_t);

template <int Rows, int Mode, int Across>
WalkSpan walk_span_for(int bits) {
  switch (bits) {
    case 1: return walk_span<Rows, 1, Mode, Across>;
    case 2: return walk_span<Rows, 2, Mode, Across>;
    case 4: return walk_span<Rows, 4, Mode, Across>;
    default: return walk_span<Rows, 8, Mode, Across>;
  }
}

template <int Rows, int Mode>
WalkSpan walk_span_for(int64_t across, int bits) {
  return across > 0 ? walk_span_for<Rows, Mode, 1>(bits) : walk_span_for<Rows, Mode, -1>(bits);
}

// The walk for a run of rows or columns, painting as `mode` says, stepping
// across rightwards (across > 0) or leftwards.
WalkSpan walk_span_for(int rows, int mode, int64_t across, int bits) {
  if (rows) {
    if (mode == WALK_CLIPPED) return walk_span_for<1, WALK_CLIPPED>(across, bits);
    return mode == WALK_SET ? walk_span_for<1, WALK_SET>(across, bits) : walk_span_for<1, WALK_FILL>(across, bits);
  }
  if (mode == WALK_CLIPPED) return walk_span_for<0, WALK_CLIPPED>(across, bits);
  return mode == WALK_SET ? walk_span_for<0, WALK_SET>(across, bits) : walk_span_for<0, WALK_FILL>(across, bits);
}

// The row of a run (as an index from row c0, n..count) where the approach
// to the centre's row ends: the first from which the next step leads away
// from it, or `count`; row n - 1 approaches. A guess, then mended by the
// exact test.
int64_t walk_turn(const ConicRun& run, double c0, double along_centre, int64_t n, int64_t count) {
  const auto approaches = [&](int64_t m) { return walk_approaches(c0 + run.step * static_cast<double>(m), run.step, along_centre); };
  const double guess = std::ceil(run.step > 0 ? along_centre - c0 - 1.0 : c0 - along_centre);
  int64_t turn = static_cast<int64_t>(std::clamp(guess, static_cast<double>(n), static_cast<double>(count)));
  while (turn > n && !approaches(turn - 1)) --turn;
  while (turn < count && approaches(turn)) ++turn;
  return turn;
}

// paint_run() for a solid pen on a path that fast_walk_fits(): the `count`
// pixels of `run` from path index `lo` (all within the clipping rectangle's
// rows or columns), found by the walk of additions where it can and painted
// straight into the raster. The readable form:
//
//   for (n = 0; n < count; ++n) {
//     c = run.first + run.step * (lo + n - run.offset);
//     other = n == 0 ? run_other(path, run, c) : settle(run_cut(path, run, c), other);
//     if (other within the clipping rectangle) kernel_put_pixel(the pixel, s.pen.color);
//   }
void walk_run(const PathStroke& s, const ConicRun& run, double lo, int64_t count) {
  const ConicPath& path = *s.path;
  const double c0 = run.first + run.step * (lo - run.offset);
  const double other_lo = run.rows ? k.clip_x1 : k.clip_y1, other_hi = run.rows ? k.clip_x2 : k.clip_y2;
  WalkRaster raster;
  raster.pixels = k.raster.pixels;
  raster.row_bytes = static_cast<int64_t>(k.raster.row_bytes);
  raster.origin_x = k.origin_x;
  raster.origin_y = k.origin_y;
  raster.fill = kernel_fill_byte(s.pen.color, k.raster.bits_per_pixel);
  raster.other_lo = static_cast<int64_t>(other_lo);
  raster.other_hi = static_cast<int64_t>(other_hi);
  // Walked pixels hold the curve: they lie on their side of the centre and
  // within its reach across the run (a pixel of slack each way for
  // rounding); when the clipping rectangle holds all of that, they need no
  // test.
  const double across_centre = run.rows ? path.cu : path.cv, reach = run.rows ? path.rx : path.ry;
  const double reach_lo = run.side > 0 ? std::floor(across_centre) - 2.0 : std::floor(across_centre - reach) - 2.0;
  const double reach_hi = run.side > 0 ? std::floor(across_centre + reach) + 1.0 : std::floor(across_centre) + 1.0;
  const int inside = reach_lo >= other_lo && reach_hi <= other_hi;
  const int bits = k.raster.bits_per_pixel;
  const int mode = !inside ? WALK_CLIPPED : raster.fill == 0xFF ? WALK_SET : WALK_FILL;
  const double along_centre = run.rows ? path.cv : path.cu;
  const int64_t step = static_cast<int64_t>(run.step);
  // The walk for each way a pixel steps across: a run of rows steps the way
  // its pixel moves, a run of columns the way the run goes.
  const WalkSpan span_back = walk_span_for(run.rows, mode, run.rows ? -1 : step, bits);
  const WalkSpan span_on = walk_span_for(run.rows, mode, run.rows ? 1 : step, bits);
  double other = lo == run.offset ? run.head : run_other(path, run, c0);
  // The first rows of a run of rows lie in lines the walk's own look-ahead
  // has not asked for: ask for them now, while the walk sets out.
  if (run.rows) {
    const int64_t byte = ((static_cast<int64_t>(other) - raster.origin_x) * bits) >> 3;
    for (int64_t i = 1; i <= WALK_AHEAD; ++i)
      walk_prefetch(raster.pixels, (static_cast<int64_t>(c0) + step * i - raster.origin_y) * raster.row_bytes + byte);
  }
  for (int64_t n = 0;;) {
    // Row n is settled: paint it.
    if (other >= other_lo && other <= other_hi) {
      const double c = c0 + run.step * static_cast<double>(n);
      if (run.rows) kernel_put_pixel(static_cast<int>(other), static_cast<int>(c), s.pen.color);
      else kernel_put_pixel(static_cast<int>(c), static_cast<int>(other), s.pen.color);
    }
    if (++n >= count) return;
    // Walk from row n - 1 to where L turns, or WALK_RESEED rows.
    for (;;) {
      const double c = c0 + run.step * static_cast<double>(n - 1);
      int64_t end = count;
      if (walk_approaches(c, run.step, along_centre)) end = std::min(count, walk_turn(run, c0, along_centre, n, count) + 1);
      end = std::min(end, n + WALK_RESEED);
      // Up to `end` the pixel moves one way only, so when the pixel of row
      // end - 1 (worked out afresh) lies beyond the same side of the
      // clipping rectangle as that of row n - 1, so do all between: the
      // walk passes over them. A curve that leaves the page walks no rows
      // beside it. Row n - 1 inside decides it without row end - 1.
      if (mode == WALK_CLIPPED && (other < other_lo || other > other_hi)) {
        const double last = run_other(path, run, c0 + run.step * static_cast<double>(end - 1));
        if ((other < other_lo && last < other_lo) || (other > other_hi && last > other_hi)) {
          n = end;
          other = last;
          if (n >= count) return;
          continue;
        }
      }
      RunWalk w;
      if (!start_walk(&w, path, run, c, other)) break;
      const int64_t reached = (run.rows && w.move < 0 ? span_back : span_on)(&w, raster, n, end, step);
      n = reached;
      other = static_cast<double>(w.other);
      if (n >= count) return;
      if (reached < end) break;
    }
    // settle() decides row n.
    other = settle(run_cut(path, run, c0 + run.step * static_cast<double>(n)), other);
  }
}

// Paints the pixels of `run` whose path indices lie in s.from..s.to and
// whose pixels lie in the clipping rectangle.
void paint_run(const PathStroke& s, const ConicRun& run) {
  double lo = std::max(s.from, run.offset), hi = std::min(s.to, run.offset + run.count - 1);
  if (lo > hi) return;
  // Rows or columns of the clipping rectangle, as indices along the run.
  const double clip_lo = run.rows ? k.clip_y1 : k.clip_x1, clip_hi = run.rows ? k.clip_y2 : k.clip_x2;
  const double other_lo = run.rows ? k.clip_x1 : k.clip_y1, other_hi = run.rows ? k.clip_x2 : k.clip_y2;
  double a = (clip_lo - run.first) * run.step + run.offset, b = (clip_hi - run.first) * run.step + run.offset;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
  if (!(lo <= hi)) return;
  const bool solid = !s.pen.style || s.pen.style->run_count == 0;
  // Neighbouring pixels of a run lie at most a pixel apart: each one is
  // settled from the one before.
  // Past 2^53 pixels of path the indices are no longer whole numbers; the
  // count stays within the clipping rectangle's extent all the same.
  const double extent = clip_hi - clip_lo + 1;
  const int64_t count = static_cast<int64_t>(std::min(hi - lo, extent)) + 1;
  // The walk takes every row or column from lo on, so they must all lie in
  // the clipping rectangle (they do unless indices lose whole numbers).
  const double c_first = run.first + run.step * (lo - run.offset);
  const double c_last = c_first + run.step * static_cast<double>(count - 1);
  if (kernel_arc_reference_walk == 0 && solid && fast_walk_fits(*s.path) && c_first >= clip_lo &&
      c_first <= clip_hi && c_last >= clip_lo && c_last <= clip_hi) {
    walk_run(s, run, lo, count);
    return;
  }
  double other = 0.0;
  for (int64_t n = 0; n < count; ++n) {
    const double p = lo + static_cast<double>(n);
    const double c = run.first + run.step * (p - run.offset);
    if (!(c >= clip_lo && c <= clip_hi)) continue;
    other = n == 0 ? run_other(*s.path, run, c) : settle(run_cut(*s.path, run, c), other);
    if (!(other >= other_lo && other <= other_hi)) continue;
    const int color = solid ? s.pen.color : stroke_color(s, p);
    if (run.rows) kernel_put_pixel(static_cast<int>(other), static_cast<int>(c), color);
    else kernel_put_pixel(static_cast<int>(c), static_cast<int>(other), color);
  }
}

void paint_span(PathStroke s) {
  for (const ConicRun& run : s.path->runs)
    if (run.count > 0.0) paint_run(s, run);
  for (int i = 0; i < s.path->extra_count; ++i) {
    const ExtraPixel& extra = s.path->extras[i];
    if (extra.index >= s.from && extra.index <= s.to) paint(s, extra.pixel, extra.index);
  }
}

// Strokes the arc with a one-pixel pen along the path.
void one_pixel_arc(const ArcShape& arc, const StrokePen& pen) {
  const ConicPath path = conic_path(arc.cu, arc.cv, std::fabs(arc.rx), std::fabs(arc.ry));
  PathStroke s;
  s.path = &path;
  s.pen = pen;
  // Counter-clockwise in world units is clockwise on the page when one axis
  // is flipped.
  s.direction = (arc.rx < 0.0) != (arc.ry < 0.0) ? -1.0 : 1.0;
  s.start = path_index(path, arc, arc.start);
  const double end = arc.full ? s.start : path_index(path, arc, arc.start + arc.sweep);
  double count = std::fmod((end - s.start) * s.direction + path.total, path.total) + 1;
  // More than half a turn cannot be a handful of pixels: the ends met.
  if (arc.full || (arc.sweep > PI && count < path.total / 2)) count = path.total;
  if (arc.sweep == 0.0 && !arc.full) count = 1;
  s.count = count;
  // The indices covered, as one or two spans within 0..total - 1.
  double from = s.direction > 0 ? s.start : s.start - (count - 1);
  double to = from + count - 1;
  if (from < 0.0) {
    from += path.total;
    to += path.total;
  }
  PathStroke part = s;
  part.from = from;
  part.to = std::min(to, path.total - 1);
  paint_span(part);
  if (to > path.total - 1) {
    part.from = 0.0;
    part.to = to - path.total;
    paint_span(part);
  }
}

// ---------------------------------------------------------------------------
// Wide pens
// ---------------------------------------------------------------------------

void chord_arc(const ArcShape& arc, const StrokePen& pen) {
  const double reach = std::max(std::fabs(arc.rx), std::fabs(arc.ry));
  const int chords = arc.full ? chords_for_turn(reach)
                              : std::max(1, static_cast<int>(std::ceil(arc.sweep / TWO_PI * chords_for_turn(reach))));
  double phase = 0.0;
  const double u0 = arc.cu + arc.rx * std::cos(arc.start), v0 = arc.cv - arc.ry * std::sin(arc.start);
  double pu = u0, pv = v0;
  if (arc.sweep == 0.0) {
    kernel_stroke(DeviceSegment{pu, pv, pu, pv}, pen, &phase, 0);
    return;
  }
  for (int i = 1; i <= chords; ++i) {
    double qu, qv;
    if (arc.full && i == chords) {
      qu = u0;
      qv = v0;
    } else {
      const double angle = arc.start + arc.sweep * i / chords;
      qu = arc.cu + arc.rx * std::cos(angle);
      qv = arc.cv - arc.ry * std::sin(angle);
    }
    kernel_stroke(DeviceSegment{pu, pv, qu, qv}, pen, &phase, i > 1);
    pu = qu;
    pv = qv;
  }
}

// Strokes the arc of radius `radius` (current units) around the current
// point from angle `start` over `sweep` radians counter-clockwise.
void stroke_arc(int operation, double radius, double start, double sweep, int full) {
  if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  if (radius < 0.0) {
    kernel_latch_error(operation, GK_ERR_PARAMETER);
    radius = 0.0;
  }
  k.path_open = 0;
  k.phase = 0.0;
  if (!k.point_valid || !k.raster.pixels) return;
  ArcShape arc;
  arc.cu = k.point_u;
  arc.cv = k.point_v;
  kernel_clamp_to_range(&arc.cu, &arc.cv);
  arc.rx = k.world_mode ? radius * k.scale_x : radius;
  arc.ry = k.world_mode ? radius * k.scale_y : radius;
  arc.start = start;
  arc.sweep = sweep;
  arc.full = full;
  const double reach = std::max(std::fabs(arc.rx), std::fabs(arc.ry));
  if (!std::isfinite(reach) || reach > 1e300) return;
  // Nothing of the curve can reach the clipping rectangle.
  const double pen = k.width * 0.5 + 1.0;
  if (arc.cu + reach + pen < k.clip_x1 || arc.cu - reach - pen > k.clip_x2 + 1.0 ||
      arc.cv + reach + pen < k.clip_y1 || arc.cv - reach - pen > k.clip_y2 + 1.0)
    return;
  const StrokePen stroke = kernel_current_pen();
  if (stroke.width <= 1) one_pixel_arc(arc, stroke);
  else chord_arc(arc, stroke);
}

}  // namespace

int kernel_arc_reference_walk = 0;

void gk_circle(double radius) {
  kernel_trace_call(GK_OP_CIRCLE, 1, radius);
  stroke_arc(GK_OP_CIRCLE, radius, 0.0, TWO_PI, 1);
}

void gk_arc(double radius, double a1, double a2) {
  kernel_trace_call(GK_OP_ARC, 3, radius, a1, a2);
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  double sweep = std::fmod(a2 - a1, TWO_PI);
  if (sweep < 0.0) sweep += TWO_PI;
  // A whole number of turns is a full circle; equal angles are a point.
  if (sweep == 0.0 && a2 != a1) sweep = TWO_PI;
  stroke_arc(GK_OP_ARC, radius, a1, sweep, 0);
}
