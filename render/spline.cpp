// spline.cpp: smooth curves as interpolating cubic splines, flattened by
// midpoint subdivision, in world coordinates while a piece crosses the
// window and in integer pixels once it lies inside.
#include <cmath>
#include <cstdint>

#include "render/internal.h"
#include "render/render.h"

SplineEngine spline_engine;

namespace {

SplineEngine& e = spline_engine;

int window_code(double x, double y) {
  const Point p{static_cast<float>(x), static_cast<float>(y)};
  return outcode(p, e.window[0], e.window[1], e.window[2], e.window[3]);
}

// A piece of the pixel subdivision: its end points a and b and the second
// differences d0 and d1 at its ends, in half pixels of the page (wide
// integers: a large page's differences do not fit 16 bits).
struct PixelPiece {
  int64_t ax, ay, bx, by;
  int64_t d0x, d0y, d1x, d1y;
};

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// The world position of a page pixel's centre under the pass's mapping.
// Raster pixels are page pixels less the band's offset.
void page_pixel_world(int64_t px, int64_t py, double* x, double* y) {
  int column = 0, row = 0;
  render_band_offset(&column, &row);
  gk_device_to_world(static_cast<int>(px - column), static_cast<int>(py - row), x, y);
}

void move_to_page_pixel(int64_t px, int64_t py) {
  double x = 0, y = 0;
  page_pixel_world(px, py, &x, &y);
  gk_move_abs(x, y);
}

// The pixels are reached in world mode through their centres, so that the
// kernel clips them exactly to the raster (device mode would press points
// outside a strip onto its edge).
void line_to_page_pixel(int64_t px, int64_t py) {
  double x = 0, y = 0;
  page_pixel_world(px, py, &x, &y);
  gk_line_abs(x, y);
}

void pixel_subdivide(PixelPiece piece, int depth) {
  if (depth <= 0 || (magnitude(piece.d0x) < 4 && magnitude(piece.d0y) < 4 &&
                     magnitude(piece.d1x) < 4 && magnitude(piece.d1y) < 4)) {
    line_to_page_pixel(piece.bx >> 1, piece.by >> 1);
    return;
  }
  --depth;
  const int64_t mx = (piece.d0x + piece.d1x) / 8, my = (piece.d0y + piece.d1y) / 8;
  const int64_t cx = (piece.ax + piece.bx) / 2 - mx, cy = (piece.ay + piece.by) / 2 - my;
  const int64_t d0x = piece.d0x / 4, d0y = piece.d0y / 4;
  const int64_t d1x = piece.d1x / 4, d1y = piece.d1y / 4;
  pixel_subdivide(PixelPiece{piece.ax, piece.ay, cx, cy, d0x, d0y, mx, my}, depth);
  pixel_subdivide(PixelPiece{cx, cy, piece.bx, piece.by, mx, my, d1x, d1y}, depth);
}

void chord(double x0, double y0, double x3, double y3, int clipped) {
  if (!clipped) {
    e.move_to(x0, y0);
    e.line_to(x3, y3);
    return;
  }
  Point p1{static_cast<float>(x0), static_cast<float>(y0)};
  Point p2{static_cast<float>(x3), static_cast<float>(y3)};
  if (clip_line(&p1, &p2, e.window[0], e.window[1], e.window[2], e.window[3])) {
    e.move_to(p1.x, p1.y);
    e.line_to(p2.x, p2.y);
  }
}

}  // namespace

void reset_spline_engine() { spline_engine = SplineEngine{}; }

void spline_line_to(double x, double y) {
  gk_line_abs(static_cast<float>(x), static_cast<float>(y));
}

void spline_move_to(double x, double y) {
  gk_move_abs(static_cast<float>(x), static_cast<float>(y));
}

void spline_setup(int mode, SplinePointFunction line_to, SplinePointFunction move_to,
                  double xmin, double ymin, double xmax, double ymax, int x1, int y1, int x2,
                  int y2) {
  e.mode = static_cast<int16_t>(mode);
  e.line_to = line_to;
  e.move_to = move_to;
  e.window[0] = xmin;
  e.window[1] = ymin;
  e.window[2] = xmax;
  e.window[3] = ymax;
  e.device_rect[0] = x1;
  e.device_rect[1] = y1;
  e.device_rect[2] = x2;
  e.device_rect[3] = y2;
  if (mode == 2) {
    e.depth = 3;
    e.tolerance = (xmax - xmin) / 512.0;
  }
}

