// Printing: pages gathered from strips and written by every encoder, read
// back by decoders of their own and compared pixel for pixel; the page and
// job life cycle; destinations and their errors.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel_test_support.h"
#include "print_test_support.h"
#include "tests/util/scratch_dir.h"

namespace {

// `decoded` padded with paper to the size of `expected`; ink outside that
// size is kept so that the comparison fails.
Picture padded(Picture decoded, const Picture& expected) {
  // The width comes from the first row of `expected`, so that picture needs at least one row. Rows
  // are only added or widened, not cut, which is how stray ink survives into the comparison.
  const std::size_t width = expected[0].size();
  // Added rows start out empty; the loop below then fills them with paper to the full width,
  // together with decoded rows that end at their last dot.
  if (decoded.size() < expected.size()) decoded.resize(expected.size());
  for (std::string& row : decoded)
    if (row.size() < width) row.resize(width, '.');
  return decoded;
}

// Sorted because a directory iterator gives names in no fixed order, while the tests compare the
// result with literal lists. Dot files are listed too, which lets a test see a job's hidden
// temporary file.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a reset kernel, the job name "plan" and a scratch directory of its own. `%n` in
// an output therefore becomes "plan", and `outputs()` sees just what the test's own jobs have
// written.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gk_reset();
    gk_set_job_name("plan");
  }
  // Runs before the members are destroyed, so a job that a test left open is ended by the reset
  // while its scratch directory still exists.
  void TearDown() override { gk_reset(); }

  // Writes a driver into the scratch directory and loads it; the error.
  int load(const std::string& format, const std::string& output, int colors, int dpi_x = 100,
           int dpi_y = 100) {
    // `rfind(x, 0) == 0` asks whether the text starts with x. Absolute paths such as "/dev/full"
    // and "lp:" names go into the driver as they are; "%n.pdf" becomes that name inside the
    // scratch directory.
    const std::string where = output.rfind("/", 0) == 0 || output.rfind("lp:", 0) == 0
                                  ? output : dir.path(output);
    EXPECT_TRUE(dir.add_file("test.prn", driver_text(format, where, colors, dpi_x, dpi_y)));
    // Loading a driver also ends a job that is still running, so a test that calls this in a loop
    // starts a new job each time.
    gk_load_printer_driver(dir.path("test.prn").c_str());
    return take_error();
  }

  // The files of the scratch directory other than the driver.
  std::vector<std::string> outputs() {
    std::vector<std::string> names = listing(dir.path());
    // Only the exact name "test.prn" is left out. Temporary files and leftovers stay in the list,
    // so an exact comparison with the expected names also proves that nothing else was left
    // behind.
    names.erase(std::remove(names.begin(), names.end(), "test.prn"), names.end());
    return names;
  }

  ScratchDir dir{"print"};
};

// ---------------------------------------------------------------------------
// Every encoder, read back
// ---------------------------------------------------------------------------

struct FormatCase {
  // The word written after "format =" in the driver; the test also uses it to choose the output
  // name and the decoder.
  const char* format;
  int colors;
  int landscape;
  // Strips asked of print_picture: 1 sends the page in a single pass, 3 makes it arrive in parts
  // that must join without a seam.
  int strips;
  // Printer resolutions across and down, before any swap for a landscape page.
  int dpi_x, dpi_y;
};

// Names the case in a failure, for example "png 2 colours landscape 3 strips 100x50".
std::string describe(const FormatCase& c) {
  return std::string(c.format) + " " + std::to_string(c.colors) + " colours " +
         (c.landscape ? "landscape " : "portrait ") + std::to_string(c.strips) + " strips " +
         std::to_string(c.dpi_x) + "x" + std::to_string(c.dpi_y);
}

// The unequal pairs catch swapped resolutions: the landscape PNG at 100x50 must read back as 50
// across and 100 down. For ESC/P, 72 and 216 dpi down are decoded as 8-pin graphics, 180 and 360
// as 24-pin. The PDF cases keep both resolutions equal because decode_pdf renders with a single
// one.
constexpr FormatCase FORMAT_CASES[] = {
    {"png", 2, 0, 1, 100, 100},  {"png", 2, 1, 3, 100, 50},  {"png", 8, 0, 3, 100, 100},
    {"png", 8, 1, 1, 100, 100},  {"pnm", 2, 0, 3, 100, 100}, {"pnm", 2, 1, 1, 100, 100},
    {"pnm", 8, 0, 1, 100, 100},  {"pnm", 8, 1, 3, 100, 100}, {"pdf", 2, 0, 1, 100, 100},
    {"pdf", 2, 1, 3, 100, 100},  {"pdf", 8, 0, 3, 100, 100}, {"pdf", 8, 1, 1, 100, 100},
    {"pcl", 2, 0, 1, 300, 300},  {"pcl", 2, 0, 3, 300, 300}, {"pcl", 2, 1, 3, 150, 150},
    {"pcl", 8, 1, 1, 300, 300},  {"pcl", 8, 0, 3, 300, 300},  {"escp", 2, 0, 1, 120, 72}, {"escp", 2, 1, 3, 240, 216},
    {"escp", 2, 0, 3, 180, 180}, {"escp", 2, 1, 1, 360, 360}, {"escp", 8, 0, 3, 120, 72},
    {"escp", 8, 1, 1, 360, 180},
};

