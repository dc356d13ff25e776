// kernel_pen.cpp: the round pen: wide segments and thick dots. A pen of
// width w paints every pixel whose centre lies within w/2 of the stroke, as
// a plotter pen would; each pixel is decided from the stroke's own end
// points, so strips and whole pages agree.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// A wide segment worked out once for all its rows. On the row through
// y (a pixel centre's v), the pen covers an interval of u: the union of the
// chords of the two end discs and of the band swept by the pen's diameter,
// whose edges are straight lines x = a + b y. The pattern position of a
// pixel centre (x, y) is phase + steps x clamp(t, 0, 1) with t its
// projection onto the segment. Everything
// depends on the segment and the row alone, never on the clipping
// rectangle, so a row is the same in every strip.
struct WideSegment {
  DeviceSegment ends;
  double r = 0.0, r2 = 0.0;
  // The band: between the side lines centre +- half_width with centre =
  // centre0 + y * centre_slope (dv != 0), and between the perpendiculars at
  // the ends perp0 + y * perp_slope and that + perp_length (du != 0).
  int band = 0;                // 0: the segment is a point
  double centre0 = 0.0, centre_slope = 0.0, half_width = 0.0;
  double perp0 = 0.0, perp_slope = 0.0, perp_length = 0.0;
  double v_lo = 0.0, v_hi = 0.0;  // the rows of the band when horizontal or vertical
  // Style: t = ((x - u0) du + (y - v0) dv) / length2.
  const StrokePen* pen = nullptr;
  const LineStyle* style = nullptr;  // null: solid
  double phase = 0.0, steps = 0.0;
  double du = 0.0, dv = 0.0, length2 = 0.0;
  // The guessed position of a row (see RowGuess): positions a unit of
  // the numerator, and the bound on the guess's error in any row and column
  // of the clipping rectangle.
  double per_step = 0.0, guess_slope = 0.0, guess_first = 0.0, guess_last = 0.0;
  double guess_columns = 0.0;  // 1 / guess_slope: columns a position
  double guess_error = INFINITY;  // infinite: never trusted
};

WideSegment wide_segment(const DeviceSegment& ends, const StrokePen& pen, double phase, double steps) {
  WideSegment w;
  w.ends = ends;
  w.r = pen.width * 0.5;
  w.r2 = w.r * w.r;
  w.pen = &pen;
  w.style = pen.style && pen.style->run_count > 0 ? pen.style : nullptr;
  w.phase = phase;
  w.steps = steps;
  const double du = ends.u1 - ends.u0, dv = ends.v1 - ends.v0;
  const double length2 = du * du + dv * dv;
  w.v_lo = std::min(ends.v0, ends.v1);
  w.v_hi = std::max(ends.v0, ends.v1);
  if (!(length2 > 0.0)) return w;
  w.band = 1;
  if (dv != 0.0) {
    w.centre_slope = du / dv;
    w.centre0 = ends.u0 - ends.v0 * w.centre_slope;
    w.half_width = w.r * std::sqrt(length2) / std::fabs(dv);
  }
  if (du != 0.0) {
    w.perp_slope = -dv / du;
    w.perp0 = ends.u0 - ends.v0 * w.perp_slope;
    w.perp_length = length2 / du;
  }
  w.du = du;
  w.dv = dv;
  w.length2 = length2;
  // The guess of a row is phase + ((0.5 - u0) du + row_dot) per_step +
  // column x guess_slope; its error is bounded by a generous multiple of
  // the rounding unit times the largest magnitude any step of either way of
  // computing a position meets in the clipping rectangle.
  w.per_step = steps / length2;
  w.guess_slope = du * w.per_step;
  w.guess_columns = 1.0 / w.guess_slope;
  w.guess_first = std::min(phase, phase + steps);
  w.guess_last = std::max(phase, phase + steps);
  const double column = std::max(std::fabs(static_cast<double>(k.clip_x1)), std::fabs(static_cast<double>(k.clip_x2))) + 1.0;
  const double row = std::max(std::fabs(static_cast<double>(k.clip_y1)), std::fabs(static_cast<double>(k.clip_y2))) + 1.0;
  const double row_dot = (row + std::fabs(ends.v0)) * std::fabs(dv);
  const double numerator = (column + std::fabs(ends.u0)) * std::fabs(du) + row_dot;
  const double per_step_size = std::fabs(w.per_step);
  const double size = 2.0 * (std::fabs(phase) + std::fabs(steps) + per_step_size * numerator) + column * std::fabs(w.guess_slope);
  const double error = size * 0x1p-40;
  if (std::isfinite(error)) w.guess_error = error;
  return w;
}

// Widens [left, right] by the chord of the disc of radius r around (cu, cv)
// on the row through y.
void widen_by_disc(const WideSegment& w, double cu, double cv, double y, double* span) {
  const double dy = y - cv;
  if (dy * dy > w.r2) return;
  const double h = std::sqrt(w.r2 - dy * dy);
  span[0] = std::min(span[0], cu - h);
  span[1] = std::max(span[1], cu + h);
}

// The interval of u the pen covers on the row through y, as span[0..1];
// empty (span[0] > span[1]) when it misses the row.
void row_span(const WideSegment& w, double y, double* span) {
  span[0] = INFINITY;
  span[1] = -INFINITY;
  const DeviceSegment& e = w.ends;
  if (w.band) {
    double lo = -INFINITY, hi = INFINITY;
    if (w.half_width > 0.0) {
      const double centre = w.centre0 + y * w.centre_slope;
      lo = centre - w.half_width;
      hi = centre + w.half_width;
    } else if (std::fabs(y - e.v0) > w.r) {
      lo = INFINITY;  // horizontal: the band holds rows within r only
    }
    if (w.perp_length != 0.0) {
      const double a = w.perp0 + y * w.perp_slope, b = a + w.perp_length;
      lo = std::max(lo, std::min(a, b));
      hi = std::min(hi, std::max(a, b));
    } else if (y < w.v_lo || y > w.v_hi) {
      lo = INFINITY;  // vertical: the band holds the rows between the ends
    }
    if (lo <= hi) {
      span[0] = lo;
      span[1] = hi;
    }
  }
  // The end discs reach past the band only on rows within r of an end.
  widen_by_disc(w, e.u0, e.v0, y, span);
  widen_by_disc(w, e.u1, e.v1, y, span);
}

// The rows of the clipping rectangle that may hold centres within r of the
// span lo..hi of v, as first..last.
void row_range(double lo, double hi, double r, int* rows) {
  const double top = std::ceil(lo - r - 0.5), bottom = std::floor(hi + r - 0.5);
  rows[0] = top < k.clip_y1 ? k.clip_y1 : top > k.clip_y2 ? k.clip_y2 + 1 : static_cast<int>(top);
  rows[1] = bottom > k.clip_y2 ? k.clip_y2 : bottom < k.clip_y1 ? k.clip_y1 - 1 : static_cast<int>(bottom);
}

// Columns of the clipping rectangle whose centres lie in span[0..1], as
// columns[0..1]; 0 when there are none.
int column_range(const double* span, int* columns) {
  const double a = std::ceil(span[0] - 0.5), b = std::floor(span[1] - 0.5);
  if (!(a <= b) || a > k.clip_x2 || b < k.clip_x1) return 0;
  columns[0] = a < k.clip_x1 ? k.clip_x1 : static_cast<int>(a);
  columns[1] = b > k.clip_x2 ? k.clip_x2 : static_cast<int>(b);
  return 1;
}

