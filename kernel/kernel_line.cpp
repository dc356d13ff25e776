// kernel_line.cpp: strokes: the one-pixel Bresenham walk, the style runs
// along a path, and the line and polyline operations.
//
// A one-pixel segment runs from the pixel that holds its first end point to
// the pixel that holds its second. The walk is worked out from those two
// pixels alone; the clipping rectangle only chooses which steps of it are
// set, by solving for the first and last step inside, so a page drawn in
// strips gets exactly the pixels of the page drawn whole.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// The set-up of a walk multiplies coordinates up to 2^61 apart.
using Wide = __int128;
using Quad = __float128;

// Floor and ceiling of a / b for b > 0.
Wide floor_div(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide ceil_div(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Cuts `s` (finite positions) back to the square of half-side `limit`
// around the page's origin, working in quadruple precision. 0 when nothing
// of it lies inside.
int cut_segment(DeviceSegment* s, double limit) {
  if (std::fabs(s->u0) <= limit && std::fabs(s->v0) <= limit && std::fabs(s->u1) <= limit &&
      std::fabs(s->v1) <= limit)
    return 1;
  // Liang-Barsky in quadruple precision: the differences of far positions
  // and the cut points keep 113 bits.
  const Quad u0 = s->u0, v0 = s->v0, du = static_cast<Quad>(s->u1) - u0, dv = static_cast<Quad>(s->v1) - v0;
  Quad t0 = 0, t1 = 1;
  const Quad p[4] = {-du, du, -dv, dv};
  const Quad q[4] = {u0 + limit, limit - u0, v0 + limit, limit - v0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return 0;
      continue;
    }
    const Quad t = q[i] / p[i];
    if (p[i] < 0) t0 = t > t0 ? t : t0;
    else t1 = t < t1 ? t : t1;
  }
  if (!(t0 <= t1)) return 0;
  s->u0 = std::clamp(static_cast<double>(u0 + t0 * du), -limit, limit);
  s->v0 = std::clamp(static_cast<double>(v0 + t0 * dv), -limit, limit);
  s->u1 = std::clamp(static_cast<double>(u0 + t1 * du), -limit, limit);
  s->v1 = std::clamp(static_cast<double>(v0 + t1 * dv), -limit, limit);
  return 1;
}

// Position within a style's runs.
struct RunCursor {
  const LineStyle* style = nullptr;
  int pen_color = 0;
  int run = 0;
  int left = 0;  // pixels left in the run
};

void cursor_start(RunCursor* cursor, int64_t position) {
  const LineStyle& style = *cursor->style;
  int64_t q = position % style.period;
  if (q < 0) q += style.period;
  const int run = kernel_style_run(style, &q);
  cursor->run = run;
  cursor->left = style.runs[run].length - static_cast<int>(q);
}

void cursor_advance(RunCursor* cursor, int64_t pixels) {
  cursor->left -= static_cast<int>(pixels);
  while (cursor->left <= 0) {
    cursor->run = (cursor->run + 1) % cursor->style->run_count;
    cursor->left += cursor->style->runs[cursor->run].length;
  }
}

int cursor_color(const RunCursor& cursor) {
  return kernel_run_color(cursor.style->runs[cursor.run], cursor.pen_color);
}

// One pixel of a raster of `Bits` bits; `fill` holds the colour in every
// pixel position of a byte.
template <int Bits>
inline void store(uint8_t* pixels, std::size_t row, unsigned x, uint8_t fill) {
  constexpr unsigned per_byte = 8 / Bits;
  uint8_t* byte = pixels + row + x / per_byte;
  if constexpr (Bits == 8) {
    *byte = fill;
  } else {
    const unsigned shift = (per_byte - 1 - x % per_byte) * Bits;
    const uint8_t mask = static_cast<uint8_t>(((1u << Bits) - 1) << shift);
    *byte = static_cast<uint8_t>((*byte & ~mask) | (fill & mask));
  }
}

// A clipped Bresenham walk: where its next step lies in the raster, how a
// step moves, how many steps are left to set and the pattern position of
// the next one.
struct Walk {
  uint8_t* pixels = nullptr;
  std::size_t row = 0;       // byte offset of the row of the next step
  unsigned x = 0;            // its column
  int64_t error = 0;         // error term, 0 <= error < limit
  int64_t increment = 0;     // 2 x the minor extent
  int64_t limit = 0;         // 2 x the major extent
  unsigned step_x = 1;       // +1 or -1 (wrapping)
  std::size_t step_row = 0;  // +row_bytes or -row_bytes (wrapping)
  int64_t count = 0;         // steps left to set
  int64_t position = 0;      // pattern position of the next step
};

// `count` Bresenham steps of one run, each a pixel in the colour of `fill`.
// Plain form:
//   for each step: set (x, y); step the major axis; error += 2 * minor;
//   if error >= 2 * major: error -= 2 * major, step the minor axis.
// Row steps are added as unsigned byte offsets, so a step up wraps rather
// than forms a pointer outside the raster.
template <int Bits, bool XMajor>
void walk_run(Walk* walk, int64_t count, uint8_t fill) {
  uint8_t* const pixels = walk->pixels;
  std::size_t row = walk->row;
  unsigned x = walk->x;
  int64_t error = walk->error;
  const int64_t increment = walk->increment, limit = walk->limit;
  const unsigned step_x = walk->step_x;
  const std::size_t step_row = walk->step_row;
  for (int64_t i = 0; i < count; ++i) {
    store<Bits>(pixels, row, x, fill);
    error += increment;
    if constexpr (XMajor) {
      x += step_x;
      if (error >= limit) {
        error -= limit;
        row += step_row;
      }
    } else {
      row += step_row;
      if (error >= limit) {
        error -= limit;
        x += step_x;
      }
    }
  }
  walk->row = row;
  walk->x = x;
  walk->error = error;
  walk->count -= count;
  walk->position += count;
}

// Solid walks. A solid walk sets every step from its first to its last in
// one colour, so it need not go step by step: each step, or each row of
// steps, is found from where the walk starts rather than from the step
// before, so that no store waits on the one before it.
//
// Step i of a segment lies m(i) = floor((2 minor i + major) / (2 major))
// along the minor axis, and row k of an x-major segment (k >= 1) starts at
// step t(k) = floor((major (2 k - 1) + 2 minor - 1) / (2 minor)), the first
// step with m(i) >= k. Both are quotients floor(N / d) of a numerator that
// grows by the same amount each step or row, so the walks carry N / d as a
// fixed-point number of 40 fraction bits and take the whole part:
// - Short walks (d < 256: y-major walks of up to 127 steps, x-major ones of
//   up to 127 rows) multiply N by RECIPROCALS[d] = ceil(2^40 / d)
//   = (2^40 + e) / d, 0 <= e < d. Then
//   N RECIPROCALS[d] / 2^40 exceeds N / d by N e / (d 2^40) < N / 2^40,
//   which is below 1 / d while N d < 2^40 (d < 2^8 and N < 2^22 here), and
//   N / d is never within 1 / d below the next whole number: the whole part
//   is exact, with no division.
// - Longer y-major walks (major <= 2^19) step by K = ceil(minor 2^40 /
//   major) from (i K + 2^39) / 2^40: after i <= 2^19 steps it exceeds
//   (2 minor i + major) / (2 major) by less than 2^19 / 2^40 = 2^-21, short
//   of the 1 / (2 major) >= 2^-20 between a fraction of denominator
//   2 major and the next whole number.
// Longer x-major walks carry the error term from row to row.
constexpr int FIXED_SHIFT = 40;
constexpr int64_t FIXED_MAJOR_LIMIT = int64_t{1} << 19;
constexpr uint64_t FIXED_ONE = uint64_t{1} << FIXED_SHIFT;
constexpr int64_t SHORT_DIVISOR_LIMIT = 256;

struct Reciprocals {
  uint64_t of[SHORT_DIVISOR_LIMIT] = {};
};

constexpr Reciprocals make_reciprocals() {
  Reciprocals table;
  for (uint64_t d = 1; d < SHORT_DIVISOR_LIMIT; ++d) table.of[d] = (FIXED_ONE + d - 1) / d;
  return table;
}

constexpr Reciprocals RECIPROCALS = make_reciprocals();

// The property the walks rely on: RECIPROCALS[d] d = 2^40 + e, 0 <= e < d.
constexpr bool reciprocals_hold() {
  for (uint64_t d = 1; d < SHORT_DIVISOR_LIMIT; ++d) {
    const uint64_t product = RECIPROCALS.of[d] * d;
    if (product < FIXED_ONE || product - FIXED_ONE >= d) return false;
  }
  return true;
}

static_assert(reciprocals_hold());

// What a solid walk needs: where its first step lies in the raster, which
// way it goes, and the segment it walks.
struct SolidWalk {
  uint8_t* pixels = nullptr;
  std::size_t row_bytes = 0;
  std::size_t raster_bytes = 0;  // row_bytes x height
  std::size_t row = 0;           // byte offset of the row of the first step
  unsigned x = 0;                // its column
  std::size_t step_row = 0;      // +row_bytes or -row_bytes (wrapping)
  bool forward = true;           // the column grows along the walk
  int64_t first = 0;             // index of the first step set along the segment
  int64_t count = 0;             // steps set
  int64_t m0 = 0;                // minor offset of the first step
  int64_t major = 0, minor = 0;  // the segment's extents
  uint8_t fill = 0;              // the colour in every pixel position of a byte
};

// How a solid walk changes the bits of a pixel it sets: or'ed in when the
// colour has every bit set, cleared for colour 0, merged otherwise.
enum FillMode { FILL_SET, FILL_CLEAR, FILL_MERGE };

FillMode fill_mode(uint8_t fill) { return fill == 0xFF ? FILL_SET : fill == 0 ? FILL_CLEAR : FILL_MERGE; }

// Calls walk(mode) with the fill mode of `fill` as a compile-time constant
// (a std::integral_constant), so that each walk is made for its mode.
template <typename Walk>
void with_fill_mode(uint8_t fill, Walk walk) {
  switch (fill_mode(fill)) {
    case FILL_SET: return walk(std::integral_constant<FillMode, FILL_SET>{});
    case FILL_CLEAR: return walk(std::integral_constant<FillMode, FILL_CLEAR>{});
    case FILL_MERGE: return walk(std::integral_constant<FillMode, FILL_MERGE>{});
  }
}

template <FillMode Mode, typename T>
inline T apply_fill(T value, T mask, T fill) {
  if constexpr (Mode == FILL_SET) return static_cast<T>(value | mask);
  else if constexpr (Mode == FILL_CLEAR) return static_cast<T>(value & ~mask);
  else return static_cast<T>(value ^ ((value ^ fill) & mask));
}

// Bits set from the top of a 64-bit word: TOP_BITS[n] has its n top bits set.
struct TopBits {
  uint64_t of[65] = {};
};

constexpr TopBits make_top_bits() {
  TopBits table;
  for (int n = 1; n <= 64; ++n) table.of[n] = ~uint64_t{0} << (64 - n);
  return table;
}

constexpr TopBits TOP_BITS = make_top_bits();

constexpr bool top_bits_hold() {
  for (int n = 0; n <= 64; ++n) {
    const uint64_t bits = TOP_BITS.of[n];
    if (__builtin_popcountll(bits) != n || (n > 0 && (bits >> 63) == 0) || (n < 64 && (bits << n) != 0)) return false;
  }
  return true;
}

static_assert(top_bits_hold());

// The longest run of pixels a window of 8 bytes takes from any bit of its
// first byte.
constexpr int64_t WINDOW_BITS = 57;

// An x-major walk with short rows: each row's run of steps set at once in
// the 8 bytes from the byte of its first pixel, the row starts found from
// RECIPROCALS[2 minor]. The caller makes sure that every run fits in that
// window (ceil(major / minor) x Bits <= WINDOW_BITS) and that every window
// lies in the raster. Plain form:
//   for each row k from m0 on: set steps max(first, t(k)) .. min(last,
//   t(k + 1) - 1), a run of columns in that row.
template <int Bits, FillMode Mode, bool Forward>
void walk_rows_short(const SolidWalk& walk) {
  const uint64_t reciprocal = RECIPROCALS.of[2 * walk.minor];
  const uint64_t step = static_cast<uint64_t>(2 * walk.major) * reciprocal;
  // Fixed-point start of the row after the first step's: t(m0 + 1).
  uint64_t next_start = static_cast<uint64_t>(walk.major * (2 * walk.m0 + 1) + 2 * walk.minor - 1) * reciprocal;
  const uint64_t end = static_cast<uint64_t>(walk.first + walk.count);
  uint64_t start = static_cast<uint64_t>(walk.first);
  // Bit offset of step i's pixel in its row, as base + i Bits going right
  // and base - i Bits going left (the run then starts at its last step).
  const uint64_t base = Forward ? (walk.x - static_cast<uint64_t>(walk.first)) * Bits
                                : (walk.x + 1 + static_cast<uint64_t>(walk.first)) * Bits;
  uint64_t row_bit = static_cast<uint64_t>(walk.row) * 8 + base;
  const uint64_t step_row_bits = static_cast<uint64_t>(walk.step_row) * 8;
  const uint64_t fill = walk.fill * uint64_t{0x0101010101010101};
  uint8_t* const pixels = walk.pixels;
  do {
    const uint64_t stop = std::min(next_start >> FIXED_SHIFT, end);
    const uint64_t bit = Forward ? row_bit + start * Bits : row_bit - stop * Bits;
    const uint64_t mask = __builtin_bswap64(TOP_BITS.of[(stop - start) * Bits] >> (bit & 7));
    uint8_t* const window = pixels + (bit >> 3);
    uint64_t value;
    std::memcpy(&value, window, sizeof value);
    value = apply_fill<Mode>(value, mask, fill);
    std::memcpy(window, &value, sizeof value);
    start = stop;
    next_start += step;
    row_bit += step_row_bits;
  } while (start < end);
}

// An x-major walk of any rows, a row at a time with the span fill. With the
// Bresenham error e at its first step (0 <= e < 2 major), the first row
// holds ceil((2 major - e) / (2 minor)) of its steps; after that, with
// 2 major = Q 2 minor + R, each row holds Q steps, or Q + 1 when the error
// at its first step is below R, and the error moves by the difference.
template <int Bits>
void walk_rows_any(const SolidWalk& walk) {
  const int64_t increment = 2 * walk.minor, limit = 2 * walk.major;
  const int64_t q = limit / increment, r = limit % increment;
  // The error of the first step: 2 minor first + major - 2 major m0.
  const int64_t error0 = 2 * walk.minor * walk.first + walk.major - limit * walk.m0;
  int64_t run = (limit - error0 + increment - 1) / increment;
  int64_t error = error0 + run * increment - limit;
  std::size_t row = walk.row;
  int64_t x = walk.x, left = walk.count;
  for (;;) {
    run = std::min(run, left);
    const int64_t first = walk.forward ? x : x - run + 1;
    kernel_fill_row(walk.pixels + row, Bits, static_cast<int>(first), static_cast<int>(first + run - 1), walk.fill);
    left -= run;
    if (left == 0) return;
    x = walk.forward ? x + run : x - run;
    row += walk.step_row;
    const bool longer = error < r;
    run = q + longer;
    error += (longer ? increment : 0) - r;
  }
}

template <int Bits, FillMode Mode>
void walk_rows_short_mode(const SolidWalk& walk) {
  if (walk.forward) walk_rows_short<Bits, Mode, true>(walk);
  else walk_rows_short<Bits, Mode, false>(walk);
}

template <int Bits>
void walk_solid_rows(const SolidWalk& walk) {
  if (walk.minor == 0) {
    // A single row.
    const int64_t x = walk.x, last = walk.forward ? x + walk.count - 1 : x - walk.count + 1;
    kernel_fill_row(walk.pixels + walk.row, Bits, static_cast<int>(std::min(x, last)),
                    static_cast<int>(std::max(x, last)), walk.fill);
    return;
  }
  // The rows lie between the first step's and the one count - 1 rows on;
  // the window of the lowest must end in the raster.
  const std::size_t lowest =
      walk.step_row == walk.row_bytes ? walk.row + static_cast<std::size_t>(walk.count - 1) * walk.row_bytes : walk.row;
  if (2 * walk.minor < SHORT_DIVISOR_LIMIT && walk.major <= walk.minor * (WINDOW_BITS / Bits) &&
      lowest + walk.row_bytes + 7 <= walk.raster_bytes) {
    return with_fill_mode(walk.fill, [&](auto mode) { walk_rows_short_mode<Bits, decltype(mode)::value>(walk); });
  }
  walk_rows_any<Bits>(walk);
}

// A y-major walk, a step at a time: the column of each step is the whole
// part of one fixed-point number, x + floor(f) going right and
// x - floor(f) = floor(x + 1 - 2^-40 - f) going left, for the minor offset
// f of the step (from the first step's) in units of 2^-40. Plain form:
//   for each step i from first on: set (x0 + sx m(i), y0 + sy i).
template <int Bits, FillMode Mode>
void walk_columns(const SolidWalk& walk, uint64_t offset, uint64_t slope) {
  constexpr unsigned top = 0xFFu & (0xFFu << (8 - Bits));  // the first pixel of a byte
  uint64_t column = (static_cast<uint64_t>(walk.x) << FIXED_SHIFT) + (walk.forward ? offset : FIXED_ONE - 1 - offset);
  const uint64_t step = walk.forward ? slope : uint64_t{0} - slope;
  uint8_t* const pixels = walk.pixels;
  const std::size_t step_row = walk.step_row;
  std::size_t row = walk.row;
  for (int64_t n = walk.count; n > 0; --n) {
    const unsigned bit = static_cast<unsigned>(column >> FIXED_SHIFT) * Bits;
    uint8_t* const byte = pixels + row + (bit >> 3);
    if constexpr (Bits == 8) *byte = walk.fill;
    else *byte = apply_fill<Mode, uint8_t>(*byte, static_cast<uint8_t>(top >> (bit & 7)), walk.fill);
    column += step;
    row += step_row;
  }
}

template <int Bits>
void walk_solid_columns(const SolidWalk& walk) {
  // The minor offset of the first step, f = N / (2 major) - m0 for
  // N = 2 minor first + major, and its growth a step.
  uint64_t offset = 0, slope = 0;
  if (2 * walk.major < SHORT_DIVISOR_LIMIT) {
    const uint64_t reciprocal = RECIPROCALS.of[2 * walk.major];
    slope = static_cast<uint64_t>(2 * walk.minor) * reciprocal;
    offset = static_cast<uint64_t>(2 * walk.minor * walk.first + walk.major) * reciprocal;
  } else {
    slope = ((static_cast<uint64_t>(walk.minor) << FIXED_SHIFT) + static_cast<uint64_t>(walk.major) - 1) /
            static_cast<uint64_t>(walk.major);
    offset = static_cast<uint64_t>(walk.first) * slope + FIXED_ONE / 2;
  }
  offset -= static_cast<uint64_t>(walk.m0) << FIXED_SHIFT;
  with_fill_mode(walk.fill, [&](auto mode) { walk_columns<Bits, decltype(mode)::value>(walk, offset, slope); });
}

// Every step left of the walk, solid or run by run of the pen's style.
template <int Bits, bool XMajor>
void walk_steps(Walk* walk, const StrokePen& pen) {
  if (!pen.style || pen.style->run_count == 0) {
    walk_run<Bits, XMajor>(walk, walk->count, kernel_fill_byte(pen.color, Bits));
    return;
  }
  RunCursor cursor;
  cursor.style = pen.style;
  cursor.pen_color = pen.color;
  cursor_start(&cursor, walk->position);
  while (walk->count > 0) {
    const int64_t run = std::min<int64_t>(walk->count, cursor.left);
    walk_run<Bits, XMajor>(walk, run, kernel_fill_byte(cursor_color(cursor), Bits));
    cursor_advance(&cursor, run);
  }
}

// The walk for each depth (1, 2, 4, 8 bits) and major axis (y, x).
using WalkSteps = void (*)(Walk*, const StrokePen&);
constexpr WalkSteps WALK_STEPS[4][2] = {
    {walk_steps<1, false>, walk_steps<1, true>},
    {walk_steps<2, false>, walk_steps<2, true>},
    {walk_steps<4, false>, walk_steps<4, true>},
    {walk_steps<8, false>, walk_steps<8, true>},
};
using WalkSolid = void (*)(const SolidWalk&);
constexpr WalkSolid WALK_SOLID[4][2] = {
    {walk_solid_columns<1>, walk_solid_rows<1>},
    {walk_solid_columns<2>, walk_solid_rows<2>},
    {walk_solid_columns<4>, walk_solid_rows<4>},
    {walk_solid_columns<8>, walk_solid_rows<8>},
};

// 0, 1, 2, 3 for 1, 2, 4, 8 bits a pixel.
int depth_index(int bits_per_pixel) { return __builtin_ctz(static_cast<unsigned>(bits_per_pixel)); }

// A one-pixel segment from page pixel (x0, y0) to page pixel (x1, y1) whose
// steps from `first` on are set; step `first` takes the pattern position
// `base`.
struct PixelSegment {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int first = 0;
  int64_t base = 0;
};

// Sets the steps i = first..n of the walk of `s` that lie in the clipping
// rectangle; step i takes the style colour at path position
// base + i - first.
void walk_line(const PixelSegment& s, const StrokePen& pen) {
  if (k.clip_x1 > k.clip_x2 || k.clip_y1 > k.clip_y2) return;
  const int64_t dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool x_major = adx >= ady;
  const int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;

  Wide i_lo = 0, i_hi = 0;
  int64_t m0 = 0;
  // Offsets from the clipping rectangle's first column and row, unsigned,
  // so that one comparison finds both sides.
  const uint64_t clip_width = static_cast<uint64_t>(k.clip_x2 - k.clip_x1);
  const uint64_t clip_height = static_cast<uint64_t>(k.clip_y2 - k.clip_y1);
  const bool outside = (static_cast<uint64_t>(s.x0 - k.clip_x1) > clip_width) |
                       (static_cast<uint64_t>(s.x1 - k.clip_x1) > clip_width) |
                       (static_cast<uint64_t>(s.y0 - k.clip_y1) > clip_height) |
                       (static_cast<uint64_t>(s.y1 - k.clip_y1) > clip_height);
  if (!outside) {
    // Both ends inside the clipping rectangle, so every step is: the bounds
    // below come to first..major, and the numbers are small enough for 64
    // bits (the most common case, without the wide divisions).
    if (s.first > major) return;
    i_lo = s.first;
    i_hi = major;
    // The first step is 0 or 1, and m(1) = 1 exactly when 2 minor >= major.
    m0 = s.first && 2 * minor >= major ? 1 : 0;
  } else {
    const int64_t major0 = x_major ? s.x0 : s.y0, minor0 = x_major ? s.y0 : s.x0;
    const int major_sign = x_major ? sx : sy, minor_sign = x_major ? sy : sx;
    const int64_t major_lo = x_major ? k.clip_x1 : k.clip_y1, major_hi = x_major ? k.clip_x2 : k.clip_y2;
    const int64_t minor_lo = x_major ? k.clip_y1 : k.clip_x1, minor_hi = x_major ? k.clip_y2 : k.clip_x2;
    // Steps whose major coordinate is inside. A segment within one pixel
    // (major 0) has the single step 0.
    i_lo = major_sign > 0 ? major_lo - major0 : major0 - major_hi;
    i_hi = major_sign > 0 ? major_hi - major0 : major0 - major_lo;
    i_lo = std::max<Wide>(i_lo, s.first);
    i_hi = std::min<Wide>(i_hi, major);
    // Steps whose minor offset m(i) = floor((2 minor i + major) / (2 major)) is inside.
    const int64_t m_lo = minor_sign > 0 ? minor_lo - minor0 : minor0 - minor_hi;
    const int64_t m_hi = minor_sign > 0 ? minor_hi - minor0 : minor0 - minor_lo;
    if (minor == 0) {
      if (m_lo > 0 || m_hi < 0) return;
    } else {
      const Wide twice_major = 2 * static_cast<Wide>(major), twice_minor = 2 * static_cast<Wide>(minor);
      i_lo = std::max<Wide>(i_lo, ceil_div(twice_major * m_lo - major, twice_minor));
      i_hi = std::min<Wide>(i_hi, ceil_div(twice_major * (m_hi + 1) - major, twice_minor) - 1);
    }
    if (i_lo > i_hi) return;
    const Wide numerator = 2 * static_cast<Wide>(minor) * i_lo + major;
    m0 = major > 0 ? static_cast<int64_t>(floor_div(numerator, 2 * static_cast<Wide>(major))) : 0;
  }
  // From here on every number is within the walk's 64 bits.
  const int64_t first_step = static_cast<int64_t>(i_lo);
  const int64_t count = static_cast<int64_t>(i_hi - i_lo) + 1;
  const int64_t x = s.x0 + sx * (x_major ? first_step : m0);
  const int64_t y = s.y0 + sy * (x_major ? m0 : first_step);
  const std::size_t row_bytes = k.raster.row_bytes;
  const std::size_t row = static_cast<std::size_t>(y - k.origin_y) * row_bytes;
  const std::size_t step_row = sy > 0 ? row_bytes : std::size_t(0) - row_bytes;
  const int depth = depth_index(k.raster.bits_per_pixel);
  if ((!pen.style || pen.style->run_count == 0) && major <= FIXED_MAJOR_LIMIT) {
    const SolidWalk solid{
        .pixels = k.raster.pixels,
        .row_bytes = row_bytes,
        .raster_bytes = row_bytes * static_cast<std::size_t>(k.raster.height),
        .row = row,
        .x = static_cast<unsigned>(x - k.origin_x),
        .step_row = step_row,
        .forward = sx > 0,
        .first = first_step,
        .count = count,
        .m0 = m0,
        .major = major,
        .minor = minor,
        .fill = kernel_fill_byte(pen.color, k.raster.bits_per_pixel),
    };
    WALK_SOLID[depth][x_major](solid);
    return;
  }
  Walk walk;
  walk.pixels = k.raster.pixels;
  walk.row = row;
  walk.x = static_cast<unsigned>(x - k.origin_x);
  walk.error = static_cast<int64_t>(2 * static_cast<Wide>(minor) * first_step + major - 2 * static_cast<Wide>(major) * m0);
  walk.increment = 2 * minor;
  walk.limit = 2 * major;
  walk.step_x = static_cast<unsigned>(sx);
  walk.step_row = step_row;
  walk.count = count;
  walk.position = s.base + first_step - s.first;
  WALK_STEPS[depth][x_major](&walk, pen);
}

// Ends a segment: the next one continues the path from the new point.
void advance_point(double u, double v) {
  k.point_u = u;
  k.point_v = v;
  k.point_valid = 1;
  k.path_open = 1;
}

// Strokes from the current point to (u, v) with the current pen and makes
// (u, v) the current point.
void move_to_device(double u, double v);

void line_to_device(double u, double v) {
  if (!k.point_valid) return move_to_device(u, v);
  double u0 = k.point_u, v0 = k.point_v, u1 = u, v1 = v;
  kernel_clamp_to_range(&u0, &v0);
  kernel_clamp_to_range(&u1, &v1);
  kernel_stroke(DeviceSegment{u0, v0, u1, v1}, kernel_current_pen(), &k.phase, k.path_open);
  advance_point(u, v);
}

void move_to_device(double u, double v) {
  k.point_u = u;
  k.point_v = v;
  k.point_valid = 1;
  k.path_open = 0;
  k.phase = 0.0;
}

// A position that is not finite leaves no current point: the next segment
// starts afresh from wherever the one after it goes.
void lose_point() {
  k.point_valid = 0;
  k.path_open = 0;
  k.phase = 0.0;
}

}  // namespace

