/*
 * Checks the 2x3 affine matrices: building them from placements, composing them, mapping points
 * and placements, and taking them apart again. Besides its coefficients a matrix carries flags, a
 * scale and an angle that let the code take shortcuts, so the tests ask both whether the numbers
 * are right and whether the flags still tell the truth. Expected values come from plain products
 * written out here, which use no flags. Fixed cases pin single rules; random trials mix scales,
 * mirrors, turns and slants, and put the seed in most failure messages so that a run can be
 * repeated.
 */
#include "geom/geom.h"
#include "geom_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using geom_test::coefficient_distance;
using geom_test::describe;
using geom_test::Random;
using geom_test::reference_map;
using geom_test::same_bits;

constexpr double PI = GEOM_PI;

// Drops the shape bits and leaves the two-bit classes of the four linear coefficients.
uint16_t classes_of(const Matrix& m) { return m.flags & COEF_CLASS_BITS; }

// Works the classes out again from the values alone, two bits each: m00 lowest, then m01, m10 and
// m11. The comparisons are exact, so a value next to 1 is general, while -0.0 counts as zero.
uint16_t expected_classes(const Matrix& m) {
  auto of = [](double c) -> uint16_t {
    return c == 0.0 ? COEF_ZERO : c == 1.0 ? COEF_ONE : c == -1.0 ? COEF_MINUS_ONE : COEF_GENERAL;
  };
  return static_cast<uint16_t>(of(m.m00) | of(m.m01) << 2 | of(m.m10) << 4 | of(m.m11) << 6);
}

// m.n as a plain product of the 2x3 affine matrices.
Matrix product(const Matrix& m, const Matrix& n) {
  // n acts first and m second, so m's translation is added last and unscaled. Only the six
  // coefficients of the result mean anything: flags, scale and angle keep the identity's defaults,
  // so compare it by coefficients and not with same_bits.
  Matrix r;
  r.m00 = m.m00 * n.m00 + m.m01 * n.m10;
  r.m01 = m.m00 * n.m01 + m.m01 * n.m11;
  r.m02 = m.m00 * n.m02 + m.m01 * n.m12 + m.m02;
  r.m10 = m.m10 * n.m00 + m.m11 * n.m10;
  r.m11 = m.m10 * n.m01 + m.m11 * n.m11;
  r.m12 = m.m10 * n.m02 + m.m11 * n.m12 + m.m12;
  return r;
}

// Takes the coefficients row by row. The flags still claim an identity afterwards, so they must be
// set anew before the matrix goes to a function that relies on them.
Matrix linear(double a, double b, double c, double d) {
  Matrix r;
  r.m00 = a;
  r.m01 = b;
  r.m10 = c;
  r.m11 = d;
  return r;
}

// What the shape flags promise about the coefficients.
void expect_flags_hold(const Matrix& m, const std::string& context) {
  EXPECT_EQ(classes_of(m), expected_classes(m)) << context << " " << describe(m);
  // This flag and the next promise in one direction only: when set, the coefficients must fit, but
  // a matrix that happens to fit may lack the flag. The mirror flag below must agree with the
  // determinant's sign both ways.
  if (m.flags & MX_IDENTITY) {
    EXPECT_TRUE(m.m00 == 1 && m.m01 == 0 && m.m02 == 0 && m.m10 == 0 && m.m11 == 1 && m.m12 == 0)
        << context << " " << describe(m);
  }
  if (m.flags & MX_TRANSLATE_ONLY) {
    EXPECT_TRUE(m.m00 == 1 && m.m01 == 0 && m.m10 == 0 && m.m11 == 1)
        << context << " " << describe(m);
  }
  double det = m.m00 * m.m11 - m.m01 * m.m10;
  EXPECT_EQ((m.flags & MX_MIRRORED) != 0, det < 0) << context << " " << describe(m);
  if (m.flags & MX_SIMILAR) {
    double mirror = (m.flags & MX_MIRRORED) ? -1.0 : 1.0;
    // Rebuilds the linear part from scale and angle, with the y column negated for a mirror. Scale
    // 1, angle pi and a mirror give m00 = -1 and m11 = -1 * -1 = 1, which is a mirrored x axis.
    Matrix similar = linear(m.scale * std::cos(m.angle), -m.scale * std::sin(m.angle) * mirror,
                            m.scale * std::sin(m.angle), m.scale * std::cos(m.angle) * mirror);
    // The translation is copied so that the distance, which covers all six coefficients, measures
    // the linear part alone.
    similar.m02 = m.m02;
    similar.m12 = m.m12;
    EXPECT_LT(coefficient_distance(similar, m), 1e-9)
        << context << " scale " << m.scale << " angle " << m.angle << " " << describe(m);
  }
}