// One row of a styled wide segment: the position along the row, monotone
// in the column, and the occurrence of the run it lies in.
struct StyledRow {
  const WideSegment* w = nullptr;
  double row_dot = 0.0;  // (y - v0) dv
  int run = 0;
  double lo = 0.0, hi = 0.0;  // positions lo <= p < hi lie in this occurrence of the run
};

// Row j of a styled segment, for row_position.
inline StyledRow row_at(const WideSegment& w, int j) {
  StyledRow row;
  row.w = &w;
  row.row_dot = (j + 0.5 - w.ends.v0) * w.dv;
  return row;
}

inline double row_position(const StyledRow& row, int i) {
  const WideSegment& w = *row.w;
  if (!(w.length2 > 0.0)) return w.phase;
  const double t = std::clamp(((i + 0.5 - w.ends.u0) * w.du + row.row_dot) / w.length2, 0.0, 1.0);
  return w.phase + t * w.steps;
}

// Finds the occurrence of the run that holds position p.
void locate_run(StyledRow* row, double p) {
  const LineStyle& style = *row->w->style;
  const double whole = std::floor(p);
  // The remainder of a whole number, exact either way; the integer one is
  // the cheaper.
  double q = std::fabs(whole) < 2e9 ? static_cast<double>(static_cast<int>(whole) % style.period)
                                    : std::fmod(whole, static_cast<double>(style.period));
  if (q < 0.0) q += style.period;
  int run = 0;
  double start = 0.0;  // of the run within the period
  while (run < style.run_count - 1 && q >= start + style.runs[run].length) {
    start += style.runs[run].length;
    ++run;
  }
  const double end = run == style.run_count - 1 ? style.period : start + style.runs[run].length;
  row->run = run;
  row->lo = whole - (q - start);
  row->hi = whole + (end - q);
}

// The position along a row without row_position's division: the same
// affine function of the column, clamped to the segment's positions,
// computed from factors worked out once per row. `error` bounds how far it
// may lie from what row_position gives for any column of the row (a
// generous multiple of the rounding of both ways of computing it), so a
// decision it takes with that margin to spare is the one row_position
// takes; closer than that, row_position itself decides.
struct RowGuess {
  double base = 0.0, slope = 0.0;  // position = base + column x slope
  double first = 0.0, last = 0.0;  // the clamp: the positions of the ends
  double error = INFINITY;         // infinite: never trusted
};

inline RowGuess row_guess(const StyledRow& row) {
  const WideSegment& w = *row.w;
  RowGuess g;
  if (!(w.length2 > 0.0)) return g;
  g.slope = w.guess_slope;
  g.base = w.phase + ((0.5 - w.ends.u0) * w.du + row.row_dot) * w.per_step;
  g.first = w.guess_first;
  g.last = w.guess_last;
  g.error = w.guess_error;
  return g;
}

inline double guessed_position(const RowGuess& g, int i) { return std::clamp(g.base + i * g.slope, g.first, g.last); }

// Whether row_position(row, i) >= bound, deciding by the guess wherever it
// is clear of the bound by its error.
inline int position_at_least(const StyledRow& row, const RowGuess& g, int i, double bound) {
  const double p = guessed_position(g, i);
  if (p >= bound + g.error) return 1;
  if (p < bound - g.error) return 0;
  return row_position(row, i) >= bound;
}

// A position of column i whose whole part is that of row_position(row, i).
inline double whole_position(const StyledRow& row, const RowGuess& g, int i) {
  const double p = guessed_position(g, i), whole = std::floor(p);
  if (p - whole > g.error && whole + 1.0 - p > g.error) return p;
  return row_position(row, i);
}

// Paints columns a..b of row j of a styled wide segment, span by span of one
// run each. A span's end is guessed from the slope of the position and then
// moved until the columns on either side of it are the last inside and the
// first outside the run, each decided as row_position would decide it, so
// every pixel gets the colour the pixel-by-pixel rule gives it. The readable
// form, without the guessed positions:
//   here = row_position(a); locate_run(here)
//   for each span from i: end = guess; move end until
//     inside(row_position(end - 1)) and !inside(row_position(end))
//   fill i..end-1; next_run(row_position(end))
// `start` carries the run of the first column from row to row: a row mostly
// starts in the occurrence the row before started in, and then needs no
// search for it.
void styled_row(const WideSegment& w, int j, int a, int b, StyledRow* start) {
  StyledRow row = row_at(w, j);
  const RowGuess g = row_guess(row);
  // The position is monotone in the column: rising when forward, else
  // falling. So every column after the first of a span is past the bound
  // the span started from, and only the bound ahead needs deciding.
  const int forward = w.du * w.steps >= 0.0;
  const int moving = w.du != 0.0 && w.steps != 0.0 && w.length2 > 0.0;
  // Column = position x per_position + offset, before clamping (a guess).
  const double per_position = moving ? w.guess_columns : 0.0;
  const double offset = moving ? -g.base * per_position : 0.0;
  if (start->w && position_at_least(row, g, a, start->lo) && !position_at_least(row, g, a, start->hi)) {
    row.run = start->run;
    row.lo = start->lo;
    row.hi = start->hi;
  } else {
    locate_run(&row, whole_position(row, g, a));
  }
  *start = row;
  auto beyond = [&row, &g, forward](int i) {
    return forward ? position_at_least(row, g, i, row.hi) : !position_at_least(row, g, i, row.lo);
  };
  const LineStyle& style = *w.style;
  int i = a;
  while (i <= b) {
    int end = b + 1;  // the first column outside the run
    if (moving && i < b) {
      // end = clamp(ceil(guess), i + 1, b + 1), the ceiling taken by a
      // truncation once the guess is known to lie between the two.
      const double guess = (forward ? row.hi : row.lo) * per_position + offset;
      if (!(guess > i)) {
        end = i + 1;
      } else if (guess < b + 1) {
        end = static_cast<int>(guess);
        end += end < guess;
      }
      while (end > i + 1 && beyond(end - 1)) --end;
      while (end <= b && !beyond(end)) ++end;
    }
    kernel_fill_span(j, i, end - 1, kernel_run_color(style.runs[row.run], w.pen->color));
    i = end;
    if (i > b) break;
    // Column i lies past the run; mostly in its neighbour in the direction
    // of travel, which starts (ends) at the bound just passed.
    const int next = forward ? (row.run + 1) % style.run_count : (row.run + style.run_count - 1) % style.run_count;
    const double length = style.runs[next].length;
    const double lo = forward ? row.hi : row.lo - length;
    if (forward ? !position_at_least(row, g, i, lo + length) : position_at_least(row, g, i, lo)) {
      row.run = next;
      row.lo = lo;
      row.hi = lo + length;
    } else {
      locate_run(&row, row_position(row, i));
    }
  }
}

