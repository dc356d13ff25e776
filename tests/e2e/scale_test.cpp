// Scale is exact: a to-scale print of a 10-inch line, a circle 4 inches
// across and a capital 1/4 inch high measures, on the decoded pages laid
// side by side, 10 inches, 4 inches and 1/4 inch within one dot at every
// resolution of the catalogue, square dots or not; and a drawing tiled over
// 2 x 2 or 3 x 1 pages with ticks is the drawing of one page that large,
// each part on exactly one page.
#include <gtest/gtest.h>

#include <cmath>

#include "config/config.h"
#include "tests/e2e/e2e_support.h"

namespace {

// The pages of a tiling laid side by side: page k of `across` x `up` is
// column k / up from the left and row k % up from the bottom.
Page mosaic(const std::vector<Page>& pages, int across, int up, int width, int height) {
  Page out(static_cast<std::size_t>(up * height), std::string(static_cast<std::size_t>(across * width), '.'));
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const int column = static_cast<int>(k) / up, row = up - 1 - static_cast<int>(k) % up;
    for (int y = 0; y < height && y < static_cast<int>(pages[k].size()); ++y) {
      out[row * height + y].replace(column * width, width, pages[k][y].substr(0, width));
    }
  }
  return out;
}

// The ink's extent within a rectangle of dots: first and last column and
// row; -1 when there is none.
struct Extent {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
Extent ink_extent(const Page& page, int left, int top, int right, int bottom) {
  Extent e;
  for (int y = std::max(0, top); y <= bottom && y < static_cast<int>(page.size()); ++y) {
    for (int x = std::max(0, left); x <= right && x < static_cast<int>(page[y].size()); ++x) {
      if (page[y][x] == '.') continue;
      if (e.x0 < 0 || x < e.x0) e.x0 = x;
      if (x > e.x1) e.x1 = x;
      if (e.y0 < 0) e.y0 = y;
      e.y1 = y;
    }
  }
  return e;
}

// The longest run of ink along one row.
int longest_run(const Page& page) {
  int best = 0;
  for (const std::string& row : page) {
    int run = 0;
    for (char c : row) {
      run = c == '.' ? 0 : run + 1;
      best = std::max(best, run);
    }
  }
  return best;
}

PrintSetup to_scale_without_ticks() {
  PrintSetup setup;
  setup.to_scale = 1, setup.ticks = 0;
  return setup;
}

class ScaleTest : public ::testing::TestWithParam<PrintSetup> {};

TEST_P(ScaleTest, ToScalePrintMeasuresTrueWithinOneDot) {
  PrintSetup setup = GetParam();
  setup.driver_text = driver_as(shipped_file(printer_entry(setup.printer).driver), "png", "%n-%p.png");
  const std::string what = describe(setup);
  const PageGeometry g = page_geometry(setup, "png");
  // Sheets the program needs across and up, and where the print view
  // (centred on the drawing's limits) starts.
  const double sheet_w = static_cast<double>(g.width) / g.xdpi, sheet_h = static_cast<double>(g.height) / g.ydpi;
  const int across = static_cast<int>(std::ceil(SCALE_WIDTH / sheet_w - 1e-9));
  const int up = static_cast<int>(std::ceil(SCALE_HEIGHT / sheet_h - 1e-9));
  PageSet set;
  std::string why;
  ASSERT_EQ(print_pages(setup, scale_drawing(), "png", &set, &why), 1) << what << ": " << why;
  ASSERT_EQ(static_cast<int>(set.pages.size()), across * up) << what << ": pages of the tiling";
  const Page whole = mosaic(set.pages, across, up, g.width, g.height);
  const double left = SCALE_WIDTH / 2 - across * sheet_w / 2, top = SCALE_HEIGHT / 2 + up * sheet_h / 2;
  auto column = [&](double x) { return static_cast<int>(std::floor((x - left) * g.xdpi)); };
  auto row = [&](double y) { return static_cast<int>(std::floor((top - y) * g.ydpi)); };

  // The line: the longest run of ink, first dot to last.
  EXPECT_NEAR(longest_run(whole) - 1, SCALE_LINE_LENGTH * g.xdpi, 1.0) << what << ": the 10-inch line";

  const double r = SCALE_CIRCLE_DIAMETER / 2;
  const Extent circle = ink_extent(whole, column(SCALE_CIRCLE_X - r - 0.1), row(SCALE_CIRCLE_Y + r + 0.1),
                                   column(SCALE_CIRCLE_X + r + 0.1), row(SCALE_CIRCLE_Y - r - 0.1));
  EXPECT_NEAR(circle.x1 - circle.x0, SCALE_CIRCLE_DIAMETER * g.xdpi, 1.0) << what << ": circle across";
  EXPECT_NEAR(circle.y1 - circle.y0, SCALE_CIRCLE_DIAMETER * g.ydpi, 1.0) << what << ": circle down";

  const Extent letter = ink_extent(whole, column(SCALE_TEXT_X - 0.1), row(SCALE_TEXT_Y + 0.4),
                                   column(SCALE_TEXT_X + 0.5), row(SCALE_TEXT_Y - 0.1));
  EXPECT_NEAR(letter.y1 - letter.y0, SCALE_TEXT_HEIGHT * g.ydpi, 1.0) << what << ": capital height";
}

std::string setup_name(const ::testing::TestParamInfo<PrintSetup>& info) {
  const PrintSetup& s = info.param;
  return "printer" + std::to_string(s.printer) + "_row" + std::to_string(s.row) +
         (s.orientation ? "_landscape" : "_portrait");
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ScaleTest, ::testing::ValuesIn(every_catalogue_row(to_scale_without_ticks())), setup_name);

// 1 when `page` has ink at (x, y) or at a dot next to it.
bool ink_near(const Page& page, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int u = x + dx, v = y + dy;
      if (v >= 0 && v < static_cast<int>(page.size()) && u >= 0 && u < static_cast<int>(page[v].size()) &&
          page[v][u] != '.') {
        return true;
      }
    }
  }
  return false;
}

