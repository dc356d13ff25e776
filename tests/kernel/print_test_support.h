// print_test_support.h: printing pictures through the kernel strip by strip,
// and decoders of our own for what the encoders wrote (PNG through libpng,
// PDF through poppler's tools, netpbm, PCL and ESC/P read here), each giving
// the pages back as pictures: one string a row, "." for paper, "#" for ink
// on a two-colour page, the hexadecimal colour index otherwise.
#pragma once

#include <string>
#include <vector>

#include "gfx/gfx.h"

// One page as rows of characters.
using Picture = std::vector<std::string>;

// A driver file: format, output, colours as "R G B" lines (index 0 first), and
// one dpi line "0 = X x Y".
std::string driver_text(const std::string& format, const std::string& output, int colors,
                        int dpi_x, int dpi_y);

// The eight colours the tests' colour drivers use (index 0 white paper,
// 1 black, then red, green, blue, cyan, magenta, yellow).
extern const unsigned char TEST_RGB[8][3];

// An asymmetric drawing, 26 x 34: an "F" near the top left, a diagonal, a
// blank band (rows 14..23) and a scatter of dots; `colors` 2 or 8.
Picture test_picture(int colors);

// How a picture is printed.
struct StripPlan {
  int landscape = 0;      // the picture is the upright drawing; strips are columns
  int strips = 1;         // passes over the page
  int max_color = 1;      // 1 or 15
  int no_form_feed_last = 0;  // the last strip also asks for no form feed
  int copies = -1;
  int swap_bw = 0;
  int column_offset = 0;  // attribute word 10, printer columns
};

// Prints `picture` (the drawing upright) as one page of `plan.strips` strips
// with gk_print: rows of the page in portrait, columns in landscape, words 0,
// 1, 10, 11 and 5 set as the page loop sets them. Returns the errors latched,
// 0 when none.
int print_picture(const Picture& picture, const StripPlan& plan);

// The picture turned a quarter clockwise (as a landscape page lies on the
// printer's paper).
Picture turn_clockwise(const Picture& picture);

// Decoders: 1 when the bytes were read; the pages and their sizes in dots.
int decode_png(const std::string& bytes, Picture* page, int* dpi_x, int* dpi_y);
int decode_pnm(const std::string& bytes, std::vector<Picture>* pages);
int decode_pcl(const std::string& bytes, std::vector<Picture>* pages, int* copies);
// ESC/P pages at `dpi_y` rows an inch; the page width is `width` dots.
int decode_escp(const std::string& bytes, int width, int dpi_y, std::vector<Picture>* pages);
// Renders a PDF with pdftocairo at `dpi` and reads the pages back; the page
// sizes in points from pdfinfo. Colours map back to indices of TEST_RGB.
int decode_pdf(const std::string& path, int dpi, int two_colors, std::vector<Picture>* pages,
               std::vector<std::pair<double, double>>* sizes);
// The same with dots that are not square: `dpi_x` across, `dpi_y` down.
int decode_pdf_at(const std::string& path, int dpi_x, int dpi_y, int two_colors,
                  std::vector<Picture>* pages, std::vector<std::pair<double, double>>* sizes);

// Runs a tool (no shell; looked up on PATH when args[0] holds no slash)
// through run_program and collects its standard output; 1 when it ended
// with status 0. Paths among the arguments must be absolute.
int run_tool(const std::vector<std::string>& args, std::string* output);

// The picture's rows joined with newlines, for failure messages.
std::string show(const Picture& picture);