// A styled segment's runs worked out once for all its rows, and the
// occurrence of the run that held the first column of the row before.
struct StyledPainter {
  const WideSegment* w = nullptr;
  int forward = 1;  // positions rise with the column
  int moving = 0;   // positions change along a row
  int bits = 1;
  uint8_t fill[KERNEL_MAX_RUNS] = {};  // each run's colour in every pixel of a byte
  double length[KERNEL_MAX_RUNS] = {};
  int next[KERNEL_MAX_RUNS] = {}, previous[KERNEL_MAX_RUNS] = {};
  // Rows inner_top..inner_bottom lie more than r + 1 from both ends' rows:
  // their positions are inside the segment's by more than the guess's
  // error, so they need no check.
  int inner_top = 1, inner_bottom = 0;
  StyledRow start;  // w null: no row yet
};

StyledPainter styled_painter(const WideSegment& w) {
  StyledPainter painter;
  painter.w = &w;
  painter.forward = w.du * w.steps >= 0.0;
  painter.moving = w.du != 0.0 && w.steps != 0.0 && w.length2 > 0.0;
  painter.bits = k.raster.bits_per_pixel;
  const LineStyle& style = *w.style;
  for (int run = 0; run < style.run_count; ++run) {
    painter.fill[run] = kernel_fill_byte(kernel_run_color(style.runs[run], w.pen->color), painter.bits);
    painter.length[run] = style.runs[run].length;
    painter.next[run] = (run + 1) % style.run_count;
    painter.previous[run] = (run + style.run_count - 1) % style.run_count;
  }
  // A pixel centre within r of the segment and more than r + 1 from its
  // end (u0, v0) across the rows has t L > sqrt((r + 1)^2 - r^2) >= 1
  // (L the segment's length), so its position lies more than steps / L
  // past the start's; likewise at the other end.
  if (painter.moving) {
    const double margin = std::fabs(w.steps) / std::sqrt(w.length2);
    const double top = std::floor(w.v_lo + w.r + 0.5) + 1.0, bottom = std::ceil(w.v_hi - w.r - 1.5) - 1.0;
    const double limit = 1e9;  // far past any row of a raster
    if (margin > 4.0 * w.guess_error && top <= bottom && top < limit && bottom > -limit) {
      painter.inner_top = static_cast<int>(std::max(top, -limit));
      painter.inner_bottom = static_cast<int>(std::min(bottom, limit));
    }
  }
  return painter;
}

// Whether row_position(row, i) >= bound on a row whose guessed positions
// all lie inside the segment's, so that the guess needs no clamp.
inline int inside_at_least(const StyledRow& row, const RowGuess& g, int i, double bound) {
  const double p = g.base + i * g.slope;
  if (p >= bound + g.error) return 1;
  if (p < bound - g.error) return 0;
  return row_position(row, i) >= bound;
}

// Moves `row` to the occurrence that holds column i, starting from the one
// it holds when `carried`: a row mostly starts in the occurrence the row
// before started in, or in one next to it.
void find_occurrence(const StyledPainter& painter, const RowGuess& g, int i, int carried, StyledRow* row) {
  if (carried) {
    for (int tries = 0; tries < 3; ++tries) {
      if (!inside_at_least(*row, g, i, row->lo)) {
        row->run = painter.previous[row->run];
        row->hi = row->lo;
        row->lo -= painter.length[row->run];
      } else if (inside_at_least(*row, g, i, row->hi)) {
        row->run = painter.next[row->run];
        row->lo = row->hi;
        row->hi += painter.length[row->run];
      } else {
        return;
      }
    }
  }
  locate_run(row, whole_position(*row, g, i));
}

// Paints columns a..b of row j, whose positions all lie strictly inside
// the segment's, span by span of one run each. The row's positions run
// from that of column a, in the occurrence `row`, past the bounds of the
// runs that follow (hi, hi + the next run's length, ... going forward;
// lo, lo - the previous run's length, ... going back); the first column
// past each bound is computed from the slope and checked on its two sides
// as row_position decides. Each bound's column comes from the bound
// alone, not from the column before; a run that no column's position
// falls in gives an empty span. Readable form:
//   from = a; run = the occurrence of row_position(a)
//   for each bound past it: c = the first column whose row_position lies
//     past the bound; paint from..c-1 in run's colour; from = c; run = next
template <int Forward>
void inside_row(const StyledPainter* painter, const StyledRow& row, const RowGuess& g, int j, int a, int b) {
  const int bits = painter->bits;
  const int origin = k.origin_x;
  uint8_t* out = kernel_raster_row(j);
  const double e = g.error;
  // Most rows lie in one run: then the last column decides it, and the
  // row is written as a solid one.
  const double last = g.base + b * g.slope;
  if (Forward ? last < row.hi - e : last >= row.lo + e) {
    kernel_fill_row(out, bits, a - origin, b - origin, painter->fill[row.run]);
    return;
  }
  const double per_position = painter->w->guess_columns, offset = -g.base * per_position;
  auto past = [&row, &g](int i, double bound) {
    return Forward ? inside_at_least(row, g, i, bound) : !inside_at_least(row, g, i, bound);
  };
  int from = a, run = row.run;
  double bound = Forward ? row.hi : row.lo;
  for (;;) {
    // c = clamp(ceil(guess), a + 1, b + 1), then checked; a guess that is
    // not a number (a bound too far off) leaves the row's end.
    double guess = bound * per_position + offset;
    guess = guess < b + 1 ? guess : b + 1;
    guess = guess > a + 1 ? guess : a + 1;
    int c = static_cast<int>(guess);
    c += c < guess;
    const double before = g.base + (c - 1) * g.slope, after = g.base + c * g.slope;
    const int clear = Forward ? (before < bound - e) & ((c > b) | (after >= bound + e))
                              : (before >= bound + e) & ((c > b) | (after < bound - e));
    if (!clear) {
      while (c > a + 1 && past(c - 1, bound)) --c;
      while (c <= b && !past(c, bound)) ++c;
    }
    if (c > from) {
      kernel_fill_row(out, bits, from - origin, c - 1 - origin, painter->fill[run]);
      from = c;
    }
    if (c > b) break;
    run = Forward ? painter->next[run] : painter->previous[run];
    bound += Forward ? painter->length[run] : -painter->length[run];
  }
}

// Columns a..b of row j of a styled segment: rows wholly inside the
// segment's positions by the fast walk, the rest (the rows of the end caps,
// rows of one position) by styled_row.
void painted_row(StyledPainter* painter, int j, int a, int b) {
  const WideSegment& w = *painter->w;
  StyledRow row = row_at(w, j);
  row.run = painter->start.run;
  row.lo = painter->start.lo;
  row.hi = painter->start.hi;
  const RowGuess g = row_guess(row);
  if (j < painter->inner_top || j > painter->inner_bottom) {
    const double pa = g.base + a * g.slope, pb = g.base + b * g.slope;
    if (!painter->moving || !(std::min(pa, pb) >= g.first + g.error && std::max(pa, pb) <= g.last - g.error)) {
      styled_row(w, j, a, b, &painter->start);
      return;
    }
  }
  if (painter->start.w) {
    // Most rows lie wholly in the occurrence the row before started in:
    // the positions of the row's two ends decide it.
    const double pa = g.base + a * g.slope, pb = g.base + b * g.slope;
    const double low = painter->forward ? pa : pb, high = painter->forward ? pb : pa;
    if (low >= row.lo + g.error && high < row.hi - g.error) {
      kernel_fill_row(kernel_raster_row(j), painter->bits, a - k.origin_x, b - k.origin_x, painter->fill[row.run]);
      return;
    }
  }
  find_occurrence(*painter, g, a, painter->start.w != nullptr, &row);
  painter->start.w = &w;
  painter->start.run = row.run;
  painter->start.lo = row.lo;
  painter->start.hi = row.hi;
  if (painter->forward) inside_row<1>(painter, row, g, j, a, b);
  else inside_row<0>(painter, row, g, j, a, b);
}

