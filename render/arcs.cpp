// arcs.cpp: arc entities and circles, by the kernel's circle and arc or as
// chords of the unit circle through the current matrix.
#include <algorithm>
#include <cmath>

#include "config/config.h"
#include "render/internal.h"
#include "render/render.h"

namespace {

// A sweep of a full turn, within this, is a circle.
constexpr double FULL_TURN_TOLERANCE = 0.00005;

// The height a chord may stand off its arc, in world units: a tenth of a
// sixteenth of an inch, and no more than half a dot of the printer, so that
// a circle measures true to a dot at any resolution.
double chord_tolerance() {
  const double tolerance = ARC_CHORD_TOLERANCE_SIXTEENTHS * sixteenth;
  const double dpi = std::max(viewdep.xdpi, viewdep.ydpi);
  if (dpi <= 0) return tolerance;
  return std::min(tolerance, 0.5 * 16.0 * sixteenth / dpi);
}

// The number of chords whose height stays within the tolerance, as the
// 16-bit count of the original arithmetic but held below ARC_CHORD_LIMIT.
int chord_count(float radius, double sweep) {
  float s = static_cast<float>(1.0 - chord_tolerance() / radius);
  if (s < 0.0f) s = 0.0f;
  const float step = static_cast<float>(2.0 * std::acos(s));
  const double n = std::fabs(sweep) / step;
  if (!(n < ARC_CHORD_LIMIT)) return ARC_CHORD_LIMIT;  // also a step of 0
  return static_cast<int>(n);
}

}  // namespace

int arc_visibility(const Placement* mapped) {
  const double r = std::max(std::fabs(mapped->sx), std::fabs(mapped->sy));
  const Box& w = render_windows.clip;
  const int c1 = outcode(Point{static_cast<float>(mapped->x - r), static_cast<float>(mapped->y - r)},
                         w.xmin, w.ymin, w.xmax, w.ymax);
  const int c2 = outcode(Point{static_cast<float>(mapped->x + r), static_cast<float>(mapped->y + r)},
                         w.xmin, w.ymin, w.xmax, w.ymax);
  if ((c1 | c2) == 0) return 1;
  if (c1 & c2) return 0;
  return 2;
}

void draw_arc(const ArcData* arc, int attributes) {
  // A negative radius is taken as its size: both drawing paths then agree.
  const float radius = std::fabs(arc->radius);
  const Placement unit{arc->centre_x, arc->centre_y, radius, radius, arc->start, 0.0f};
  Placement t;
  xf_placement(&unit, &t);
  const double sweep = arc->sweep;
  arc_visibility_class = static_cast<int16_t>(arc_visibility(&t));
  if (arc_visibility_class == 0 || !std::isfinite(sweep)) return;
  // R is the larger scale; when they are equal |sy| is taken (the same value).
  const float r = std::fabs(t.sx) > std::fabs(t.sy) ? std::fabs(t.sx) : std::fabs(t.sy);
  if (square_outside(t.x, t.y, r, render_windows.cull)) return;
  if (attributes) apply_line_attributes(&arc->header);
  set_pen_width(pen_width[entity_pen(&arc->header)]);
  if (r > ARC_CHORD_RADIUS_SIXTEENTHS * sixteenth || mx_is_general()) {
    tessellate_arc(&unit, sweep, chord_count(r, sweep));
    return;
  }
  gk_move_abs(t.x, t.y);
  if (std::fabs(GEOM_TWO_PI - std::fabs(sweep)) < FULL_TURN_TOLERANCE) {
    gk_circle(r);
    return;
  }
  // A mirrored placement turns the sweep round; the kernel always runs
  // counter-clockwise from its first angle to its second.
  const double start = t.angle;
  const double end = t.sy >= 0 ? start + sweep : start - sweep;
  if ((t.sy > 0) == (sweep > 0)) {
    gk_arc(r, start, end);
  } else {
    gk_arc(r, end, start);
  }
}

void tessellate_arc(const Placement* placement, double sweep, int n) {
  if (!mx_push(placement)) return;
  n = std::max(n, 4);
  const double d = sweep / n;
  const double sd = std::sin(d), cd = std::cos(d);
  Point u{1.0f, 0.0f};
  Point p;
  xf_point(&u, &p);
  gk_move_abs(p.x, p.y);
  const Box& w = render_windows.clip;
  for (int i = 1; i <= n; ++i) {
    // The next chord end is the last one turned by d.
    const Point turned{static_cast<float>(u.x * cd - u.y * sd),
                       static_cast<float>(u.y * cd + u.x * sd)};
    Point q;
    xf_point(&turned, &q);
    if (arc_visibility_class == 1) {
      gk_line_abs(q.x, q.y);
    } else {
      Point from = p, to = q;
      const int r = clip_line(&from, &to, w.xmin, w.ymin, w.xmax, w.ymax);
      if (r == 2) gk_move_abs(from.x, from.y);
      if (r != 0) gk_line_abs(to.x, to.y);
    }
    u = turned;
    p = q;
  }
  mx_pop();
}
