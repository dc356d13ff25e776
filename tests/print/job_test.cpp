// The print job: pages and passes, the strip attributes, the page images
// whatever the number of passes, the registration ticks, the scale, the dry
// run and the direct band output.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "drawing/drawing.h"
#include "gfx/gfx.h"
#include "page_test_util.h"
#include "platform/platform.h"
#include "print/print.h"
#include "print_test_util.h"
#include "render/render.h"
#include "support/support.h"
#include "tools/drawing_writer/example_drawing.h"

namespace {

using JobTest = PrintTest;

// The "attr_table:" lines of the debug trace.
std::vector<std::string> attr_lines(const std::string& trace) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = trace.find("\tattr_table: ", at)) != std::string::npos) {
    const std::size_t end = trace.find('\n', at);
    lines.push_back(trace.substr(at + 13, end - at - 13));
    at = end;
  }
  return lines;
}

TEST_F(JobTest, StripAttributesOverAThreePassPage) {
  struct Case {
    int orientation, suppress_ff;
    std::vector<std::string> lines;
  } cases[] = {
      {0, 0, {"800,1000 land 0 bw 0 dither 0 dpi 1 pos 0 -1,-1",   // the job
              "800,1000 land 0 bw 0 dither 0 dpi 1 pos 0 -1,-1",   // no form feed raised
              "800,336 land 0 bw 0 dither 0 dpi 1 pos 0 0,0",
              "800,336 land 0 bw 0 dither 0 dpi 1 pos 0 0,336",
              "800,328 land 0 bw 0 dither 0 dpi 1 pos 0 0,672"}},
      {1, 0, {"1000,800 land 1 bw 0 dither 0 dpi 1 pos 0 -1,-1",
              "1000,800 land 1 bw 0 dither 0 dpi 1 pos 0 -1,-1",
              "336,800 land 1 bw 0 dither 0 dpi 1 pos 0 0,0",
              "336,800 land 1 bw 0 dither 0 dpi 1 pos 0 0,336",
              "328,800 land 1 bw 0 dither 0 dpi 1 pos 0 0,672"}},
      {0, 1, {"800,1000 land 0 bw 0 dither 0 dpi 1 pos 0 -1,-1",
              "800,336 land 0 bw 0 dither 0 dpi 1 pos 0 0,0",
              "800,336 land 0 bw 0 dither 0 dpi 1 pos 0 0,336",
              "800,328 land 0 bw 0 dither 0 dpi 1 pos 0 0,672"}},
  };
  for (const Case& c : cases) {
    TestPrinter printer("pnm", "%n-%p.pbm");
    set_page(800, 1000, 100, c.orientation);
    prt.suppress_ff = static_cast<int16_t>(c.suppress_ff);
    drawing_header.drawing_limits = Box{0, 0, 8, 10};
    dry_run = 1;
    free_counter = budget_for_strip(336, 100);
    int result = 0;
    const std::string trace = output_of([&] {
      feed_keys(std::string(100, ' '));
      debug_mode = 1;
      result = print_job();
      debug_mode = 0;
    });
    EXPECT_EQ(result, 1) << "orientation " << c.orientation;
    EXPECT_EQ(attr_lines(trace), c.lines) << "orientation " << c.orientation;
    EXPECT_EQ(prt.suppress_ff, c.suppress_ff) << "restored before the last strip";
    EXPECT_NE(trace.find("PAGE 1 of 1:   (3 passes per page)\n"), std::string::npos) << trace;
    errors();
  }
}

// With no form feed after the page (suppress_ff), every page still reaches
// the output, the last one too, in one pass or several.
TEST_F(JobTest, PagesWithoutFormFeedAreAllKept) {
  for (const int budget_lines : {1000, 336}) {
    TestPrinter printer("pnm", "%n.pbm");
    set_page(800, 1000, 100, 0);
    prt.suppress_ff = 1;
    prt.xpages = 2;
    drawing_header.drawing_limits = Box{0, 0, 8, 10};
    set_viewdep_params();
    add_line(1, 1, 7, 9);
    free_counter = budget_for_strip(budget_lines, 100);
    EXPECT_EQ(print_quietly(), 1);
    EXPECT_EQ(read_pbm_pages(printer.output("vntdot.pbm")).size(), 2u) << budget_lines << " lines";
    errors();
  }
}