// A short pattern's colour at each position of its period, for rows whose
// runs change every few pixels: there each pixel is worked out on its own.
constexpr int SHORT_PERIOD = 256;

struct PixelPattern {
  int64_t period = 1;
  double inverse = 1.0;  // 1 / period
  // The fixed-point walk (fixed_pixel_row) keeps a position modulo the
  // period in units of 2^-64 of the period, so that it wraps as unsigned
  // 64-bit integers do: column i of row j is at origin + j x row_step +
  // i x step. `guard` bounds its error from row_position in those units,
  // `near` the same bound in units of 2^-64 of a position; each plus one.
  int fixed = 0;
  uint64_t origin = 0, row_step = 0, step = 0;
  uint64_t guard = 0, near = 0;
  int colors[SHORT_PERIOD];  // each within the raster's bits a pixel; set up to the period
  int run_count = 0;
  int run_length[KERNEL_MAX_RUNS] = {};
};

// Position x modulo `period` in units of 2^-64 of the period: the
// remainder exact, its scaling rounded.
inline uint64_t period_fraction(double x, int64_t period) {
  const double p = static_cast<double>(period);
  double r = std::fmod(x, p);
  r += r < 0.0 ? p : 0.0;
  const double scaled = r / p * 0x1p64;
  return scaled >= 0x1p64 ? 0 : static_cast<uint64_t>(scaled);
}

// The pixels of a word of segment w's word table (see GroupTable): 64
// bits of the raster, or at one bit a pixel 16 or 32, the fewest that hold
// a row of the band (at most twice its half width across and one pixel
// more) starting anywhere in a byte; a wider row, as a cap's may be, takes
// a word more. At one bit a word of 64 has 64 breaks a run, the most to
// sort, and a narrow line's rows use few of them; at more bits a pixel a
// narrow word saves less than its rows' masking costs.
int word_pixels(const WideSegment& w) {
  if (kernel_pen_word_bits != 0) return kernel_pen_word_bits / k.raster.bits_per_pixel;
  if (k.raster.bits_per_pixel != 1) return 64 / k.raster.bits_per_pixel;
  const double row = w.half_width > 0.0 ? 2.0 * w.half_width + 8.0 : 64.0;
  return row <= 16.0 ? 16 : row <= 32.0 ? 32 : 64;
}

// Whether the word table (see GroupTable) pays for itself on segment w:
// it does over a few dozen rows. Then even rows whose runs change too
// seldom for pixel_pattern's own rule are better walked word by word than
// span by span: each row is a lookup or two whatever bounds it holds.
int words_pay(const WideSegment& w) { return w.v_hi - w.v_lo + 2.0 * w.r >= 24.0; }

// Whether the runs of a styled segment change so often that pixel by
// pixel beats span by span: along a row every eight pixels or more often,
// or down a column every other row or more often (then the spans would
// need a search for the run nearly every row), or, where the rows can be
// walked by the word table, whenever words_pay says so; and the
// colours it then needs.
int pixel_pattern(const WideSegment& w, PixelPattern* pattern) {
  const LineStyle& style = *w.style;
  if (style.period > SHORT_PERIOD || !(w.length2 > 0.0)) return 0;
  const double per_column = std::fabs(w.du) * w.steps / w.length2;  // positions a column
  const double per_row = std::fabs(w.dv) * w.steps / w.length2;     // positions a row
  const int often = !(per_column * style.run_count * 8.0 < style.period && per_row * style.run_count * 2.0 < style.period);
  if (!often && !words_pay(w)) return 0;
  pattern->period = style.period;
  pattern->inverse = 1.0 / style.period;
  // The walk's position is the guess's affine function worked out from
  // the page's origin. Its error: the guess's, the roundings of working
  // it out (a small part of the guess's bound, and some units of the
  // last place of the period for the remainders), and half a unit of
  // 2^-64 of the period a row and a column from the origin for the
  // rounded steps, each taken generously.
  const double columns = std::max(std::fabs(static_cast<double>(k.clip_x1)), std::fabs(static_cast<double>(k.clip_x2)));
  const double rows = std::max(std::fabs(static_cast<double>(k.clip_y1)), std::fabs(static_cast<double>(k.clip_y2)));
  const double period = static_cast<double>(style.period);
  const double bound = w.guess_error * (1.0 + 0x1p-8) + period * (0x1p-50 + 0x1p-63 * (columns + rows + 4.0));
  const double origin = w.phase + ((0.5 - w.ends.u0) * w.du + (0.5 - w.ends.v0) * w.dv) * w.per_step;
  const double row_step = w.dv * w.per_step;
  pattern->fixed = bound < 0x1p-4 && std::isfinite(origin) && std::isfinite(row_step) && std::isfinite(w.guess_slope);
  if (pattern->fixed) {
    pattern->origin = period_fraction(origin, style.period);
    pattern->row_step = period_fraction(row_step, style.period);
    pattern->step = period_fraction(w.guess_slope, style.period);
    pattern->guard = static_cast<uint64_t>(bound / period * 0x1p64) + 1;
    pattern->near = static_cast<uint64_t>(bound * 0x1p64) + 1;
  }
  if (!often && !pattern->fixed) return 0;
  int q = 0;
  pattern->run_count = style.run_count;
  for (int run = 0; run < style.run_count; ++run) pattern->run_length[run] = style.runs[run].length;
  for (int run = 0; run < style.run_count; ++run)
    for (int n = 0; n < style.runs[run].length; ++n)
      pattern->colors[q++] = kernel_run_color(style.runs[run], w.pen->color) & ((1 << k.raster.bits_per_pixel) - 1);
  return 1;
}

// The whole part of a position reduced modulo the period by a
// multiplication and a correction.
inline int64_t pattern_index(const PixelPattern& pattern, int64_t q) {
  const int64_t period = pattern.period;
  int64_t r = q - period * static_cast<int64_t>(static_cast<double>(q) * pattern.inverse);
  r += r < 0 ? period : 0;
  r -= r >= period ? period : 0;
  return r;
}

// The colour the fixed-point walk gives column i of `row` at position p:
// that of the whole part of p, or where p is within `near` of a whole
// number, that of row_position.
inline int walk_color(const StyledRow& row, const PixelPattern& pattern, uint64_t p, int i) {
  const unsigned __int128 x = static_cast<unsigned __int128>(p) * static_cast<uint64_t>(pattern.period);
  const uint64_t fraction = static_cast<uint64_t>(x);  // of a position, in units of 2^-64
  if (fraction + pattern.near < 2 * pattern.near)
    return pattern.colors[pattern_index(pattern, static_cast<int64_t>(row_position(row, i)))];
  return pattern.colors[static_cast<int>(x >> 64)];
}