TEST_F(PrintTest, EveryFormatGivesBackThePixels) {
  for (const FormatCase& c : FORMAT_CASES) {
    SCOPED_TRACE(describe(c));
    // The job name is given again after the reset, in the same order as in SetUp, before the
    // driver is loaded.
    gk_reset();
    gk_set_job_name("plan");
    const std::string format = c.format;
    // Must agree with the output pattern below: `%p` turns the PNG name into "plan-1.png", and
    // ESC/P files end in ".prn" instead of the format's name.
    const std::string name = format == "escp" ? "plan.prn" : "plan." + format;
    ASSERT_EQ(load(format, format == "png" ? "%n-%p.png" : "%n." + (format == "escp" ? std::string("prn") : format),
                   c.colors, c.dpi_x, c.dpi_y), 0);
    const Picture picture = test_picture(c.colors);
    StripPlan plan;
    plan.landscape = c.landscape;
    plan.strips = c.strips;
    // A highest colour of 1 makes print_picture pack one bit a pixel; 15 makes it pack four.
    plan.max_color = c.colors == 2 ? 1 : 15;
    ASSERT_EQ(print_picture(picture, plan), 0);
    // Ends the job. Apart from PNG, where a page is an output of its own, the file gets its final
    // name only here, so it must not be read earlier.
    gk_close_graphics();
    ASSERT_EQ(take_error(), 0);

    // PNG, PNM and PDF show a landscape drawing upright. PCL and ESC/P hold it as it lies on the
    // paper, so there the expected picture is turned.
    const int file_format = format == "png" || format == "pnm" || format == "pdf";
    Picture expected = file_format || !c.landscape ? picture : turn_clockwise(picture);
    // PCL prints a colour as the cyan, magenta and yellow that are dark in it.
    if (format == "pcl" && c.colors == 8)
      for (std::string& row : expected)
        for (char& ch : row) {
          if (ch == '.') continue;
          const unsigned char* rgb = TEST_RGB[ch - '0'];
          // A channel below 128 is dark and calls for the ink that absorbs it: red for cyan (4),
          // green for magenta (2), blue for yellow (1). Index 3 is (0, 160, 0): red and blue are
          // dark, 4 + 1 = 5, and letter 5 of the string is 'g'.
          const int v = (rgb[0] < 128 ? 4 : 0) | (rgb[1] < 128 ? 2 : 0) | (rgb[2] < 128 ? 1 : 0);
          // A colour light in all three channels would give 0, the letter of paper; it is expected
          // as black instead. The letters must match the CMY table in decode_pcl.
          ch = ".ymrcgb#"[v ? v : 7];
        }
    // Upright files swap the resolutions of a landscape page.
    const int across = file_format && c.landscape ? c.dpi_y : c.dpi_x;
    const int down = file_format && c.landscape ? c.dpi_x : c.dpi_y;
    std::vector<Picture> pages;
    if (format == "png") {
      Picture page;
      int dx = 0, dy = 0;
      // Read under the name with the page number; both resolutions come from the PNG itself.
      ASSERT_TRUE(decode_png(read_file(dir.path("plan-1.png")), &page, &dx, &dy));
      EXPECT_EQ(dx, across);
      EXPECT_EQ(dy, down);
      pages.push_back(page);
    } else if (format == "pnm") {
      ASSERT_TRUE(decode_pnm(read_file(dir.path(name)), &pages));
    } else if (format == "pdf") {
      std::vector<std::pair<double, double>> sizes;
      // Renders at `dpi_x` in both directions, so a PDF case with unequal resolutions would come
      // back with the wrong number of rows or columns.
      ASSERT_TRUE(decode_pdf(dir.path(name), c.dpi_x, c.colors == 2, &pages, &sizes));
      ASSERT_EQ(sizes.size(), 1u);
      // PDF sizes are in points, 72 to the inch: 26 pixels at 100 dpi make 18.72 points and 34
      // rows make 24.48.
      EXPECT_NEAR(sizes[0].first, 72.0 * expected[0].size() / across, 0.01);
      EXPECT_NEAR(sizes[0].second, 72.0 * expected.size() / down, 0.01);
    } else if (format == "pcl") {
      int copies = 0;
      ASSERT_TRUE(decode_pcl(read_file(dir.path(name)), &pages, &copies));
      EXPECT_EQ(copies, 1);
    } else {
      // The width is the most columns a graphics line may have. For a landscape page it is that of
      // the turned picture, 34 and not 26.
      ASSERT_TRUE(decode_escp(read_file(dir.path(name)), static_cast<int>(expected[0].size()),
                              c.dpi_y, &pages));
    }
    ASSERT_EQ(pages.size(), 1u);
    // The PCL and ESC/P decoders grow a page only as far as its ink, so blank edges have to be
    // added before the comparison.
    EXPECT_EQ(show(padded(pages[0], expected)), show(expected));
    EXPECT_EQ(outputs(), std::vector<std::string>{format == "png" ? "plan-1.png" : name});
    // Clears the directory so that the next case can again expect exactly one file.
    for (const std::string& n : outputs()) std::filesystem::remove(dir.path(n));
  }
}