// A document whose end cannot be written (here: the host's file size limit
// falls just short of it) is a failed job, not a printed one, and leaves no
// file under its name.
TEST_F(JobTest, AJobWhoseOutputCannotBeFinishedFails) {
  TestPrinter printer("pdf", "%n.pdf");
  set_page(800, 1000, 100, 0);
  drawing_header.drawing_limits = Box{0, 0, 8, 10};
  set_viewdep_params();
  add_line(1, 1, 7, 9);
  ASSERT_EQ(print_quietly(), 1) << errors();
  const std::string path = printer.output("vntdot.pdf");
  const std::size_t whole = read_file(path).size();
  ASSERT_GT(whole, 100u);
  ASSERT_EQ(std::remove(path.c_str()), 0);

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  limit.rlim_cur = whole - 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int result = print_quietly();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, 0);
  EXPECT_NE(errors().find("while printing."), std::string::npos);
  EXPECT_EQ(read_file(path), "<missing>") << "no file under the final name";
}

TEST_F(JobTest, DryRunFormatsEveryPassAndPrintsNothing) {
  TestPrinter printer("pnm", "%n-%p.pbm");
  set_page(800, 1000, 100, 0);
  drawing_header.drawing_limits = Box{0, 0, 8, 10};
  prt.xpages = 2;
  set_viewdep_params();
  add_line(1, 1, 7, 9);
  dry_run = 1;
  free_counter = budget_for_strip(504, 100);
  std::string screen = output_of([] { print_job(); });
  const std::string pass = "    Formatting... Printing...\n";
  EXPECT_EQ(screen, "PAGE 1 of 2:   (2 passes per page)\n" + pass + pass +
                        "PAGE 2 of 2:   (2 passes per page)\n" + pass + pass);
  EXPECT_TRUE(read_pbm_pages(printer.output("vntdot-1.pbm")).empty());
}

// A drawing that tries every way a strip edge could show: wide pens, every
// dashed line type, smooth curves, a filled polygon, big arcs and circles,
// and text, many of them crossing many strips.
void build_stress_drawing() {
  drawing_header.drawing_limits = Box{0, 0, 8, 10};
  drawing_header.sheet_width = 8.5f;
  drawing_header.sheet_height = 11;
  drawing_globals.grid_dot_spacing = 0.25f;
  drawing_globals.grid_major_spacing = 1.0f;
  drawing_globals.grid_y_ratio = 1.0f;
  drawing_globals.grid_origin_x = 0.1f;
  pen_width[2] = 7;
  pen_width[3] = 15;
  for (int type = 0; type < 8; ++type)
    add_line(0.3 + type * 0.9, 0.2, 7.7 - type * 0.3, 9.8, type % 4, type);
  add_line(0.1, 5.0, 7.9, 5.0, 3, 0);  // along a strip of many passes
  for (int k = 0; k < 6; ++k) {
    ArcData arc;
    arc.header.pen = static_cast<uint8_t>(k % 4);
    arc.header.style = static_cast<uint8_t>(k);
    arc.centre_x = 4.0f;
    arc.centre_y = 5.0f;
    arc.radius = 0.7f + k * 0.65f;
    arc.start = 0.3f * k;
    arc.sweep = k == 5 ? 6.2831853f : 2.5f;
    ent_new_arc(&cell.visible, &arc);
  }
  Point smooth[] = {{0.5f, 9.5f}, {2.0f, 6.0f}, {4.0f, 8.7f}, {6.0f, 2.0f}, {7.5f, 4.0f}};
  CurveData spline;
  spline.header.pen = 2;
  spline.flags = CURVE_SMOOTH;
  spline.count = 5;
  spline.points = smooth;
  ent_new_curve(&cell.visible, &spline);
  Point fill[] = {{1.0f, 1.0f}, {3.0f, 1.2f}, {2.5f, 3.3f}, {1.2f, 2.7f}};
  CurveData polygon;
  polygon.header.pen = 1;
  polygon.flags = CURVE_FILLED | CURVE_CLOSED;
  polygon.count = 4;
  polygon.points = fill;
  ent_new_curve(&cell.visible, &polygon);
  char words[] = "L PASSES MEET";
  TextData text;
  text.header.pen = 1;
  text.placement = Placement{1.0f, 7.0f, 0.5f, 0.5f, 0.4f, 0};
  text.text = words;
  text.length = static_cast<int16_t>(sizeof words - 1);
  ent_new_text(&cell.visible, &text);
  drawing_loaded = 1;
}