// A fitted print over across x up pages with ticks against one page of the
// tiling's whole size: outside the ticks, every dot of ink of either lies
// within a dot of ink of the other (a chord cut at a page's edge may be
// walked a dot aside), so each part of the drawing is on the pages once;
// and every page has its four corner ticks.
void expect_tiling_matches_one_page(int printer, int row_number, int orientation, int across, int up) {
  PrintSetup tiled;
  tiled.printer = printer, tiled.row = row_number, tiled.orientation = orientation;
  tiled.xpages = across, tiled.ypages = up, tiled.ticks = 1;
  tiled.driver_text = driver_as(shipped_file(printer_entry(printer).driver), "png", "%n-%p.png");
  const std::string what = describe(tiled);
  const PageGeometry g = page_geometry(tiled, "png");
  PageSet pages;
  std::string why;
  ASSERT_EQ(print_pages(tiled, scale_drawing(), "png", &pages, &why), 1) << what << ": " << why;
  ASSERT_EQ(static_cast<int>(pages.pages.size()), across * up) << what << ": pages";

  // The same page size as the whole tiling, in the printer's portrait.
  PrintSetup single = tiled;
  single.xpages = single.ypages = 1;
  const auto [xmax, ymax] = printed_page(tiled);
  single.xmax = orientation ? xmax * up : xmax * across;
  single.ymax = orientation ? ymax * across : ymax * up;
  PageSet one;
  ASSERT_EQ(print_pages(single, scale_drawing(), "png", &one, &why), 1) << describe(single) << ": " << why;
  ASSERT_EQ(one.pages.size(), 1u) << describe(single);
  const Page& big = one.pages[0];

  const Page whole = mosaic(pages.pages, across, up, g.width, g.height);
  ASSERT_EQ(whole.size(), big.size()) << what;
  const int tick_x = g.xdpi / 16, tick_y = g.ydpi / 16;
  long differing = 0, ticks_found = 0, ink = 0;
  for (int y = 0; y < static_cast<int>(whole.size()); ++y) {
    const int py = y % g.height;
    for (int x = 0; x < static_cast<int>(whole[y].size()); ++x) {
      const int px = x % g.width;
      const bool corner_x = px <= tick_x || px >= g.width - 1 - tick_x;
      const bool corner_y = py <= tick_y || py >= g.height - 1 - tick_y;
      if (corner_x && corner_y) {
        ticks_found += (px == 0 || px == g.width - 1) && (py == 0 || py == g.height - 1) && whole[y][x] != '.';
        continue;
      }
      const bool tiled_ink = whole[y][x] != '.', single_ink = big[y][x] != '.';
      ink += tiled_ink;
      if ((tiled_ink && !ink_near(big, x, y)) || (single_ink && !ink_near(whole, x, y))) {
        if (differing++ < 8) {
          ADD_FAILURE() << what << ": dot (" << x << ", " << y << ") of the tiling, (" << px << ", " << py
                        << ") of its page, is '" << whole[y][x] << "', on one page '" << big[y][x] << "'";
        }
      }
    }
  }
  EXPECT_GT(ink, 1000) << what;
  EXPECT_EQ(differing, 0) << what << ": dots of the tiling without their match on one page";
  EXPECT_EQ(ticks_found, 4L * across * up) << what << ": tick corners";
}

TEST(TilingTest, TwoByTwoPagesWithTicksAreOnePage) {
  expect_tiling_matches_one_page(8, 0, 0, 2, 2);   // LaserJet, 75 dpi
  expect_tiling_matches_one_page(11, 0, 1, 2, 2);  // ThinkJet, 192 x 96, landscape
}

TEST(TilingTest, ThreeByOnePagesWithTicksAreOnePage) {
  expect_tiling_matches_one_page(8, 0, 1, 3, 1);
  expect_tiling_matches_one_page(4, 0, 0, 3, 1);  // Epson EX-1000, 60 x 72
}

}  // namespace
