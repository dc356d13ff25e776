// Circles and arcs less than a pixel across, as a drawing far reduced puts
// them on the page: the same pixels whether the page is drawn whole or in
// bands of 8 rows, and never a pixel away from the centre's own.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kernel_test_support.h"

namespace {

constexpr int WIDTH = 600, HEIGHT = 60, BAND = 8;

GkWorldBand page_band(int first_row) {
  GkWorldBand band;
  band.x1 = 0, band.y1 = 0, band.x2 = 1000, band.y2 = 100;  // 0.6 pixels a unit
  band.page_width = WIDTH, band.page_height = HEIGHT;
  band.first_row = first_row;
  return band;
}

std::vector<int> pixels() {
  const GkRasterView view = gk_inq_raster();
  std::vector<int> out;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) out.push_back(pixel_at(x, y));
  return out;
}

struct Curve {
  double x, y, radius, a1, a2;
  bool full;
};

void draw(const Curve& c) {
  gk_set_color(1);
  gk_move_abs(c.x, c.y);
  if (c.full) gk_circle(c.radius);
  else gk_arc(c.radius, c.a1, c.a2);
}

TEST(SmallCircles, BandsEqualTheWholePageAndStayAtTheCentre) {
  std::mt19937 random(1987);
  std::uniform_real_distribution<double> x(0, 1000), y(0, 100), radius(0.02, 1.6), angle(-7, 7);
  for (int i = 0; i < 400; ++i) {
    const Curve c{x(random), y(random), radius(random), angle(random), angle(random), i % 2 == 0};
    const std::string what = "curve " + std::to_string(i) + " at (" + std::to_string(c.x) + ", " +
                             std::to_string(c.y) + ") radius " + std::to_string(c.radius);
    std::vector<uint8_t> block;
    start_raster(&block, WIDTH, HEIGHT, 1);
    gk_set_world_band(page_band(0));
    draw(c);
    const std::vector<int> page = pixels();
    // Within a pixel and a half of the centre's pixel, every way.
    const double cu = c.x * 0.6, cv = (100 - c.y) * 0.6;
    for (int v = 0; v < HEIGHT; ++v)
      for (int u = 0; u < WIDTH; ++u)
        if (page[v * WIDTH + u]) {
          ASSERT_LE(std::fabs(u + 0.5 - cu), c.radius * 0.6 + 1.5) << what << ", pixel " << u << "," << v;
          ASSERT_LE(std::fabs(v + 0.5 - cv), c.radius * 0.6 + 1.5) << what << ", pixel " << u << "," << v;
        }
    for (int top = 0; top < HEIGHT; top += BAND) {
      std::vector<uint8_t> band_block;
      start_raster(&band_block, WIDTH, BAND, 1);
      gk_set_world_band(page_band(top));
      draw(c);
      const std::vector<int> part = pixels();
      for (int v = 0; v < BAND && top + v < HEIGHT; ++v)
        for (int u = 0; u < WIDTH; ++u)
          ASSERT_EQ(part[v * WIDTH + u], page[(top + v) * WIDTH + u])
              << what << ", band from row " << top << ", pixel " << u << "," << top + v;
    }
  }
}

}  // namespace