// Whole words of a row for the fixed-point walk, each written at once: 64
// bits of the raster, 64 / bits pixels, or for a narrow line 16 or 32 bits
// (see word_pixels): the fewer a word's pixels, the fewer breaks to sort
// when the table is worked out, once a segment. The step being the same
// in every row, the colours of the word whose first column has position P
// are those of the positions P + k step, k < the word's pixels, so a
// function of P alone; it changes only where some column's position meets
// the start of a run, at P = start - k step: at most pixels x runs breaks,
// between which the word is constant. A word is taken from the table where
// P is at least the guard from every break; there no column's position is
// within the guard of a run's start, and a position within the guard of a
// whole number inside a run leaves the column in that run whichever way it
// is rounded, so each pixel gets the colour the walk gives it. Nearer a
// break only the columns of that break are in doubt; where none of them
// is written, the table's word still serves. Else the walk works the word
// out column by column. Readable form, for P of each word of a row:
//   if P is clear of the breaks of the columns written:
//     word = the word of the interval holding P
//   else: for k < pixels: walk one column
//   write the row's pixels of the word; P += pixels x step
constexpr int WORD_PIXELS = 64;  // the most a word holds: 64 bits at one bit a pixel
constexpr int WORD_BREAKS = WORD_PIXELS * KERNEL_MAX_RUNS;
constexpr int WORD_BUCKETS = 1024;  // at least two a break

struct WordInterval {
  // P is clear of the breaks on either side when P - safe is at most
  // `clear`; else the columns of `doubtful` (bits of the word in the
  // raster's order) are in doubt.
  uint64_t safe, clear;
  uint64_t word;  // the word's 8 bytes in the raster's order
  uint64_t doubtful;
};

// The P of a bucket's first position lies in `interval`; a later P of
// the bucket, one interval on for each of `before_next` and
// `before_second` it is past, or when `more`, in any later one.
struct WordBucket {
  uint64_t before_next, before_second;
  uint32_t interval, more;
};

struct GroupTable {
  int state = 0;         // 0: not built yet, 1: built, -1: of no use
  int pixels = 8;        // a word's pixels (set before the table is built)
  int log_bits = 0;      // bits a pixel = 1 << log_bits
  int byte_pixels = 8;   // a byte's pixels
  uint64_t advance = 0;  // pixels x step
  uint64_t offset[8];    // k x step, k < a byte's pixels
  int shift = 0;         // the bucket of P is P >> shift
  int count = 0;         // intervals
  // Interval n holds start[n] <= P < start[n + 1] (start[count] standing
  // for 2^64, and one more after it). Filled when built, not before (none
  // of the three is set up by the table's constructor): most segments
  // never need them.
  uint64_t start[WORD_BREAKS + 3];
  WordInterval interval[WORD_BREAKS + 1];
  WordBucket bucket[WORD_BUCKETS];
};

// A word with the first pixel in its top bits as the raster keeps its 8
// bytes, the first pixel's byte first; and back.
inline uint64_t raster_word(uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}

// Works out the word table of a pattern with a fixed-point walk (see
// GroupTable). The breaks are sorted by a count over buckets and one
// insertion pass over the few left out of order in them, so the work,
// some thousands of operations, has few branches that depend on the
// data; paid once a segment.
void build_groups(const PixelPattern& pattern, GroupTable* t) {
  const int bits = k.raster.bits_per_pixel;
  const int pixels = t->pixels;
  t->byte_pixels = 8 / bits;
  t->log_bits = std::countr_zero(static_cast<unsigned>(bits));
  uint64_t offset[WORD_PIXELS];  // column c's position less the first's
  // At least a byte's columns, which t->offset keeps.
  for (int c = 0; c < std::max(pixels, 8); ++c) offset[c] = pattern.step * static_cast<uint64_t>(c);
  t->advance = pattern.step * static_cast<uint64_t>(pixels);
  std::memcpy(t->offset, offset, sizeof t->offset);
  const auto period = static_cast<uint64_t>(pattern.period);
  // Column c's bits lie above bit 64 - (c + 1) bits of a word.
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  uint64_t value = 0;  // the word at P = 0
  for (int c = 0; c < pixels; ++c) {
    const auto index = static_cast<int>((static_cast<unsigned __int128>(offset[c]) * period) >> 64);
    value |= static_cast<uint64_t>(pattern.colors[index]) << (64 - (c + 1) * bits);
  }
  // The breaks: where column c enters a run of colour `color`, the first
  // P whose position for c is the run's start or past it.
  struct Break {
    uint64_t at;
    int column, color;
  };
  Break breaks[WORD_BREAKS], sorted[WORD_BREAKS];
  int n = 0;
  t->state = -1;
  int index = 0;
  for (int run = 0; run < pattern.run_count; ++run) {
    const int length = pattern.run_length[run];
    if (length > 0) {
      const auto start = static_cast<uint64_t>(((static_cast<unsigned __int128>(index) << 64) + period - 1) / period);
      for (int c = 0; c < pixels; ++c) breaks[n++] = Break{start - offset[c], c, pattern.colors[index]};
    }
    index += length;
  }
  if (n == 0) return;
  int buckets = 64, log = 6;
  while (buckets < 2 * n && buckets < WORD_BUCKETS) buckets *= 2, ++log;
  t->shift = 64 - log;
  uint16_t slot[WORD_BUCKETS + 1];  // where each bucket's breaks go
  std::memset(slot, 0, sizeof slot[0] * (buckets + 1));
  for (int m = 0; m < n; ++m) ++slot[(breaks[m].at >> t->shift) + 1];
  for (int bucket = 0; bucket < buckets; ++bucket) slot[bucket + 1] = static_cast<uint16_t>(slot[bucket + 1] + slot[bucket]);
  for (int m = 0; m < n; ++m) sorted[slot[breaks[m].at >> t->shift]++] = breaks[m];
  for (int m = 1; m < n; ++m) {  // only breaks of one bucket are out of order
    const Break b = sorted[m];
    int at = m;
    for (; at > 0 && sorted[at - 1].at > b.at; --at) sorted[at] = sorted[at - 1];
    sorted[at] = b;
  }
  // The intervals: a new one at each break past the one before; breaks at
  // P = 0 and any at the same P change the word of the interval they
  // start. `columns[m]` holds the columns of the breaks at start[m] and
  // `distinct` counts the intervals starting in each bucket after its
  // first P.
  uint64_t columns[WORD_BREAKS + 1];
  uint16_t* const distinct = slot;
  std::memset(distinct, 0, sizeof distinct[0] * buckets);
  int last = 0;  // the interval being filled
  t->start[0] = 0;
  t->interval[0].word = raster_word(value);
  columns[0] = 0;
  for (int m = 0; m < n; ++m) {
    const Break& b = sorted[m];
    const int fresh = b.at != t->start[last];
    last += fresh;
    t->start[last] = b.at;
    columns[last] = fresh ? 0 : columns[last];
    distinct[b.at >> t->shift] = static_cast<uint16_t>(distinct[b.at >> t->shift] + fresh);
    const int place = 64 - (b.column + 1) * bits;
    columns[last] |= mask << place;
    value = (value & ~(mask << place)) | static_cast<uint64_t>(b.color) << place;
    t->interval[last].word = raster_word(value);
  }
  const int count = last + 1;
  t->count = count;
  t->start[count] = t->start[count + 1] = ~uint64_t{0};
  // The intervals round the wrap: from the one at 0 when a break lies
  // there, else from the first break, the last interval then running on
  // into the first. Each is clear of its breaks at least the guard inside
  // its ends. Where both its neighbours are longer than the guard, no
  // other break is that near, and near its ends only the columns of the
  // breaks there are in doubt. Lengths are modulo 2^64, 0 standing for all
  // of it.
  const uint64_t guard = pattern.guard;
  const int first = sorted[0].at == 0 ? 0 : 1, cycle = count - first;
  uint64_t length[WORD_BREAKS + 1];
  for (int c = 0; c < cycle; ++c) length[c] = t->start[first + (c + 1 < cycle ? c + 1 : 0)] - t->start[first + c];
  for (int c = 0; c < cycle; ++c) {
    WordInterval& interval = t->interval[first + c];
    const int next = c + 1 < cycle ? c + 1 : 0, before = c > 0 ? c - 1 : cycle - 1;
    const int wide = length[c] - 1 >= 2 * guard - 1;
    interval.safe = wide ? t->start[first + c] + guard : t->start[first + next];  // never clear
    interval.clear = wide ? length[c] - 2 * guard : 0;
    const int alone = (length[before] - 1 >= guard) & (length[next] - 1 >= guard);
    interval.doubtful = alone ? raster_word(columns[first + c] | columns[first + next]) : ~uint64_t{0};
  }
  if (first == 1) {
    const uint64_t word = t->interval[0].word;
    t->interval[0] = t->interval[count - 1];
    t->interval[0].word = word;
  }
  // The buckets: the intervals starting before each one's first P, and
  // whether one or more start after it in the bucket.
  int before = 0;
  for (int bucket = 0; bucket < buckets; ++bucket) {
    const uint64_t from = static_cast<uint64_t>(bucket) << t->shift;
    const int inside = distinct[bucket];
    const int exact = (inside > 0) & (t->start[before + 1] == from);
    const int later = inside - exact;
    WordBucket& entry = t->bucket[bucket];
    entry.interval = static_cast<uint32_t>(before + exact);
    // Without a break of their own, all ones (by a mask: a branch here
    // would be taken at random).
    entry.before_next = (t->start[before + exact + 1] - 1) | (0 - static_cast<uint64_t>(later < 1));
    entry.before_second = (t->start[before + exact + 2] - 1) | (0 - static_cast<uint64_t>(later < 2));
    entry.more = later > 2;
    before += inside;
  }
  t->state = 1;
}

