// kernel_pen.cpp: the round pen: wide segments and thick dots. A pen of
// width w paints every pixel whose centre lies within w/2 of the stroke, as
// a plotter pen would; each pixel is decided from the stroke's own end
// points, so strips and whole pages agree.

#include <algorithm>
#include <cmath>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// Paints columns a..b of row j of a styled wide segment. Each pixel takes
// the style colour at path position phase + t x steps, t the projection of
// its centre onto the segment clamped to 0..1. That position is monotone
// along the row, so the row splits into spans of one run each: the end of a
// span is found by evaluating the very same position at a few columns
// (a guess from the slope, then galloping and halving), and every pixel gets
// the colour the pixel-by-pixel rule would give it.
void styled_row(const StrokePen& pen, int j, int a, int b, double u0, double v0, double du,
                double dv, double length2, double phase, double steps) {
  const LineStyle& style = *pen.style;
  const double y = j + 0.5;
  auto position = [&](int i) {
    double t = length2 > 0.0 ? ((i + 0.5 - u0) * du + (y - v0) * dv) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return phase + t * steps;
  };
  // Whether the position changes along the row, which way, and by how much
  // from one column to the next before clamping (for the guesses only).
  const bool moving = length2 > 0.0 && du != 0.0 && steps != 0.0;
  const bool forward = du > 0.0;
  const double slope = moving ? du * steps / length2 : 0.0;
  int i = a;
  // The column whose position was worked out last, and that position.
  int known = a - 1;
  double known_position = 0.0;
  // The run of the current span; positions lo <= p < hi lie in this
  // occurrence of it.
  int run = 0;
  double lo = 0.0, hi = 0.0;
  int located = 0;
  while (i <= b) {
    const double here = known == i ? known_position : position(i);
    // The column after a span mostly lies in the neighbouring run.
    int found = 0;
    if (located) {
      const int next = forward ? (run + 1) % style.run_count
                               : (run + style.run_count - 1) % style.run_count;
      const double length = style.runs[next].length;
      const double next_lo = forward ? hi : lo - length;
      if (here >= next_lo && here < next_lo + length) {
        run = next;
        lo = next_lo;
        hi = next_lo + length;
        found = 1;
      }
    }
    if (!found) {
      const double whole = std::floor(here);
      // The remainder of a whole number, exact either way; the integer one
      // is the cheaper.
      double q = std::fabs(whole) < 2e9 ? static_cast<double>(static_cast<int>(whole) % style.period)
                                        : std::fmod(whole, static_cast<double>(style.period));
      if (q < 0.0) q += style.period;
      run = 0;
      double start = 0.0;  // of the run within the period
      while (run < style.run_count - 1 && q >= start + style.runs[run].length) {
        start += style.runs[run].length;
        ++run;
      }
      const double end = run == style.run_count - 1 ? style.period : start + style.runs[run].length;
      lo = whole - (q - start);
      hi = whole + (end - q);
      located = 1;
    }
    auto inside = [&](int x) {
      known = x;
      known_position = position(x);
      return known_position >= lo && known_position < hi;
    };
    int last = i;     // known inside
    int out = b + 1;  // known outside (or past the row)
    if (moving && i < b) {
      const double reach = forward ? (hi - here) / slope : (here - lo) / -slope;
      double guess = std::ceil(reach) - 1.0;
      if (!(guess > 0.0)) guess = 0.0;
      if (guess > b - i) guess = b - i;
      const int g = i + static_cast<int>(guess);
      if (g > i) {
        if (inside(g)) {
          last = g;
        } else {
          // Rounding may put the run's end one column short of the guess.
          out = g;
          if (g - 1 > i && inside(g - 1)) last = g - 1;
        }
      }
      for (int step = 1; last + step < out; step *= 2) {
        if (inside(last + step)) {
          last += step;
        } else {
          out = last + step;
          break;
        }
      }
      while (out - last > 1) {
        const int mid = last + (out - last) / 2;
        if (inside(mid)) last = mid;
        else out = mid;
      }
    } else {
      last = b;
    }
    kernel_fill_span(j, i, last, kernel_run_color(style.runs[run], pen.color));
    i = last + 1;
  }
}

