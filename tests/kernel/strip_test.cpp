// A page drawn strip by strip must come out bit for bit as the page drawn
// whole: random primitives of every kind, width and style, drawn into the
// whole page and into strips across and down, then compared.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel_test_support.h"

namespace {

constexpr int PAGE_WIDTH = 61;
constexpr int PAGE_HEIGHT = 47;
constexpr int PRIMITIVES = 60;

enum class Kind { line, polyline, polyline_rel, circle, arc, fill, thick_dot, dot };

struct Primitive {
  Kind kind = Kind::line;
  int color = 1, style = 1, width = 1;
  std::vector<float> x, y;
  double radius = 0, a1 = 0, a2 = 0;
};

// Coordinates in eighths of a unit (one unit a pixel), reaching past the page.
float coordinate(std::mt19937& random, int extent) {
  return std::uniform_int_distribution<int>(-20 * 8, (extent + 20) * 8)(random) / 8.0f;
}

std::vector<Primitive> random_primitives(unsigned seed, int max_color) {
  std::mt19937 random(seed);
  std::vector<Primitive> out;
  for (int i = 0; i < PRIMITIVES; ++i) {
    Primitive p;
    p.kind = static_cast<Kind>(std::uniform_int_distribution<int>(0, 7)(random));
    p.color = std::uniform_int_distribution<int>(0, max_color)(random);
    p.style = std::uniform_int_distribution<int>(1, 5)(random);
    const int widths[] = {1, 1, 1, 2, 3, 4, 6, 9};
    p.width = widths[std::uniform_int_distribution<int>(0, 7)(random)];
    const int points = p.kind == Kind::line ? 2 : p.kind == Kind::fill || p.kind == Kind::polyline ? 2 + static_cast<int>(random() % 7) : p.kind == Kind::polyline_rel ? 1 + static_cast<int>(random() % 6) : 1;
    for (int j = 0; j < points; ++j) {
      if (p.kind == Kind::polyline_rel && j > 0) {
        p.x.push_back(std::uniform_int_distribution<int>(-160, 160)(random) / 8.0f);
        p.y.push_back(std::uniform_int_distribution<int>(-160, 160)(random) / 8.0f);
      } else {
        p.x.push_back(coordinate(random, PAGE_WIDTH));
        p.y.push_back(coordinate(random, PAGE_HEIGHT));
      }
    }
    p.radius = std::uniform_int_distribution<int>(0, 40 * 8)(random) / 8.0;
    p.a1 = std::uniform_real_distribution<double>(-7, 7)(random);
    p.a2 = std::uniform_real_distribution<double>(-7, 7)(random);
    out.push_back(p);
  }
  return out;
}

void draw(const std::vector<Primitive>& primitives) {
  const int16_t dashes[13] = {3, 1, 5, 0, 2, 2, 3};
  const int16_t dots[13] = {2, 2, 1, 0, 1};
  gk_define_line_style(4, dashes);
  gk_define_line_style(5, dots);
  for (const Primitive& p : primitives) {
    gk_set_color(p.color);
    gk_set_line_style(p.style);
    gk_set_line_width(p.width);
    switch (p.kind) {
      case Kind::line:
        gk_move_abs(p.x[0], p.y[0]);
        gk_line_abs(p.x[1], p.y[1]);
        break;
      case Kind::polyline:
        gk_polyline_abs(p.x.data(), p.y.data(), static_cast<int>(p.x.size()));
        break;
      case Kind::polyline_rel:
        gk_move_abs(p.x[0], p.y[0]);
        gk_polyline_rel(p.x.data() + 1, p.y.data() + 1, static_cast<int>(p.x.size()) - 1);
        break;
      case Kind::circle:
        gk_move_abs(p.x[0], p.y[0]);
        gk_circle(p.radius);
        break;
      case Kind::arc:
        gk_move_abs(p.x[0], p.y[0]);
        gk_arc(p.radius, p.a1, p.a2);
        break;
      case Kind::fill:
        gk_fill_polygon(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), p.color);
        break;
      case Kind::thick_dot:
        gk_thick_dot(p.x[0], p.y[0]);
        break;
      case Kind::dot:
        gk_dot_abs(p.x[0], p.y[0]);
        break;
    }
  }
}

// Draws the page in a width x height raster whose top-left pixel is page
// pixel (left, top), with the world window of that part of the page, and
// returns its pixels, one byte each.
std::vector<uint8_t> draw_part(const std::vector<Primitive>& primitives, int max_color, int left, int top,
                               int width, int height) {
  std::vector<uint8_t> block;
  start_raster(&block, width, height, max_color);
  gk_set_world(left, PAGE_HEIGHT - top - height, left + width, PAGE_HEIGHT - top);
  draw(primitives);
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(pixel_at(x, y)));
  return out;
}

unsigned first_seed() {
  const char* text = std::getenv("VNTDOT_KERNEL_SEED");
  return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20240611u;
}

TEST(Strips, EqualTheWholePageBitForBit) {
  const unsigned seed0 = first_seed();
  for (int max_color : {1, 15}) {
    for (unsigned run = 0; run < 25; ++run) {
      const unsigned seed = seed0 + run;
      SCOPED_TRACE("seed " + std::to_string(seed) + " (set VNTDOT_KERNEL_SEED to rerun), max colour " +
                   std::to_string(max_color));
      const std::vector<Primitive> primitives = random_primitives(seed, max_color);
      const std::vector<uint8_t> page = draw_part(primitives, max_color, 0, 0, PAGE_WIDTH, PAGE_HEIGHT);
      // Strips down the page (portrait passes), the last one shorter.
      for (int strip : {1, 7, 16}) {
        for (int top = 0; top < PAGE_HEIGHT; top += strip) {
          const int height = std::min(strip, PAGE_HEIGHT - top);
          const std::vector<uint8_t> part = draw_part(primitives, max_color, 0, top, PAGE_WIDTH, height);
          for (int y = 0; y < height; ++y)
            for (int x = 0; x < PAGE_WIDTH; ++x)
              ASSERT_EQ(part[y * PAGE_WIDTH + x], page[(top + y) * PAGE_WIDTH + x])
                  << "strip of " << strip << " rows from row " << top << ", pixel " << x << "," << top + y;
        }
      }
      // Strips across the page (landscape passes).
      for (int strip : {5, 24}) {
        for (int left = 0; left < PAGE_WIDTH; left += strip) {
          const int width = std::min(strip, PAGE_WIDTH - left);
          const std::vector<uint8_t> part = draw_part(primitives, max_color, left, 0, width, PAGE_HEIGHT);
          for (int y = 0; y < PAGE_HEIGHT; ++y)
            for (int x = 0; x < width; ++x)
              ASSERT_EQ(part[y * width + x], page[y * PAGE_WIDTH + left + x])
                  << "strip of " << strip << " columns from column " << left << ", pixel " << left + x << ","
                  << y;
        }
      }
    }
  }
}

// The test above must see real drawings, not blank pages.
TEST(Strips, RandomPagesAreNotBlank) {
  const std::vector<Primitive> primitives = random_primitives(first_seed(), 1);
  const std::vector<uint8_t> page = draw_part(primitives, 1, 0, 0, PAGE_WIDTH, PAGE_HEIGHT);
  int set = 0;
  for (uint8_t p : page) set += p;
  EXPECT_GT(set, PAGE_WIDTH * PAGE_HEIGHT / 10);
  EXPECT_LT(set, PAGE_WIDTH * PAGE_HEIGHT);
}

}  // namespace
