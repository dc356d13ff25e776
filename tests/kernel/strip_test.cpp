// A page drawn strip by strip must come out bit for bit as the page drawn
// whole: random primitives of every kind, width and style, drawn into the
// whole page and into strips across and down, then compared. Strips with a
// window of their own on a grid of whole pixels, and bands of a page whose
// window is in inches and whose end points lie on pixel edges that no
// binary fraction holds exactly.

#include <gtest/gtest.h>

#include <cmath>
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

// Where the random positions of a page lie: `unit` world units a step, the
// page `width` x `height` steps, positions reaching `margin` steps past it.
struct Grid {
  double unit = 1.0 / 8;
  int width = PAGE_WIDTH * 8, height = PAGE_HEIGHT * 8;
  int margin = 20 * 8;
};

// A coordinate on the grid, from `margin` steps before the page to `margin`
// steps past its `extent`.
float coordinate(std::mt19937& random, int extent, const Grid& grid) {
  return static_cast<float>(std::uniform_int_distribution<int>(-grid.margin, extent + grid.margin)(random) *
                            grid.unit);
}

std::vector<Primitive> random_primitives(unsigned seed, int max_color, const Grid& grid = Grid{}) {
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
        p.x.push_back(static_cast<float>(std::uniform_int_distribution<int>(-160, 160)(random) * grid.unit));
        p.y.push_back(static_cast<float>(std::uniform_int_distribution<int>(-160, 160)(random) * grid.unit));
      } else {
        p.x.push_back(coordinate(random, grid.width, grid));
        p.y.push_back(coordinate(random, grid.height, grid));
      }
    }
    p.radius = std::uniform_int_distribution<int>(0, 40 * 8)(random) * grid.unit;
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

// The pixels of the current raster, one byte each.
std::vector<uint8_t> raster_pixels() {
  const GkRasterView view = gk_inq_raster();
  std::vector<uint8_t> out;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) out.push_back(static_cast<uint8_t>(pixel_at(x, y)));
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

namespace {

// A page of 2 x 1.5 inches at 300 dots per inch, its window in inches away
// from the origin, and positions on a 0.1-inch grid: every end point lies
// on a pixel edge, where the floor of a coordinate mapped through a band's
// own window would flip from band to band. Some ends lie far off the page.
constexpr int INCH_PAGE_WIDTH = 600;
constexpr int INCH_PAGE_HEIGHT = 450;
constexpr double INCH_LEFT = 10.3, INCH_BOTTOM = 4.1;

GkWorldBand inch_band(int first_column, int first_row) {
  GkWorldBand band;
  band.x1 = INCH_LEFT;
  band.y1 = INCH_BOTTOM;
  band.x2 = INCH_LEFT + 2.0;
  band.y2 = INCH_BOTTOM + 1.5;
  band.page_width = INCH_PAGE_WIDTH;
  band.page_height = INCH_PAGE_HEIGHT;
  band.first_column = first_column;
  band.first_row = first_row;
  return band;
}

// Random primitives on the inch grid, moved onto the window.
std::vector<Primitive> inch_primitives(unsigned seed, int max_color) {
  Grid grid;
  grid.unit = 0.1;
  grid.width = 20;
  grid.height = 15;
  grid.margin = 10;
  std::vector<Primitive> primitives = random_primitives(seed, max_color, grid);
  std::mt19937 random(seed * 7919u);
  for (Primitive& p : primitives) {
    const bool relative = p.kind == Kind::polyline_rel;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
      if (relative && i > 0) continue;
      p.x[i] = static_cast<float>(p.x[i] + INCH_LEFT);
      p.y[i] = static_cast<float>(p.y[i] + INCH_BOTTOM);
    }
    // Now and then an end far off the page: 10^3 to 10^21 inches away.
    if (!relative && random() % 5 == 0) {
      const std::size_t i = random() % p.x.size();
      const double far = std::pow(10.0, 3 + static_cast<int>(random() % 19));
      p.x[i] = static_cast<float>((p.x[i] - INCH_LEFT - 1.0) * far);
      p.y[i] = static_cast<float>((p.y[i] - INCH_BOTTOM - 0.75) * far);
    }
  }
  return primitives;
}

// The band of `width` x `height` pixels at page pixel (left, top).
std::vector<uint8_t> draw_band(const std::vector<Primitive>& primitives, int max_color, int left, int top,
                               int width, int height) {
  std::vector<uint8_t> block;
  start_raster(&block, width, height, max_color);
  gk_set_world_band(inch_band(left, top));
  draw(primitives);
  return raster_pixels();
}

