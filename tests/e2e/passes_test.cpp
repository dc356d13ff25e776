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

// Passes per page of a dry run (-t: nothing drawn or printed) with
// `kilobytes` of memory; 0 when the job did not run.
int passes_with(PrintSetup setup, const std::string& drawing, long kilobytes) {
  setup.options = {"-t"};
  ScratchDir dir("e2e-passes");
  const BatchPrint run = print_drawing(dir, drawing, setup, {{"VNTDOT_MEMORY", std::to_string(kilobytes) + "K"}});
  if (run.outcome.exit_code != 0 || run.outcome.out.find("PAGE 1 of 1:") == std::string::npos) return 0;
  const std::size_t at = run.outcome.out.find("   (");
  int passes = 1;
  if (at != std::string::npos) std::sscanf(run.outcome.out.c_str() + at, "   (%d passes per page)", &passes);
  return passes;
}

// The least memory, in kilobytes, with which a page takes at most `passes`
// passes; 0 when none up to 64 MB does.
long memory_for(const PrintSetup& setup, const std::string& drawing, int passes) {
  long low = 1, high = 65536;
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

void expect_same_pages_in_passes(const std::string& drawing, const char* name) {
  for (int orientation : {0, 1}) {
    const PrintSetup setup = small_page(orientation);
    const std::string what = std::string(name) + ", " + describe(setup);
    PageSet whole;
    std::string why;
    ASSERT_EQ(print_pages(setup, drawing, "pnm", &whole, &why), 1) << what << ": " << why;
    ASSERT_EQ(whole.pages.size(), 1u) << what;
    ASSERT_GT(ink_count(whole.pages[0]), 100) << what << ": the page is all but blank";
    for (int passes : {2, 10, MOST_PASSES}) {
      const long kilobytes = memory_for(setup, drawing, passes);
      ASSERT_GT(kilobytes, 0) << what << ": no memory gives " << passes << " passes";
      ASSERT_EQ(passes_with(setup, drawing, kilobytes), passes) << what << " with " << kilobytes << "K";
      PageSet strips;
      ASSERT_EQ(print_pages(setup, drawing, "pnm", &strips, &why,
                            {{"VNTDOT_MEMORY", std::to_string(kilobytes) + "K"}}),
                1)
          << what << " in " << passes << " passes: " << why;
      ASSERT_EQ(strips.pages.size(), 1u) << what << " in " << passes << " passes";
      EXPECT_EQ(difference(whole.pages[0], strips.pages[0]), "") << what << " in " << passes << " passes";
    }
  }
}

TEST(PassesTest, TheExamplePrintsTheSamePageInAnyNumberOfPasses) {
  expect_same_pages_in_passes(example_drawing(), "the example");
}

TEST(PassesTest, ALargeDrawingPrintsTheSamePageInAnyNumberOfPasses) {
  expect_same_pages_in_passes(large_drawing(), "100,000 entities");
}

}  // namespace
