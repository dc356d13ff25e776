// print_bench: gk_print of a 300 dpi letter page (2550 x 3300 dots, 1 bit,
// the ink of a typical drawing: a border, a grid of part outlines, circles,
// hatching and lettering-sized strokes) to each format, written to
// /dev/null. Reports MB/s of raster (the page's 1-bit bytes); the targets
// are 100 MB/s for PNG and PDF and 200 MB/s for PCL and ESC/P. The
// landscape runs turn the page for the printer (and back for files).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gfx/gfx.h"

namespace {

constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;

std::vector<uint8_t>& page_block() {
  static std::vector<uint8_t> block;
  return block;
}

// Draws the page once into the raster.
void draw_drawing(int width, int height) {
  gk_set_world(0, 0, width, height);
  gk_set_color(1);
  gk_set_line_width(5);
  const float bx[] = {60, 2490, 2490, 60, 60}, by[] = {60, 60, 3240, 3240, 60};
  gk_polyline_abs(bx, by, 5);
  gk_set_line_width(2);
  std::mt19937 random(1987);
  std::uniform_real_distribution<double> jitter(-40, 40);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 4; ++col) {
      const double x = 200 + col * 560, y = 250 + row * 500;
      const float px[] = {float(x), float(x + 400), float(x + 400), float(x + 250), float(x), float(x)};
      const float py[] = {float(y), float(y), float(y + 300), float(y + 380), float(y + 380), float(y)};
      gk_polyline_abs(px, py, 6);
      gk_move_abs(x + 200, y + 190);
      gk_circle(80 + jitter(random));
      // Hatching and a few short strokes of lettering.
      gk_set_line_width(1);
      for (int h = 0; h < 8; ++h) {
        gk_move_abs(x + 20 + h * 20, y + 10);
        gk_line_abs(x + 60 + h * 20, y + 60);
      }
      for (int t = 0; t < 30; ++t) {
        gk_move_abs(x + t * 12, y - 60);
        gk_line_abs(x + t * 12 + 8, y - 30 + jitter(random) / 8);
      }
      gk_set_line_width(2);
    }
}

void start(const char* format, int landscape) {
  gk_reset();
  const std::string driver = std::string("/tmp/vntdot-bench-") + format + ".prn";
  std::FILE* f = std::fopen(driver.c_str(), "w");
  std::fprintf(f,
               "type = printer driver\nformat = %s\noutput = /dev/null\ncolors = 2\n"
               "color 0 = 255 255 255\ncolor 1 = 0 0 0\ndpi 0 = %s\n",
               format, std::string(format) == "escp" ? "180 x 180" : "300 x 300");
  std::fclose(f);
  gk_load_printer_driver(driver.c_str());
  std::remove(driver.c_str());
  // In landscape the raster holds the drawing upright: 3300 x 2550.
  const int width = landscape ? PAGE_HEIGHT : PAGE_WIDTH;
  const int height = landscape ? PAGE_WIDTH : PAGE_HEIGHT;
  gk_set_drange(width - 1, height - 1);
  gk_set_max_color(1);
  page_block().assign((width + 7) / 8 * static_cast<std::size_t>(height), 0);
  gk_set_raster_segment(page_block().data(), page_block().size());
  initgraphics(0);
  draw_drawing(width, height);
  const int16_t attr[17] = {-1, -1, static_cast<int16_t>(landscape), 0, 0, 0, 0, 0, -1, 0, 0, 0,
                            -1, -1, -1, -1, 0};
  gk_set_printer_attr(attr);
}

void print_page(benchmark::State& state, const char* format, int landscape = 0) {
  start(format, landscape);
  for (auto _ : state) {
    gk_print();
    benchmark::ClobberMemory();
  }
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  if (error) state.SkipWithError("gk_print failed");
  gk_close_graphics();
  // How much of the page is ink, to show the page is a drawing's.
  long ink = 0;
  for (uint8_t byte : page_block()) ink += __builtin_popcount(byte);
  state.counters["ink_percent"] = 100.0 * ink / (static_cast<double>(PAGE_WIDTH) * PAGE_HEIGHT);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page_block().size()));
}

void png_page(benchmark::State& state) { print_page(state, "png"); }
void pdf_page(benchmark::State& state) { print_page(state, "pdf"); }
void pnm_page(benchmark::State& state) { print_page(state, "pnm"); }
void pcl_page(benchmark::State& state) { print_page(state, "pcl"); }
void escp_page(benchmark::State& state) { print_page(state, "escp"); }
void pdf_landscape(benchmark::State& state) { print_page(state, "pdf", 1); }
void pcl_landscape(benchmark::State& state) { print_page(state, "pcl", 1); }

}  // namespace

BENCHMARK(png_page)->Unit(benchmark::kMillisecond);
BENCHMARK(pdf_page)->Unit(benchmark::kMillisecond);
BENCHMARK(pnm_page)->Unit(benchmark::kMillisecond);
BENCHMARK(pcl_page)->Unit(benchmark::kMillisecond);
BENCHMARK(escp_page)->Unit(benchmark::kMillisecond);
BENCHMARK(pdf_landscape)->Unit(benchmark::kMillisecond);
BENCHMARK(pcl_landscape)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