// A page printed as one strip of whole bytes is encoded straight from the
// raster; in strips it is gathered in the page buffer first. Both must give
// the same file, byte for byte, in every format.
TEST_F(PrintTest, AWholePageStripPrintsAsThatPageInStrips) {
  for (const char* format : {"pnm", "png", "pdf", "pcl", "escp"}) {
    for (int colors : {2, 8}) {
      // ESC/P in colour is compared by pixels in the test above, not by bytes here.
      if (std::string(format) == "escp" && colors == 8) continue;
      SCOPED_TRACE(std::string(format) + " " + std::to_string(colors) + " colours");
      Picture picture = test_picture(colors);
      for (std::string& row : picture) row.resize(24);  // whole bytes at one bit a pixel
      std::string files[2];
      for (int strips : {1, 3}) {
        gk_reset();
        // The output has no `%n`, so the job name need not be set again after the reset. ESC/P
        // gets 120 x 72 dpi, the others 100 x 100.
        ASSERT_EQ(load(format, "page.out", colors, format == std::string("escp") ? 120 : 100,
                       format == std::string("escp") ? 72 : 100), 0);
        StripPlan plan;
        plan.strips = strips;
        plan.max_color = colors == 2 ? 1 : 15;
        ASSERT_EQ(print_picture(picture, plan), 0);
        gk_close_graphics();
        ASSERT_EQ(take_error(), 0);
        files[strips == 1 ? 0 : 1] = read_file(dir.path("page.out"));
        // Without this the second run could read the first run's file and pass although it had
        // written nothing.
        std::filesystem::remove(dir.path("page.out"));
      }
      // Two empty files would also be equal, so the first must hold something before the
      // comparison means anything.
      EXPECT_FALSE(files[0].empty());
      // A plain truth check keeps the binary contents of both files out of the failure message.
      EXPECT_TRUE(files[0] == files[1]) << "the one-strip page differs from the page in three strips";
    }
  }
}

// ---------------------------------------------------------------------------
// Pages and jobs
// ---------------------------------------------------------------------------

TEST_F(PrintTest, APageCancelledHalfWayNeverReachesTheOutput) {
  ASSERT_EQ(load("pnm", "%n.pnm", 2), 0);
  const Picture picture = test_picture(2);
  StripPlan plan;
  plan.strips = 3;
  ASSERT_EQ(print_picture(picture, plan), 0);
  // The second page stops after its first strip (no form feed yet).
  std::vector<uint8_t> block(4 * 34, 0xFF);
  gk_set_drange(25, 9);
  gk_set_raster_segment(block.data(), block.size());
  initgraphics(0);
  // The first two words are the strip's size, 26 x 10. Word 5 is 1, which asks for no form feed,
  // so the page stays in progress after this strip.
  const int16_t inner[17] = {26, 10, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -1, -1, -1, -1, 0};
  gk_set_printer_attr(inner);
  gk_print();
  EXPECT_FALSE(std::filesystem::exists(dir.path("plan.pnm"))) << "written before the job ended";
  // Closing keeps the finished first page and drops the one in progress, so the file must hold
  // exactly one.
  gk_close_graphics();
  std::vector<Picture> pages;
  ASSERT_TRUE(decode_pnm(read_file(dir.path("plan.pnm")), &pages));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(show(pages[0]), show(picture));
  EXPECT_EQ(outputs(), std::vector<std::string>{"plan.pnm"});
}

TEST_F(PrintTest, AnEndedPageIsKeptThoughItAskedForNoFormFeed) {
  ASSERT_EQ(load("pnm", "%n.pnm", 2), 0);
  const Picture picture = test_picture(2);
  StripPlan plan;
  plan.strips = 2;
  // Makes even the last strip ask for no form feed, so the page is still in progress when
  // print_picture returns.
  plan.no_form_feed_last = 1;
  ASSERT_EQ(print_picture(picture, plan), 0);
  gk_end_page();
  gk_end_page();  // no page in progress: nothing
  ASSERT_EQ(print_picture(picture, plan), 0);  // never ended: dropped
  gk_close_graphics();
  EXPECT_EQ(take_error(), 0);
  std::vector<Picture> pages;
  ASSERT_TRUE(decode_pnm(read_file(dir.path("plan.pnm")), &pages));
  // Two pages were printed, but only the one closed by gk_end_page counts.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(show(pages[0]), show(picture));
}

