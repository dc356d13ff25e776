// Helpers shared by the geometry tests: a plain reference product, matrix
// comparisons and a seeded random source that reports its seed.
#pragma once

#include "geom/geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace geom_test {

// x' = m00 x + m01 y + m02 in full, terms in the fast path's order.
inline Point reference_map(const Matrix& m, Point p) {
  double x = p.x, y = p.y;
  return Point{static_cast<float>(m.m02 + m.m00 * x + m.m01 * y),
               static_cast<float>(m.m12 + m.m10 * x + m.m11 * y)};
}

inline std::string describe(const Matrix& m) {
  char text[256];
  std::snprintf(text, sizeof text, "[%.17g %.17g %.17g; %.17g %.17g %.17g] flags %04x",
                m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.flags);
  return text;
}

inline std::string describe(const Placement& p) {
  char text[256];
  std::snprintf(text, sizeof text, "{%.9g, %.9g, %.9g, %.9g, %.9g, %.9g}", p.x, p.y, p.sx, p.sy,
                p.angle, p.slant);
  return text;
}

// Bit for bit, field by field: the record's padding is not part of its value.
inline bool same_bits(const Matrix& a, const Matrix& b) {
  const double av[8] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.scale, a.angle};
  const double bv[8] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.scale, b.angle};
  return std::memcmp(av, bv, sizeof av) == 0 && a.flags == b.flags;
}

// Largest difference over the six coefficients, relative to their size.
inline double coefficient_distance(const Matrix& a, const Matrix& b) {
  const double av[6] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12};
  const double bv[6] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12};
  double worst = 0.0;
  for (int i = 0; i < 6; ++i) {
    double size = std::fmax(1.0, std::fmax(std::fabs(av[i]), std::fabs(bv[i])));
    worst = std::fmax(worst, std::fabs(av[i] - bv[i]) / size);
  }
  return worst;
}

// A random source seeded from VNTDOT_TEST_SEED when set, else a fixed seed;
// the seed is printed so that a failing run can be repeated.
struct Random {
  uint32_t seed = 0;
  std::mt19937 engine;

  explicit Random(const char* test) {
    const char* text = std::getenv("VNTDOT_TEST_SEED");
    seed = text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240917u;
    engine.seed(seed);
    std::printf("%s: seed %u (set VNTDOT_TEST_SEED to repeat)\n", test, seed);
  }

  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine);
  }
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); }

  // A scale that is often exactly 1, -1 or a round value.
  float scale() {
    static constexpr float special[] = {1.0f, -1.0f, 2.0f, -0.5f};
    if (pick(2) == 0) return special[pick(4)];
    float s = static_cast<float>(uniform(0.1, 4.0));
    return pick(2) == 0 ? s : -s;
  }

  // Placements that hit every branch: unit and uniform scales, mirrors,
  // zero and non-zero angles and slants.
  Placement placement() {
    Placement p;
    p.x = static_cast<float>(uniform(-100, 100));
    p.y = static_cast<float>(uniform(-100, 100));
    p.sx = scale();
    p.sy = pick(3) == 0 ? p.sx : (pick(3) == 0 ? -p.sx : scale());
    p.angle = pick(3) == 0 ? 0.0f : static_cast<float>(uniform(-7, 7));
    p.slant = pick(2) == 0 ? 0.0f : static_cast<float>(uniform(-1, 1));
    return p;
  }
};

}  // namespace geom_test