StrokePen kernel_current_pen() {
  StrokePen pen;
  pen.width = k.width;
  pen.style = &k.styles[k.style];
  pen.color = k.color;
  return pen;
}

double kernel_line_at(double a0, double b0, double a1, double b1, double a) {
  const Quad t = (static_cast<Quad>(a) - a0) / (static_cast<Quad>(a1) - a0);
  return static_cast<double>(b0 + t * (static_cast<Quad>(b1) - b0));
}

namespace {

// floor(value) for |value| <= KERNEL_WALK_LIMIT: the truncation, one less
// for a negative value with a fraction. (std::floor is a call into the
// maths library on the baseline x86-64 target, and a one-pixel stroke takes
// five.) A value this large has no fraction, so the truncation is exact.
int64_t floor_near(double value) {
  const int64_t truncated = static_cast<int64_t>(value);
  return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
}

// The pattern position after a one-pixel segment of `steps` steps whose
// first step set is `first` (0 or 1), starting from `base`: (base + steps +
// 1 - first) mod wrap. Within one period, which is every solid path and
// every short dash, a subtraction stands for both divisions.
int64_t path_position(int64_t base, int64_t steps, int first, int64_t wrap) {
  if (base >= 0 && base < wrap && steps < wrap) {
    const int64_t position = base + steps + 1 - first;
    return position >= wrap ? position - wrap : position;
  }
  return (base + steps % wrap + 1 - first) % wrap;
}

// The longer side of the segment in pixels, modulo `wrap`, without
// overflow however far apart its ends lie.
double steps_modulo(const DeviceSegment& s, double wrap) {
  const double half = std::max(std::fabs(s.u1 * 0.5 - s.u0 * 0.5), std::fabs(s.v1 * 0.5 - s.v0 * 0.5));
  return std::fmod(2.0 * std::fmod(half, wrap), wrap);
}

// A one-pixel segment with an end beyond 64-bit integers: the same walk
// with integers of any size.
void stroke_far(const DeviceSegment& segment, const StrokePen& pen, double* phase, int continues, int64_t wrap) {
  FarWalk far;
  far.x0 = std::floor(segment.u0);
  far.y0 = std::floor(segment.v0);
  far.x1 = std::floor(segment.u1);
  far.y1 = std::floor(segment.v1);
  far.first = continues ? 1 : 0;
  far.wrap = wrap;
  far.base = static_cast<int64_t>(std::floor(*phase)) % wrap;
  const int64_t steps = kernel_walk_far(far, pen);
  *phase = static_cast<double>((far.base + steps + 1 - far.first + wrap) % wrap);
}

// A wide pen: the part kept starts where the whole segment's pattern has
// got to, and the path goes on by the whole segment's length.
void stroke_wide(const DeviceSegment& segment, const StrokePen& pen, double* phase, int64_t wrap) {
  DeviceSegment cut = segment;
  if (cut_segment(&cut, KERNEL_COORDINATE_LIMIT) && k.raster.pixels) {
    const double skipped = steps_modulo(DeviceSegment{segment.u0, segment.v0, cut.u0, cut.v0}, wrap);
    const double steps = std::max(std::fabs(cut.u1 - cut.u0), std::fabs(cut.v1 - cut.v0));
    kernel_wide_segment(cut, pen, std::fmod(*phase + skipped, static_cast<double>(wrap)), steps);
  }
  *phase = std::fmod(*phase + steps_modulo(segment, wrap), static_cast<double>(wrap));
}

}  // namespace

