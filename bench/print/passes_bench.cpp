// A 300 dpi page (8 x 10 inches, 2400 x 3000 dots) of 100,000 mixed
// entities printed in one pass and in ten: every pass redraws the whole
// drawing, so culling decides what ten passes cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <string>

#include "config/config.h"
#include "drawing/drawing.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "print/print.h"
#include "support/support.h"

namespace {

constexpr int PAGE_WIDTH = 2400, PAGE_HEIGHT = 3000, DPI = 300;
constexpr int ROW_BYTES = PAGE_WIDTH / 8;

// A deterministic stream of numbers in 0..1.
struct Random {
  uint32_t state = 12345;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
};

// 100,000 entities spread over a 1000 x 1250 unit view: lines, arcs,
// circles, texts, polylines, smooth curves and filled polygons.
void build_drawing() {
  reset_drawing();
  init_misc();
  drawing_header.drawing_scale = 1.0f;
  drawing_header.drawing_limits = Box{0, 0, 1000, 1250};
  Random r;
  static char label[] = "L PART 42";
  for (int i = 0; i < 100000; ++i) {
    const float x = static_cast<float>(r.next() * 1000), y = static_cast<float>(r.next() * 1250);
    const float size = static_cast<float>(1 + r.next() * 20);
    const uint8_t pen = static_cast<uint8_t>(i % 4);
    switch (i % 10) {
      case 0: case 1: case 2: case 3: {
        LineData line;
        line.header.pen = pen;
        line.header.style = static_cast<uint8_t>(i % 8);
        line.x1 = x, line.y1 = y;
        line.x2 = x + size * static_cast<float>(r.next() - 0.5), line.y2 = y + size;
        ent_new_line(&cell.visible, &line);
        break;
      }
      case 4: case 5: {
        ArcData arc;
        arc.header.pen = pen;
        arc.centre_x = x, arc.centre_y = y, arc.radius = size / 2;
        arc.start = static_cast<float>(r.next() * 6);
        arc.sweep = i % 20 == 4 ? 6.2831853f : 2.0f;
        ent_new_arc(&cell.visible, &arc);
        break;
      }
      case 6: {
        TextData text;
        text.header.pen = 1;
        text.placement = Placement{x, y, size / 4, size / 4, 0, 0};
        text.text = label;
        text.length = static_cast<int16_t>(sizeof label - 1);
        ent_new_text(&cell.visible, &text);
        break;
      }
      default: {
        Point points[4] = {{x, y}, {x + size, y + size / 3}, {x + size / 2, y + size},
                           {x - size / 4, y + size / 2}};
        CurveData curve;
        curve.header.pen = pen;
        curve.flags = i % 10 == 7 ? CURVE_SMOOTH : i % 10 == 8 ? (CURVE_FILLED | CURVE_CLOSED) : 0;
        curve.count = 4;
        curve.points = points;
        ent_new_curve(&cell.visible, &curve);
        break;
      }
    }
  }
  drawing_loaded = 1;
}

void set_up_printer() {
  // The driver file of this run, removed again at exit.
  static std::string driver;
  if (driver.empty()) {
    driver = "/tmp/vntdot-passes-bench-" + std::to_string(getpid()) + ".prn";
    std::FILE* file = std::fopen(driver.c_str(), "w");
    if (!file) return;
    std::fputs("type = printer driver\nname = Bench\nformat = pnm\noutput = /dev/null\n"
               "colors = 2\ncolor 0 = 255 255 255\ncolor 1 = 0 0 0\ndpi 1 = 300 x 300\n",
               file);
    std::fclose(file);
    std::atexit([] { std::remove(driver.c_str()); });
  }
  prt.printer = PRINTER_OTHER;
  if (prn_name) mem_free(prn_name);
  prn_name = mem_copy_string(driver.c_str());
  gk_load_printer_driver(prn_name);
  prt.ncolors = 2;
  prt.xmax = PAGE_WIDTH;
  prt.ymax = PAGE_HEIGHT;
  prt.xdpi = prt.ydpi = DPI;
  prt.orientation = 0;
  prt.strip_height = 24;
  prt.vri = 0;
  pen_width[2] = 5;
  pen_width[3] = 9;
  set_palette();
  set_viewdep_params();
}

void print_page_in_passes(benchmark::State& state) {
  static bool ready = [] {
    mem_init();
    remember_start_directory();
    msg_info_hook = nullptr;
    batch_mode = 1;
    build_drawing();
    return true;
  }();
  (void)ready;
  set_up_printer();
  const int passes = static_cast<int>(state.range(0));
  // Strips of whole printer passes (24 rows): 3000 rows in ten strips of 312.
  const int lines = passes == 1 ? PAGE_HEIGHT : (PAGE_HEIGHT / passes + 23) / 24 * 24;
  const int32_t budget = lines * ROW_BYTES + 1024 - RASTER_SLACK;
  // The progress lines go to /dev/null while the job runs; the results
  // still reach the screen.
  std::fflush(stdout);
  const int screen = dup(1);
  const int null_device = open("/dev/null", O_WRONLY);
  dup2(null_device, 1);
  int printed = 1;
  for (auto _ : state) {
    free_counter = budget;
    printed = print_job();
    if (!printed) break;
  }
  std::fflush(stdout);
  dup2(screen, 1);
  close(screen);
  close(null_device);
  if (!printed) state.SkipWithError("the page did not print");
  state.counters["passes"] = prt.npasses;
}

}  // namespace

BENCHMARK(print_page_in_passes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