struct Drawing {
  const char* name;
  void (*build)();
};

void build_example() {
  build_example_drawing();
  drawing_loaded = 1;
}

// The page of a one-page job with strips of `lines` rows (0: the whole
// page in memory).
PrintedPage print_with_strips(const TestPrinter& printer, int lines) {
  free_counter = lines ? budget_for_strip(lines, 100) : 64 * 1024 * 1024;
  std::remove(printer.output("vntdot-1.pbm").c_str());
  print_quietly();
  std::vector<PrintedPage> pages = read_pbm_pages(printer.output("vntdot-1.pbm"));
  return pages.empty() ? PrintedPage{} : pages[0];
}

TEST_F(JobTest, PagesAreTheSameInAnyNumberOfPasses) {
  const Drawing drawings[] = {{"example", build_example}, {"stress", build_stress_drawing}};
  // 1000 rows in strips of 504, 144 and 8 lines: 2, 7 and 125 passes.
  const int strips[] = {504, 144, 8};
  for (const Drawing& drawing : drawings) {
    for (int orientation : {0, 1}) {
      reset_drawing();
      init_misc();
      drawing.build();
      TestPrinter printer("pnm", "%n-%p.pbm");
      set_page(800, 1000, 100, orientation);
      grids = 1;
      ticks = 3;
      const PrintedPage whole = print_with_strips(printer, 0);
      ASSERT_GT(whole.ink_count(), 1000) << drawing.name << ", orientation " << orientation
                                         << ": " << errors();
      EXPECT_EQ(prt.npasses, 1);
      for (int lines : strips) {
        const PrintedPage banded = print_with_strips(printer, lines);
        EXPECT_EQ(prt.npasses, (1000 + lines - 1) / lines);
        EXPECT_EQ(banded.width, whole.width);
        EXPECT_EQ(banded.height, whole.height);
        int differ = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < whole.height && y < banded.height; ++y)
          for (int x = 0; x < whole.width && x < banded.width; ++x)
            if (whole.at(x, y) != banded.at(x, y) && differ++ == 0) first_x = x, first_y = y;
        EXPECT_EQ(differ, 0) << drawing.name << ", orientation " << orientation << ", "
                             << prt.npasses << " passes: first difference at (" << first_x
                             << ", " << first_y << ")";
      }
      errors();
    }
  }
}

TEST_F(JobTest, ATenInchLineToScaleMeasuresTenInches) {
  for (int orientation : {0, 1}) {
    reset_drawing();
    init_misc();
    TestPrinter printer("pnm", "%n-%p.pbm");
    // 11.04 x 11.04 inches at 100 dpi: a width of whole bytes, which the
    // print engine keeps as it is.
    set_page(1104, 1104, 100, orientation);
    prt.to_scale = 1;
    drawing_header.drawing_limits = Box{0, 0, 11.04f, 11.04f};
    add_line(0.5, 5.5, 10.5, 5.5);
    const PrintedPage page = print_with_strips(printer, 0);
    int first = -1, last = -1;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.at(x, y)) {
          if (first < 0 || x < first) first = x;
          if (x > last) last = x;
        }
    EXPECT_EQ(prt.xpages, 1);
    EXPECT_NEAR(last - first + 1, 1000, 1) << "orientation " << orientation;
    EXPECT_NEAR(first, 50, 1) << "orientation " << orientation;
  }
}