TEST_F(PrintTest, AStripAtTheTopEndsAPageThatAskedForNoFormFeed) {
  ASSERT_EQ(load("pcl", "%n.pcl", 2, 300, 300), 0);
  const Picture picture = test_picture(2);
  StripPlan plan;
  plan.strips = 2;
  // Each print leaves its page open, so the second one begins at row 0 while the first page is
  // still in progress.
  plan.no_form_feed_last = 1;
  ASSERT_EQ(print_picture(picture, plan), 0);  // page 1, no form feed
  ASSERT_EQ(print_picture(picture, plan), 0);  // page 2 ends page 1, then is cut off
  gk_close_graphics();
  const std::string bytes = read_file(dir.path("plan.pcl"));
  EXPECT_EQ(bytes.find('\f'), std::string::npos);
  // The sequence starts raster graphics. When its first and last positions agree it does not occur
  // twice, so the second page has left no trace in the output.
  EXPECT_EQ(bytes.find("\x1b*r1A"), bytes.rfind("\x1b*r1A")) << "one page expected";
}

TEST_F(PrintTest, PagesOfAJobNeverOverwriteEachOther) {
  struct Case {
    const char* format;
    const char* output;
    // In sorted order, as `outputs()` returns them: '-' comes before '.', so "plan-2.png" stands
    // ahead of "plan.png".
    std::vector<std::string> files;
  };
  // A PNG holds one page, so without `%p` the later pages get a number of their own. A PDF without
  // `%p` gathers all three pages in one file, and with it makes a file for each. `%%` stands for a
  // plain percent sign.
  const Case cases[] = {
      {"png", "%n-%p.png", {"plan-1.png", "plan-2.png", "plan-3.png"}},
      {"png", "%n.png", {"plan-2.png", "plan-3.png", "plan.png"}},
      {"pdf", "%n-%p.pdf", {"plan-1.pdf", "plan-2.pdf", "plan-3.pdf"}},
      {"pdf", "%n.pdf", {"plan.pdf"}},
      {"pcl", "%% %n.pcl", {"% plan.pcl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // Files of the case before would otherwise be counted with this one.
    for (const std::string& n : outputs()) std::filesystem::remove(dir.path(n));
    ASSERT_EQ(load(c.format, c.output, 2), 0);
    StripPlan plan;
    for (int page = 0; page < 3; ++page) ASSERT_EQ(print_picture(test_picture(2), plan), 0);
    gk_close_graphics();
    EXPECT_EQ(outputs(), c.files);
  }
  std::vector<Picture> pages;
  std::vector<std::pair<double, double>> sizes;
  // The file list cannot tell one page from three, so the gathered PDF is printed once more and
  // its pages are counted.
  load("pdf", "%n.pdf", 2);
  StripPlan plan;
  for (int page = 0; page < 3; ++page) print_picture(test_picture(2), plan);
  gk_close_graphics();
  ASSERT_TRUE(decode_pdf(dir.path("plan.pdf"), 100, 1, &pages, &sizes));
  EXPECT_EQ(pages.size(), 3u);
}

TEST_F(PrintTest, TheJobEndsAtEachOfItsEnds) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the driver's path is
    // passed in for the case that loads a driver again.
    void (*end)(const std::string& driver);
  };
  const Case cases[] = {
      {"close graphics", [](const std::string&) { gk_close_graphics(); }},
      {"device option 1", [](const std::string&) { gk_device_option(1); }},
      {"another driver", [](const std::string& driver) { gk_load_printer_driver(driver.c_str()); }},
      {"reset", [](const std::string&) { gk_reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.path("plan.pdf"));
    gk_set_job_name("plan");
    ASSERT_EQ(load("pdf", "%n.pdf", 2), 0);
    StripPlan plan;
    ASSERT_EQ(print_picture(test_picture(2), plan), 0);
    // Until then only a hidden temporary file beside it exists.
    const std::vector<std::string> during = outputs();
    ASSERT_EQ(during.size(), 1u);
    // Only the start of the name is checked; what follows the last dot is left open.
    EXPECT_EQ(during[0].rfind(".plan.pdf.", 0), 0u) << during[0];
    c.end(dir.path("test.prn"));
    // Exactly one name means that the temporary file is gone as well as that the final one exists.
    EXPECT_EQ(outputs(), std::vector<std::string>{"plan.pdf"});
  }
}

TEST_F(PrintTest, RawBytesGoToTheOutputUnchanged) {
  ASSERT_EQ(load("escp", "%n-%p.prn", 2, 120, 72), 0);
  // The literal is split after the escape because "\x1b3" would be read as one longer hexadecimal
  // number.
  std::string bytes = "\x1b" "3\x01\r";
  // Every byte value occurs, zero included, so the bytes have to be carried by their length and
  // not as a C string.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Sent in two pieces, 10 bytes and then the other 250, which must join in the output with
  // nothing between them.
  gk_send_raw(bytes.data(), 10);
  gk_send_raw(bytes.data() + 10, bytes.size() - 10);
  EXPECT_EQ(take_error(), 0);
  gk_close_graphics();
  // Raw bytes alone also count as the first page for `%p`.
  EXPECT_EQ(read_file(dir.path("plan-1.prn")), bytes);

  // After the reset no driver is loaded, so there is nowhere to send the byte.
  gk_reset();
  gk_send_raw("x", 1);
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);
}

