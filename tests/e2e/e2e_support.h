// e2e_support.h: printing as a user does: a drawing and a configuration in
// a directory of the test's own, `vntdot DRAWING -b` run there, and the
// files it wrote.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/util/program_run.h"
#include "tests/util/scratch_dir.h"

// One print set-up: a catalogue printer at one row of its resolution menu.
struct PrintSetup {
  int printer = 8;
  int row = 0;
  int orientation = 0;  // 0 portrait, 1 landscape
  int to_scale = 0;
  int xpages = 1;
  int ypages = 1;
  int ticks = 1;
  int grids = 0;
  int xmax = 0, ymax = 0;  // the page in dots (portrait); 0: the row's
  std::vector<std::string> options;  // more command-line options, such as "-t"
  std::string drawing_file = "drawing.dwg";  // the name the drawing is saved and printed under
  // A driver of the test's own in place of the shipped one (written under
  // the shipped driver's name into the directory), or empty. For a row that
  // the printer prints by direct band output, the driver is made the
  // current one as printer 19 ("Other kernel driver") with the printer's
  // colours, so that the same page goes through the kernel's driver.
  std::string driver_text;
};

// Every row of every catalogue printer's resolution menu, in portrait and
// in landscape, with the other fields as given in `base`.
std::vector<PrintSetup> every_catalogue_row(const PrintSetup& base = PrintSetup{});

// 1 when the set-up's printer and row print by direct band output.
int band_row(const PrintSetup& setup);

// "printer 8 (HP LaserJet) row 2 (150 x 150 dpi) landscape": for messages.
std::string describe(const PrintSetup& setup);

// The configuration file of the set-up, with the row's resolution, page
// size and strip height as the resolution menu sets them.
std::string configuration_text(const PrintSetup& setup);

// The page of a set-up in dots as the program prints it (portrait): the
// width cut to a multiple of 8, the height to one of the strip height.
std::pair<int, int> printed_page(const PrintSetup& setup);

// Where the page of a set-up lies in a file of `format`: page files (png,
// pdf, pnm) hold the drawing upright, so a landscape page is wide; printer
// languages (pcl, escp, the band output) hold the printer's portrait sheet.
struct PageGeometry {
  bool file_page = false;
  int width = 0, height = 0;  // dots
  int xdpi = 0, ydpi = 0;     // across and down the file's page
};
PageGeometry page_geometry(const PrintSetup& setup, const std::string& format);

// The text of a shipped kernel file (data/).
std::string shipped_file(const std::string& name);
// The value of `key` in a driver's text ("format", "output"); empty when
// the key is missing.
std::string driver_value(const std::string& driver, const std::string& key);
// The driver with its format and output lines replaced.
std::string driver_as(const std::string& driver, const std::string& format,
                      const std::string& output);

// What one batch print left behind.
struct BatchPrint {
  ProgramOutcome outcome;
  std::vector<std::string> files;  // names of the files it made, sorted
};

// Writes `drawing` (the file's bytes) under the set-up's drawing file name
// and its configuration as vntdot.cnf into `dir`, runs `vntdot NAME -b` (and
// the set-up's options) there with the environment given, and lists the new
// files.
BatchPrint print_drawing(const ScratchDir& dir, const std::string& drawing, const PrintSetup& setup,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// The example drawing's bytes, as the drawing writer writes it.
const std::string& example_drawing();

// ---------------------------------------------------------------------------
// Pages read back
// ---------------------------------------------------------------------------

// One page as rows of characters: "." paper, "#" ink of a two-colour page,
// the hexadecimal colour index otherwise (see tests/kernel's decoders).
using Page = std::vector<std::string>;

// The pages a batch print wrote in `dir`, in page order, each exactly
// `width` x `height` dots (`page_size` holds the size decoded before that;
// a page larger than asked keeps its size so that comparisons fail), read
// by the decoder of `format` ("band" for the direct band output). PDF pages
// are rendered at xdpi x ydpi. 0 when a file could not be read (`why` says
// which).
struct PageSet {
  std::vector<Page> pages;
  std::vector<std::pair<int, int>> decoded_sizes;  // width, height before padding
  std::vector<std::pair<double, double>> pdf_points;  // PDF page sizes
  int png_xdpi = 0, png_ydpi = 0;                  // pHYs of the first PNG page
  int pcl_copies = 0;
  std::string first_file;  // the bytes of the first file read
};
int read_pages(const ScratchDir& dir, const std::vector<std::string>& files,
               const std::string& format, int width, int height, int xdpi, int ydpi, PageSet* set,
               std::string* why);

// The number of dots that are not paper.
long ink_count(const Page& page);
// Every colour index as ink: the page as a two-colour page.
Page ink_only(const Page& page);
// The page turned a quarter clockwise.
Page turned_clockwise(const Page& page);
// A short account of where two pages differ, empty when they are equal.
std::string difference(const Page& expected, const Page& actual);

// ---------------------------------------------------------------------------
// Drawings
// ---------------------------------------------------------------------------

// A drawing in inches at full scale, limits (0, 0)-(10.5, 4.75): a 10-inch
// horizontal line from (0.25, 0.25), a circle of 4 inches across centred
// on (2.5, 2.6), and the capital "H" 1/4 inch high at (6, 2).
const std::string& scale_drawing();
constexpr double SCALE_LINE_Y = 0.25, SCALE_LINE_X0 = 0.25, SCALE_LINE_LENGTH = 10;
constexpr double SCALE_CIRCLE_X = 2.5, SCALE_CIRCLE_Y = 2.6, SCALE_CIRCLE_DIAMETER = 4;
constexpr double SCALE_TEXT_X = 6, SCALE_TEXT_Y = 2, SCALE_TEXT_HEIGHT = 0.25;
constexpr double SCALE_WIDTH = 10.5, SCALE_HEIGHT = 4.75;

// Prints `drawing` with the set-up in a scratch directory of its own and
// reads the pages back in the geometry of `format`: 1 when the program
// ended with exit code 0 and its pages were read; otherwise `why` holds the
// program's output or the decoder's complaint.
int print_pages(const PrintSetup& setup, const std::string& drawing, const std::string& format,
                PageSet* set, std::string* why,
                const std::vector<std::pair<std::string, std::string>>& environment = {});

// For messages of parameterised tests.
void PrintTo(const PrintSetup& setup, std::ostream* out);