TEST(MatrixIdentity, CoefficientsAndFlags) {
  // Every field starts with a wrong value, so one that mx_identity forgets to set shows up.
  Matrix m = linear(3, 4, 5, 6);
  m.m02 = 7;
  m.scale = 9;
  m.angle = 1;
  m.flags = 0xffff;
  mx_identity(&m);
  EXPECT_EQ(m.m00, 1.0);
  EXPECT_EQ(m.m11, 1.0);
  EXPECT_EQ(m.m01, 0.0);
  EXPECT_EQ(m.m10, 0.0);
  EXPECT_EQ(m.m02, 0.0);
  EXPECT_EQ(m.m12, 0.0);
  EXPECT_EQ(m.scale, 1.0);
  EXPECT_EQ(m.angle, 0.0);
  EXPECT_EQ(m.flags, MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR |
                         COEF_ONE << COEF_SHIFT_M00 | COEF_ONE << COEF_SHIFT_M11);
  EXPECT_EQ(Matrix{}.flags, m.flags);
}

TEST(MatrixClassify, EachCoefficientInItsOwnBits) {
  struct Case {
    double m00, m01, m10, m11;
    uint16_t c00, c01, c10, c11;
  };
  // The rows move the classes through different positions, so swapped shifts are noticed. The last
  // row holds values a hair away from 0, 1 and -1, which must be general: a shortcut taken for
  // them would change results.
  const Case cases[] = {
      {0, 1, -1, 2, COEF_ZERO, COEF_ONE, COEF_MINUS_ONE, COEF_GENERAL},
      {2, 0, 1, -1, COEF_GENERAL, COEF_ZERO, COEF_ONE, COEF_MINUS_ONE},
      {-1, 2, 0, 1, COEF_MINUS_ONE, COEF_GENERAL, COEF_ZERO, COEF_ONE},
      {-0.0, 1e-17, 1.0000000000000002, -0.9999999999999999, COEF_ZERO, COEF_GENERAL,
       COEF_GENERAL, COEF_GENERAL},
  };
  for (const Case& c : cases) {
    Matrix m = linear(c.m00, c.m01, c.m10, c.m11);
    m.flags = MX_SIMILAR | MX_MIRRORED | COEF_CLASS_BITS;  // stale classes, kept shape bits
    mx_classify(&m);
    EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M00), c.c00) << describe(m);
    EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M01), c.c01) << describe(m);
    EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M10), c.c10) << describe(m);
    EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M11), c.c11) << describe(m);
    EXPECT_EQ(m.flags & ~COEF_CLASS_BITS, MX_SIMILAR | MX_MIRRORED) << describe(m);
  }
}

TEST(MatrixFromPlacement, UniformScale) {
  Matrix m;
  Placement p{10, 20, 2, 2, 0, 0};
  mx_from_placement(&p, &m);
  EXPECT_EQ(m.m00, 2.0);
  EXPECT_EQ(m.m11, 2.0);
  // Only 0, 1 and -1 have classes of their own; a scale of 2 needs a real multiplication.
  EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M00), COEF_GENERAL);
  EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M11), COEF_GENERAL);
  EXPECT_EQ(m.flags & (MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR | MX_SCALED | MX_ROTATED |
                       MX_MIRRORED),
            MX_SIMILAR | MX_SCALED);
  EXPECT_EQ(m.scale, 2.0);
  Point q{1, 1};
  mx_transform_point(&m, &q, &q);
  EXPECT_EQ(q.x, 12.0f);
  EXPECT_EQ(q.y, 22.0f);
}