TEST_F(JobTest, AFittedBorderOnTheLimitsPrintsAllFourSides) {
  for (int orientation : {0, 1}) {
    reset_drawing();
    init_misc();
    TestPrinter printer("pnm", "%n-%p.pbm");
    set_page(800, 1000, 100, orientation);
    const float w = orientation ? 10.0f : 8.0f, h = orientation ? 8.0f : 10.0f;
    drawing_header.drawing_limits = Box{0, 0, w, h};
    add_line(0, 0, w, 0);
    add_line(w, 0, w, h);
    add_line(w, h, 0, h);
    add_line(0, h, 0, 0);
    const PrintedPage page = print_with_strips(printer, 144);
    ASSERT_GT(page.width, 4);
    auto column_ink = [&](int x) {
      int n = 0;
      for (int y = 0; y < page.height; ++y) n += page.at(x, y);
      return n;
    };
    auto row_ink = [&](int y) {
      int n = 0;
      for (int x = 0; x < page.width; ++x) n += page.at(x, y);
      return n;
    };
    const int right = std::max(column_ink(page.width - 1), column_ink(page.width - 2));
    const int bottom = std::max(row_ink(page.height - 1), row_ink(page.height - 2));
    const int left = std::max(column_ink(0), column_ink(1));
    const int top = std::max(row_ink(0), row_ink(1));
    EXPECT_GT(left, page.height / 2) << "orientation " << orientation;
    EXPECT_GT(right, page.height / 2) << "orientation " << orientation;
    EXPECT_GT(top, page.width / 2) << "orientation " << orientation;
    EXPECT_GT(bottom, page.width / 2) << "orientation " << orientation;
  }
}

// Each page carries ink at all four corner marks (an L of 1/16 inch each
// way) and none elsewhere within 3/16 inch of a corner.
void expect_corner_marks(const PrintedPage& page, int tick, const std::string& what) {
  ASSERT_GT(page.width, 3 * tick) << what;
  const int w = page.width, h = page.height;
  struct Corner {
    const char* name;
    int x, y, dx, dy;  // the corner and the way into the page
  } corners[] = {{"top left", 0, 0, 1, 1},
                 {"top right", w - 1, 0, -1, 1},
                 {"bottom left", 0, h - 1, 1, -1},
                 {"bottom right", w - 1, h - 1, -1, -1}};
  for (const Corner& c : corners) {
    for (int i = 0; i < 3 * tick; ++i)
      for (int j = 0; j < 3 * tick; ++j) {
        const int on_mark = (i == 0 && j <= tick) || (j == 0 && i <= tick);
        EXPECT_EQ(page.at(c.x + i * c.dx, c.y + j * c.dy), on_mark)
            << what << ", " << c.name << " corner, " << i << " across and " << j << " in";
        if (page.at(c.x + i * c.dx, c.y + j * c.dy) != on_mark) return;
      }
  }
}

TEST_F(JobTest, TicksSitAtTheFourCornersOfEveryPage) {
  struct Case {
    int to_scale, xpages, ypages, orientation, strip_lines;
  } cases[] = {
      {0, 1, 1, 0, 0},   {0, 1, 1, 1, 0},   {1, 1, 1, 0, 0},   {1, 1, 1, 1, 144},
      {0, 2, 2, 0, 144}, {0, 2, 2, 1, 0},   {1, 2, 2, 0, 0},   {1, 2, 2, 1, 504},
      {0, 3, 1, 0, 8},   {0, 3, 1, 1, 144}, {1, 3, 1, 0, 504}, {1, 3, 1, 1, 8},
  };
  for (const Case& c : cases) {
    reset_drawing();
    init_misc();
    TestPrinter printer("pnm", "%n-%p.pbm");
    set_page(800, 1000, 100, c.orientation);  // ticks of 100 / 16 = 6 dots
    ticks = 3;
    prt.to_scale = static_cast<int16_t>(c.to_scale);
    prt.xpages = static_cast<int16_t>(c.xpages);
    prt.ypages = static_cast<int16_t>(c.ypages);
    set_viewdep_params();
    // A view of 6 x 8 units: fitted, each page is scaled; to scale (an inch a
    // unit), it takes as many whole sheets as it needs.
    const float across = c.orientation ? 8.0f : 6.0f, up = c.orientation ? 6.0f : 8.0f;
    const float width = c.to_scale ? across * c.xpages - 1 : across;
    const float height = c.to_scale ? up * c.ypages - 1 : up;
    drawing_header.drawing_limits = Box{0, 0, width, height};
    add_line(width * 0.2, height * 0.3, width * 0.3, height * 0.3);  // away from every corner
    free_counter = c.strip_lines ? budget_for_strip(c.strip_lines, 100) : 64 * 1024 * 1024;
    ASSERT_EQ(print_quietly(), 1) << errors();
    const std::string what = std::string(c.to_scale ? "to scale" : "fitted") + ", " +
                             std::to_string(c.xpages) + " x " + std::to_string(c.ypages) +
                             (c.orientation ? ", landscape, " : ", portrait, ") +
                             std::to_string(prt.npasses) + " passes";
    ASSERT_EQ(prt.xpages, c.xpages) << what;
    for (int p = 1; p <= c.xpages * c.ypages; ++p) {
      std::vector<PrintedPage> pages =
          read_pbm_pages(printer.output("vntdot-" + std::to_string(p) + ".pbm"));
      ASSERT_EQ(pages.size(), 1u) << what << ", page " << p;
      EXPECT_EQ(pages[0].width, c.orientation ? 1000 : 800) << what;
      expect_corner_marks(pages[0], 6, what + ", page " + std::to_string(p));
    }
  }
}

}  // namespace