void kernel_stroke(const DeviceSegment& segment, const StrokePen& pen, double* phase, int continues) {
  const LineStyle* style = pen.style && pen.style->run_count > 0 ? pen.style : nullptr;
  // The position only matters modulo the period of a style; a solid path
  // keeps it modulo 2^40 pixels, so that it stays a whole number a style
  // taken up on the way can continue from.
  const int64_t wrap = style ? style->period : int64_t(1) << 40;
  // Positions within the walk limit are finite; the test for it comes
  // first, as nearly every one-pixel segment passes it.
  const bool near = std::fabs(segment.u0) <= KERNEL_WALK_LIMIT && std::fabs(segment.v0) <= KERNEL_WALK_LIMIT &&
                    std::fabs(segment.u1) <= KERNEL_WALK_LIMIT && std::fabs(segment.v1) <= KERNEL_WALK_LIMIT;
  if (!near && (!std::isfinite(segment.u0) || !std::isfinite(segment.v0) || !std::isfinite(segment.u1) ||
                !std::isfinite(segment.v1)))
    return;
  if (pen.width > 1) return stroke_wide(segment, pen, phase, wrap);
  if (!near) return stroke_far(segment, pen, phase, continues, wrap);
  PixelSegment pixels;
  pixels.x0 = floor_near(segment.u0);
  pixels.y0 = floor_near(segment.v0);
  pixels.x1 = floor_near(segment.u1);
  pixels.y1 = floor_near(segment.v1);
  pixels.first = continues ? 1 : 0;
  pixels.base = std::fabs(*phase) <= KERNEL_WALK_LIMIT ? floor_near(*phase) : static_cast<int64_t>(std::floor(*phase));
  if (k.raster.pixels) walk_line(pixels, pen);
  // The steps of the walk, exactly, modulo the wrap.
  const int64_t steps = std::max(std::abs(pixels.x1 - pixels.x0), std::abs(pixels.y1 - pixels.y0));
  *phase = static_cast<double>(path_position(pixels.base, steps, pixels.first, wrap));
}