TEST(MatrixFromPlacement, UnitScaleOnlyShifts) {
  Matrix m;
  Placement p{-3.5f, 8, 1, 1, 0, 0};
  mx_from_placement(&p, &m);
  EXPECT_EQ(m.flags & (MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR | MX_SCALED | MX_ROTATED |
                       MX_MIRRORED),
            MX_TRANSLATE_ONLY | MX_SIMILAR);
  Point q{1e6f, -0.25f};
  mx_transform_point(&m, &q, &q);
  // Exact equality is fair here, since 999996.5 can be held in a float without rounding.
  EXPECT_EQ(q.x, 1e6f - 3.5f);
  EXPECT_EQ(q.y, 7.75f);
}

TEST(MatrixFromPlacement, NegativeXScaleBecomesHalfTurnAndMirror) {
  Matrix m;
  Placement p{10, 20, -1, 1, 0, 0};
  mx_from_placement(&p, &m);
  EXPECT_TRUE(m.flags & MX_MIRRORED);
  EXPECT_TRUE(m.flags & MX_ROTATED);
  EXPECT_TRUE(m.flags & MX_SIMILAR);
  EXPECT_FALSE(m.flags & (MX_SCALED | MX_TRANSLATE_ONLY));
  // Scales (-1, 1) equal a half turn after a mirror in y: (-1, -1) times (1, -1). The matrix
  // therefore keeps a positive scale and puts the mirror on y, and mx_decompose gives back (1, -1)
  // with angle pi instead of the scales that went in.
  EXPECT_EQ(m.angle, PI);
  EXPECT_EQ(m.scale, 1.0);
  Placement back;
  mx_decompose(&m, &back);
  EXPECT_EQ(back.sx, 1.0f);
  EXPECT_EQ(back.sy, -1.0f);
  Point q{1, 0};
  mx_transform_point(&m, &q, &q);
  EXPECT_NEAR(q.x, 9.0f, 1e-5);
  EXPECT_NEAR(q.y, 20.0f, 1e-5);
  Point r{0, 1};  // the local y axis keeps its direction: only x is mirrored
  mx_transform_point(&m, &r, &r);
  EXPECT_NEAR(r.x, 10.0f, 1e-5);
  EXPECT_NEAR(r.y, 21.0f, 1e-5);
}

TEST(MatrixFromPlacement, QuarterTurn) {
  Matrix m;
  Placement p{10, 20, 1, 1, static_cast<float>(PI / 2), 0};
  mx_from_placement(&p, &m);
  EXPECT_TRUE(m.flags & MX_SIMILAR);
  EXPECT_TRUE(m.flags & MX_ROTATED);
  EXPECT_FALSE(m.flags & MX_TRANSLATE_ONLY);
  EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M00), COEF_GENERAL);  // cos(pi/2) is tiny, not 0
  // The angle passed through a float, which moves it off pi / 2 by about 4e-8, and the cosine is
  // off by as much.
  EXPECT_NEAR(m.m00, 0.0, 1e-7);
  Point q{1, 0};
  mx_transform_point(&m, &q, &q);
  EXPECT_NEAR(q.x, 10.0f, 1e-5);
  EXPECT_NEAR(q.y, 21.0f, 1e-5);
}

TEST(MatrixFromPlacement, SlantTiltsTheLocalYAxis) {
  Matrix m;
  Placement p{10, 20, 1, 1, 0, 0.25f};
  mx_from_placement(&p, &m);
  EXPECT_FALSE(m.flags & (MX_SIMILAR | MX_TRANSLATE_ONLY));
  // The local y axis goes to (sin s, cos s), so it leans but keeps its length: a slant of 0.25
  // takes (0, 1) to about (0.247, 0.969) before the shift.
  EXPECT_NEAR(m.m01, std::sin(0.25), 1e-7);
  EXPECT_NEAR(m.m11, std::cos(0.25), 1e-7);
  Point q{0, 1};
  mx_transform_point(&m, &q, &q);
  EXPECT_NEAR(q.x, 10.247404f, 2e-6);
  EXPECT_NEAR(q.y, 20.968912f, 2e-6);

  // Mirrored, the local y axis points down and still leans towards +x.
  Placement mirrored{0, 0, 1, -1, 0, 0.25f};
  mx_from_placement(&mirrored, &m);
  EXPECT_TRUE(m.flags & MX_MIRRORED);
  Point r{0, 1};
  mx_transform_point(&m, &r, &r);
  EXPECT_NEAR(r.x, 0.247404f, 2e-6);
  EXPECT_NEAR(r.y, -0.968912f, 2e-6);
}

