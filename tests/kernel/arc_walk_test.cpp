// The fast walk of one-pixel circles and arcs against the plain walk that
// settles every pixel from the one before: random circles and arcs of every
// size, on windows of three aspects, centres off the pixel grid and far off
// the raster, drawn into bands of a page, must paint the same pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel_test_support.h"

namespace {

constexpr int PAGE_WIDTH = 400, PAGE_HEIGHT = 300;
constexpr int BAND_WIDTH = 200, BAND_HEIGHT = 150;
constexpr int SHAPES = 300;

struct Window {
  const char* name;
  double x2, y2;  // upper-right corner of the page window from (0, 0); aspect = (x2 / y2) * (300 / 400)
};

struct Band {
  int first_column, first_row;
};

// One random circle or arc in world units.
struct Shape {
  double x = 0, y = 0, radius = 0, a1 = 0, a2 = 0;
  int arc = 0, style = 1, color = 1;
};

std::string describe(const Shape& s) {
  return std::string(s.arc ? "arc" : "circle") + " at (" + std::to_string(s.x) + ", " + std::to_string(s.y) +
         ") radius " + std::to_string(s.radius) + (s.arc ? " from " + std::to_string(s.a1) + " to " + std::to_string(s.a2) : "") +
         " style " + std::to_string(s.style);
}

// Sizes from a tenth of a pixel to thousands; a quarter of the centres far
// off the page with a radius that brings the curve back across it.
Shape random_shape(std::mt19937& random, double units_per_pixel) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Shape s;
  s.arc = unit(random) < 0.4;
  s.style = unit(random) < 0.7 ? 1 : 2 + static_cast<int>(random() % 4);
  s.color = 1;
  const double page_x = unit(random) * PAGE_WIDTH * units_per_pixel, page_y = unit(random) * PAGE_HEIGHT * units_per_pixel;
  if (unit(random) < 0.25) {
    const double distance = std::pow(10.0, 2.0 + 5.0 * unit(random)) * units_per_pixel;
    const double angle = unit(random) * 6.283185307179586;
    s.x = page_x + distance * std::cos(angle);
    s.y = page_y + distance * std::sin(angle);
    s.radius = distance + (unit(random) - 0.5) * 20.0 * units_per_pixel;
  } else {
    s.x = page_x + (unit(random) - 0.5) * 100.0 * units_per_pixel;
    s.y = page_y + (unit(random) - 0.5) * 100.0 * units_per_pixel;
    s.radius = std::pow(10.0, -1.0 + 4.5 * unit(random)) * units_per_pixel;
  }
  s.a1 = (unit(random) - 0.5) * 14.0;
  s.a2 = (unit(random) - 0.5) * 14.0;
  return s;
}

// Draws the shape alone into the raster held in `block`.
void draw(const Shape& s, std::vector<uint8_t>* block) {
  std::fill(block->begin(), block->end(), uint8_t{0});
  gk_set_line_style(s.style);
  gk_set_color(s.color);
  gk_move_abs(s.x, s.y);
  if (s.arc) gk_arc(s.radius, s.a1, s.a2);
  else gk_circle(s.radius);
}

TEST(ArcWalk, PaintsThePixelsOfThePlainWalk) {
  const Window windows[] = {{"aspect 1", 400, 300}, {"aspect 2", 400, 150}, {"aspect 0.6", 400, 500}};
  const Band bands[] = {{0, 0}, {150, 100}, {200, 150}, {37, 61}};
  std::vector<uint8_t> block, plain;
  long painted = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const Window& window : windows) {
      for (const Band& band : bands) {
        start_raster(&block, BAND_WIDTH, BAND_HEIGHT);
        GkWorldBand world;
        world.x2 = window.x2;
        world.y2 = window.y2;
        world.page_width = PAGE_WIDTH;
        world.page_height = PAGE_HEIGHT;
        world.first_column = band.first_column;
        world.first_row = band.first_row;
        gk_set_world_band(world);
        std::mt19937 random(seed);
        const double units_per_pixel = window.x2 / PAGE_WIDTH;
        for (int i = 0; i < SHAPES; ++i) {
          const Shape shape = random_shape(random, units_per_pixel);
          kernel_arc_reference_walk = 1;
          draw(shape, &block);
          plain = block;
          kernel_arc_reference_walk = 0;
          draw(shape, &block);
          for (uint8_t byte : block) painted += byte != 0;
          ASSERT_EQ(0, std::memcmp(plain.data(), block.data(), block.size()))
              << "seed " << seed << ", " << window.name << ", band at (" << band.first_column << ", "
              << band.first_row << "), shape " << i << ": " << describe(shape);
        }
      }
    }
  }
  // The shapes reach the bands: the comparison is of pixels, not of empty rasters.
  EXPECT_GT(painted, 10000);
}

}  // namespace
