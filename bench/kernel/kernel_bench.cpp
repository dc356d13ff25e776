// kernel_bench: the kernel's primitives on a 300 dpi letter page (2550 x
// 3300 pixels) at 1 and 4 bits a pixel, and a plain one-pixel Bresenham
// into the same raster as the floor, for long segments across the page and
// for short ones (up to 1/4 inch) all over it. Ratios to the floor are
// printed after the run; one-pixel solid lines are expected at 0.8 or
// better.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gfx/gfx.h"

namespace {

constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;
constexpr int SHAPES = 1024;
constexpr std::size_t SHORT_SHAPES = 16384;

struct Segment {
  int x0, y0, x1, y1;
};

const std::vector<Segment>& segments() {
  static const std::vector<Segment> list = [] {
    std::mt19937 random(1987);
    std::uniform_int_distribution<int> x(0, PAGE_WIDTH - 1), y(0, PAGE_HEIGHT - 1);
    std::vector<Segment> out;
    for (int i = 0; i < SHAPES; ++i) out.push_back({x(random), y(random), x(random), y(random)});
    return out;
  }();
  return list;
}

// Short segments, as a drawing of many small details has them: up to 75
// pixels (1/4 inch) long in any direction, all over the page.
const std::vector<Segment>& short_segments() {
  static const std::vector<Segment> list = [] {
    std::mt19937 random(1988);
    std::uniform_real_distribution<double> x(0, PAGE_WIDTH), y(0, PAGE_HEIGHT), angle(0, 6.283185307179586),
        length(0, 75);
    std::vector<Segment> out;
    while (out.size() < SHORT_SHAPES) {
      const double x0 = x(random), y0 = y(random), a = angle(random), r = length(random);
      const double x1 = x0 + r * std::cos(a), y1 = y0 + r * std::sin(a);
      if (x1 < 0 || y1 < 0 || x1 >= PAGE_WIDTH || y1 >= PAGE_HEIGHT) continue;
      out.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)});
    }
    return out;
  }();
  return list;
}

std::vector<uint8_t>& page_block() {
  static std::vector<uint8_t> block;
  return block;
}

// A fresh kernel with a whole-page strip raster of the given depth and a
// world window of one unit a pixel.
void start_page(int max_color) {
  gk_reset();
  gk_set_drange(PAGE_WIDTH - 1, PAGE_HEIGHT - 1);
  gk_set_max_color(max_color);
  const int bits = max_color == 1 ? 1 : 4;
  page_block().assign((static_cast<std::size_t>(PAGE_WIDTH) * bits + 7) / 8 * PAGE_HEIGHT, 0);
  gk_set_raster_segment(page_block().data(), page_block().size());
  initgraphics(0);
  gk_set_world(0, 0, PAGE_WIDTH, PAGE_HEIGHT);
  gk_set_color(max_color);
}