TEST(MatrixFromPlacement, UnequalScalesAreNotSimilar) {
  Matrix m;
  Placement p{0, 0, 1, 3, 0, 0};
  mx_from_placement(&p, &m);
  EXPECT_FALSE(m.flags & (MX_SIMILAR | MX_TRANSLATE_ONLY));
  EXPECT_TRUE(m.flags & MX_SCALED);
  // Classes go by single coefficients: m00 is one even though the matrix as a whole scales.
  EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M00), COEF_ONE);
  EXPECT_EQ(mx_coef_class(&m, COEF_SHIFT_M11), COEF_GENERAL);
}

// The class shortcuts of mx_transform_point against the plain product, bit
// for bit, over matrices that mix every coefficient class.
TEST(MatrixTransformPoint, FastPathsMatchFullProduct) {
  Random random("MatrixTransformPoint.FastPathsMatchFullProduct");
  // Three draws in four give exactly 0, 1 or -1. Uniform numbers alone would practically never hit
  // those values, and the shortcuts would go untested.
  auto coefficient = [&random]() {
    static constexpr double special[] = {0.0, 1.0, -1.0};
    return random.pick(4) < 3 ? special[random.pick(3)] : random.uniform(-5, 5);
  };
  for (int trial = 0; trial < 3000; ++trial) {
    Matrix m;
    // Kind 0 takes free coefficients, even singular ones, kind 1 a single placement, and kind 2
    // two nested placements, so the flags come from each way of setting them.
    int kind = random.pick(3);
    if (kind == 0) {
      m = linear(coefficient(), coefficient(), coefficient(), coefficient());
      m.m02 = random.uniform(-50, 50);
      m.m12 = random.uniform(-50, 50);
      // linear() leaves the identity flag set and mx_classify keeps shape bits, so without this
      // the matrix would still claim to be an identity.
      m.flags = 0;
      mx_classify(&m);
    } else if (kind == 1) {
      Placement p = random.placement();
      mx_from_placement(&p, &m);
    } else {
      Placement p = random.placement();
      mx_identity(&m);
      mx_apply_placement(&m, &p);
      p = random.placement();
      mx_apply_placement(&m, &p);
    }
    for (int i = 0; i < 4; ++i) {
      Point in{static_cast<float>(random.uniform(-1e4, 1e4)),
               static_cast<float>(random.uniform(-1e4, 1e4))};
      Point out;
      mx_transform_point(&m, &in, &out);
      Point expected = reference_map(m, in);
      // Bit equality holds only while reference_map adds its terms in the same order as the code
      // under test; another order may round differently.
      ASSERT_EQ(out.x, expected.x) << "seed " << random.seed << " trial " << trial << " point ("
                                   << in.x << ", " << in.y << ") " << describe(m);
      ASSERT_EQ(out.y, expected.y) << "seed " << random.seed << " trial " << trial << " point ("
                                   << in.x << ", " << in.y << ") " << describe(m);
      mx_transform_point(&m, &in, &in);  // in place
      ASSERT_TRUE(in.x == out.x && in.y == out.y) << "in place, trial " << trial;
    }
  }
}

TEST(MatrixTransformPoint, IdentityCopiesExactly) {
  Matrix m;
  const Point cases[] = {{1e30f, -1e30f}, {-0.0f, 3.0e-45f}, {INFINITY, 7}};
  for (const Point& in : cases) {
    Point out;
    mx_transform_point(&m, &in, &out);
    // -0.0 == 0.0 holds, so the sign needs its own check. The infinite point shows that nothing is
    // multiplied: 0 times infinity would turn y into NaN.
    EXPECT_EQ(std::signbit(out.x), std::signbit(in.x)) << in.x;
    EXPECT_EQ(out.x, in.x);
    EXPECT_EQ(out.y, in.y);
  }
}

