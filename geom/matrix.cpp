// matrix.cpp: affine 2-D matrices with coefficient classes.
//
// The classes let the common maps (identity, translation, scaling along the
// axes, mirrors) run on additions and subtractions; every operation that
// changes the linear part reclassifies it before returning.
#include "geom/geom.h"

#include <cmath>

namespace {

// The single-precision value of pi/2, which mx_decompose adds to the slant.
constexpr float HALF_PI_FLOAT = 1.5707964f;

// The comparisons are exact, with no tolerance, because the class replaces the multiplication. A
// cosine that rounds to 6e-17 instead of 0 is therefore COEF_GENERAL.
uint16_t classify(double c) {
  if (c == 0.0) return COEF_ZERO;
  if (c == 1.0) return COEF_ONE;
  if (c == -1.0) return COEF_MINUS_ONE;
  return COEF_GENERAL;
}

void set_flag(Matrix* m, uint16_t flag, bool on) {
  if (on) {
    m->flags |= flag;
  } else {
    m->flags &= static_cast<uint16_t>(~flag);
  }
}

void clear_flags(Matrix* m, uint16_t bits) { m->flags &= static_cast<uint16_t>(~bits); }

// One term of a mapped coordinate: coefficient x coordinate, taken by class.
double add_term(double sum, uint16_t coef_class, double coefficient, double coordinate) {
  switch (coef_class) {
    case COEF_ZERO: return sum;
    case COEF_ONE: return sum + coordinate;
    case COEF_MINUS_ONE: return sum - coordinate;
    default: return sum + coefficient * coordinate;
  }
}

// The scales and angle of a placement with a non-negative x scale: a negative
// x scale is the same map as both scales negated and half a turn added.
struct PlacementScales {
  double sx = 1.0;
  double sy = 1.0;
  double angle = 0.0;
};

// With sx -2, sy 3 and angle 0 the result is 2, -3 and pi, which gives the same two axes.
// Afterwards the sign of sy alone tells whether the placement mirrors.
PlacementScales placement_scales(const Placement* p) {
  PlacementScales s{p->sx, p->sy, p->angle};
  if (s.sx < 0.0) {
    s.sx = -s.sx;
    s.sy = -s.sy;
    s.angle = normalize_angle(s.angle + GEOM_PI);
  }
  return s;
}

}  // namespace

void mx_classify(Matrix* m) {
  uint16_t classes = static_cast<uint16_t>(
      (classify(m->m00) << COEF_SHIFT_M00) | (classify(m->m01) << COEF_SHIFT_M01) |
      (classify(m->m10) << COEF_SHIFT_M10) | (classify(m->m11) << COEF_SHIFT_M11));
  // Only the low eight bits are replaced, so the shape flags survive. The identity's coefficients
  // give 0x41.
  m->flags = static_cast<uint16_t>((m->flags & ~COEF_CLASS_BITS) | classes);
}

void mx_identity(Matrix* m) { *m = Matrix{}; }

// Builds the matrix from scratch, so whatever m held is lost. The shape flags are settled along
// with the coefficients, since later operations choose their shortcuts by them.
void mx_from_placement(const Placement* placement, Matrix* m) {
  mx_identity(m);
  clear_flags(m, MX_IDENTITY);
  m->m02 = placement->x;
  m->m12 = placement->y;

  PlacementScales s = placement_scales(placement);
  set_flag(m, MX_MIRRORED, (s.sy < 0.0) != (s.sx < 0.0));
  set_flag(m, MX_ROTATED, s.angle != 0.0);

  if (placement->slant == 0.0f) {
    bool similar = std::fabs(s.sy) == std::fabs(s.sx);
    set_flag(m, MX_SIMILAR, similar);
    if (similar) {
      m->angle = s.angle;
      m->scale = std::fabs(s.sx);
      set_flag(m, MX_SCALED, std::fabs(s.sx) != 1.0);
    } else {
      set_flag(m, MX_SCALED, true);
    }
    // Without rotation the off-diagonal coefficients keep the exact zeros from mx_identity, so
    // they are classed as zero and cost nothing when points are mapped.
    if (m->flags & MX_ROTATED) {
      double c = std::cos(s.angle);
      double n = std::sin(s.angle);
      m->m00 = s.sx * c;
      m->m01 = -s.sy * n;
      m->m10 = s.sx * n;
      m->m11 = s.sy * c;
    } else {
      m->m00 = s.sx;
      m->m11 = s.sy;
    }
    mx_classify(m);
  } else {
    clear_flags(m, MX_SIMILAR);
    double slant = placement->slant;
    // b is the direction of the local y axis before the sign of sy is applied. A negative sy turns
    // that axis by half a turn, so the slant changes sign here to keep the tilt towards +x: at
    // angle 0 the axis is (|sy| sin slant, -|sy| cos slant).
    double b = (m->flags & MX_MIRRORED) ? s.angle + slant + GEOM_HALF_PI
                                        : s.angle - slant + GEOM_HALF_PI;
    m->m00 = s.sx * std::cos(s.angle);
    m->m10 = s.sx * std::sin(s.angle);
    m->m01 = s.sy * std::cos(b);
    m->m11 = s.sy * std::sin(b);
    mx_classify(m);
  }

  // This must come last: mx_identity left the flag set, and the test needs the final values of the
  // other flags. A slanted placement fails it because MX_SIMILAR was cleared.
  set_flag(m, MX_TRANSLATE_ONLY,
           (m->flags & MX_SIMILAR) && !(m->flags & (MX_ROTATED | MX_SCALED | MX_MIRRORED)));
}