// The pixels of one raster row gathered one by one into bytes, each byte
// written once.
struct PixelGather {
  uint8_t* out = nullptr;  // the byte being gathered
  int bits = 1, shift = 0;  // the next pixel's bits lie above bit shift
  unsigned gathered = 0;    // the byte's new bits
  unsigned byte_mask = 0;   // the row's bits of the byte
};

inline PixelGather start_gather(int j, int a) {
  PixelGather gather;
  gather.bits = k.raster.bits_per_pixel;
  const std::size_t first_bit = static_cast<std::size_t>(a - k.origin_x) * gather.bits;
  gather.out = kernel_raster_row(j) + (first_bit >> 3);
  gather.shift = 8 - gather.bits - static_cast<int>(first_bit & 7);
  gather.byte_mask = 0xFFu >> (first_bit & 7);
  return gather;
}

inline void gather_pixel(PixelGather* gather, int color) {
  gather->gathered |= static_cast<unsigned>(color) << gather->shift;
  gather->shift -= gather->bits;
  if (gather->shift < 0) {
    *gather->out = static_cast<uint8_t>((*gather->out & ~gather->byte_mask) | gather->gathered);
    ++gather->out;
    gather->shift = 8 - gather->bits;
    gather->gathered = 0;
    gather->byte_mask = 0xFFu;
  }
}

// Writes the pixels of the last byte, which lie above bit shift + bits.
inline void finish_gather(PixelGather* gather) {
  const unsigned mask = gather->byte_mask & (0xFFu << (gather->shift + gather->bits)) & 0xFFu;
  if (mask) *gather->out = static_cast<uint8_t>((*gather->out & ~mask) | gather->gathered);
}

// The fixed-point position of column i of row j (see PixelPattern).
inline uint64_t fixed_position(const PixelPattern& pattern, int j, int i) {
  return pattern.origin + static_cast<uint64_t>(static_cast<int64_t>(j)) * pattern.row_step +
         static_cast<uint64_t>(static_cast<int64_t>(i)) * pattern.step;
}

// Paints columns a..b of row j pixel by pixel by the fixed-point walk.
// Readable form:
//   for i in a..b: put_pixel(i, j, colors[floor(row_position(i)) mod period])
void fixed_walk(const WideSegment& w, const PixelPattern& pattern, int j, int a, int b) {
  const StyledRow row = row_at(w, j);
  PixelGather gather = start_gather(j, a);
  uint64_t p = fixed_position(pattern, j, a);
  for (int i = a; i <= b; ++i, p += pattern.step) gather_pixel(&gather, walk_color(row, pattern, p, i));
  finish_gather(&gather);
}

// The word of the fixed-point walk whose first column, `column`, of row j
// has position p, column by column, in the raster's order (see
// raster_word).
uint64_t walked_word(const WideSegment& w, const PixelPattern& pattern, int pixels, uint64_t p, int j, int column) {
  const StyledRow row = row_at(w, j);
  const int bits = k.raster.bits_per_pixel;
  uint64_t v = 0;
  for (int c = 0; c < pixels; ++c, p += pattern.step)
    v |= static_cast<uint64_t>(walk_color(row, pattern, p, column + c)) << (64 - (c + 1) * bits);
  return raster_word(v);
}

// The word of the fixed-point walk at position p whose bits `mask` (in
// the raster's order) are written (see GroupTable): from the table where
// p is clear of the breaks of those columns, else by walked_word.
[[gnu::always_inline]] inline uint64_t group_word(const WideSegment& w, const PixelPattern& pattern,
                                                  const GroupTable& groups, uint64_t p, int j, int column,
                                                  uint64_t mask) {
  const WordBucket& bucket = groups.bucket[p >> groups.shift];
  int n = static_cast<int>(bucket.interval) + (p > bucket.before_next) + (p > bucket.before_second);
  if (bucket.more) {
    n = static_cast<int>(bucket.interval);
    while (n + 1 < groups.count && p >= groups.start[n + 1]) ++n;
  }
  const WordInterval& interval = groups.interval[n];
  if ((p - interval.safe <= interval.clear) | ((interval.doubtful & mask) == 0)) return interval.word;
  return walked_word(w, pattern, groups.pixels, p, j, column);
}

// Writes the bits of `mask` (in the raster's order) of the word at `out`,
// whose row has `room` bytes from out on: a read, a mask and a write, or
// byte by byte where the row ends inside the word, so that no byte past
// the row is touched.
inline void put_word(uint8_t* out, std::size_t room, uint64_t word, uint64_t mask) {
  if (room >= 8) {
    uint64_t old;
    std::memcpy(&old, out, 8);
    old = (old & ~mask) | (word & mask);
    std::memcpy(out, &old, 8);
    return;
  }
  uint8_t value[8], bits[8];
  std::memcpy(value, &word, 8);
  std::memcpy(bits, &mask, 8);
  for (std::size_t m = 0; m < room; ++m) out[m] = static_cast<uint8_t>((out[m] & ~bits[m]) | (value[m] & bits[m]));
}