namespace {

using BadSettingsTest = PrintTest;

// Settings a configuration file may hold, each within its range: every one
// prints or stops with a message, and nothing is written past the raster
// (the sanitizer build watches that).
TEST_F(BadSettingsTest, EverySettingWithinItsRangePrintsOrStops) {
  struct Case {
    int vri, ncolors, xmax, ymax, strip_height, xpages, ypages, orientation;
  } cases[] = {
      {0, 2, 1, 1, 8, 1, 1, 0},      {0, 2, 1, 1, 1, 1, 1, 1},     {0, 2, 64, 48, 72, 1, 1, 0},
      {0, 2, 64, 48, 1, 99, 1, 1},   {0, 2, 40, 30, 7, 1, 99, 0},  {0, 4, 875, 100, 24, 1, 1, 0},
      {0, 16, 692, 90, 8, 2, 2, 1},  {0, 256, 100, 100, 3, 1, 1, 0}, {0, 2, 32767, 8, 8, 1, 1, 0},
      {0, 2, 8, 32767, 72, 1, 1, 1}, {1, 2, 64, 48, 8, 1, 1, 0},   {2, 16, 64, 48, 8, 1, 1, 1},
      {3, 2, 64, 48, 8, 1, 1, 0},    {4, 2, 64, 48, 8, 1, 1, 0},
  };
  for (const Case& c : cases) {
    reset_drawing();
    init_misc();
    TestPrinter printer("pnm", "%n-%p.pbm");
    set_page(c.xmax, c.ymax, 100, c.orientation, c.strip_height);
    prt.vri = static_cast<int16_t>(c.vri);
    prt.ncolors = static_cast<int16_t>(c.ncolors);
    prt.xpages = static_cast<int16_t>(c.xpages);
    prt.ypages = static_cast<int16_t>(c.ypages);
    set_palette();
    set_viewdep_params();
    drawing_header.drawing_limits = Box{0, 0, 4, 3};
    add_line(0, 0, 4, 3, 0, 2);
    ticks = 3;
    grids = 1;
    free_counter = 4 * 1024 * 1024;
    feed_keys("A");  // the mode menu of kind 4
    const int printed = print_quietly();
    const std::string messages = errors();
    std::ostringstream what;
    what << "vri " << c.vri << ", " << c.ncolors << " colours, " << c.xmax << " x " << c.ymax
         << ", strip " << c.strip_height << ", pages " << c.xpages << " x " << c.ypages;
    EXPECT_TRUE(printed || !messages.empty()) << what.str() << ": stopped without a word";
    if (c.vri == 0 && c.xpages * c.ypages == 1 && c.ncolors == 2 && printed) {
      EXPECT_EQ(read_pbm_pages(printer.output("vntdot-1.pbm")).size(), 1u) << what.str();
    }
  }
}

TEST_F(BadSettingsTest, TheModeChosenForTheDeviceStaysForEveryPage) {
  TestPrinter printer("pnm", "%n-%p.pbm");
  set_page(800, 1000, 100, 0);
  prt.vri = 4;
  prt.xpages = 2;
  set_viewdep_params();
  drawing_header.drawing_limits = Box{0, 0, 8, 10};
  add_line(1, 1, 7, 9);
  feed_keys("D");  // 4800 x 4050
  ASSERT_EQ(print_quietly(), 1) << errors();
  EXPECT_EQ(print_state.graphics_mode, 3);
  const std::vector<PrintedPage> pages = read_pbm_pages(printer.output("vntdot-2.pbm"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].height, 1000) << "the page the settings give, from the device's raster";
}

}  // namespace