// The old coefficients are copied first because each row of the product needs both of its old
// values. The classes are not updated here, so a caller must run mx_classify before points are
// mapped, as mx_rotate and mx_skew do.
void mx_mul_linear(Matrix* m, const double r[2][2]) {
  double l00 = m->m00, l01 = m->m01, l10 = m->m10, l11 = m->m11;
  m->m00 = l00 * r[0][0] + l01 * r[1][0];
  m->m01 = l00 * r[0][1] + l01 * r[1][1];
  m->m10 = l10 * r[0][0] + l11 * r[1][0];
  m->m11 = l10 * r[0][1] + l11 * r[1][1];
}

void mx_translate(Matrix* m, Point p) {
  Point moved;
  // The new translation is the image of p under the old map, so this has to run before m02 and m12
  // change. The linear part is untouched, and MX_TRANSLATE_ONLY stays valid if it was set.
  mx_transform_point(m, &p, &moved);
  clear_flags(m, MX_IDENTITY);
  m->m02 = moved.x;
  m->m12 = moved.y;
}

void mx_scale(Matrix* m, double s) {
  if (s == 1.0) return;
  clear_flags(m, MX_IDENTITY | MX_TRANSLATE_ONLY);
  if (m->flags & MX_SIMILAR) m->scale *= s;
  m->m00 *= s;
  m->m01 *= s;
  m->m10 *= s;
  m->m11 *= s;
  mx_classify(m);
}

void mx_rotate(Matrix* m, double a) {
  if (a == 0.0) return;
  clear_flags(m, MX_IDENTITY | MX_TRANSLATE_ONLY);
  m->flags |= MX_ROTATED;
  if (m->flags & MX_SIMILAR) {
    // Rotating on the local side of a mirror turns the opposite way as seen from outside, so the
    // angle is subtracted.
    m->angle = normalize_angle((m->flags & MX_MIRRORED) ? m->angle - a : m->angle + a);
  }
  double c = std::cos(a);
  double n = std::sin(a);
  const double r[2][2] = {{c, -n}, {n, c}};
  mx_mul_linear(m, r);
  mx_classify(m);
}

void mx_scale_xy(Matrix* m, double sx, double sy) {
  if (sx == sy) {
    mx_scale(m, sx);
    return;
  }
  clear_flags(m, MX_IDENTITY | MX_TRANSLATE_ONLY);
  if (m->flags & MX_SIMILAR) {
    if (std::fabs(sy) == std::fabs(sx)) {
      // Here sy equals -sx, so the step is a uniform scale by sx followed by a mirror of the y
      // axis. The map stays a similarity, and the toggle below records the mirror.
      m->scale *= sx;
    } else {
      clear_flags(m, MX_SIMILAR);
    }
  }
  if ((sx < 0.0) != (sy < 0.0)) m->flags ^= MX_MIRRORED;
  m->m00 *= sx;
  m->m10 *= sx;
  m->m01 *= sy;
  m->m11 *= sy;
  mx_classify(m);
}

void mx_skew(Matrix* m, double slant) {
  if (slant == 0.0) return;
  clear_flags(m, MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR);
  const double r[2][2] = {{1.0, std::sin(slant)}, {0.0, std::cos(slant)}};
  mx_mul_linear(m, r);
  mx_classify(m);
}

// An identity matrix is simply replaced by the placement's own map. Otherwise the local-side steps
// run in the order translate, rotate, skew, scale, so a point is scaled first and moved last;
// changing that order changes the map.
void mx_apply_placement(Matrix* m, const Placement* placement) {
  if (m->flags & MX_IDENTITY) {
    mx_from_placement(placement, m);
    return;
  }
  PlacementScales s = placement_scales(placement);
  mx_translate(m, Point{placement->x, placement->y});
  mx_rotate(m, s.angle);
  double slant = placement->slant;
  // mx_skew tilts the y axis before the negative sy flips it, so the slant is negated to end up
  // leaning towards +x, matching mx_from_placement.
  if (s.sy < 0.0) slant = -slant;
  mx_skew(m, slant);
  mx_scale_xy(m, s.sx, s.sy);
}