// Each elementary composition against the plain product m.E, over random
// chains, with the flags' promises checked after every step.
TEST(MatrixElementary, ChainsMatchProductsAndKeepFlagsTrue) {
  Random random("MatrixElementary.ChainsMatchProductsAndKeepFlagsTrue");
  for (int trial = 0; trial < 400; ++trial) {
    Matrix m;
    mx_identity(&m);
    std::string steps;
    for (int step = 0; step < 6; ++step) {
      // The translation case changes two fields of this copy; the other cases replace it by a
      // product.
      Matrix expected = m;
      char text[96];
      switch (random.pick(5)) {
        case 0: {
          Point p{static_cast<float>(random.uniform(-30, 30)),
                  static_cast<float>(random.uniform(-30, 30))};
          // The new origin passes through a float Point, and so must the one in mx_translate: an
          // unrounded origin would miss by far more than the 1e-12 allowed below.
          Point moved = reference_map(m, p);
          expected.m02 = moved.x;
          expected.m12 = moved.y;
          mx_translate(&m, p);
          std::snprintf(text, sizeof text, " translate(%.9g,%.9g)", p.x, p.y);
          break;
        }
        case 1: {
          // Neutral arguments are drawn often, here and for angle and slant, so that steps which
          // should do nothing occur in the middle of chains.
          double s = random.pick(3) == 0 ? 1.0 : random.scale();
          expected = product(m, linear(s, 0, 0, s));
          mx_scale(&m, s);
          std::snprintf(text, sizeof text, " scale(%.17g)", s);
          break;
        }
        case 2: {
          double a = random.pick(4) == 0 ? 0.0 : random.uniform(-7, 7);
          expected = product(m, linear(std::cos(a), -std::sin(a), std::sin(a), std::cos(a)));
          mx_rotate(&m, a);
          std::snprintf(text, sizeof text, " rotate(%.17g)", a);
          break;
        }
        case 3: {
          double sx = random.scale();
          int shape = random.pick(3);
          // Equal scales keep a similar matrix similar, opposite ones also mirror it, and free
          // ones usually end the similarity.
          double sy = shape == 0 ? sx : shape == 1 ? -sx : random.scale();
          expected = product(m, linear(sx, 0, 0, sy));
          mx_scale_xy(&m, sx, sy);
          std::snprintf(text, sizeof text, " scale_xy(%.17g,%.17g)", sx, sy);
          break;
        }
        default: {
          double s = random.pick(3) == 0 ? 0.0 : random.uniform(-1, 1);
          // The x axis stays where it is and the y axis goes to (sin s, cos s).
          expected = product(m, linear(1, std::sin(s), 0, std::cos(s)));
          mx_skew(&m, s);
          std::snprintf(text, sizeof text, " skew(%.17g)", s);
          break;
        }
      }
      // The steps pile up, so a failure message lists the whole chain that led to the matrix.
      steps += text;
      std::string context = "seed " + std::to_string(random.seed) + ":" + steps;
      ASSERT_LT(coefficient_distance(m, expected), 1e-12) << context << " " << describe(m);
      expect_flags_hold(m, context);
      // The checks in expect_flags_hold do not stop the test by themselves. Without this return,
      // one broken rule could be reported again for up to 2400 steps.
      if (HasFailure()) return;
    }
  }
}

TEST(MatrixElementary, NeutralArgumentsChangeNothing) {
  Matrix m;
  Placement p{1, 2, 3, 3, 0.5f, 0};
  mx_from_placement(&p, &m);
  const Matrix before = m;
  mx_scale(&m, 1.0);
  mx_rotate(&m, 0.0);
  mx_skew(&m, 0.0);
  mx_scale_xy(&m, 1.0, 1.0);
  // Bit for bit, flags included: a neutral step may not even round a coefficient anew.
  EXPECT_TRUE(same_bits(before, m)) << describe(m);

  Matrix identity;
  mx_scale(&identity, 1.0);
  mx_rotate(&identity, 0.0);
  EXPECT_TRUE(identity.flags & MX_IDENTITY);
  Point origin{0, 0};
  // Even a shift by zero clears the identity flag, so the flag tells how the matrix was made and
  // not only what it holds.
  mx_translate(&identity, origin);
  EXPECT_FALSE(identity.flags & MX_IDENTITY);
  EXPECT_TRUE(identity.flags & MX_TRANSLATE_ONLY);
}