void kernel_stroke_segment(const DeviceSegment& segment, int color) {
  StrokePen pen;
  pen.color = color;
  double phase = 0.0;
  kernel_stroke(segment, pen, &phase, 0);
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

namespace {

void move_to_point(double x, double y) {
  double u, v;
  if (!kernel_to_device(x, y, &u, &v)) return lose_point();
  move_to_device(u, v);
}

void line_to_point(double x, double y) {
  double u, v;
  if (!kernel_to_device(x, y, &u, &v)) return lose_point();
  line_to_device(u, v);
}

}  // namespace

void gk_move_abs(double x, double y) {
  kernel_trace_call(GK_OP_MOVE_ABS, 2, x, y);
  move_to_point(x, y);
}

void gk_line_abs(double x, double y) {
  kernel_trace_call(GK_OP_LINE_ABS, 2, x, y);
  line_to_point(x, y);
}

void gk_polyline_abs(const float* x, const float* y, int n) {
  if (n < 0 || (n > 0 && (!x || !y))) {
    kernel_latch_error(GK_OP_POLYLINE_ABS, GK_ERR_PARAMETER);
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (i == 0) move_to_point(x[0], y[0]);
    else line_to_point(x[i], y[i]);
  }
}

void gk_polyline_rel(const float* dx, const float* dy, int n) {
  if (n < 0 || (n > 0 && (!dx || !dy))) {
    kernel_latch_error(GK_OP_POLYLINE_REL, GK_ERR_PARAMETER);
    return;
  }
  for (int i = 0; i < n; ++i) {
    double du, dv;
    if (!k.point_valid || !kernel_step_to_device(dx[i], dy[i], &du, &dv)) {
      lose_point();
      continue;
    }
    double u = k.point_u + du, v = k.point_v + dv;
    if (!k.world_mode) {
      u = std::floor(u) + 0.5;
      v = std::floor(v) + 0.5;
      u = std::clamp(u, -KERNEL_COORDINATE_LIMIT, KERNEL_COORDINATE_LIMIT);
      v = std::clamp(v, -KERNEL_COORDINATE_LIMIT, KERNEL_COORDINATE_LIMIT);
    }
    if (!std::isfinite(u) || !std::isfinite(v)) {
      lose_point();
      continue;
    }
    line_to_device(u, v);
  }
}