// The floor: the textbook Bresenham, one pixel at a time, each pixel found
// from its coordinates.
template <int Bits>
void plain_bresenham(uint8_t* pixels, std::size_t row_bytes, int x0, int y0, int x1, int y1, int color) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    const std::size_t bit = static_cast<std::size_t>(x0) * Bits;
    uint8_t& byte = pixels[static_cast<std::size_t>(y0) * row_bytes + bit / 8];
    const int shift = 8 - Bits - static_cast<int>(bit % 8);
    byte = static_cast<uint8_t>((byte & ~(((1 << Bits) - 1) << shift)) | (color << shift));
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// The floor over every segment of `list`.
void floor_over(benchmark::State& state, const std::vector<Segment>& list) {
  const int max_color = static_cast<int>(state.range(0));
  start_page(max_color);
  const GkRasterView view = gk_inq_raster();
  for (auto _ : state) {
    for (const Segment& s : list) {
      if (max_color == 1) plain_bresenham<1>(view.pixels, view.row_bytes, s.x0, s.y0, s.x1, s.y1, 1);
      else plain_bresenham<4>(view.pixels, view.row_bytes, s.x0, s.y0, s.x1, s.y1, max_color);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}

void floor_lines(benchmark::State& state) { floor_over(state, segments()); }
void short_floor_lines(benchmark::State& state) { floor_over(state, short_segments()); }

// World positions at pixel centres, as a drawing's lines arrive.
void kernel_lines_over(benchmark::State& state, const std::vector<Segment>& list, int width, int style) {
  const int max_color = static_cast<int>(state.range(0));
  start_page(max_color);
  const int16_t dashes[13] = {4, 1, 24, 0, 2, 1, 4, 0, 2};
  gk_define_line_style(5, dashes);
  gk_set_line_style(style);
  gk_set_line_width(width);
  for (auto _ : state) {
    for (const Segment& s : list) {
      gk_move_abs(s.x0 + 0.5, PAGE_HEIGHT - s.y0 - 0.5);
      gk_line_abs(s.x1 + 0.5, PAGE_HEIGHT - s.y1 - 0.5);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}

void kernel_lines(benchmark::State& state, int width, int style) { kernel_lines_over(state, segments(), width, style); }

void one_pixel_lines(benchmark::State& state) { kernel_lines(state, 1, 1); }
void short_one_pixel_lines(benchmark::State& state) { kernel_lines_over(state, short_segments(), 1, 1); }
void wide_lines_5(benchmark::State& state) { kernel_lines(state, 5, 1); }
void wide_lines_15(benchmark::State& state) { kernel_lines(state, 15, 1); }
void dashed_lines(benchmark::State& state) { kernel_lines(state, 1, 5); }
void dashed_wide_lines(benchmark::State& state) { kernel_lines(state, 5, 5); }
void dashed_wide_lines_15(benchmark::State& state) { kernel_lines(state, 15, 5); }
void dotted_wide_lines(benchmark::State& state) { kernel_lines(state, 5, 2); }
void dotted_wide_lines_15(benchmark::State& state) { kernel_lines(state, 15, 2); }

// Sets columns x1..x2 of a row of `Bits` bits a pixel to the byte `fill`.
template <int Bits>
void plain_span(uint8_t* row, int x1, int x2, uint8_t fill) {
  const std::size_t bit_start = static_cast<std::size_t>(x1) * Bits;
  const std::size_t bit_end = static_cast<std::size_t>(x2 + 1) * Bits;
  const std::size_t first = bit_start / 8, last = (bit_end - 1) / 8;
  const uint8_t first_mask = static_cast<uint8_t>(0xFF >> (bit_start % 8));
  const uint8_t last_mask = static_cast<uint8_t>(0xFF << ((8 - bit_end % 8) % 8));
  if (first == last) {
    const uint8_t mask = first_mask & last_mask;
    row[first] = static_cast<uint8_t>((row[first] & ~mask) | (fill & mask));
    return;
  }
  row[first] = static_cast<uint8_t>((row[first] & ~first_mask) | (fill & first_mask));
  std::memset(row + first + 1, fill, last - first - 1);
  row[last] = static_cast<uint8_t>((row[last] & ~last_mask) | (fill & last_mask));
}

// The floor of a wide line: a plain fill of the capsule, the pixels whose
// centres lie within w/2 of the segment between pixel centres, each row's
// span worked out on its own from the capsule's outline and filled.
template <int Bits>
void plain_capsule(uint8_t* pixels, std::size_t row_bytes, const Segment& s, double r, uint8_t fill) {
  const double u0 = s.x0 + 0.5, v0 = s.y0 + 0.5, u1 = s.x1 + 0.5, v1 = s.y1 + 0.5;
  const double du = u1 - u0, dv = v1 - v0, length = std::sqrt(du * du + dv * dv);
  const int top = std::max(0, static_cast<int>(std::ceil(std::min(v0, v1) - r - 0.5)));
  const int bottom = std::min(PAGE_HEIGHT - 1, static_cast<int>(std::floor(std::max(v0, v1) + r - 0.5)));
  for (int j = top; j <= bottom; ++j) {
    const double y = j + 0.5;
    double left = INFINITY, right = -INFINITY;
    for (const double* end : {&u0, &u1}) {
      const double ey = (end == &u0 ? v0 : v1) - y;
      if (ey * ey <= r * r) {
        const double h = std::sqrt(r * r - ey * ey);
        left = std::min(left, *end - h);
        right = std::max(right, *end + h);
      }
    }
    if (dv != 0.0) {
      // The band's edges cross the row where the distance to the axis is r,
      // between the perpendiculars through the ends.
      const double half = r * length / std::fabs(dv);
      const double axis = u0 + (y - v0) * du / dv;
      const double t_ends[2] = {u0 - (y - v0) * dv / du, u1 - (y - v1) * dv / du};
      double lo = axis - half, hi = axis + half;
      if (du != 0.0) {
        lo = std::max(lo, std::min(t_ends[0], t_ends[1]));
        hi = std::min(hi, std::max(t_ends[0], t_ends[1]));
      } else if ((y - v0) * (y - v1) > 0.0) {
        lo = INFINITY;
      }
      if (lo <= hi) {
        left = std::min(left, lo);
        right = std::max(right, hi);
      }
    } else if (std::fabs(y - v0) <= r) {
      left = std::min(left, std::min(u0, u1));
      right = std::max(right, std::max(u0, u1));
    }
    const int a = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
    const int b = std::min(PAGE_WIDTH - 1, static_cast<int>(std::floor(right - 0.5)));
    if (a <= b) plain_span<Bits>(pixels + static_cast<std::size_t>(j) * row_bytes, a, b, fill);
  }
}

void capsule_fill(benchmark::State& state, int width) {
  const int max_color = static_cast<int>(state.range(0));
  start_page(max_color);
  const GkRasterView view = gk_inq_raster();
  for (auto _ : state) {
    for (const Segment& s : segments()) {
      if (max_color == 1) plain_capsule<1>(view.pixels, view.row_bytes, s, width * 0.5, 0xFF);
      else plain_capsule<4>(view.pixels, view.row_bytes, s, width * 0.5, 0xFF);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SHAPES);
}

void capsule_fill_5(benchmark::State& state) { capsule_fill(state, 5); }
void capsule_fill_15(benchmark::State& state) { capsule_fill(state, 15); }

void circles(benchmark::State& state) {
  const int max_color = static_cast<int>(state.range(0));
  start_page(max_color);
  gk_set_line_width(static_cast<int>(state.range(1)));
  for (auto _ : state) {
    for (const Segment& s : segments()) {
      gk_move_abs(s.x0, s.y0);
      gk_circle(10 + s.x1 % 500);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SHAPES);
}

void filled_polygons(benchmark::State& state) {
  const int max_color = static_cast<int>(state.range(0));
  start_page(max_color);
  // Pentagons about 400 pixels across.
  std::vector<std::vector<float>> xs, ys;
  for (const Segment& s : segments()) {
    std::vector<float> x, y;
    for (int k = 0; k < 5; ++k) {
      const double angle = k * 2.513274 + s.x1 * 0.001;
      x.push_back(static_cast<float>(s.x0 + 200 * std::cos(angle)));
      y.push_back(static_cast<float>(s.y0 + 200 * std::sin(angle)));
    }
    xs.push_back(x);
    ys.push_back(y);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < xs.size(); ++i) gk_fill_polygon(xs[i].data(), ys[i].data(), 5, max_color);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SHAPES);
}

void erase_page(benchmark::State& state) {
  start_page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    gk_erase();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page_block().size()));
}

void memset_page(benchmark::State& state) {
  start_page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::memset(page_block().data(), 0, page_block().size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page_block().size()));
}

BENCHMARK(floor_lines)->Arg(1)->Arg(15);
BENCHMARK(one_pixel_lines)->Arg(1)->Arg(15);
BENCHMARK(short_floor_lines)->Arg(1)->Arg(15);
BENCHMARK(short_one_pixel_lines)->Arg(1)->Arg(15);
BENCHMARK(wide_lines_5)->Arg(1)->Arg(15);
BENCHMARK(wide_lines_15)->Arg(1)->Arg(15);
BENCHMARK(dashed_lines)->Arg(1)->Arg(15);
BENCHMARK(dashed_wide_lines)->Arg(1)->Arg(15);
BENCHMARK(dashed_wide_lines_15)->Arg(1)->Arg(15);
BENCHMARK(dotted_wide_lines)->Arg(1)->Arg(15);
BENCHMARK(dotted_wide_lines_15)->Arg(1)->Arg(15);
BENCHMARK(capsule_fill_5)->Arg(1)->Arg(15);
BENCHMARK(capsule_fill_15)->Arg(1)->Arg(15);
BENCHMARK(circles)->Args({1, 1})->Args({15, 1})->Args({1, 5})->Args({15, 5});
BENCHMARK(filled_polygons)->Arg(1)->Arg(15);
BENCHMARK(erase_page)->Arg(1)->Arg(15);
BENCHMARK(memset_page)->Arg(1)->Arg(15);

// Prints every rate beside the floor of its depth once the run is over.
// With --benchmark_repetitions, each rate is that of the fastest
// repetition: on a shared machine the other work only ever slows a run, so
// the fastest is the one nearest the code's own speed. Where only the
// aggregates are reported, it is the median's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const int median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      for (const char* counter : {"items_per_second", "bytes_per_second"}) {
        const auto found = run.counters.find(counter);
        if (found == run.counters.end()) continue;
        double& best = (median ? medians_ : rates_)[run.run_name.str()];
        best = std::max(best, static_cast<double>(found->second));
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    rates_.insert(medians_.begin(), medians_.end());  // only where no repetition was seen
    std::printf("\nRates against the floor of the same depth and length (floor_lines, short_floor_lines):\n");
    for (const auto& [name, rate] : rates_) {
      const bool deep = name.find("/15") != std::string::npos;
      const std::string floor_name = std::string(name.rfind("short_", 0) == 0 ? "short_floor_lines" : "floor_lines") +
                                     (deep ? "/15" : "/1");
      const auto floor = rates_.find(floor_name);
      if (name.rfind("erase_page", 0) == 0) {
        const auto plain = rates_.find(deep ? "memset_page/15" : "memset_page/1");
        if (plain != rates_.end())
          std::printf("  %-26s %14.0f bytes/s  %.2f x memset\n", name.c_str(), rate, rate / plain->second);
        continue;
      }
      if (name.rfind("memset_page", 0) == 0 || floor == rates_.end()) continue;
      std::printf("  %-26s %14.0f shapes/s  %.2f x floor\n", name.c_str(), rate, rate / floor->second);
    }
    // Time of each shape over the time of its reference (lower is better).
    struct Pair {
      const char* shape;
      const char* reference;
    };
    constexpr Pair PAIRS[] = {
        {"wide_lines_5", "capsule_fill_5"},
        {"wide_lines_15", "capsule_fill_15"},
        {"dashed_wide_lines", "wide_lines_5"},
        {"dotted_wide_lines", "wide_lines_5"},
        {"dashed_wide_lines_15", "wide_lines_15"},
        {"dotted_wide_lines_15", "wide_lines_15"},
    };
    std::printf("\nTime against a reference of the same depth:\n");
    for (const char* depth : {"/1", "/15"}) {
      for (const Pair& pair : PAIRS) {
        const auto shape = rates_.find(std::string(pair.shape) + depth);
        const auto reference = rates_.find(std::string(pair.reference) + depth);
        if (shape == rates_.end() || reference == rates_.end()) continue;
        std::printf("  %-26s %.2f x %s\n", (std::string(pair.shape) + depth).c_str(),
                    reference->second / shape->second, pair.reference);
      }
    }
    std::printf("\nOne-pixel circles (radius 10..509): %.0f and %.0f circles/s at 1 and 4 bits\n",
                rate("circles/1/1"), rate("circles/15/1"));
  }

 private:
  double rate(const std::string& name) const {
    const auto found = rates_.find(name);
    return found == rates_.end() ? 0.0 : found->second;
  }

  std::map<std::string, double> rates_, medians_;
};

}  // namespace

namespace {

// Whether the capsule floor paints the very pixels of the kernel's wide
// line, so that the two are compared on the same work.
bool capsule_matches_kernel(int width) {
  start_page(1);
  gk_set_line_width(width);
  for (const Segment& s : segments()) {
    gk_move_abs(s.x0 + 0.5, PAGE_HEIGHT - s.y0 - 0.5);
    gk_line_abs(s.x1 + 0.5, PAGE_HEIGHT - s.y1 - 0.5);
  }
  const std::vector<uint8_t> kernel = page_block();
  start_page(1);
  const GkRasterView view = gk_inq_raster();
  for (const Segment& s : segments()) plain_capsule<1>(view.pixels, view.row_bytes, s, width * 0.5, 0xFF);
  return kernel == page_block();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int width : {5, 15})
    if (!capsule_matches_kernel(width)) std::printf("warning: the capsule floor of width %d paints other pixels\n", width);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
