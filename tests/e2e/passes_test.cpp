// The same page whatever the memory: the example and a drawing of 100,000
// entities print the same pages with the host's memory (one pass) and with
// VNTDOT_MEMORY giving 2, 10 and the most passes a page can have, in
// portrait and landscape strips.
#include <gtest/gtest.h>

#include <cstdio>

#include "config/config.h"
#include "tests/e2e/e2e_support.h"
#include "tools/drawing_writer/example_drawing.h"

namespace {

const std::string& large_drawing() {
  static const std::string bytes = [] {
    DrawingBytes out;
    write_large_drawing(&out, 100000);
    return std::string(out.bytes.begin(), out.bytes.end());
  }();
  return bytes;
}

// The LaserJet at 75 dpi: 600 x 744 dots printed, strips of 8 rows, so a
// page has at most 93 passes.
PrintSetup small_page(int orientation) {
  PrintSetup setup;
  setup.printer = 8, setup.row = 0, setup.orientation = orientation;
  setup.driver_text = driver_as(shipped_file("gklasr.prn"), "pnm", "%n.pnm");
  return setup;
}
constexpr int MOST_PASSES = 744 / 8;

// Passes per page of a dry run (-t: nothing drawn or printed) with `bytes`
// of memory; 0 when the job did not run for want of memory.
int passes_with(PrintSetup setup, const std::string& drawing, long bytes) {
  setup.options = {"-t"};
  ScratchDir dir("e2e-passes");
  const BatchPrint run = print_drawing(dir, drawing, setup, {{"VNTDOT_MEMORY", std::to_string(bytes)}});
  EXPECT_NE(run.outcome.exit_code, -1) << "with " << bytes << " bytes the program did not end by itself";
  if (run.outcome.exit_code != 0 || run.outcome.out.find("PAGE 1 of 1:") == std::string::npos) return 0;
  const std::size_t at = run.outcome.out.find("   (");
  int passes = 1;
  if (at != std::string::npos) std::sscanf(run.outcome.out.c_str() + at, "   (%d passes per page)", &passes);
  return passes;
}

// The least memory, in bytes, with which a page takes at most `passes`
// passes; 0 when none up to 64 MB does.
long memory_for(const PrintSetup& setup, const std::string& drawing, int passes) {
  long low = 1, high = 64L << 20;
  const int at_most = passes_with(setup, drawing, high);
  if (at_most == 0 || at_most > passes) return 0;
  while (low < high) {
    const long middle = (low + high) / 2;
    const int found = passes_with(setup, drawing, middle);
    if (found != 0 && found <= passes) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high;
}

struct PassesCase {
  const char* name;
  const std::string& (*drawing)();
  int orientation;
};

void PrintTo(const PassesCase& c, std::ostream* out) {
  *out << c.name << (c.orientation ? ", landscape" : ", portrait");
}

class PassesTest : public ::testing::TestWithParam<PassesCase> {};

TEST_P(PassesTest, PrintsTheSamePageInAnyNumberOfPasses) {
  const PassesCase c = GetParam();
  const std::string& drawing = c.drawing();
  const PrintSetup setup = small_page(c.orientation);
  const std::string what = std::string(c.name) + ", " + describe(setup);
  PageSet whole;
  std::string why;
  ASSERT_EQ(print_pages(setup, drawing, "pnm", &whole, &why), 1) << what << ": " << why;
  ASSERT_EQ(whole.pages.size(), 1u) << what;
  ASSERT_GT(ink_count(whole.pages[0]), 100) << what << ": the page is all but blank";
  for (int passes : {2, 10, MOST_PASSES}) {
    const long bytes = memory_for(setup, drawing, passes);
    ASSERT_GT(bytes, 0) << what << ": no memory gives " << passes << " passes";
    ASSERT_EQ(passes_with(setup, drawing, bytes), passes) << what << " with " << bytes << " bytes";
    PageSet strips;
    ASSERT_EQ(print_pages(setup, drawing, "pnm", &strips, &why, {{"VNTDOT_MEMORY", std::to_string(bytes)}}),
              1)
        << what << " in " << passes << " passes: " << why;
    ASSERT_EQ(strips.pages.size(), 1u) << what << " in " << passes << " passes";
    EXPECT_EQ(difference(whole.pages[0], strips.pages[0]), "") << what << " in " << passes << " passes";
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, PassesTest,
                         ::testing::Values(PassesCase{"the example", example_drawing, 0},
                                           PassesCase{"the example", example_drawing, 1},
                                           PassesCase{"100,000 entities", large_drawing, 0},
                                           PassesCase{"100,000 entities", large_drawing, 1}),
                         [](const ::testing::TestParamInfo<PassesCase>& param) {
                           return std::string(param.param.drawing == example_drawing ? "Example" : "Large") +
                                  (param.param.orientation ? "Landscape" : "Portrait");
                         });

}  // namespace
