// Text extents and stroke layout in current units.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/text_layout.h"
#include "tests/kernel/font_test_support.h"

namespace {

// Cell 10 units, descent 2; 'I' a vertical bar at x 1 from the baseline to
// the top, advance 4; '.' a single dot, advance 3; 'A' advance 6, no glyph.
StrokeFont test_font() {
  // Stroke y counts from the cell's bottom, so with a descent of 2 the baseline is y 2 and the
  // bar's top, y 10, is the top of the cell.
  std::vector<uint8_t> bytes = font_test::build_font(
      10, 2, {{'I', 4, {{1, 2}, {1, 10}}}, {'.', 3, {{1, 2}}}});
  StrokeFont font;
  parse_font_file(bytes.data(), bytes.size(), &font, nullptr);
  // Set after parsing, so 'A' has a width but no strokes: it must move the cursor and add no
  // segment.
  font.header.advance['A'] = 6;
  return font;
}

TEST(TextExtent, FollowsTheSizeRule) {
  StrokeFont font = test_font();
  struct Case {
    const char* name;
    TextSize size;
    const char* text;
    double cell, width, descent;
  };
  // Sizes read height, width factor, spacing, angle, aspect. Font units scale by height x aspect /
  // 10: at aspect 2 the advance of 4 becomes 8 and the descent 4. Spacing is a share of the cell,
  // here 0.5 x 10 = 5, and three characters have two gaps, hence 12 + 2 * 5.
  const Case cases[] = {
      {"unit size", {10, 1, 0, 0, 1}, "I", 10, 4, 2},
      {"aspect scales the cell and the widths", {10, 1, 0, 0, 2}, "I", 20, 8, 4},
      {"width factor scales only the widths", {10, 0.5, 0, 0, 1}, "II", 10, 4, 2},
      {"spacing between characters only", {10, 1, 0.5, 0, 1}, "III", 10, 12 + 2 * 5, 2},
      {"angle does not change the extent", {10, 1, 0, 1.0, 1}, "I.", 10, 7, 2},
      {"no glyph still advances", {10, 1, 0, 0, 1}, "AI", 10, 10, 2},
      {"codes above 127 have no width", {10, 1, 0, 0, 1}, "\xF8I", 10, 4, 2},
      {"empty string", {10, 1, 0, 0, 1}, "", 10, 0, 2},
  };
  for (const Case& c : cases) {
    TextExtent e = text_extent(&font, c.size, c.text);
    EXPECT_DOUBLE_EQ(e.cell_height, c.cell) << c.name;
    EXPECT_DOUBLE_EQ(e.width, c.width) << c.name;
    EXPECT_DOUBLE_EQ(e.descent, c.descent) << c.name;
  }
  // The cell height needs no font, being 10 x 1.5; the width does, and falls to 0.
  TextExtent none = text_extent(nullptr, {10, 1, 0, 0, 1.5}, "I");
  EXPECT_DOUBLE_EQ(none.cell_height, 15) << "no font";
  EXPECT_DOUBLE_EQ(none.width, 0) << "no font";
}

struct Collected {
  std::vector<TextSegment> segments;
};

// `context` must point to a Collected, as the cast is unchecked.
void collect(const TextSegment& segment, void* context) {
  static_cast<Collected*>(context)->segments.push_back(segment);
}

TEST(TextLayout, PlacesStrokesFromTheCellCorner) {
  StrokeFont font = test_font();
  struct Case {
    const char* name;
    double angle;
    // Expected segments of "I.A": the bar, the dot, then the cursor advance.
    TextSegment bar, dot;
    double advance_x, advance_y;
  };
  const double quarter = M_PI / 2;
  // Height 20 on a cell of 10 doubles the font units: the bar (1,2)-(1,10) becomes (2,4)-(2,20),
  // the dot at 4 + 1 lands on x 10, and the advances 4 + 3 + 6 give 26. A quarter turn takes (x,
  // y) to (-y, x).
  const Case cases[] = {
      {"angle 0", 0.0, {2, 4, 2, 20}, {10, 4, 10, 4}, 26, 0},
      {"angle 90", quarter, {-4, 2, -20, 2}, {-4, 10, -4, 10}, 0, 26},
  };
  for (const Case& c : cases) {
    Collected got;
    const TextAdvance advance = text_layout(font, {20, 1, 0, c.angle, 1}, "I.A", TextSink{collect, &got});
    const double ax = advance.x, ay = advance.y;
    // Stops the test before the loop can index a missing segment. The dot counts as one, with
    // equal ends.
    ASSERT_EQ(got.segments.size(), 2u) << c.name;
    const TextSegment* want[2] = {&c.bar, &c.dot};
    for (int i = 0; i < 2; ++i) {
      // A tolerance is needed because the cosine of M_PI / 2 is not exactly 0 in doubles.
      EXPECT_NEAR(got.segments[i].x1, want[i]->x1, 1e-9) << c.name << " segment " << i;
      EXPECT_NEAR(got.segments[i].y1, want[i]->y1, 1e-9) << c.name << " segment " << i;
      EXPECT_NEAR(got.segments[i].x2, want[i]->x2, 1e-9) << c.name << " segment " << i;
      EXPECT_NEAR(got.segments[i].y2, want[i]->y2, 1e-9) << c.name << " segment " << i;
    }
    EXPECT_NEAR(ax, c.advance_x, 1e-9) << c.name;
    EXPECT_NEAR(ay, c.advance_y, 1e-9) << c.name;
  }
}

}  // namespace
