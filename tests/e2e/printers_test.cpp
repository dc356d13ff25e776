// Every catalogue printer at every row of its resolution menu, in portrait
// and landscape, prints the example drawing in batch mode with its shipped
// driver: one page of the row's size and resolution, the same pixels as the
// PNG and PDF pages (and, for two-colour printers, the PCL and netpbm
// pages) of the same settings.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "config/config.h"
#include "tests/e2e/e2e_support.h"
#include "tests/kernel/print_test_support.h"

namespace {

// The shipped driver's colours replaced by the decoders' test colours, so
// that a rendered PDF page maps back to colour indices.
std::string with_test_colours(const std::string& driver) {
  std::istringstream lines(driver);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    int index = -1;
    if (std::sscanf(line.c_str(), " color %d =", &index) == 1 && index >= 0 && index < 8) {
      line = "color " + std::to_string(index) + " = " + std::to_string(TEST_RGB[index][0]) + " " +
             std::to_string(TEST_RGB[index][1]) + " " + std::to_string(TEST_RGB[index][2]);
    }
    text += line + "\n";
  }
  return text;
}

class CatalogueTest : public ::testing::TestWithParam<PrintSetup> {
 protected:
  // Prints the example with `driver` (the shipped one when empty) in
  // `format` and reads its one page; the page as the drawing lies upright.
  Page print(const std::string& driver, const std::string& format, PageSet* set) {
    PrintSetup setup = GetParam();
    setup.driver_text = driver;
    const std::string what = describe(setup);
    std::string why;
    EXPECT_EQ(print_pages(setup, example_drawing(), format, set, &why), 1) << what << ": " << why;
    EXPECT_EQ(set->pages.size(), 1u) << what << ": pages printed";
    if (set->pages.size() != 1) return {};
    const PageGeometry g = page_geometry(setup, format);
    const auto [w, h] = set->decoded_sizes[0];
    if (g.file_page) {
      EXPECT_EQ(w, g.width) << what << ": page width in dots";
      EXPECT_EQ(h, g.height) << what << ": page height in dots";
    } else {
      // Printer languages leave out blank rows and columns at the end.
      EXPECT_LE(w, g.width) << what << ": page width in dots";
      EXPECT_LE(h, g.height) << what << ": page height in dots";
    }
    // A landscape sheet of a printer language holds the drawing turned a
    // quarter clockwise: three more quarters stand it upright.
    Page page = set->pages[0];
    if (!g.file_page && setup.orientation == 1) page = turned_clockwise(turned_clockwise(turned_clockwise(page)));
    return page;
  }
};

TEST_P(CatalogueTest, PrintsTheExampleAsTheSamePixelsInEveryFormat) {
  const PrintSetup setup = GetParam();
  const std::string what = describe(setup);
  const std::string shipped = shipped_file(printer_entry(setup.printer).driver);
  ASSERT_FALSE(shipped.empty()) << what;
  const std::string format = band_row(setup) ? "band" : driver_value(shipped, "format");

  PageSet shipped_set;
  const Page page = print("", format, &shipped_set);
  ASSERT_FALSE(page.empty()) << what;
  EXPECT_GT(ink_count(page), 100) << what << ": the page is all but blank";

  // A PCL page names its resolution across and its width in dots.
  if (format == "pcl") {
    const PageGeometry sheet = page_geometry(setup, "pcl");
    const std::string resolution = "\x1b*t" + std::to_string(sheet.xdpi) + "R";
    const std::string width = "\x1b*r" + std::to_string(sheet.width) + "S";
    EXPECT_NE(shipped_set.first_file.find(resolution), std::string::npos) << what << ": no " << resolution.substr(1);
    EXPECT_NE(shipped_set.first_file.find(width), std::string::npos) << what << ": no " << width.substr(1);
  }

  PageSet png_set;
  const Page png = print(driver_as(shipped, "png", "%n-%p.png"), "png", &png_set);
  ASSERT_FALSE(png.empty()) << what;
  const PageGeometry g = page_geometry(setup, "png");
  EXPECT_EQ(png_set.png_xdpi, g.xdpi) << what << ": resolution across";
  EXPECT_EQ(png_set.png_ydpi, g.ydpi) << what << ": resolution down";
  // Two-colour pages compare as ink and paper (decoders of printer
  // languages know no colour indices).
  const bool colours = page != ink_only(page);
  EXPECT_EQ(difference(colours ? png : ink_only(png), colours ? page : ink_only(page)), "")
      << what << ": " << format << " against png";

  PageSet pdf_set;
  const Page pdf = print(driver_as(with_test_colours(shipped), "pdf", "%n.pdf"), "pdf", &pdf_set);
  if (!pdf.empty()) {
    EXPECT_EQ(difference(colours ? png : ink_only(png), colours ? pdf : ink_only(pdf)), "")
        << what << ": pdf against png";
    ASSERT_EQ(pdf_set.pdf_points.size(), 1u) << what;
    EXPECT_NEAR(pdf_set.pdf_points[0].first, 72.0 * g.width / g.xdpi, 0.01) << what << ": pdf width";
    EXPECT_NEAR(pdf_set.pdf_points[0].second, 72.0 * g.height / g.ydpi, 0.01) << what << ": pdf height";
  }

  // Two-colour printers also print alike as PCL and netpbm pages.
  if (!colours && format != "pcl") {
    PageSet pcl_set;
    const Page pcl = print(driver_as(shipped, "pcl", "%n-%p.pcl"), "pcl", &pcl_set);
    EXPECT_EQ(difference(ink_only(png), pcl), "") << what << ": pcl against png";
  }
  if (!colours) {
    PageSet pnm_set;
    const Page pnm = print(driver_as(shipped, "pnm", "%n.pnm"), "pnm", &pnm_set);
    EXPECT_EQ(difference(ink_only(png), ink_only(pnm)), "") << what << ": pnm against png";
  }
}

std::string setup_name(const ::testing::TestParamInfo<PrintSetup>& info) {
  const PrintSetup& s = info.param;
  return "printer" + std::to_string(s.printer) + "_row" + std::to_string(s.row) +
         (s.orientation ? "_landscape" : "_portrait");
}

INSTANTIATE_TEST_SUITE_P(EveryRow, CatalogueTest, ::testing::ValuesIn(every_catalogue_row()), setup_name);

}  // namespace