// The fixed-point walk of columns a..b of row j word by word, the words
// starting at the byte that holds column a, each from the word table
// (see GroupTable). The positions are those of the walk, exactly: that of
// the first word is a's less a's offset in its byte, each next word's
// pixels steps on, all modulo 2^64. The row's first and last words are
// read, masked and written; those between are written whole when they are
// 64 bits, else read, masked and written as well, as their 8 bytes reach
// past them. No byte outside the raster row is touched. WORD_BITS is the
// table's word in bits where the caller knows it, else 0.
template <int WORD_BITS>
[[gnu::always_inline]] inline void grouped_walk(const WideSegment& w, const PixelPattern& pattern,
                                                const GroupTable& groups, int j, int a, int b) {
  const int x = a - k.origin_x;
  const std::size_t first_bit = static_cast<std::size_t>(x) << groups.log_bits;
  const std::size_t first_byte = first_bit >> 3;
  const int into = x & (groups.byte_pixels - 1);
  uint8_t* out = kernel_raster_row(j) + first_byte;
  std::size_t room = k.raster.row_bytes - first_byte;  // bytes of the row from out on
  uint64_t position = fixed_position(pattern, j, a) - groups.offset[into];
  int column = a - into;
  const std::size_t word_bits =
      WORD_BITS ? WORD_BITS : static_cast<std::size_t>(groups.pixels) << groups.log_bits;  // 16, 32 or 64
  const uint64_t whole = ~uint64_t{0} << (64 - word_bits);  // a word's bits
  // Bits from the word at out to the row's end.
  std::size_t span = (static_cast<std::size_t>(b + 1 - k.origin_x) << groups.log_bits) - (first_byte << 3);
  const uint64_t head = ~uint64_t{0} >> (first_bit & 7);
  if (span <= word_bits) {
    const uint64_t mask = raster_word(head & ~uint64_t{0} << ((0 - span) & 63));
    put_word(out, room, group_word(w, pattern, groups, position, j, column, mask), mask);
    return;
  }
  // A later word starts in the row: a first one of 64 bits lies wholly in it.
  put_word(out, word_bits == 64 ? 8 : room,
           group_word(w, pattern, groups, position, j, column, raster_word(head & whole)), raster_word(head & whole));
  for (;;) {
    position += groups.advance;
    column += groups.pixels;
    out += word_bits >> 3;
    room -= word_bits >> 3;
    span -= word_bits;
    if (span <= word_bits) break;
    const uint64_t word = group_word(w, pattern, groups, position, j, column, raster_word(whole));
    if (word_bits == 64) std::memcpy(out, &word, 8);
    else put_word(out, room, word, raster_word(whole));
  }
  const uint64_t tail = raster_word(~uint64_t{0} << ((0 - span) & 63));
  put_word(out, room, group_word(w, pattern, groups, position, j, column, tail), tail);
}

// Paints columns a..b of row j, whose positions all lie inside the
// segment's, by the fixed-point walk: word by word from the word table,
// worked out on the first row that may use it, else pixel by pixel.
[[gnu::always_inline]] inline void fixed_pixel_row(const WideSegment& w, const PixelPattern& pattern,
                                                   GroupTable* groups, int j, int a, int b) {
  if (groups->state == 0) build_groups(pattern, groups);
  if (groups->state == 1) grouped_walk<0>(w, pattern, *groups, j, a, b);
  else fixed_walk(w, pattern, j, a, b);
}

// Paints columns a..b of row j pixel by pixel from the guessed position
// where that is clear of whole numbers by its error, else from
// row_position. The whole part mostly moves by at most one from a column
// to the next, so its index in the pattern follows it by a step.
void guessed_pixels(const StyledRow& row, const RowGuess& g, const PixelPattern& pattern, int j, int a, int b) {
  const int64_t period = pattern.period;
  PixelGather gather = start_gather(j, a);
  int64_t last = -2, r = 0;  // the last whole part (none yet) and its index
  double column = a;         // i, counted exactly in a double
  for (int i = a; i <= b; ++i, column += 1.0) {
    const double p = std::clamp(g.base + column * g.slope, g.first, g.last);
    int64_t q = static_cast<int64_t>(p);  // positions are never negative
    const double whole = static_cast<double>(q);
    if (!(p >= 0.0 && p - whole > g.error && whole + 1.0 - p > g.error)) q = static_cast<int64_t>(row_position(row, i));
    // A step of -1, 0 or 1 moves the index without a branch: which of the
    // three it is changes from pixel to pixel with no order a branch could
    // learn.
    const int64_t step = q - last;
    r += step;
    r += r < 0 ? period : 0;
    r -= r >= period ? period : 0;
    if (static_cast<uint64_t>(step + 1) > 2) r = pattern_index(pattern, q);
    last = q;
    gather_pixel(&gather, pattern.colors[r]);
  }
  finish_gather(&gather);
}

// Whether the guessed positions of row g lie inside the segment's by more
// than the guess's error on columns from..to of a..b, as many as there
// are less one at each end for the rounding of finding them; checked at
// both ends, the position being monotone in the column.
int inside_columns(const WideSegment& w, const RowGuess& g, int a, int b, int* from, int* to) {
  const double lo = g.first + g.error, hi = g.last - g.error;
  double c0 = (lo - g.base) * w.guess_columns, c1 = (hi - g.base) * w.guess_columns;
  if (c0 > c1) std::swap(c0, c1);
  c0 = std::max(std::ceil(c0) + 1.0, static_cast<double>(a));
  c1 = std::min(std::floor(c1) - 1.0, static_cast<double>(b));
  if (!(c0 <= c1)) return 0;
  *from = static_cast<int>(c0);
  *to = static_cast<int>(c1);
  const double p0 = g.base + *from * g.slope, p1 = g.base + *to * g.slope;
  return std::min(p0, p1) >= lo && std::max(p0, p1) <= hi;
}

// Paints columns a..b of row j, which lie at one end of a row of the end
// caps, as guessed_pixels would. A column whose guessed position lies
// past an end of the segment's by more than the guess's error lies past
// it in row_position too, which then clamps it to exactly that end's
// position: such columns are filled in its colour at once, the rest
// painted pixel by pixel. Each end's clamped columns lie before or after
// the rest, found by the slope, moved in by a column for its rounding and
// checked at the last one.
void end_pixels(const WideSegment& w, const StyledRow& row, const RowGuess& g, const PixelPattern& pattern, int j,
                int a, int b) {
  for (const double end : {g.first, g.last}) {
    const int low = end == g.first;
    const double bound = low ? end - g.error : end + g.error;
    const double at = (bound - g.base) * w.guess_columns;  // where the guess meets the bound
    if (std::isnan(at)) continue;  // a row of one position, on the bound
    const int before = (g.slope > 0.0) == (low == 1);     // the clamped columns come first
    int from = a, to = b;
    if (before) to = static_cast<int>(std::clamp(std::floor(at) - 1.0, a - 1.0, static_cast<double>(b)));
    else from = static_cast<int>(std::clamp(std::ceil(at) + 1.0, static_cast<double>(a), b + 1.0));
    if (from > to) continue;
    const double p = g.base + (before ? to : from) * g.slope;
    if (!(low ? p < bound : p > bound) || !(end >= 0.0 && end < 0x1p52)) continue;
    const int color = pattern.colors[pattern_index(pattern, static_cast<int64_t>(end))];
    kernel_fill_row(kernel_raster_row(j), k.raster.bits_per_pixel, from - k.origin_x, to - k.origin_x,
                    kernel_fill_byte(color, k.raster.bits_per_pixel));
    if (before) a = to + 1;
    else b = from - 1;
  }
  if (a <= b) guessed_pixels(row, g, pattern, j, a, b);
}

