// angle.cpp: directions, angle normalisation, distances and arc sweeps.
#include "geom/geom.h"

#include <cmath>

namespace {

constexpr double THREE_HALF_PI = 4.71238898038469;

// Folds a value that rounding carried up to 2 pi (a tiny negative angle plus
// 2 pi) back to 0, so that results stay inside [0, 2 pi).
double fold_full_turn(double a) { return a >= GEOM_TWO_PI ? 0.0 : a; }

}  // namespace

// An exactly vertical vector gets an exact constant, and (0, 0) gets 0. Otherwise the atan2 result
// is lifted by a full turn when negative.
double vector_angle(double dy, double dx) {
  if (dx == 0.0) {
    if (dy > 0.0) return GEOM_HALF_PI;
    if (dy < 0.0) return THREE_HALF_PI;
    return 0.0;
  }
  double a = std::atan2(dy, dx);
  if (a < 0.0) a = fold_full_turn(a + GEOM_TWO_PI);
  return a;
}

double normalize_angle(double a) {
  // fmod keeps the sign of its first argument, so -1 stays -1 here and becomes about 5.283 below.
  double r = std::fmod(a, GEOM_TWO_PI);
  if (r < 0.0) r = fold_full_turn(r + GEOM_TWO_PI);
  return r;
}

double distance_squared(Point p1, Point p2) {
  double dx = static_cast<double>(p2.x) - p1.x;
  double dy = static_cast<double>(p2.y) - p1.y;
  return dx * dx + dy * dy;
}

double hypotenuse(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

int points_equal(Point p1, Point p2) { return p1.x == p2.x && p1.y == p2.y ? 1 : 0; }

// A negative sweep becomes the same arc run forwards from its other end, and `a` is lifted past
// the start so that one comparison works across direction 0. With start 6, sweep 1 and a 0.5, the
// bounds are 6 and 7 and 0.5 becomes 6.783, which is inside.
int angle_in_arc(double a, double start, double sweep) {
  double s = start;
  double w = sweep;
  if (w < 0.0) {
    s += w;
    w = -w;
  }
  s = normalize_angle(s);
  a = normalize_angle(a);
  double e = s + w;
  double unwrapped = a > s ? a : a + GEOM_TWO_PI;
  return unwrapped < e ? 1 : 0;
}

void arc_end_points(double cx, double cy, double radius, double start, double sweep,
                    Point* start_point, Point* end_point) {
  // Sine and cosine repeat every turn, so the end angle needs no normalising.
  double end = start + sweep;
  start_point->x = static_cast<float>(cx + radius * std::cos(start));
  start_point->y = static_cast<float>(cy + radius * std::sin(start));
  end_point->x = static_cast<float>(cx + radius * std::cos(end));
  end_point->y = static_cast<float>(cy + radius * std::sin(end));
}
