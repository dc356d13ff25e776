// Printing whole jobs into page images: a netpbm test printer in a scratch
// directory, a page set-up, and the pages read back.
#pragma once

#include <string>
#include <vector>

#include "tests/util/scratch_dir.h"

// A one-bit page as printed: 1 is ink.
struct PrintedPage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width x height, row by row from the top
  int at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? ink[y * width + x] : 0;
  }
  int ink_count() const;
};

// The pages of one P4 file (several may follow each other); none when the
// file is missing or malformed.
std::vector<PrintedPage> read_pbm_pages(const std::string& path);

// A printer driver of the test's own: `format` (pnm or escp) written to
// `output` (a pattern in the scratch directory), made the current printer.
class TestPrinter {
 public:
  TestPrinter(const std::string& format, const std::string& output_name);
  const ScratchDir& dir() const { return dir_; }
  std::string output(const std::string& name) const { return dir_.path(name); }

 private:
  ScratchDir dir_;
};

// A black-and-white page of `width` x `height` dots (portrait) at `dpi`,
// in the orientation, with strips of `strip_height`; viewdep follows.
void set_page(int width, int height, int dpi, int orientation, int strip_height = 8);

// The free count that gives strips of `lines` rows of `row_bytes` bytes.
int32_t budget_for_strip(int lines, int row_bytes);

// print_job with its screen output kept out of the log; its result.
int print_quietly();