// Narrows [lo, hi] to the x with a x + b in [low, high]; 0 when empty.
int narrow(double a, double b, double low, double high, double* lo, double* hi) {
  if (a == 0.0) return b >= low && b <= high;
  double x1 = (low - b) / a, x2 = (high - b) / a;
  if (x1 > x2) std::swap(x1, x2);
  *lo = std::max(*lo, x1);
  *hi = std::min(*hi, x2);
  return *lo <= *hi;
}

// Widens [left, right] by the chord of the disc of radius r around (cu, cv)
// on the row through y.
void widen_by_disc(double cu, double cv, double r, double y, double* left, double* right) {
  const double dy = y - cv;
  if (dy * dy > r * r) return;
  const double h = std::sqrt(r * r - dy * dy);
  *left = std::min(*left, cu - h);
  *right = std::max(*right, cu + h);
}

// The rows of the clipping rectangle that may hold centres within r of the
// span lo..hi of v.
void row_range(double lo, double hi, double r, int* first, int* last) {
  const double top = std::ceil(lo - r - 0.5), bottom = std::floor(hi + r - 0.5);
  *first = top < k.clip_y1 ? k.clip_y1 : top > k.clip_y2 ? k.clip_y2 + 1 : static_cast<int>(top);
  *last = bottom > k.clip_y2 ? k.clip_y2 : bottom < k.clip_y1 ? k.clip_y1 - 1 : static_cast<int>(bottom);
}

// Columns of the clipping rectangle whose centres lie in [left, right].
int column_range(double left, double right, int* first, int* last) {
  const double a = std::ceil(left - 0.5), b = std::floor(right - 0.5);
  if (a > k.clip_x2 || b < k.clip_x1 || a > b) return 0;
  *first = a < k.clip_x1 ? k.clip_x1 : static_cast<int>(a);
  *last = b > k.clip_x2 ? k.clip_x2 : static_cast<int>(b);
  return 1;
}

}  // namespace

void kernel_pen_dot(double u, double v, int width, int color) {
  if (!k.raster.pixels || !std::isfinite(u) || !std::isfinite(v)) return;
  if (width <= 1) {
    const double x = std::floor(u), y = std::floor(v);
    if (x >= k.clip_x1 && x <= k.clip_x2 && y >= k.clip_y1 && y <= k.clip_y2)
      kernel_put_pixel(static_cast<int>(x), static_cast<int>(y), color);
    return;
  }
  const double r = width * 0.5;
  int first, last;
  row_range(v, v, r, &first, &last);
  for (int j = first; j <= last; ++j) {
    double left = INFINITY, right = -INFINITY;
    widen_by_disc(u, v, r, j + 0.5, &left, &right);
    int a, b;
    if (left <= right && column_range(left, right, &a, &b)) kernel_fill_span(j, a, b, color);
  }
}

void kernel_wide_segment(double u0, double v0, double u1, double v1, const StrokePen& pen,
                         double phase, double steps) {
  const double r = pen.width * 0.5;
  const double du = u1 - u0, dv = v1 - v0;
  const double length2 = du * du + dv * dv;
  const double reach = r * std::sqrt(length2);
  const bool styled = pen.style && pen.style->run_count > 0;
  int first, last;
  row_range(std::min(v0, v1), std::max(v0, v1), r, &first, &last);
  for (int j = first; j <= last; ++j) {
    const double y = j + 0.5;
    double left = INFINITY, right = -INFINITY;
    widen_by_disc(u0, v0, r, y, &left, &right);
    widen_by_disc(u1, v1, r, y, &left, &right);
    if (length2 > 0.0) {
      // The band swept by the pen's diameter: 0 <= (p - P0).d <= |d|^2 and
      // |(p - P0) x d| <= r |d|, both linear in x along the row.
      double lo = -INFINITY, hi = INFINITY;
      const double ry = y - v0;
      if (narrow(du, ry * dv - u0 * du, 0.0, length2, &lo, &hi) &&
          narrow(dv, -u0 * dv - ry * du, -reach, reach, &lo, &hi)) {
        left = std::min(left, lo);
        right = std::max(right, hi);
      }
    }
    int a, b;
    if (!(left <= right) || !column_range(left, right, &a, &b)) continue;
    if (!styled) {
      kernel_fill_span(j, a, b, pen.color);
      continue;
    }
    styled_row(pen, j, a, b, u0, v0, du, dv, length2, phase, steps);
  }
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
