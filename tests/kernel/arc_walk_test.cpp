// The fast walk of one-pixel circles and arcs against the plain walk that
// settles every pixel from the one before: random circles and arcs of every
// size, on windows of three aspects, centres off the pixel grid and far off
// the raster, drawn into bands of a page, at every depth and in every
// colour, and along runs long enough to be walked in many pieces, must
// paint the same pixels.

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
Shape random_shape(std::mt19937& random, double units_per_pixel, int page_width = PAGE_WIDTH,
                   int page_height = PAGE_HEIGHT) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Shape s;
  s.arc = unit(random) < 0.4;
  s.style = unit(random) < 0.7 ? 1 : 2 + static_cast<int>(random() % 4);
  s.color = 1;
  const double page_x = unit(random) * page_width * units_per_pixel, page_y = unit(random) * page_height * units_per_pixel;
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

// Draws the shape alone into the raster held in `block`, over a raster
// filled with `background`.
void draw(const Shape& s, std::vector<uint8_t>* block, uint8_t background = 0) {
  std::fill(block->begin(), block->end(), background);
  gk_set_line_style(s.style);
  gk_set_color(s.color);
  gk_move_abs(s.x, s.y);
  if (s.arc) gk_arc(s.radius, s.a1, s.a2);
  else gk_circle(s.radius);
}

// A band of a page at one depth: the page and its window from (0, 0) to
// (x2, y2), the band's size and first column and row.
struct PageBand {
  const char* name;
  int page_width, page_height;
  double x2, y2;
  int band_width, band_height, first_column, first_row;
  int max_color;
};

// Draws the shape with the plain walk and with the fast one over
// `background`; 1 when they paint the same pixels. Adds the bytes it
// changed to `painted`.
int walks_agree(const Shape& shape, uint8_t background, std::vector<uint8_t>* block, std::vector<uint8_t>* plain,
                long* painted) {
  kernel_arc_reference_walk = 1;
  draw(shape, block, background);
  *plain = *block;
  kernel_arc_reference_walk = 0;
  draw(shape, block, background);
  for (uint8_t byte : *block) *painted += byte != background;
  return std::memcmp(plain->data(), block->data(), block->size()) == 0;
}

// Draws `count` random shapes of `seed` into the band with the plain walk
// and with the fast one and fails at the first shape they paint
// differently; returns the bytes the shapes changed. With `colours`, each
// shape takes a random colour of the depth over a random background.
long compare_walks(const PageBand& page, unsigned seed, int count, int colours) {
  std::vector<uint8_t> block, plain;
  start_raster(&block, page.band_width, page.band_height, page.max_color);
  GkWorldBand world;
  world.x2 = page.x2;
  world.y2 = page.y2;
  world.page_width = page.page_width;
  world.page_height = page.page_height;
  world.first_column = page.first_column;
  world.first_row = page.first_row;
  gk_set_world_band(world);
  std::mt19937 random(seed), colour_random(seed * 7919u + 1u);
  const double units_per_pixel = page.x2 / page.page_width;
  constexpr uint8_t BACKGROUNDS[] = {0x00, 0xFF, 0x5A, 0xC3};
  long painted = 0;
  for (int i = 0; i < count; ++i) {
    Shape shape = random_shape(random, units_per_pixel, page.page_width, page.page_height);
    uint8_t background = 0;
    if (colours) {
      // The deepest colour half the time: it sets every bit of a pixel.
      shape.color = colour_random() % 2 ? page.max_color : static_cast<int>(colour_random() % (page.max_color + 1));
      background = BACKGROUNDS[colour_random() % 4];
    }
    if (!walks_agree(shape, background, &block, &plain, &painted)) {
      ADD_FAILURE() << "seed " << seed << ", " << page.name << ", " << page.page_width << " x " << page.page_height
                    << " page, band at (" << page.first_column << ", " << page.first_row << "), colours 0.."
                    << page.max_color << ", shape " << i << ": " << describe(shape) << " colour " << shape.color
                    << " over " << static_cast<int>(background);
      return painted;
    }
  }
  return painted;
}