TEST(MatrixElementary, MirroredRotationTurnsTheOtherWay) {
  Matrix m;
  mx_identity(&m);
  mx_scale_xy(&m, 1.0, -1.0);
  EXPECT_TRUE(m.flags & MX_MIRRORED);
  EXPECT_TRUE(m.flags & MX_SIMILAR);
  mx_rotate(&m, 0.5);
  // A turn inside a mirrored frame runs backwards seen from outside: the mirror followed by a turn
  // of 0.5 equals a turn of -0.5 followed by the mirror, and the angle is kept within one turn.
  EXPECT_NEAR(m.angle, 2 * PI - 0.5, 1e-15);
  mx_scale_xy(&m, 2.0, 3.0);
  EXPECT_FALSE(m.flags & MX_SIMILAR);
}

// On a matrix that holds the identity's coefficients without its flag, the
// step-by-step composition builds what mx_from_placement builds.
TEST(MatrixApplyPlacement, AgreesWithFromPlacement) {
  Random random("MatrixApplyPlacement.AgreesWithFromPlacement");
  for (int trial = 0; trial < 2000; ++trial) {
    Placement p = random.placement();
    Matrix built;
    mx_from_placement(&p, &built);
    Matrix stepped;
    mx_identity(&stepped);
    stepped.flags &= static_cast<uint16_t>(~MX_IDENTITY);
    mx_apply_placement(&stepped, &p);
    std::string context = "seed " + std::to_string(random.seed) + " " + describe(p);
    ASSERT_LT(coefficient_distance(built, stepped), 1e-12) << context;
    // Only these bits are compared; the scaled and rotated flags are left out.
    ASSERT_EQ(built.flags & (MX_SIMILAR | MX_MIRRORED | COEF_CLASS_BITS),
              stepped.flags & (MX_SIMILAR | MX_MIRRORED | COEF_CLASS_BITS))
        << context << " " << describe(built) << " / " << describe(stepped);
    // Scale and angle describe the matrix only while it is similar, so they are compared only
    // then. Both angles are brought into one turn first, as the same direction may be held as
    // different numbers.
    if (built.flags & MX_SIMILAR) {
      ASSERT_DOUBLE_EQ(built.scale, stepped.scale) << context;
      ASSERT_NEAR(normalize_angle(built.angle), normalize_angle(stepped.angle), 1e-12) << context;
    }
    expect_flags_hold(built, context);
    expect_flags_hold(stepped, context);
    if (HasFailure()) return;
  }
}

TEST(MatrixApplyPlacement, PlacesInsideTheOuterMap) {
  Random random("MatrixApplyPlacement.PlacesInsideTheOuterMap");
  for (int trial = 0; trial < 1000; ++trial) {
    Placement outer = random.placement();
    Placement inner = random.placement();
    Matrix m, n;
    mx_from_placement(&outer, &m);
    mx_from_placement(&inner, &n);
    // Must come before mx_apply_placement, which overwrites m.
    Matrix expected = product(m, n);
    mx_apply_placement(&m, &inner);
    std::string context = "seed " + std::to_string(random.seed) + " " + describe(outer) +
                          " then " + describe(inner);
    // The translation is rounded to single precision on the way.
    ASSERT_LT(coefficient_distance(m, expected), 1e-6) << context;
    expect_flags_hold(m, context);
    if (HasFailure()) return;
  }
}