TEST_F(PrintTest, TheJobNameIsOnlyTheLastPathComponent) {
  const struct {
    // Both kinds of slash separate components. A name with nothing usable left, ".." or empty,
    // falls back to "vntdot". Parentheses delimit strings in a PDF, so "x(y)" also tests that the
    // title is written with them intact.
    const char* name;
    const char* file;
    const char* title;
  } cases[] = {{"../up/plan", "plan.pdf", "plan"},
               {"C:\\DWG\\part", "part.pdf", "part"},
               {"..", "vntdot.pdf", "vntdot"},
               {"", "vntdot.pdf", "vntdot"},
               {"x(y)", "x(y).pdf", "x(y)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gk_set_job_name(c.name);
    ASSERT_EQ(load("pdf", "%n.pdf", 2), 0);
    StripPlan plan;
    ASSERT_EQ(print_picture(test_picture(2), plan), 0);
    gk_close_graphics();
    EXPECT_EQ(outputs(), std::vector<std::string>{c.file});
    // The document's title is the job name too.
    std::string info;
    ASSERT_TRUE(run_tool({"pdfinfo", dir.path(c.file)}, &info));
    // The line break at the end makes the whole title count; without it a longer title that starts
    // the same way would pass.
    EXPECT_NE(info.find(std::string("Title:           ") + c.title + "\n"), std::string::npos) << info;
    std::filesystem::remove(dir.path(c.file));
  }
}

TEST_F(PrintTest, SwapPrintAreaAndCopiesActAsTheAttributesSay) {
  const Picture picture = test_picture(2);
  // Swapped black and white.
  ASSERT_EQ(load("png", "%n-%p.png", 2), 0);
  StripPlan swapped;
  swapped.swap_bw = 1;
  ASSERT_EQ(print_picture(picture, swapped), 0);
  Picture page;
  int dx = 0, dy = 0;
  ASSERT_TRUE(decode_png(read_file(dir.path("plan-1.png")), &page, &dx, &dy));
  Picture inverse = picture;
  // Paper and ink both change, so the blank parts of the drawing must come out solid black.
  for (std::string& row : inverse)
    for (char& ch : row) ch = ch == '.' ? '#' : '.';
  EXPECT_EQ(show(page), show(inverse));

  // The left half of the raster only.
  gk_set_print_area(0.0, 0.0, 0.5, 1.0, -1, -1);
  // No driver is loaded in between, so this is page 2 of the same job. The file can be read before
  // the job ends because a PNG page is finished by itself.
  ASSERT_EQ(print_picture(picture, StripPlan{}), 0);
  ASSERT_TRUE(decode_png(read_file(dir.path("plan-2.png")), &page, &dx, &dy));
  Picture half = picture;
  for (std::string& row : half)
    for (std::size_t x = 13; x < row.size(); ++x) row[x] = '.';
  EXPECT_EQ(show(page), show(half));
  StripPlan landscape;
  landscape.landscape = 1;
  ASSERT_EQ(print_picture(picture, landscape), 0);
  ASSERT_TRUE(decode_png(read_file(dir.path("plan-3.png")), &page, &dx, &dy));
  // The area applies to the upright drawing, so landscape must keep the same half as portrait.
  EXPECT_EQ(show(page), show(half));
  // Back to the whole raster, so that the copies below are compared with the full picture.
  gk_set_print_area(0.0, 0.0, 1.0, 1.0, -1, -1);

  // Copies: repeated PDF pages, a PCL copy count, repeated ESC/P pages.
  StripPlan copies;
  copies.copies = 3;
  ASSERT_EQ(load("pdf", "%n.pdf", 2), 0);
  ASSERT_EQ(print_picture(picture, copies), 0);
  gk_close_graphics();
  std::vector<Picture> pages;
  std::vector<std::pair<double, double>> sizes;
  ASSERT_TRUE(decode_pdf(dir.path("plan.pdf"), 100, 1, &pages, &sizes));
  ASSERT_EQ(pages.size(), 3u);
  // The last copy is compared because it would show a page that was used up or altered by the
  // first ones.
  EXPECT_EQ(show(pages[2]), show(picture));

  ASSERT_EQ(load("pcl", "%n.pcl", 2, 300, 300), 0);
  ASSERT_EQ(print_picture(picture, copies), 0);
  gk_close_graphics();
  int count = 0;
  pages.clear();
  ASSERT_TRUE(decode_pcl(read_file(dir.path("plan.pcl")), &pages, &count));
  EXPECT_EQ(count, 3);
  // PCL leaves the repeating to the printer: the file says 3 copies but contains the page once.
  EXPECT_EQ(pages.size(), 1u);

  ASSERT_EQ(load("escp", "%n.prn", 2, 120, 72), 0);
  ASSERT_EQ(print_picture(picture, copies), 0);
  gk_close_graphics();
  pages.clear();
  ASSERT_TRUE(decode_escp(read_file(dir.path("plan.prn")), 26, 72, &pages));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(show(padded(pages[2], picture)), show(picture));
}

TEST_F(PrintTest, TheOffsetWordsPlaceTheStripOnThePage) {
  // A 4 x 3 strip at printer column 3, row 2. In landscape the printer's
  // columns run up the upright drawing, so the column offset is paper below it.
  const struct {
    int landscape;
    // In portrait the page is 3 + 4 = 7 columns and 2 + 3 = 5 rows. In landscape the row offset
    // moves to the left, giving 2 + 4 = 6 columns, and the column offset goes below, giving 3 + 3
    // = 6 rows.
    Picture page;
  } cases[] = {
      {0, {".......", ".......", "...##..", "...#...", "...#..#"}},
      {1, {"..##..", "..#...", "..#..#", "......", "......", "......"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.landscape);
    std::vector<uint8_t> block;
    // Resets the kernel, so the job name and the driver have to come after it.
    start_raster(&block, 4, 3);
    gk_set_job_name("plan");
    ASSERT_EQ(load("pnm", "%n.pnm", 2), 0);
    block[0] = 0xC0;  // "##.."
    block[1] = 0x80;  // "#..."
    block[2] = 0x90;  // "#..#"
    // Words 10 and 11 are the column and row offsets, 3 and 2. With -1 in the two size words the
    // whole 4 x 3 raster is printed.
    const int16_t attr[17] = {-1, -1, static_cast<int16_t>(c.landscape), 0, 0, 0, 0, 0, -1, 0, 3, 2,
                              -1, -1, -1, -1, 0};
    gk_set_printer_attr(attr);
    gk_print();
    ASSERT_EQ(take_error(), 0);
    gk_close_graphics();
    std::vector<Picture> pages;
    ASSERT_TRUE(decode_pnm(read_file(dir.path("plan.pnm")), &pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(show(pages[0]), show(c.page));
  }
}

// Random pages of odd sizes, printed in a random number of strips at a
// random column offset, against the page they should make.
TEST_F(PrintTest, RandomPagesComeBackWhateverTheStripsAndOffsets) {
  // Fixed, so that a failing round can be run again; the trace prints it together with the round
  // number.
  const unsigned seed = 20261222;
  std::mt19937 random(seed);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 60; ++round) {
    const int colors = between(0, 1) ? 8 : 2;
    // Widths that are no multiple of 8 leave padding bits at the end of a row. A page can also
    // have fewer rows or columns than strips asked for; print_picture then makes fewer passes.
    const int width = between(1, 45), height = between(1, 45);
    StripPlan plan;
    plan.landscape = between(0, 1);
    plan.strips = between(1, 5);
    plan.max_color = colors == 2 ? 1 : 15;
    // Offsets from 0 to 11 pixels put the strip both on and off byte boundaries.
    plan.column_offset = between(0, 11);
    Picture picture(height, std::string(width, '.'));
    // About a quarter of the pixels get ink; with eight colours it is any of the indices 1 to 7.
    for (std::string& row : picture)
      for (char& c : row)
        if (between(0, 3) == 0) c = colors == 2 ? '#' : "1234567"[between(0, 6)];
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " +
                 std::to_string(width) + "x" + std::to_string(height) + " strips " +
                 std::to_string(plan.strips) + (plan.landscape ? " landscape" : " portrait") +
                 " offset " + std::to_string(plan.column_offset));
    // The upright page: the offset is paper on the left in portrait and below
    // the drawing in landscape.
    Picture expected = picture;
    if (plan.landscape)
      expected.resize(height + plan.column_offset, std::string(width, '.'));
    else
      for (std::string& row : expected) row.insert(0, plan.column_offset, '.');
    gk_reset();
    gk_set_job_name("plan");
    ASSERT_EQ(load("pnm", "%n.pnm", colors), 0);
    ASSERT_EQ(print_picture(picture, plan), 0);
    gk_close_graphics();
    std::vector<Picture> pages;
    ASSERT_TRUE(decode_pnm(read_file(dir.path("plan.pnm")), &pages));
    ASSERT_EQ(pages.size(), 1u);
    // Compared without padding: a PNM states its page size, so blank edges and the offset's paper
    // must be there too.
    EXPECT_EQ(show(pages[0]), show(expected));
  }
}

// Wide rows that take every branch of the row compression: noise longer
// than one literal run, solid ink longer than one repeat, rows that differ
// from the one above in a single byte far along (delta offsets past 31 and
// past 286 and of exactly 286), and ESC/P lines longer than 255 columns.
TEST_F(PrintTest, WideRowsComeBackThroughEveryCompressionCase) {
  // Makes 301 bytes a row, the last with only 3 pixels in it. That is more than the 128 bytes one
  // literal or repeat can cover, and as an ESC/P column count it needs both bytes: 9 * 256 + 99.
  const int width = 2403;
  std::mt19937 random(7);
  Picture picture;
  std::string noise(width, '.'), solid(width, '.'), sparse(width, '.');
  for (char& c : noise) c = random() % 2 ? '#' : '.';
  // Leaves bytes 13 to 286 completely black, 274 equal bytes in a row.
  for (int x = 100; x < 2300; ++x) solid[x] = '#';
  sparse[5] = '#';
  picture.push_back(noise);
  // The same row twice: the second has no difference at all from the one above it.
  picture.push_back(noise);
  picture.push_back(solid);
  picture.push_back(sparse);
  // Each row is a copy of the one before with one pixel flipped. The changed bytes are 37, 300, 5,
  // 125 and 286, so the offset fits the command byte once, needs one more byte twice and needs two
  // more bytes twice.
  for (int at : {300, 2400, 40, 1000, 2288}) {  // 2288: byte 286, offset 31 + 255
    std::string row = picture.back();
    row[at] = row[at] == '#' ? '.' : '#';
    picture.push_back(row);
  }
  // A blank row inside the page, followed by ink, so the skipped row must still take up its
  // height.
  picture.push_back(std::string(width, '.'));
  picture.push_back(noise);
  for (const char* format : {"pcl", "escp"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(load(format, std::string("%n.") + format, 2, 120, 72), 0);
    ASSERT_EQ(print_picture(picture, StripPlan{}), 0);
    gk_close_graphics();
    std::vector<Picture> pages;
    int copies = 0;
    const std::string bytes = read_file(dir.path(std::string("plan.") + format));
    ASSERT_TRUE(std::string(format) == "pcl" ? decode_pcl(bytes, &pages, &copies)
                                             : decode_escp(bytes, width, 72, &pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(show(padded(pages[0], picture)), show(picture));
  }
}

TEST_F(PrintTest, ADeviceIsWrittenAsItIs) {
  const std::string fifo = dir.path("printer");
  // A named pipe stands in for the printer: it is no regular file, so the bytes must go straight
  // into it and not into a temporary file that is renamed over it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(load("escp", fifo, 2, 120, 72), 0);
  std::string received;
  // Opening a pipe for writing waits until someone opens it for reading, so the reader needs its
  // own thread and has to be started before the first byte is sent.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  gk_send_raw("\x1b@band", 6);
  // The reader stops only at the end of the stream, which comes when the job closes the pipe.
  // Joining before this call would wait for ever.
  gk_close_graphics();
  reader.join();
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(received, "\x1b@band");
  // The pipe is still there and has no temporary file beside it.
  EXPECT_EQ(outputs(), std::vector<std::string>{"printer"});
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

TEST_F(PrintTest, ADestinationThatCannotBeWrittenLeavesNothingBehind) {
  ASSERT_TRUE(dir.add_file("kept.pdf", "old contents"));
  ASSERT_EQ(chmod(dir.path("kept.pdf").c_str(), 0444), 0);
  // A directory that bears the output's name.
  ASSERT_TRUE(dir.add_directory("folder.pdf"));
  // A PNG page is its own output, written whole: its failure is the page's.
  const struct {
    const char* format;
    const char* output;
    // GK_ERR_IO is for a place that cannot take the file. "/dev/full" can be opened but fails on
    // writing as a full disk would, which gives the other error.
    int error;
  } cases[] = {
      {"pdf", "missing/%n.pdf", GK_ERR_IO},
      {"pdf", "kept.pdf", GK_ERR_IO},
      {"pdf", "folder.pdf", GK_ERR_IO},
      {"pdf", "/dev/full", GK_ERR_WRITING_FILE},
      {"png", "/dev/full", GK_ERR_WRITING_FILE},
  };
  // A read-only file is kept also when the test runs as root.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " to " + c.output);
    ASSERT_EQ(load(c.format, c.output, 2), 0);
    StripPlan plan;
    EXPECT_EQ(print_picture(test_picture(2), plan), c.error);
    // The job prints nothing more.
    EXPECT_EQ(print_picture(test_picture(2), plan), c.error);
    gk_close_graphics();
    // The failure was already reported with the pages; closing the job must not report it again.
    EXPECT_EQ(take_error(), 0);
    // Only the two entries made above may remain, so a failed job has to remove its temporary file
    // too.
    EXPECT_EQ(outputs(), (std::vector<std::string>{"folder.pdf", "kept.pdf"}));
    EXPECT_EQ(read_file(dir.path("kept.pdf")), "old contents");
  }
  // The next job prints again.
  ASSERT_EQ(load("pdf", "%n.pdf", 2), 0);
  EXPECT_EQ(print_picture(test_picture(2), StripPlan{}), 0);
}

TEST_F(PrintTest, BadOutputsAndAttributesAreRefused) {
  // Outputs the driver file may not name.
  for (const char* output : {"%n-%x.png", "%", "../%n.png", "a/../../b.png", "lp:", "lp:a b"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(load("png", output, 2), GK_ERR_WRONG_FILE_TYPE);
  }
  // Printing without a driver or a raster.
  gk_reset();
  gk_print();
  EXPECT_EQ(take_error(), GK_ERR_NOT_INITIALIZED);

  std::vector<uint8_t> block;
  start_raster(&block, 16, 8);  // resets the kernel: the driver comes after
  ASSERT_EQ(load("png", "%n-%p.png", 2), 0);
  const struct {
    // `word` is the place in the attribute array. The raster is 16 x 8, so 17 columns and 9 rows
    // are too many, and the driver defines only resolution 0. The large offsets pass the 16-bit
    // limit of 32767 once the raster is added: 32760 + 16 = 32776 and 32761 + 8 = 32769.
    int word, value, error;
  } cases[] = {
      {0, 17, GK_ERR_ILLEGAL_WIDTH}, {0, 0, GK_ERR_ILLEGAL_WIDTH}, {1, 9, GK_ERR_ILLEGAL_HEIGHT},
      {7, 4, GK_ERR_ILLEGAL_DPI},    {8, 100, GK_ERR_ILLEGAL_COPIES}, {11, -8, GK_ERR_PARAMETER},
      {10, 32760, GK_ERR_PARAMETER}, {11, 32761, GK_ERR_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Starts from valid attributes in every round and spoils one word, so the error can only come
    // from that word.
    int16_t attr[17] = {-1, -1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, -1, -1, -1, 0};
    attr[c.word] = static_cast<int16_t>(c.value);
    gk_set_printer_attr(attr);
    gk_print();
    EXPECT_EQ(take_error(), c.error);
  }
  // A refused page leaves no file, not even a temporary one.
  EXPECT_EQ(outputs(), std::vector<std::string>{});
  // ESC/P has no graphics mode for 144 dpi across.
  start_raster(&block, 16, 8);
  // The driver itself loads without an error; the resolution is refused only when a page is
  // printed.
  ASSERT_EQ(load("escp", "%n.prn", 2, 144, 72), 0);
  const int16_t attr[17] = {-1, -1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, -1, -1, -1, 0};
  gk_set_printer_attr(attr);
  gk_print();
  EXPECT_EQ(take_error(), GK_ERR_ILLEGAL_DPI);
}

}  // namespace

namespace {

// Every shipped driver loads, names the format its printer speaks and prints
// at each of its resolutions.
TEST_F(PrintTest, EveryShippedDriverPrintsAtEachOfItsResolutions) {
  // A new driver in the data directory needs an entry here, and a removed one has to leave the
  // table.
  const std::map<std::string, std::string> formats = {
      {"gkact2.prn", "png"}, {"gkcljt.prn", "png"}, {"gkclsr.prn", "pcl"}, {"gkcolm.prn", "png"},
      {"gkdblo.prn", "png"}, {"gkepex.prn", "escp"}, {"gkepjx.prn", "escp"}, {"gkepsn.prn", "escp"},
      {"gkfusu.prn", "escp"}, {"gkgncm.prn", "png"}, {"gklasr.prn", "pcl"}, {"gkljtp.prn", "pcl"},
      {"gkmits.prn", "png"}, {"gkpjet.prn", "png"}, {"gkprsm.prn", "png"}, {"gkquad.prn", "png"},
      {"gktjet.prn", "pcl"}, {"gktosh.prn", "escp"}, {"gkpdf.prn", "pdf"}, {"gkpng.prn", "png"},
      {"gkpnm.prn", "pnm"}};
  const std::string data = VNTDOT_TEST_DATA_DIR;
  std::set<std::string> seen;
  const std::filesystem::path here = std::filesystem::current_path();
  // The shipped drivers are loaded as they are, not through `load()`, so an output with a relative
  // path has to be caught by making the scratch directory the current one.
  std::filesystem::current_path(dir.path());
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".prn") continue;
    SCOPED_TRACE(name);
    seen.insert(name);
    const std::string text = read_file(entry.path().string());
    ASSERT_NE(formats.count(name), 0u) << "a driver the test does not know";
    // The line break at the end makes the whole word count, not just its beginning.
    EXPECT_NE(text.find("format = " + formats.at(name) + "\n"), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      int setting = 0;
      // Only lines with a number after "dpi" describe a resolution; the scan gives no match on the
      // others and they are passed over.
      if (std::sscanf(line.c_str(), "dpi %d =", &setting) != 1) continue;
      std::vector<uint8_t> block;
      // Resets the kernel for each resolution, which is why the driver is loaded again below and
      // not once per file.
      start_raster(&block, 24, 24);
      gk_load_printer_driver(entry.path().c_str());
      ASSERT_EQ(take_error(), 0);
      // Word 7 selects the resolution by its number in the driver file.
      const int16_t attr[17] = {-1, -1, 0, 0, 0, 0, 0, static_cast<int16_t>(setting), -1, 0, 0, 0,
                                -1, -1, -1, -1, 0};
      gk_set_printer_attr(attr);
      gk_move_abs(0, 0);
      gk_line_abs(23, 23);
      gk_print();
      EXPECT_EQ(take_error(), 0) << "dpi " << setting;
      gk_close_graphics();
    }
  }
  // Restores the directory for the tests that follow, since it belongs to the whole process.
  std::filesystem::current_path(here);
  // Every name in `seen` was found in the table, so equal sizes mean that no driver of the table
  // is missing from the directory.
  EXPECT_EQ(seen.size(), formats.size());
}

}  // namespace