// Columns a..b of a row of the end caps, row j (see pixel_row): by the
// fixed-point walk on those inside the segment's positions where the
// pattern suits it, end_pixels on the rest.
void cap_row(const WideSegment& w, const PixelPattern& pattern, GroupTable* groups, int j, int a, int b) {
  const StyledRow row = row_at(w, j);
  const RowGuess g = row_guess(row);
  const double pa = g.base + a * g.slope, pb = g.base + b * g.slope;
  const int inside = std::min(pa, pb) >= g.first + g.error && std::max(pa, pb) <= g.last - g.error;
  int from = a, to = b;
  if (pattern.fixed && (inside || inside_columns(w, g, a, b, &from, &to))) {
    fixed_pixel_row(w, pattern, groups, j, from, to);
    if (a < from) end_pixels(w, row, g, pattern, j, a, from - 1);
    if (to < b) end_pixels(w, row, g, pattern, j, to + 1, b);
    return;
  }
  end_pixels(w, row, g, pattern, j, a, b);
}

// Paints columns a..b of row j pixel by pixel, each at the run of its own
// position: rows inside the segment's positions by the fixed-point walk
// where the pattern suits it, the rows of the end caps by cap_row.
// Readable form:
//   for i in a..b: put_pixel(i, j, colors[floor(row_position(i)) mod period])
[[gnu::always_inline]] inline void pixel_row(const StyledPainter& painter, const PixelPattern& pattern,
                                             GroupTable* groups, int j, int a, int b) {
  if (pattern.fixed && j >= painter.inner_top && j <= painter.inner_bottom) {
    fixed_pixel_row(*painter.w, pattern, groups, j, a, b);
    return;
  }
  cap_row(*painter.w, pattern, groups, j, a, b);
}

// Columns a..b of row j, each pixel in the run of its own position.
void plain_row(const WideSegment& w, int j, int a, int b) {
  StyledRow row = row_at(w, j);
  for (int i = a; i <= b; ++i) {
    locate_run(&row, row_position(row, i));
    kernel_put_pixel(i, j, kernel_run_color(w.style->runs[row.run], w.pen->color));
  }
}

// The columns a..b of row j that segment w covers inside the clipping
// rectangle, as columns[0..1]; 0 when there are none.
inline int row_columns(const WideSegment& w, int j, int* columns) {
  double span[2];
  row_span(w, j + 0.5, span);
  return column_range(span, columns);
}

// Walks the rows of the clipping rectangle that segment w covers: a solid
// pen fills each row's columns a..b, a styled one hands them to
// styled_columns(j, a, b). The styled rows' columns are worked out a batch
// ahead of their painting: a styled row's lookups wait on its columns,
// and with the span's work between them the processor holds too few
// instructions to overlap one row's lookups with the next's; batched,
// those of many rows overlap. A solid row's fill is short enough that
// batching only slows it.
template <class StyledColumns>
void each_row(const WideSegment& w, StyledColumns styled_columns) {
  int rows[2];
  row_range(w.v_lo, w.v_hi, w.r, rows);
  int columns[2];
  if (!w.style) {
    for (int j = rows[0]; j <= rows[1]; ++j)
      if (row_columns(w, j, columns)) kernel_fill_span(j, columns[0], columns[1], w.pen->color);
    return;
  }
  constexpr int ROW_BATCH = 128;
  struct RowColumns {
    int j, a, b;
  } batch[ROW_BATCH];
  for (int from = rows[0]; from <= rows[1]; from += ROW_BATCH) {
    const int to = std::min(rows[1], from + (ROW_BATCH - 1));
    int count = 0;
    for (int j = from; j <= to; ++j)
      if (row_columns(w, j, columns)) batch[count++] = RowColumns{j, columns[0], columns[1]};
    for (int n = 0; n < count; ++n) styled_columns(batch[n].j, batch[n].a, batch[n].b);
  }
}

}  // namespace

int kernel_pen_word_bits = 0;

void kernel_pen_dot(double u, double v, int width, int color) {
  if (!k.raster.pixels || !std::isfinite(u) || !std::isfinite(v)) return;
  if (width <= 1) {
    const double x = std::floor(u), y = std::floor(v);
    if (x >= k.clip_x1 && x <= k.clip_x2 && y >= k.clip_y1 && y <= k.clip_y2)
      kernel_put_pixel(static_cast<int>(x), static_cast<int>(y), color);
    return;
  }
  StrokePen pen;
  pen.width = width;
  pen.color = color;
  kernel_wide_segment(DeviceSegment{u, v, u, v}, pen, 0.0, 0.0);
}

void kernel_wide_segment(const DeviceSegment& segment, const StrokePen& pen, double phase, double steps) {
  const WideSegment w = wide_segment(segment, pen, phase, steps);
  if (!w.style) {
    each_row(w, [](int, int, int) {});
    return;
  }
  PixelPattern pattern;
  const int by_pixel = pixel_pattern(w, &pattern);
  StyledPainter painter = styled_painter(w);
  if (!by_pixel) {
    each_row(w, [&](int j, int a, int b) { painted_row(&painter, j, a, b); });
    return;
  }
  GroupTable groups;
  groups.pixels = word_pixels(w);
  if (!words_pay(w)) groups.state = -1;
  // The rows walked by the word table alone, once it is built: those
  // inside the segment's positions, as unsigned offsets from the first.
  const unsigned inner_rows = static_cast<unsigned>(painter.inner_bottom) - static_cast<unsigned>(painter.inner_top);
  const int inner = pattern.fixed && painter.inner_top <= painter.inner_bottom;
  auto rows = [&](auto word_bits) {
    each_row(w, [&](int j, int a, int b) {
      if (inner && groups.state == 1 && static_cast<unsigned>(j) - static_cast<unsigned>(painter.inner_top) <= inner_rows)
        grouped_walk<decltype(word_bits)::value>(w, pattern, groups, j, a, b);
      else pixel_row(painter, pattern, &groups, j, a, b);
    });
  };
  if (groups.pixels * k.raster.bits_per_pixel < 64) rows(std::integral_constant<int, 0>{});
  else rows(std::integral_constant<int, 64>{});
}

void kernel_wide_segment_by_pixel(const DeviceSegment& segment, const StrokePen& pen, double phase, double steps) {
  const WideSegment w = wide_segment(segment, pen, phase, steps);
  each_row(w, [&](int j, int a, int b) { plain_row(w, j, a, b); });
}

void gk_thick_dot(double x, double y) {
  double u, v;
  if (!kernel_to_device(x, y, &u, &v)) return;
  kernel_clamp_to_range(&u, &v);
  kernel_pen_dot(u, v, kernel_state.width, kernel_state.color);
}

void gk_dot_abs(double x, double y) {
  double u, v;
  if (!kernel_to_device(x, y, &u, &v)) return;
  kernel_clamp_to_range(&u, &v);
  kernel_pen_dot(u, v, 1, kernel_state.color);
}
