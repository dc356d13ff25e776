// A page drawn in one pass and the same page drawn strip by strip give the
// same pixels, bit for bit: the renderer's clipping uses the page's clip
// window and every strip is an exact band of the page.
#include <cmath>
#include <vector>

#include "tests/render/render_test_support.h"

namespace {

constexpr int PAGE_WIDTH = 64;
constexpr int PAGE_HEIGHT = 48;
// The page window: two dots a drawing unit.
constexpr double PAGE_X1 = -4, PAGE_Y1 = 2, PAGE_X2 = 28, PAGE_Y2 = 26;
constexpr double DOT = (PAGE_X2 - PAGE_X1) / PAGE_WIDTH;

class StripTest : public RenderTest {
 protected:
  // Draws the band of `length` rows (portrait) or columns (landscape) of the
  // page from `first` as one pass.
  std::string pass(int first, int length, bool columns = false) {
    raster(columns ? length : PAGE_WIDTH, columns ? PAGE_HEIGHT : length, 3);
    pen_colour[1] = 2;
    pen_colour[2] = 3;
    pen_width[1] = 5;
    pen_width[2] = 3;
    RenderWindow w;
    w.banded = 1;
    w.band = GkWorldBand{PAGE_X1, PAGE_Y1,    PAGE_X2,                PAGE_Y2,
                         PAGE_WIDTH, PAGE_HEIGHT, columns ? first : 0, columns ? 0 : first};
    const double reach = 4 * DOT;
    w.clip_xmin = PAGE_X1 - reach;
    w.clip_ymin = PAGE_Y1 - reach;
    w.clip_xmax = PAGE_X2 + reach;
    w.clip_ymax = PAGE_Y2 + reach;
    wxmin = static_cast<float>(columns ? PAGE_X1 + first * DOT : PAGE_X1);
    wxmax = static_cast<float>(columns ? PAGE_X1 + (first + length) * DOT : PAGE_X2);
    wymax = static_cast<float>(columns ? PAGE_Y2 : PAGE_Y2 - first * DOT);
    wymin = static_cast<float>(columns ? PAGE_Y1 : PAGE_Y2 - (first + length) * DOT);
    sixteenth = 0.25;
    set_render_window(w);
    return draw();
  }

  std::string page_in_strips(int rows) {
    std::string page;
    for (int first = 0; first < PAGE_HEIGHT; first += rows) {
      page += pass(first, std::min(rows, PAGE_HEIGHT - first));
    }
    return page;
  }

  // The page drawn in bands of columns, put back together row by row.
  std::string page_in_columns(int columns) {
    std::vector<std::string> rows_of_page(PAGE_HEIGHT);
    for (int first = 0; first < PAGE_WIDTH; first += columns) {
      const int length = std::min(columns, PAGE_WIDTH - first);
      const std::string band = pass(first, length, true);
      for (int row = 0; row < PAGE_HEIGHT; ++row) {
        rows_of_page[row] += band.substr(static_cast<std::size_t>(row) * (length + 1), length);
      }
    }
    std::string page;
    for (const std::string& row : rows_of_page) page += row + "\n";
    return page;
  }

  void build_drawing() {
    add_line(&cell.visible, -10, 3, 30, 25.3f, pen(1));       // wide, past the page
    add_line(&cell.visible, 0, 20.2f, 25, 4.1f, pen(2, 3));   // dashed, across strips
    add_line(&cell.visible, 1.3f, 2.2f, 1.3f, 25.9f, pen(0, 2));
    add_arc(&cell.visible, 12, 14, 13, 0.3f, 5.0f, pen(2, 1)); // chords, past the page
    add_arc(&cell.visible, 20, 8, 2, 0, 6.2831855f, pen(1));   // the kernel's circle
    add_arc(&cell.visible, 6, 18, 3, 1, -2.5f, pen(0));        // the kernel's arc
    add_curve(&cell.visible, {{2, 4}, {9, 10}, {3, 13}}, CURVE_FILLED, pen(2));
    add_curve(&cell.visible, {{-3, 22}, {5, 9}, {14, 25}, {27, 3}, {29, 16}},
              CURVE_SMOOTH | CURVE_MARK_POINTS, pen(1));
    add_curve(&cell.visible, {{16, 16}, {24, 16}, {24, 23}, {16, 23}},
              CURVE_SMOOTH | CURVE_CLOSED, pen(0, 6));
    add_marker(&cell.visible, 7, Placement{22, 12, 3, 3, 0.4f, 0});
    add_marker(&cell.visible, 11, Placement{4, 7, 1.5f, 1.5f, 2.0f, 0});
    EntityNode* members = nullptr;
    add_line(&members, 0, 0, 4, 1, pen(1));
    add_arc(&members, 2, 0, 1.5f, 0, 3.1415927f, pen(2, 2));
    EntityNode* symbol = add_symbol("part", members);
    add_instance(&cell.visible, symbol, Placement{10, 20, 1.5f, -1.5f, 0.7f, 0});
    add_instance(&cell.visible, symbol, Placement{18, 5, 2, 1, -0.3f, 0.2f});
    // A symbol whose stored box (its entities' extents) holds only the
    // marker's position and the text's box, not the arrowhead's glyph.
    EntityNode* tag = nullptr;
    add_marker(&tag, 11, Placement{0, 0, 2, 2, 0, 0});
    EntityNode* tag_symbol = add_symbol("tag", tag);
    add_instance(&cell.visible, tag_symbol, Placement{8, 11, 1, 1, 1.5707964f, 0});
    TextData text;
    text.header.pen = 2;
    text.placement = Placement{3, 9, 2.5f, 3.5f, 0.5f, 0};
    text.text = const_cast<char*>("C Strips\rjoin");
    ASSERT_TRUE(ent_new_text(&cell.visible, &text));
    text.placement = Placement{26, 22, 0.08f, 0.1f, 4.0f, 0};  // greeked
    ASSERT_TRUE(ent_new_text(&cell.visible, &text));
  }
};

TEST_F(StripTest, EveryStripHeightGivesTheSamePage) {
  build_drawing();
  const std::string whole = pass(0, PAGE_HEIGHT);
  ASSERT_NE(whole.find_first_not_of(".\n"), std::string::npos);
  for (int rows : {1, 2, 7, 24, 47}) {
    EXPECT_EQ(page_in_strips(rows), whole) << "strips of " << rows << " rows";
  }
  for (int columns : {1, 5, 24, 63}) {
    EXPECT_EQ(page_in_columns(columns), whole) << "bands of " << columns << " columns";
  }
}

}  // namespace
