// What the rows of the printer catalogue change in a print job's raster:
// the dots a byte of the driver's lines holds and the driver's palette.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "print/print.h"
#include "print_test_util.h"

namespace {

using PrinterRowsTest = PrintTest;

// The black-and-white letter page of printer p through the memory raster.
int init_for_printer(int p) {
  prt.printer = static_cast<int16_t>(p);
  prt.ncolors = 2;
  prt.xmax = 960;
  prt.ymax = 720;
  prt.orientation = 0;
  prt.strip_height = 8;
  prt.vri = 0;
  int result = 0;
  output_of([&] { result = init_vri(); });
  return result;
}

TEST_F(PrinterRowsTest, BytesOfTheDriversLinesHoldTheRowsDots) {
  const struct {
    int printer;
    double dots_per_byte;
    int bytes_per_line;
  } cases[] = {{0, 8, 120}, {17, 6, 160}, {12, 8, 120}};
  for (const auto& c : cases) {
    ASSERT_EQ(init_for_printer(c.printer), 1) << "printer " << c.printer << "\n" << errors();
    EXPECT_DOUBLE_EQ(print_state.ppb, c.dots_per_byte) << "printer " << c.printer;
    EXPECT_EQ(print_state.bytes_per_line, c.bytes_per_line) << "printer " << c.printer;
    close_vri();
  }
}

// The debug trace says when the palette goes to the driver.
TEST_F(PrinterRowsTest, OnlyARowAskingForItHandsTheDriverAPalette) {
  for (int p : {10, 0, 13}) {
    debug_mode = 1;
    feed_keys("");
    prt.printer = static_cast<int16_t>(p);
    prt.ncolors = 8;
    prt.vri = 0;
    int result = 0;
    const std::string shown = output_of([&] { result = init_vri(); });
    debug_mode = 0;
    ASSERT_EQ(result, 1) << "printer " << p << "\n" << errors();
    EXPECT_EQ(shown.find("setting stinking pallete") != std::string::npos, p == 10)
        << "printer " << p << "\n" << shown;
    close_vri();
  }
}

}  // namespace