TEST(MatrixCompose, OuterAfterInner) {
  Matrix n, m;
  Placement inner{1, 2, 2, 2, 0, 0};
  Placement outer{10, 0, 1, 1, static_cast<float>(PI / 2), 0};
  mx_from_placement(&inner, &n);
  mx_from_placement(&outer, &m);
  const uint16_t flags = n.flags;
  const double scale = n.scale;
  // The result m.n goes into the first argument. Only coefficients change: flags and scale remain
  // those of the inner matrix, which is why the point below is mapped with reference_map, which
  // ignores them.
  mx_compose(&n, &m);
  EXPECT_EQ(n.flags, flags);
  EXPECT_EQ(n.scale, scale);
  // (1, 0) -> inner (3, 2) -> outer (10 - 2, 3).
  Point p = reference_map(n, Point{1, 0});
  EXPECT_NEAR(p.x, 8.0f, 1e-5);
  EXPECT_NEAR(p.y, 3.0f, 1e-5);
}

TEST(MatrixDecompose, GivesBackTheSkewedPlacement) {
  // The slant comes back up to whole turns (it enters the map only through
  // sines and cosines); a mirrored placement keeps its negative y scale.
  const Placement cases[] = {
      {5, 6, 2, 3, 0.5f, 0.1f},
      {5, 6, 2, -3, 0.5f, 0.1f},
      {-1, 0, 0.5f, 4, 5.5f, -0.7f},
  };
  for (const Placement& p : cases) {
    Matrix m;
    mx_from_placement(&p, &m);
    Placement q;
    mx_decompose(&m, &q);
    EXPECT_FLOAT_EQ(q.x, p.x) << describe(p);
    EXPECT_FLOAT_EQ(q.y, p.y) << describe(p);
    EXPECT_FLOAT_EQ(q.sx, p.sx) << describe(p);
    EXPECT_FLOAT_EQ(q.sy, p.sy) << describe(p);
    EXPECT_FLOAT_EQ(q.angle, p.angle) << describe(p);
    // The 1.0 keeps the difference away from the seam at 0: an error of -1e-7 would otherwise wrap
    // to almost 2 pi, while here it gives 0.9999999. Whole turns still drop out.
    EXPECT_NEAR(normalize_angle(q.slant - p.slant + 1.0), 1.0, 1e-6) << describe(p);
  }
}

TEST(MatrixDecompose, SimilarityReadsScaleAndAngle) {
  struct Case {
    Placement in;
    Placement out;
  };
  // Two negative scales are no mirror but a half turn, so (-2, -2) at angle 0 comes back as (2, 2)
  // at angle pi.
  const Case cases[] = {
      {{1, 2, 3, 3, 0.75f, 0}, {1, 2, 3, 3, 0.75f, 0}},
      {{1, 2, 3, -3, 0.75f, 0}, {1, 2, 3, -3, 0.75f, 0}},
      {{0, 0, -2, -2, 0, 0}, {0, 0, 2, 2, static_cast<float>(PI), 0}},
  };
  for (const Case& c : cases) {
    Matrix m;
    mx_from_placement(&c.in, &m);
    Placement q;
    mx_decompose(&m, &q);
    EXPECT_EQ(q.x, c.out.x) << describe(c.in);
    EXPECT_EQ(q.y, c.out.y) << describe(c.in);
    EXPECT_EQ(q.sx, c.out.sx) << describe(c.in);
    EXPECT_EQ(q.sy, c.out.sy) << describe(c.in);
    EXPECT_FLOAT_EQ(q.angle, c.out.angle) << describe(c.in);
    EXPECT_EQ(q.slant, 0.0f) << describe(c.in);
  }
}

// Matrices are compared and not placements, since different placements can describe the same map.
TEST(MatrixDecompose, RoundTripRebuildsTheMatrix) {
  Random random("MatrixDecompose.RoundTripRebuildsTheMatrix");
  for (int trial = 0; trial < 2000; ++trial) {
    Placement a = random.placement();
    Placement b = random.placement();
    Matrix m;
    mx_from_placement(&a, &m);
    mx_apply_placement(&m, &b);
    // Without the flag, a similar matrix must also come apart correctly by way of its
    // coefficients, so half of the trials clear it.
    if (trial % 2 == 0) m.flags &= static_cast<uint16_t>(~MX_SIMILAR);  // the general reading
    Placement q;
    mx_decompose(&m, &q);
    Matrix rebuilt;
    mx_from_placement(&q, &rebuilt);
    // The placement in between holds floats, so its error grows with the matrix. The sum of the
    // linear coefficients widens the limit to match, also for a small coefficient next to large
    // ones.
    double size = std::fmax(1.0, std::fabs(m.m00) + std::fabs(m.m01) + std::fabs(m.m10) +
                                     std::fabs(m.m11));
    ASSERT_LT(coefficient_distance(m, rebuilt), 1e-5 * size)
        << "seed " << random.seed << " " << describe(a) << " then " << describe(b) << " gives "
        << describe(q) << " " << describe(m) << " / " << describe(rebuilt);
  }
}