namespace {

using CancelTest = PrintTest;

// A key waiting when the first page is formatted cancels the job: nothing
// of the page prints, the raster goes back, and the settings the job
// changed (a height cut to whole passes) come back from the file.
TEST_F(CancelTest, AKeyCancelsAndTheSettingsComeBack) {
  TestPrinter printer("pnm", "%n-%p.pbm");
  write_file("vntdot.cnf", "ymax = 1000\nstrip_height = 24\n");
  set_page(800, 1000, 100, 0, 24);  // 1000 rows: cut to 984 for the job
  drawing_header.drawing_limits = Box{0, 0, 8, 10};
  add_line(1, 1, 7, 9);
  add_line(1, 9, 7, 1);
  const int32_t free_before = free_counter;
  console_script_input("x", "");
  int result = 1;
  std::string screen = output_of([&] { result = print_job(); });
  std::remove("vntdot.cnf");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(screen, "PAGE 1 of 1:\n    Formatting...\n");
  EXPECT_EQ(errors(), "printer height setup wrong\n** Print cancelled by operator **\n");
  EXPECT_EQ(prt.ymax, 1000) << "read again from the file";
  EXPECT_EQ(free_counter, free_before);
  EXPECT_EQ(key_waiting(), 0) << "the key that cancelled is not left for the menu";
  EXPECT_TRUE(read_pbm_pages(printer.output("vntdot-1.pbm")).empty());
}

}  // namespace

namespace {

using KernelErrorTest = PrintTest;

// The call of the kernel that fails: the `nth` call (from 1) of `operation`
// in the job latches `error`.
struct PlannedFault {
  GkOperation operation = GK_OP_NONE;
  int nth = 0;
  int error = GK_ERR_NONE;
  int calls = 0;
};
PlannedFault planned_fault;

int fail_planned_call(GkOperation operation) {
  if (operation != planned_fault.operation) return GK_ERR_NONE;
  return ++planned_fault.calls == planned_fault.nth ? planned_fault.error : GK_ERR_NONE;
}

// A kernel error in the page loop stops the job as a cancel does: the
// message naming the step, the cancel note, nothing printed (strips already
// sent belong to a page that is dropped), the raster back, and the settings
// the job changed read again. An error handing over the job's own
// attributes, before the first page, stops it without the cancel note.
TEST_F(KernelErrorTest, AKernelErrorOfThePageLoopStopsTheJob) {
  constexpr const char* CANCEL = "** Print cancelled by operator **\n";
  struct Case {
    const char* what;
    int orientation, strip_lines;
    GkOperation operation;
    int nth;  // initgraphics: 1 is the job's, 2 the page's start, 3 its last strip
    const char* message;
    const char* cancel;
  } cases[] = {
      {"one pass, page start", 0, 0, GK_OP_INITGRAPHICS, 2,
       "Graphics error: I/O Error while printing page.\n", CANCEL},
      {"three passes, page start", 0, 336, GK_OP_INITGRAPHICS, 2,
       "Graphics error: I/O Error while printing page.\n", CANCEL},
      {"three passes, last strip", 0, 336, GK_OP_INITGRAPHICS, 3,
       "Graphics error: I/O Error while resetting for last slice.\n", CANCEL},
      {"landscape, three passes, last strip", 1, 336, GK_OP_INITGRAPHICS, 3,
       "Graphics error: I/O Error while resetting for last slice.\n", CANCEL},
      {"the job's attributes", 0, 0, GK_OP_SET_PRINTER_ATTR, 1,
       "Graphics error: I/O Error while setting up printer.\n", ""},
      {"a strip's attributes", 0, 336, GK_OP_SET_PRINTER_ATTR, 3,
       "Graphics error: I/O Error while setting up printer.\n", CANCEL},
      {"printing the second strip", 0, 336, GK_OP_PRINT, 2,
       "Graphics error: I/O Error while printing.\n", CANCEL},
  };
  for (const Case& c : cases) {
    TestPrinter printer("pnm", "%n-%p.pbm");
    // 1000 rows in strips of 24: cut to 984 for the job, and back from the
    // file afterwards.
    write_file("vntdot.cnf", "ymax = 1000\nstrip_height = 24\n");
    set_page(800, 1000, 100, c.orientation, 24);
    drawing_header.drawing_limits = Box{0, 0, 8, 10};
    add_line(1, 1, 7, 9);
    free_counter = c.strip_lines ? budget_for_strip(c.strip_lines, 100) : 64 * 1024 * 1024;
    const int32_t free_before = free_counter;
    planned_fault = PlannedFault{c.operation, c.nth, GK_ERR_IO};
    gk_set_call_fault(fail_planned_call);
    const int result = print_quietly();
    gk_set_call_fault(nullptr);
    std::remove("vntdot.cnf");
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(prt.npasses, c.strip_lines ? 3 : 1) << c.what;
    EXPECT_EQ(errors(), std::string("printer height setup wrong\n") + c.message + c.cancel)
        << c.what;
    EXPECT_EQ(print_state.raster_held, 0) << c.what;
    EXPECT_EQ(gk_inq_raster().pixels, nullptr) << c.what;
    EXPECT_EQ(free_counter, free_before) << c.what << ": the raster memory is given back";
    if (c.cancel[0] != '\0') {
      EXPECT_EQ(prt.ymax, 1000) << c.what << ": the settings are read again";
    }
    EXPECT_TRUE(read_pbm_pages(printer.output("vntdot-1.pbm")).empty()) << c.what;
  }
}

}  // namespace