TEST(Strips, BandsOfAPageOnAnInchGridEqualTheWholePage) {
  const unsigned seed0 = first_seed();
  for (int max_color : {1, 15}) {
    for (unsigned run = 0; run < 6; ++run) {
      const unsigned seed = seed0 + run;
      SCOPED_TRACE("seed " + std::to_string(seed) + " (set VNTDOT_KERNEL_SEED to rerun), max colour " +
                   std::to_string(max_color));
      const std::vector<Primitive> primitives = inch_primitives(seed, max_color);
      // The whole page through the plain window, which is the band at (0, 0).
      std::vector<uint8_t> block;
      start_raster(&block, INCH_PAGE_WIDTH, INCH_PAGE_HEIGHT, max_color);
      gk_set_world(INCH_LEFT, INCH_BOTTOM, INCH_LEFT + 2.0, INCH_BOTTOM + 1.5);
      draw(primitives);
      const std::vector<uint8_t> page = raster_pixels();
      int set = 0;
      for (uint8_t p : page) set += p != 0;
      ASSERT_GT(set, 1000) << "a blank page proves nothing";
      // Bands down the page, the last one shorter and reaching past it.
      for (int strip : {64, 97}) {
        for (int top = 0; top < INCH_PAGE_HEIGHT; top += strip) {
          const std::vector<uint8_t> part = draw_band(primitives, max_color, 0, top, INCH_PAGE_WIDTH, strip);
          for (int y = 0; y < strip && top + y < INCH_PAGE_HEIGHT; ++y)
            for (int x = 0; x < INCH_PAGE_WIDTH; ++x)
              ASSERT_EQ(part[y * INCH_PAGE_WIDTH + x], page[(top + y) * INCH_PAGE_WIDTH + x])
                  << "band of " << strip << " rows from row " << top << ", pixel " << x << "," << top + y;
        }
      }
      // Bands across the page.
      for (int left = 0; left < INCH_PAGE_WIDTH; left += 150) {
        const std::vector<uint8_t> part = draw_band(primitives, max_color, left, 0, 150, INCH_PAGE_HEIGHT);
        for (int y = 0; y < INCH_PAGE_HEIGHT; ++y)
          for (int x = 0; x < 150; ++x)
            ASSERT_EQ(part[y * 150 + x], page[y * INCH_PAGE_WIDTH + left + x])
                << "band of 150 columns from column " << left << ", pixel " << left + x << "," << y;
      }
    }
  }
}

// The grid above does put end points where a band's own window and the
// page's window disagree about the pixel, so the test sees the seam fault.
TEST(Strips, TheInchGridLandsOnInexactPixelEdges) {
  std::vector<uint8_t> block;
  start_raster(&block, INCH_PAGE_WIDTH, 64);
  int differing = 0;
  for (int top = 0; top < INCH_PAGE_HEIGHT; top += 64) {
    for (int row = 0; row <= 15; ++row) {
      const double y = INCH_BOTTOM + row * 0.1;
      int page_row = 0, own_row = 0;
      gk_set_world_band(inch_band(0, top));
      gk_world_to_device(INCH_LEFT, y, nullptr, &page_row);
      const double inch_top = INCH_BOTTOM + 1.5 - top / 300.0;
      gk_set_world(INCH_LEFT, inch_top - 64 / 300.0, INCH_LEFT + 2.0, inch_top);
      gk_world_to_device(INCH_LEFT, y, nullptr, &own_row);
      differing += page_row != own_row;
    }
  }
  EXPECT_GT(differing, 0);
}

TEST(Strips, ABandMapsPagePixelsLessItsFirstRowAndColumn) {
  std::vector<uint8_t> block;
  start_raster(&block, 10, 4);
  GkWorldBand band;
  band.x1 = 0;
  band.y1 = 0;
  band.x2 = 100;
  band.y2 = 50;
  band.page_width = 100;
  band.page_height = 50;
  band.first_column = 30;
  band.first_row = 20;
  gk_set_world_band(band);
  EXPECT_EQ(take_error(), GK_ERR_NONE);
  int px = 0, py = 0;
  gk_world_to_device(31.5, 50 - 21.5, &px, &py);  // page pixel (31, 21)
  EXPECT_EQ(px, 1);
  EXPECT_EQ(py, 1);
  double x = 0, y = 0;
  gk_device_to_world(1, 1, &x, &y);
  EXPECT_DOUBLE_EQ(x, 31.5);
  EXPECT_DOUBLE_EQ(y, 50 - 21.5);
  // A line across the page shows only where it crosses the band.
  gk_move_abs(0.5, 50 - 21.5);
  gk_line_abs(99.5, 50 - 21.5);
  gk_move_abs(33.5, 0.5);
  gk_line_abs(33.5, 49.5);
  EXPECT_EQ(picture(), rows({"...#......",
                             "##########",
                             "...#......",
                             "...#......"}));
}

TEST(Strips, ABadBandChangesNothing) {
  struct Case {
    const char* name;
    void (*spoil)(GkWorldBand*);
  };
  const Case cases[] = {
      {"no page width", [](GkWorldBand* b) { b->page_width = 0; }},
      {"negative page height", [](GkWorldBand* b) { b->page_height = -5; }},
      {"page of 2^31 - 1 dots", [](GkWorldBand* b) { b->page_width = 2147483647; }},
      {"first column left of the page", [](GkWorldBand* b) { b->first_column = -1; }},
      {"first row past the page", [](GkWorldBand* b) { b->first_row = 51; }},
      {"empty window", [](GkWorldBand* b) { b->x2 = b->x1; }},
      {"window of NaN", [](GkWorldBand* b) { b->y1 = NAN; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    start_raster(&block, 4, 2);
    GkWorldBand band;
    band.x2 = 4;
    band.y2 = 50;
    band.page_width = 4;
    band.page_height = 50;
    band.first_row = 48;
    c.spoil(&band);
    gk_set_world_band(band);
    EXPECT_EQ(take_error(), GK_ERR_PARAMETER) << c.name;
    // Still in device mode: positions are raster pixels.
    gk_move_abs(0, 0);
    gk_line_abs(3, 0);
    EXPECT_EQ(picture(), rows({"####", "...."})) << c.name;
  }
}

}  // namespace