TEST(MatrixTransformPlacement, TranslationMovesOnlyTheInsertionPoint) {
  Matrix m;
  Placement shift{3, 4, 1, 1, 0, 0};
  mx_from_placement(&shift, &m);
  Placement p{1, 2, 5, 6, 0.5f, 0.2f};
  Placement q;
  mx_transform_placement(&m, &p, &q);
  EXPECT_EQ(q.x, 4.0f);
  EXPECT_EQ(q.y, 6.0f);
  // Exact equality: under a pure shift, scales, angle and slant must come through without being
  // recomputed.
  EXPECT_EQ(q.sx, p.sx);
  EXPECT_EQ(q.sy, p.sy);
  EXPECT_EQ(q.angle, p.angle);
  EXPECT_EQ(q.slant, p.slant);
}

TEST(MatrixTransformPlacement, SimilarityAddsScaleAndAngle) {
  Matrix m;
  Placement similar{0, 0, 2, 2, static_cast<float>(PI / 2), 0};
  mx_from_placement(&similar, &m);
  Placement p{1, 0, 1, 1, 0, 0};
  // The insertion point is mapped like any point, (1, 0) to (2, 0) to (0, 2), while the scales are
  // multiplied and the angles added.
  mx_transform_placement(&m, &p, &p);  // in place
  EXPECT_FLOAT_EQ(p.sx, 2);
  EXPECT_FLOAT_EQ(p.sy, 2);
  EXPECT_FLOAT_EQ(p.angle, static_cast<float>(PI / 2));
  EXPECT_NEAR(p.x, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.y, 2);
}

TEST(MatrixTransformPlacement, IdentityCopiesExactly) {
  Matrix m;
  Placement p{1e30f, -0.0f, 3, -4, 9.5f, -0.3f};
  Placement q;
  mx_transform_placement(&m, &p, &q);
  // Compares bytes, so the sign of -0.0 must survive and the angle 9.5, more than a full turn,
  // must not be reduced.
  EXPECT_EQ(0, std::memcmp(&p, &q, sizeof p));
}

// Whatever path it takes, the mapped placement places its object where the
// matrix product would.
TEST(MatrixTransformPlacement, AgreesWithTheProductOnEveryPath) {
  Random random("MatrixTransformPlacement.AgreesWithTheProductOnEveryPath");
  for (int trial = 0; trial < 2000; ++trial) {
    Placement outer = random.placement();
    Placement p = random.placement();
    Matrix m;
    mx_from_placement(&outer, &m);
    // A second placement in a third of the trials gives outer maps that one placement may not
    // express exactly as drawn, such as a slant inside unequal scales.
    if (random.pick(3) == 0) {
      Placement more = random.placement();
      mx_apply_placement(&m, &more);
    }
    Matrix placed;
    mx_from_placement(&p, &placed);
    Matrix expected = product(m, placed);
    Placement q;
    mx_transform_placement(&m, &p, &q);
    Matrix got;
    // The mapped placement is turned back into a matrix, because its fields may rightly differ
    // from those expected while the map is the same.
    mx_from_placement(&q, &got);
    double size = std::fmax(1.0, std::fabs(expected.m00) + std::fabs(expected.m01) +
                                     std::fabs(expected.m10) + std::fabs(expected.m11));
    ASSERT_LT(coefficient_distance(expected, got), 2e-5 * size)
        << "seed " << random.seed << " matrix " << describe(m) << " placement " << describe(p)
        << " gives " << describe(q);
  }
}

}  // namespace
