// kernel_arc.cpp: circles and arcs around the current point.
//
// A circle of radius r in world units is an ellipse of r x scale pixels
// across and down, so it is round on paper whenever the world window is.
// It is stroked as a closed path of chords no further than a quarter pixel
// from the curve; the chord ends follow from the centre, radius and angles
// alone, so strips and whole pages agree, and the style runs continue along
// the chords from the arc's start.

#include <algorithm>
#include <cmath>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

constexpr double TWO_PI = 6.283185307179586476925286766559;
constexpr double CHORD_TOLERANCE = 0.25;  // pixels
constexpr int MIN_CHORDS = 8;             // for a full turn
constexpr int MAX_CHORDS = 65536;

// Chords for a full turn of an ellipse whose larger radius is `radius` pixels.
int chords_for_turn(double radius) {
  if (radius <= CHORD_TOLERANCE) return MIN_CHORDS;
  const double step = 2.0 * std::acos(1.0 - CHORD_TOLERANCE / radius);
  const double chords = std::ceil(TWO_PI / step);
  return chords > MAX_CHORDS ? MAX_CHORDS : std::max(MIN_CHORDS, static_cast<int>(chords));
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
  double cu = k.point_u, cv = k.point_v;
  kernel_clamp_to_range(&cu, &cv);
  const double rx = k.world_mode ? radius * k.scale_x : radius;
  const double ry = k.world_mode ? radius * k.scale_y : radius;
  const double reach = std::max(std::fabs(rx), std::fabs(ry));
  if (!std::isfinite(reach)) return;
  // Nothing of the curve can reach the clipping rectangle.
  const double pen = k.width * 0.5 + 1.0;
  if (cu + reach + pen < k.clip_x1 || cu - reach - pen > k.clip_x2 + 1.0 ||
      cv + reach + pen < k.clip_y1 || cv - reach - pen > k.clip_y2 + 1.0)
    return;

  const int chords = full ? chords_for_turn(reach)
                          : std::max(1, static_cast<int>(std::ceil(sweep / TWO_PI * chords_for_turn(reach))));
  const StrokePen stroke = kernel_current_pen();
  double phase = 0.0;
  const double u0 = cu + rx * std::cos(start), v0 = cv - ry * std::sin(start);
  double pu = u0, pv = v0;
  if (sweep == 0.0) {
    kernel_stroke(DeviceSegment{pu, pv, pu, pv}, stroke, &phase, 0);
    return;
  }
  for (int i = 1; i <= chords; ++i) {
    double qu, qv;
    if (full && i == chords) {
      qu = u0;
      qv = v0;
    } else {
      const double angle = start + sweep * i / chords;
      qu = cu + rx * std::cos(angle);
      qv = cv - ry * std::sin(angle);
    }
    kernel_stroke(DeviceSegment{pu, pv, qu, qv}, stroke, &phase, i > 1);
    pu = qu;
    pv = qv;
  }
}

}  // namespace

void gk_circle(double radius) { stroke_arc(GK_OP_CIRCLE, radius, 0.0, TWO_PI, 1); }

void gk_arc(double radius, double a1, double a2) {
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  double sweep = std::fmod(a2 - a1, TWO_PI);
  if (sweep < 0.0) sweep += TWO_PI;
  // A whole number of turns is a full circle; equal angles are a point.
  if (sweep == 0.0 && a2 != a1) sweep = TWO_PI;
  stroke_arc(GK_OP_ARC, radius, a1, sweep, 0);
}