// All six results are computed before any is stored, since n is both operand and destination.
void mx_compose(Matrix* n, const Matrix* m) {
  double n00 = m->m00 * n->m00 + m->m01 * n->m10;
  double n01 = m->m00 * n->m01 + m->m01 * n->m11;
  double n02 = m->m00 * n->m02 + m->m01 * n->m12 + m->m02;
  double n10 = m->m10 * n->m00 + m->m11 * n->m10;
  double n11 = m->m10 * n->m01 + m->m11 * n->m11;
  double n12 = m->m10 * n->m02 + m->m11 * n->m12 + m->m12;
  n->m00 = n00;
  n->m01 = n01;
  n->m02 = n02;
  n->m10 = n10;
  n->m11 = n11;
  n->m12 = n12;
}

void mx_decompose(const Matrix* m, Placement* placement) {
  placement->x = static_cast<float>(m->m02);
  placement->y = static_cast<float>(m->m12);
  if (m->flags & MX_SIMILAR) {
    placement->sx = static_cast<float>(m->scale);
    placement->sy = static_cast<float>(m->scale);
    placement->angle = static_cast<float>(m->angle);
    placement->slant = 0.0f;
    if (m->flags & MX_MIRRORED) placement->sy = -placement->sy;
    return;
  }
  // Column (m00, m10) is the image of the x axis and column (m01, m11) that of the y axis; their
  // lengths give the scales and their directions the angle and slant. For columns (1, 0) and (1,
  // 1), sx is 1, sy 1.414, angle 0 and slant 0 - pi/4 + pi/2 = pi/4.
  double x_direction = vector_angle(m->m10, m->m00);
  double y_direction = vector_angle(m->m11, m->m01);
  placement->angle = static_cast<float>(x_direction);
  placement->sx = static_cast<float>(hypotenuse(m->m00, m->m10));
  double sy = hypotenuse(m->m01, m->m11);
  // A negative determinant means the map reverses orientation, which a placement expresses as a
  // negative sy.
  if (m->m00 * m->m11 < m->m01 * m->m10) sy = -sy;
  placement->sy = static_cast<float>(sy);
  float slant = placement->sy > 0.0f ? static_cast<float>(placement->angle - y_direction)
                                     : static_cast<float>(y_direction - placement->angle);
  placement->slant = slant + HALF_PI_FLOAT;
}

// Relies on flags that match the coefficients: the shape flags pick the shortcut and the classes
// decide which products are skipped. Both inputs are read before the output is written, so mapping
// in place works.
void mx_transform_point(const Matrix* m, const Point* in, Point* out) {
  if (m->flags & MX_IDENTITY) {
    *out = *in;
    return;
  }
  double x = in->x;
  double y = in->y;
  if (m->flags & MX_TRANSLATE_ONLY) {
    out->x = static_cast<float>(m->m02 + x);
    out->y = static_cast<float>(m->m12 + y);
    return;
  }
  // Plain form: x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
  double mapped_x = m->m02;
  mapped_x = add_term(mapped_x, mx_coef_class(m, COEF_SHIFT_M00), m->m00, x);
  mapped_x = add_term(mapped_x, mx_coef_class(m, COEF_SHIFT_M01), m->m01, y);
  double mapped_y = m->m12;
  mapped_y = add_term(mapped_y, mx_coef_class(m, COEF_SHIFT_M10), m->m10, x);
  mapped_y = add_term(mapped_y, mx_coef_class(m, COEF_SHIFT_M11), m->m11, y);
  out->x = static_cast<float>(mapped_x);
  out->y = static_cast<float>(mapped_y);
}

void mx_transform_placement(const Matrix* m, const Placement* in, Placement* out) {
  if (out != in) *out = *in;
  if (m->flags & MX_IDENTITY) return;
  if (m->flags & MX_TRANSLATE_ONLY) {
    out->x = static_cast<float>(m->m02 + out->x);
    out->y = static_cast<float>(m->m12 + out->y);
    return;
  }
  if (m->flags & MX_SIMILAR) {
    if (m->flags & MX_MIRRORED) {
      // A mirror followed by a rotation of +angle equals a rotation of -angle followed by the
      // mirror, so the object's angle and sy change sign before the matrix's own angle is added.
      // The slant can stay, as it is measured towards +x for either sign of sy.
      out->sy = -out->sy;
      out->angle = -out->angle;
    }
    out->angle = static_cast<float>(normalize_angle(static_cast<double>(out->angle) + m->angle));
    out->sx = static_cast<float>(out->sx * m->scale);
    out->sy = static_cast<float>(out->sy * m->scale);
    Point at{out->x, out->y};
    mx_transform_point(m, &at, &at);
    out->x = at.x;
    out->y = at.y;
    return;
  }
  // A non-similar map can change the angle between the axes, so the placement is turned into a
  // matrix, composed with m and read back.
  Matrix placed;
  mx_from_placement(out, &placed);
  mx_compose(&placed, m);
  // mx_compose leaves the flags describing the placement alone. Clearing MX_SIMILAR makes
  // mx_decompose work from the coefficients instead of the outdated scale and angle.
  clear_flags(&placed, MX_TRANSLATE_ONLY | MX_SIMILAR);
  mx_decompose(&placed, out);
}