namespace {

using PageCallsTest = PrintTest;

// The device and printing calls of the job, one letter each.
std::string page_calls;
int record_call(GkOperation operation) {
  switch (operation) {
    case GK_OP_SET_DRANGE: page_calls += 'R'; break;
    case GK_OP_INITGRAPHICS: page_calls += 'I'; break;
    case GK_OP_SET_PRINTER_ATTR: page_calls += 'A'; break;
    case GK_OP_PRINT: page_calls += 'P'; break;
    case GK_OP_ERASE: page_calls += 'E'; break;
    case GK_OP_END_PAGE: page_calls += '|'; break;
    default: break;
  }
  return GK_ERR_NONE;
}

// The page loop's calls of the kernel, in order: the raster set up at the
// page's start, each strip's attributes before its pass, the shorter raster
// of the last strip after its attributes, and the page ended after its last
// strip.
TEST_F(PageCallsTest, ThePageLoopCallsTheKernelInItsOrder) {
  struct Case {
    int strip_lines, pages;
    const char* calls;  // after the job's own set-up
  } cases[] = {
      {0, 1, "RIAPE|"},
      {0, 2, "RIAPE|RIAPE|"},
      {336, 1, "RIAAPEAPEARIPE|"},
  };
  for (const Case& c : cases) {
    TestPrinter printer("pnm", "%n-%p.pbm");
    set_page(800, 1000, 100, 0);
    prt.xpages = static_cast<int16_t>(c.pages);
    drawing_header.drawing_limits = Box{0, 0, 8, 10};
    add_line(1, 1, 7, 9);
    free_counter = c.strip_lines ? budget_for_strip(c.strip_lines, 100) : 64 * 1024 * 1024;
    page_calls.clear();
    gk_set_call_fault(record_call);
    const int result = print_quietly();
    gk_set_call_fault(nullptr);
    EXPECT_EQ(result, 1) << errors();
    // The job's set-up ends with its attributes; the pages follow.
    const std::size_t first_page = page_calls.find("AR");
    ASSERT_NE(first_page, std::string::npos) << page_calls;
    EXPECT_EQ(page_calls.substr(first_page + 1), c.calls)
        << c.strip_lines << " lines a strip, " << c.pages << " pages: " << page_calls;
  }
}

}  // namespace
