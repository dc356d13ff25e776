// Drawings named by their host names: two drawings of one folder whose names
// begin with the same eight characters each print as themselves, into
// output files of their own names, as a batch over a folder needs.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e_support.h"
#include "tests/kernel/print_test_support.h"

namespace {

PrintSetup png_setup(const std::string& drawing_file) {
  PrintSetup setup;  // the LaserJet at 75 dpi
  setup.printer = 8, setup.row = 0;
  setup.driver_text = driver_as(shipped_file("gklasr.prn"), "png", "%n-%p.png");
  setup.drawing_file = drawing_file;
  return setup;
}

Page page_of(const ScratchDir& dir, const std::string& file) {
  Picture page;
  int x = 0, y = 0;
  EXPECT_EQ(decode_png(read_file(dir.path(file)), &page, &x, &y), 1) << file;
  return page;
}

TEST(NamesTest, LongNamesThatBeginAlikePrintTheirOwnDrawingsIntoTheirOwnFiles) {
  ScratchDir dir("e2e-names");
  ASSERT_TRUE(dir.add_file("plan-north-2.dwg", scale_drawing()));
  const BatchPrint first = print_drawing(dir, example_drawing(), png_setup("plan-north-1.dwg"));
  ASSERT_EQ(first.outcome.exit_code, 0) << first.outcome.out << first.outcome.errors;
  const BatchPrint second = print_drawing(dir, scale_drawing(), png_setup("plan-north-2.dwg"));
  ASSERT_EQ(second.outcome.exit_code, 0) << second.outcome.out << second.outcome.errors;
  ASSERT_EQ(first.files, std::vector<std::string>{"plan-north-1-1.png"});
  ASSERT_EQ(second.files, std::vector<std::string>{"plan-north-2-1.png"});

  // Each as printed alone under a name of its own.
  ScratchDir alone("e2e-names-alone");
  const BatchPrint example = print_drawing(alone, example_drawing(), png_setup("example.dwg"));
  const BatchPrint scale = print_drawing(alone, scale_drawing(), png_setup("scale.dwg"));
  ASSERT_EQ(example.files, std::vector<std::string>{"example-1.png"});
  ASSERT_EQ(scale.files, std::vector<std::string>{"scale-1.png"});
  EXPECT_EQ(difference(page_of(alone, "example-1.png"), page_of(dir, "plan-north-1-1.png")), "");
  EXPECT_EQ(difference(page_of(alone, "scale-1.png"), page_of(dir, "plan-north-2-1.png")), "");
}

}  // namespace
