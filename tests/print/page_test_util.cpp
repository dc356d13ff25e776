/*
 * Prints through a driver the test writes itself and reads the result back as dots. TestPrinter
 * puts the driver file in its scratch directory and loads it, set_page fills the shared prt
 * settings, and print_quietly runs the job with its screen output captured. The P4 output then
 * comes back through read_pbm_pages as one byte per dot.
 */
#include "page_test_util.h"

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "gfx/gfx.h"
#include "print/print.h"
#include "print_test_util.h"
#include "support/support.h"

int PrintedPage::ink_count() const {
  int count = 0;
  for (uint8_t dot : ink) count += dot;
  return count;
}

std::vector<PrintedPage> read_pbm_pages(const std::string& path) {
  std::vector<PrintedPage> pages;
  const std::string bytes = read_file(path);
  if (bytes == "<missing>") return pages;
  std::size_t at = 0;
  while (at < bytes.size()) {
    int width = 0, height = 0, used = 0;
    if (std::sscanf(bytes.c_str() + at, "P4 %d %d%n", &width, &height, &used) != 2) break;
    at += static_cast<std::size_t>(used) + 1;  // one white-space byte ends the header
    // Rows are padded to whole bytes, so 875 dots take (875 + 7) / 8 = 110 bytes.
    const std::size_t row = (static_cast<std::size_t>(width) + 7) / 8;
    // A page cut short ends the reading, but the complete pages before it are still returned.
    if (at + row * height > bytes.size()) break;
    PrintedPage page;
    page.width = width;
    page.height = height;
    page.ink.resize(static_cast<std::size_t>(width) * height);
    // The leftmost dot is the highest bit: x = 10 is bit 5 of the row's second byte.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        page.ink[static_cast<std::size_t>(y) * width + x] =
            (static_cast<uint8_t>(bytes[at + y * row + x / 8]) >> (7 - x % 8)) & 1;
    at += row * height;
    pages.push_back(std::move(page));
  }
  return pages;
}

TestPrinter::TestPrinter(const std::string& format, const std::string& output_name)
    : dir_("print") {
  const std::string driver = "type = printer driver\nname = Test printer\nformat = " + format +
                             "\noutput = " + dir_.path(output_name) +
                             "\ncolors = 2\ncolor 0 = 255 255 255\ncolor 1 = 0 0 0\n"
                             "dpi 1 = 100 x 100\ndpi 2 = 100 x 100\ndpi 8 = 100 x 100\n"
                             "dpi 10 = 100 x 100\n";
  dir_.add_file("test.prn", driver);
  prt.printer = PRINTER_OTHER;
  // prn_name owns its string, so the old one is freed before the pointer is replaced.
  if (prn_name) mem_free(prn_name);
  prn_name = mem_copy_string(dir_.path("test.prn").c_str());
  gk_load_printer_driver(prn_name);
}

void set_page(int width, int height, int dpi, int orientation, int strip_height) {
  prt.ncolors = 2;
  prt.xmax = static_cast<int16_t>(width);
  prt.ymax = static_cast<int16_t>(height);
  prt.xdpi = prt.ydpi = static_cast<int16_t>(dpi);
  prt.orientation = static_cast<int16_t>(orientation);
  prt.strip_height = static_cast<int16_t>(strip_height);
  prt.vri = 0;
  set_palette();
  set_viewdep_params();
}

// For 240 lines of 120 bytes this gives 28800 + 1024 - 15 = 29809.
int32_t budget_for_strip(int lines, int row_bytes) {
  // The first request (the whole count) never fits its own header; the next
  // is 1024 bytes less, with 15 bytes of slack.
  return lines * row_bytes + 1024 - RASTER_SLACK;
}

int print_quietly() {
  int result = 0;
  output_of([&] { result = print_job(); });
  return result;
}