void draw_spline(const CurveData* curve) {
  if (e.mode == 0) return;
  if (((curve->flags & CURVE_SPLINE_KIND) >> CURVE_SPLINE_SHIFT) != 0) return;
  const int n = curve->count;
  const Point* p = curve->points;
  if (n < 2 || p == nullptr) return;
  if (n == 2) {
    chord(p[0].x, p[0].y, p[1].x, p[1].y, 1);
    return;
  }
  // Point i as doubles; the tangents are half the chord of the neighbours.
  auto x = [p](int i) { return static_cast<double>(p[i].x); };
  auto y = [p](int i) { return static_cast<double>(p[i].y); };
  if (curve->flags & CURVE_CLOSED) {
    for (int i = -1; i <= n - 2; ++i) {
      const int q0 = (i + n) % n, q1 = (i + 1) % n, q2 = (i + 2) % n, q3 = (i + 3) % n;
      spline_hermite_segment(x(q1), y(q1), (x(q2) - x(q0)) / 2, (y(q2) - y(q0)) / 2, x(q2),
                             y(q2), (x(q3) - x(q1)) / 2, (y(q3) - y(q1)) / 2);
    }
    return;
  }
  spline_hermite_segment(x(0), y(0), (4 * x(1) - 3 * x(0) - x(2)) / 2,
                         (4 * y(1) - 3 * y(0) - y(2)) / 2, x(1), y(1), (x(2) - x(0)) / 2,
                         (y(2) - y(0)) / 2);
  for (int i = 0; i <= n - 4; ++i) {
    spline_hermite_segment(x(i + 1), y(i + 1), (x(i + 2) - x(i)) / 2, (y(i + 2) - y(i)) / 2,
                           x(i + 2), y(i + 2), (x(i + 3) - x(i + 1)) / 2,
                           (y(i + 3) - y(i + 1)) / 2);
  }
  spline_hermite_segment(x(n - 2), y(n - 2), (x(n - 1) - x(n - 3)) / 2,
                         (y(n - 1) - y(n - 3)) / 2, x(n - 1), y(n - 1),
                         (3 * x(n - 1) - 4 * x(n - 2) + x(n - 3)) / 2,
                         (3 * y(n - 1) - 4 * y(n - 2) + y(n - 3)) / 2);
}

void spline_hermite_segment(double x1, double y1, double tx1, double ty1, double x2, double y2,
                            double tx2, double ty2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      !std::isfinite(tx1) || !std::isfinite(ty1) || !std::isfinite(tx2) ||
      !std::isfinite(ty2)) {
    return;
  }
  const double w = 20.0 * (e.window[2] - e.window[0]);
  if (std::fabs(x2 - x1) > w || std::fabs(y2 - y1) > w) return;
  const double length = hypotenuse(x2 - x1, y2 - y1);
  if (length < e.tolerance) return;
  // Tangents longer than the tolerance take the span's length.
  const double l1 = hypotenuse(tx1, ty1), l2 = hypotenuse(tx2, ty2);
  if (l1 > e.tolerance) {
    tx1 = tx1 * length / l1;
    ty1 = ty1 * length / l1;
  }
  if (l2 > e.tolerance) {
    tx2 = tx2 * length / l2;
    ty2 = ty2 * length / l2;
  }
  bezier_subdivide(x1, y1, x1 + tx1 / 3, y1 + ty1 / 3, x2 - tx2 / 3, y2 - ty2 / 3, x2, y2,
                   e.depth, 1);
}

void bezier_subdivide(double x0, double y0, double x1, double y1, double x2, double y2,
                      double x3, double y3, int depth, int clip) {
  int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  if (clip != 0) {
    c0 = window_code(x0, y0);
    c1 = window_code(x1, y1);
    c2 = window_code(x2, y2);
    c3 = window_code(x3, y3);
    clip = c0 | c1 | c2 | c3;
  }
  if (depth <= 0) {
    chord(x0, y0, x3, y3, clip != 0);
    return;
  }
  // Every pair of control points outside on a common side: the hull, and so
  // the piece, lies outside.
  if (clip != 0 && (c0 & c1) && (c0 & c2) && (c0 & c3) && (c1 & c2) && (c1 & c3) && (c2 & c3)) {
    return;
  }
  if (clip == 0) {
    bezier_device(x0, y0, x1, y1, x2, y2, x3, y3, depth);
    return;
  }
  const double mx = (x0 + 3 * x1 + 3 * x2 + x3) / 8, my = (y0 + 3 * y1 + 3 * y2 + y3) / 8;
  bezier_subdivide(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2, (x0 + 2 * x1 + x2) / 4,
                   (y0 + 2 * y1 + y2) / 4, mx, my, depth - 1, clip);
  bezier_subdivide(mx, my, (x1 + 2 * x2 + x3) / 4, (y1 + 2 * y2 + y3) / 4, (x2 + x3) / 2,
                   (y2 + y3) / 2, x3, y3, depth - 1, clip);
}

void bezier_device(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                   double y3, int depth) {
  // The control points in half pixels of the page, from their exact
  // positions: the integer steps below (which truncate toward zero) then
  // give the same pixels in every strip, and the curve keeps half a pixel
  // of precision instead of starting from the pixels that hold its points.
  const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
  int64_t qx[4], qy[4];
  for (int i = 0; i < 4; ++i) {
    double u = 0, v = 0;
    render_page_position(static_cast<float>(xs[i]), static_cast<float>(ys[i]), &u, &v);
    u = std::floor(2 * u);
    v = std::floor(2 * v);
    if (!(std::fabs(u) < 1e15 && std::fabs(v) < 1e15)) return;
    qx[i] = static_cast<int64_t>(u);
    qy[i] = static_cast<int64_t>(v);
  }
  e.pixel_depth = static_cast<int16_t>(depth >= 0 && depth <= 15 ? depth : 15);
  enter_world_window();
  move_to_page_pixel(qx[0] >> 1, qy[0] >> 1);
  const PixelPiece piece{qx[0],
                         qy[0],
                         qx[3],
                         qy[3],
                         3 * qx[0] - 6 * qx[1] + 3 * qx[2],
                         3 * qy[0] - 6 * qy[1] + 3 * qy[2],
                         3 * qx[1] - 6 * qx[2] + 3 * qx[3],
                         3 * qy[1] - 6 * qy[2] + 3 * qy[3]};
  pixel_subdivide(piece, e.pixel_depth);
}
