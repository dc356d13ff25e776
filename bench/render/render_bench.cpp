// render_bench: disp_redraw of a drawing of 100,000 mixed entities (lines,
// arcs, polylines, filled polygons, texts, markers, symbol instances) spread
// over a 300 dpi letter page (2550 x 3300 dots), drawn into the whole page
// and into a strip of one tenth of the page in its middle. Reports
// entities per second; the strip must cost at most 40% of the page.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "config/config.h"
#include "drawing/drawing.h"
#include "render/render.h"

namespace {

constexpr int PAGE_WIDTH = 2550;
constexpr int PAGE_HEIGHT = 3300;
constexpr long ENTITIES = 100000;
// The page window: 250 cells across, each 10.2 dots; 400 rows of 0.8 cells.
constexpr double PAGE_X2 = 250.0;
// Comes to about 323.5 units, so the 400 rows of cells, 320 units high, fit on the page with a
// little left over at the top.
constexpr double PAGE_Y2 = PAGE_X2 * PAGE_HEIGHT / PAGE_WIDTH;

EntityHeader header(int pen, int style = 0) {
  EntityHeader h;
  h.pen = static_cast<uint8_t>(pen);
  h.style = static_cast<uint8_t>(style);
  return h;
}

// Measures the entities before storing the symbol, because the box is part of the record handed to
// ent_new_symbol. The return value relies on ent_new_symbol leaving cell.symbols pointing at the
// symbol just added.
EntityNode* make_symbol(const char* name, EntityNode* entities) {
  SymbolData symbol;
  symbol.name = const_cast<char*>(name);
  symbol.entities = entities;
  list_extents(entities, &symbol.box);
  ent_new_symbol(&cell.symbols, &symbol);
  return cell.symbols;
}

// The drawing, built once in the database.
void build_drawing() {
  // start_pass calls this for each benchmark run; without the guard a further run would add
  // another 100,000 entities and spoil the rate.
  static bool built = false;
  if (built) return;
  built = true;
  // The order matters: set_palette allocates its table from mem_alloc and sizes it by prt.ncolors,
  // which reset_config would put back to its start value.
  mem_init();
  reset_config();
  prt.ncolors = 2;
  set_palette();
  for (int16_t& width : pen_width) width = 1;
  pen_width[2] = 3;
  pen_width[5] = 5;

  EntityNode* square = nullptr;
  // The fifth corner repeats the first, so that side i can run from corner i to corner i + 1 and
  // the last one closes the square.
  const Point corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    LineData side;
    side.x1 = corners[i].x, side.y1 = corners[i].y;
    side.x2 = corners[i + 1].x, side.y2 = corners[i + 1].y;
    ent_new_line(&square, &side);
  }
  EntityNode* square_symbol = make_symbol("SQUARE", square);
  EntityNode* bolt = nullptr;
  ArcData hole;
  hole.radius = 0.4f;
  hole.sweep = 6.2831855f;
  ent_new_arc(&bolt, &hole);
  // The bolt holds an instance of the square, so drawing a bolt resolves a symbol within a symbol;
  // the square must therefore exist first.
  GroupData inner;
  inner.header.style = GROUP_SYMBOL;
  inner.placement = Placement{0, 0, 0.6f, 0.6f, 0.3f, 0};
  inner.target = square_symbol;
  inner.name = const_cast<char*>("SQUARE");
  ent_new_group(&bolt, &inner);
  EntityNode* bolt_symbol = make_symbol("BOLT", bolt);

