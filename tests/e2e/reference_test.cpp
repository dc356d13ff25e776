// The example as it prints at low resolutions, against reference pages kept
// in tests/e2e/reference/ (PNG files of the program's own, looked at when
// they were made): what is drawn stays what it was. After a change that
// is meant to alter the pages, VNTDOT_UPDATE_REFERENCES=1 writes the new
// pages over the references, to be looked at and committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/config.h"
#include "tests/e2e/e2e_support.h"
#include "tests/kernel/print_test_support.h"

namespace {

struct Reference {
  const char* file;
  int printer, row, orientation;
};

// Two-colour and colour printers, square and oblong dots, both orientations.
constexpr Reference REFERENCES[] = {
    {"laserjet-75dpi-portrait.png", 8, 0, 0},
    {"laserjet-75dpi-landscape.png", 8, 0, 1},
    {"quadjet-80dpi-landscape.png", 16, 0, 1},
    {"thinkjet-192x96dpi-landscape.png", 11, 0, 1},
    {"epson-ex-60x72dpi-portrait.png", 4, 0, 0},
};

void PrintTo(const Reference& r, std::ostream* out) { *out << r.file; }

class ReferenceTest : public ::testing::TestWithParam<Reference> {};

TEST_P(ReferenceTest, TheExamplePrintsAsItsReferencePage) {
  const Reference r = GetParam();
  PrintSetup setup;
  setup.printer = r.printer, setup.row = r.row, setup.orientation = r.orientation;
  setup.driver_text = driver_as(shipped_file(printer_entry(r.printer).driver), "png", "%n-%p.png");
  const std::string what = describe(setup);
  ScratchDir dir("e2e-reference");
  const BatchPrint printed = print_drawing(dir, example_drawing(), setup);
  ASSERT_EQ(printed.outcome.exit_code, 0) << what << "\n" << printed.outcome.out << printed.outcome.errors;
  ASSERT_EQ(printed.files.size(), 1u) << what;
  const std::string page_bytes = read_file(dir.path(printed.files[0]));
  const std::string reference_path = std::string(VNTDOT_SOURCE_DIR) + "/tests/e2e/reference/" + r.file;
  const char* update = std::getenv("VNTDOT_UPDATE_REFERENCES");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(reference_path, std::ios::binary) << page_bytes;
    GTEST_SKIP() << "wrote " << reference_path;
  }
  Picture page, reference;
  int x = 0, y = 0;
  ASSERT_EQ(decode_png(page_bytes, &page, &x, &y), 1) << what;
  ASSERT_EQ(decode_png(read_file(reference_path), &reference, &x, &y), 1) << reference_path;
  EXPECT_EQ(difference(reference, page), "") << what << " against " << reference_path;
}

INSTANTIATE_TEST_SUITE_P(LowResolutions, ReferenceTest, ::testing::ValuesIn(REFERENCES),
                         [](const ::testing::TestParamInfo<Reference>& param) {
                           std::string name = param.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The example's frame lies on its limits, which a fitted landscape print
// puts on the page's left and right edges: both edges print it, on the
// outermost dots but one.
TEST(FittedPrintTest, AFrameOnTheLimitsPrintsAtBothEdgesOfThePage) {
  PrintSetup setup;
  setup.printer = 8, setup.row = 0, setup.orientation = 1, setup.ticks = 0;
  setup.driver_text = driver_as(shipped_file("gklasr.prn"), "pnm", "%n.pnm");
  PageSet set;
  std::string why;
  ASSERT_EQ(print_pages(setup, example_drawing(), "pnm", &set, &why), 1) << why;
  ASSERT_EQ(set.pages.size(), 1u);
  const Page& page = set.pages[0];
  const int last = static_cast<int>(page[0].size()) - 1;
  for (int column : {1, last - 1}) {
    int ink = 0;
    for (const std::string& row : page) ink += row[column] != '.';
    // The frame is 7.5 inches tall at 75 dpi.
    EXPECT_GT(ink, 7 * 75) << "column " << column << " of 0.." << last;
  }
}

}  // namespace