TEST(ArcWalk, PaintsThePixelsOfThePlainWalk) {
  const Window windows[] = {{"aspect 1", 400, 300}, {"aspect 2", 400, 150}, {"aspect 0.6", 400, 500}};
  const Band bands[] = {{0, 0}, {150, 100}, {200, 150}, {37, 61}};
  long painted = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const Window& window : windows) {
      for (const Band& band : bands) {
        const PageBand page{window.name, PAGE_WIDTH, PAGE_HEIGHT, window.x2, window.y2,
                            BAND_WIDTH, BAND_HEIGHT, band.first_column, band.first_row, 1};
        painted += compare_walks(page, seed, SHAPES, 0);
        if (HasFailure()) return;
      }
    }
  }
  // The shapes reach the bands: the comparison is of pixels, not of empty rasters.
  EXPECT_GT(painted, 10000);
}

// Every depth, every colour (those that set only some bits of a pixel, and
// colour 0) over backgrounds that are not blank.
TEST(ArcWalk, PaintsThePixelsOfThePlainWalkAtEveryDepthAndColour) {
  const int depths[] = {1, 3, 15, 255};
  long painted = 0;
  for (int max_color : depths) {
    for (unsigned seed = 11; seed <= 12; ++seed) {
      const PageBand pages[] = {
          {"aspect 1", PAGE_WIDTH, PAGE_HEIGHT, 400, 300, BAND_WIDTH, BAND_HEIGHT, 150, 100, max_color},
          {"aspect 0.6", PAGE_WIDTH, PAGE_HEIGHT, 400, 500, BAND_WIDTH, BAND_HEIGHT, 37, 61, max_color},
      };
      for (const PageBand& page : pages) {
        painted += compare_walks(page, seed, SHAPES, 1);
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(painted, 10000);
}

// Curves that leave the band across each of its sides, and come back: the
// walk passes over the rows whose pixels lie beside the band, and must
// take up the curve where it comes back on the pixel the plain walk finds.
TEST(ArcWalk, PaintsThePixelsOfThePlainWalkBesideTheBand) {
  std::vector<uint8_t> block, plain;
  start_raster(&block, BAND_WIDTH, BAND_HEIGHT, 1);
  GkWorldBand world;
  world.x2 = 400;
  world.y2 = 300;
  world.page_width = PAGE_WIDTH;
  world.page_height = PAGE_HEIGHT;
  world.first_column = 100;
  world.first_row = 75;
  gk_set_world_band(world);
  // Centres within, on and beyond each side of the band (world units are
  // pixels; the band holds x 100..299, y 75..224 of the page).
  const double xs[] = {-400.3, 20.7, 99.5, 160.25, 299.5, 380.1, 800.6};
  const double ys[] = {-300.4, 30.2, 75.5, 150.5, 224.5, 270.9, 600.3};
  const double radii[] = {40.5, 130.3, 333.7, 701.2};
  long painted = 0;
  for (double x : xs) {
    for (double y : ys) {
      for (double radius : radii) {
        for (int arc = 0; arc < 2; ++arc) {
          Shape shape;
          shape.x = x;
          shape.y = y;
          shape.radius = radius;
          shape.arc = arc;
          shape.a1 = 0.3;
          shape.a2 = 5.1;
          if (!walks_agree(shape, 0, &block, &plain, &painted)) {
            ADD_FAILURE() << describe(shape);
            return;
          }
        }
      }
    }
  }
  EXPECT_GT(painted, 5000);
}

// A large page in one band: runs of a thousand rows and more, so the walk
// takes fresh values many times along a run and crosses the row of the
// centre far from where it started.
TEST(ArcWalk, PaintsThePixelsOfThePlainWalkAlongLongRuns) {
  long painted = 0;
  for (int max_color : {1, 15}) {
    const PageBand pages[] = {
        {"aspect 1", 1600, 1600, 1600, 1600, 1600, 1600, 0, 0, max_color},
        {"aspect 2", 1600, 1600, 1600, 800, 1600, 1600, 0, 0, max_color},
        {"aspect 1, band", 1600, 1600, 1600, 1600, 1600, 700, 0, 450, max_color},
    };
    for (const PageBand& page : pages) {
      painted += compare_walks(page, 21, 60, 1);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(painted, 50000);
}

}  // namespace