  char label[] = "C PART 000000";
  Point zig[6];
  for (long i = 0; i < ENTITIES; ++i) {
    // One entity per cell: 250 columns by 400 rows is exactly ENTITIES. For example, i = 251 lands
    // in column 1 of row 1, at x = 1.1, y = 0.9.
    const float x = static_cast<float>(i % 250) + 0.1f;
    const float y = static_cast<float>((i / 250) % 400) * 0.8f + 0.1f;
    switch (i % 8) {
      case 0:
      case 1: {
        LineData line;
        line.header = header(static_cast<int>(i % 3), static_cast<int>(i % 8));
        line.x1 = x, line.y1 = y, line.x2 = x + 0.75f, line.y2 = y + (i % 3) * 0.25f;
        ent_new_line(&cell.visible, &line);
        break;
      }
      case 2: {
        ArcData arc;
        arc.header = header(2, 2);
        arc.centre_x = x + 0.4f, arc.centre_y = y + 0.3f, arc.radius = 0.3f;
        arc.start = 0.5f, arc.sweep = i % 16 == 2 ? 6.2831855f : 2.5f;
        ent_new_arc(&cell.visible, &arc);
        break;
      }
      case 3: {
        MarkerData marker;
        marker.header = header(3, static_cast<int>(i % 23));
        marker.placement = Placement{x + 0.3f, y + 0.3f, 0.25f, 0.25f, 0, 0};
        ent_new_marker(&cell.visible, &marker);
        break;
      }
      case 4: {
        // Overwrites the six digits after "C PART "; the size of 7 leaves room for the terminating
        // null, and i stays below 100,000.
        std::snprintf(label + 7, 7, "%06ld", i);
        TextData text;
        text.header = header(4, static_cast<int>(i % 3));
        // Half drawn in the font (about 12 dots tall), half greeked.
        const float height = i % 16 == 4 ? 0.12f : 0.6f;
        // The width follows the height at 5 to 6: 0.12 gives 0.1 and 0.6 gives 0.5.
        text.placement = Placement{x + 0.5f, y, 0.1f * height / 0.12f, height, 0, 0};
        text.text = label;
        ent_new_text(&cell.visible, &text);
        break;
      }
      case 5: {
        for (int k = 0; k < 6; ++k) zig[k] = Point{x + 0.15f * k, y + 0.5f * (k % 2)};
        CurveData curve;
        curve.header = header(5, 0);
        // Within this case i % 16 is 5 or 13, so filled polygons and open zigzags alternate.
        curve.flags = i % 16 == 5 ? CURVE_FILLED | CURVE_CLOSED : 0;
        curve.count = 6;
        curve.points = zig;
        ent_new_curve(&cell.visible, &curve);
        break;
      }
      default: {
        GroupData group;
        group.header = header(6, GROUP_SYMBOL);
        group.placement = Placement{x + 0.4f, y + 0.4f, 0.5f, 0.5f, 0.1f * (i % 7), 0};
        group.target = i % 8 == 6 ? square_symbol : bolt_symbol;
        group.name = const_cast<char*>(i % 8 == 6 ? "SQUARE" : "BOLT");
        ent_new_group(&cell.visible, &group);
        break;
      }
    }
  }
}

// Binds a raster of `rows` rows of the page from `first_row` and sets the
// pass window as the print engine does.
void start_pass(std::vector<uint8_t>* block, int first_row, int rows) {
  // Must come before the rest of the set-up, since the first call resets the configuration,
  // loaded_font included.
  build_drawing();
  gk_reset();
  gk_set_drange(PAGE_WIDTH - 1, rows - 1);
  gk_set_max_color(1);
  // One bit per dot, with each row rounded up to whole bytes: 319 bytes, so 105,270 for a strip of
  // 330 rows. The kernel draws into this vector, so it must not be resized during the pass.
  block->assign(static_cast<std::size_t>((PAGE_WIDTH + 7) / 8) * rows, 0);
  gk_set_raster_segment(block->data(), block->size());
  initgraphics(0);
  init_kernel();
  loaded_font = -1;
  reset_render();
  const double dot = PAGE_X2 / PAGE_WIDTH;
  RenderWindow w;
  w.banded = 1;
  w.band = GkWorldBand{0, 0, PAGE_X2, PAGE_Y2, PAGE_WIDTH, PAGE_HEIGHT, 0, first_row};
  // Leaves a margin of four dots, about 0.39 units, around the whole page; the strip itself is set
  // by the band's first row and the w limits below.
  w.clip_xmin = -4 * dot;
  w.clip_ymin = -4 * dot;
  w.clip_xmax = PAGE_X2 + 4 * dot;
  w.clip_ymax = PAGE_Y2 + 4 * dot;
  wxmin = 0;
  wxmax = static_cast<float>(PAGE_X2);
  // Rows count down from the top of the page while y grows upwards, hence the subtraction. The
  // strip from row 1650 with 330 rows spans y from about 129.4 to 161.8.
  wymax = static_cast<float>(PAGE_Y2 - first_row * dot);
  wymin = static_cast<float>(PAGE_Y2 - (first_row + rows) * dot);
  // 250 drawing units across 8.5 inches.
  sixteenth = 0.0625 / (8.5 / PAGE_X2);
  set_render_window(w);
}

void redraw(benchmark::State& state, int first_row, int rows) {
  std::vector<uint8_t> block;
  start_pass(&block, first_row, rows);
  for (auto _ : state) {
    // Clearing the raster is part of the measured time; the set-up in start_pass is not.
    gk_set_color(0);
    gk_erase();
    disp_redraw();
  }
  // Counts the full drawing even for the strip, so entities culled outside it raise the rate: a
  // strip taking 40% of the page's time reports 2.5 times its rate.
  state.counters["entities/s"] = benchmark::Counter(
      static_cast<double>(ENTITIES) * state.iterations(), benchmark::Counter::kIsRate);
}

void redraw_whole_page(benchmark::State& state) { redraw(state, 0, PAGE_HEIGHT); }
void redraw_tenth_strip(benchmark::State& state) {
  // Covers rows 1650 to 1979, starting at the page's middle row.
  redraw(state, PAGE_HEIGHT / 2, PAGE_HEIGHT / 10);
}

BENCHMARK(redraw_whole_page)->Unit(benchmark::kMillisecond);
BENCHMARK(redraw_tenth_strip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
