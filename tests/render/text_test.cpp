// Text: lines, justification, greeking, the character map, measuring.
#include <cmath>
#include <cstring>
#include <utility>

#include "tests/render/render_test_support.h"

namespace {

// The first and last column with ink in rows first..last of a picture.
std::pair<int, int> ink_columns(const std::string& picture, int first, int last) {
  // Every row of a picture has the same length, so the first newline gives the stride: a 40 dot
  // raster has 41 characters a row, and row 2 starts at character 82.
  const std::size_t width = picture.find('\n') + 1;
  // These starting values survive when no row has ink, so a last column of -1 means the rows are
  // blank.
  int lo = 1 << 30, hi = -1;
  for (int row = first; row <= last; ++row) {
    const std::string line = picture.substr(row * width, width - 1);
    const std::size_t a = line.find('#'), b = line.rfind('#');
    // A blank row must be left out before the casts below, since npos is no column.
    if (a == std::string::npos) continue;
    lo = std::min(lo, static_cast<int>(a));
    hi = std::max(hi, static_cast<int>(b));
  }
  return {lo, hi};
}

// The letter and the space before the text set the justification and are not drawn. Row 0 is the
// top of the raster while y grows upwards: the baseline y 14 puts AB in rows 2 to 9, and the next
// baseline, 1.5 x 7 lower at y 3.5, puts CDE in rows 13 to 20.
TEST_F(RenderTest, ACentredTwoLineText) {
  raster(40, 24);
  add_text(&cell.visible, "C AB\rCDE", Placement{20, 14, 5, 7, 0, 0});
  EXPECT_EQ(draw(), rows({"........................................",
                          "........................................",
                          ".....................#..###.............",
                          ".....................#..#..#............",
                          "....................#.#.#..#............",
                          "....................#.#.#..#............",
                          "....................#.#.####............",
                          "....................###.#..#............",
                          "...................#...##..#............",
                          "...................#...#####............",
                          "........................................",
                          "........................................",
                          "........................................",
                          "..................###.####.####.........",
                          ".................#..#.#..#.#............",
                          ".................#...##..#.#............",
                          ".................#....#...####..........",
                          ".................#....#...##............",
                          ".................#...##..#.#............",
                          ".................#..#.#..#.#............",
                          "..................###.####.####.........",
                          "........................................",
                          "........................................",
                          "........................................"}));
}

// The justification moves only the lines after the first. CDE is 14 or 15 columns wide, so
// centring it on 23 gives 17..30, and ending it near 27 gives 14..28; glyph shapes and rounding
// account for the odd column.
TEST_F(RenderTest, LaterLinesAlignOnTheFirstLinesStartCentreOrEnd) {
  struct Case {
    const char* text;
    std::pair<int, int> second_line;
  };
  // The first line "AB" always starts at the position (x 20, less an eighth
  // of the width): columns 19..27. Its centre is 23, its end 27.
  const Case cases[] = {
      {"L AB\rCDE", {20, 33}},
      {"C AB\rCDE", {17, 30}},
      {"R AB\nCDE", {14, 28}},
  };
  for (const Case& c : cases) {
    // Each case needs an empty drawing, or the ink of the case before would widen the columns
    // found.
    reset_drawing();
    raster(40, 24);
    add_text(&cell.visible, c.text, Placement{20, 14, 5, 7, 0, 0});
    const std::string drawn = draw();
    // The picture goes into the failure message, because column numbers alone do not show which
    // glyph moved.
    EXPECT_EQ(ink_columns(drawn, 2, 9), std::make_pair(19, 27)) << c.text << "\n" << drawn;
    EXPECT_EQ(ink_columns(drawn, 13, 20), c.second_line) << c.text << "\n" << drawn;
  }
}

TEST_F(RenderTest, SmallTextIsGreekedAsOneSolidLineALine) {
  raster(40, 24);
  // Below text_min_height (0.5) sixteenths: 7 < 0.5 x 20. Line lengths are
  // (1.5 (n - 1) + 1) x 7 x 5/7: 12.5 and 20.
  sixteenth = 20;
  // The first two characters do not count towards n, so the lines have 2 and 3 characters. From x
  // 20 they reach 32.5 and 40, which fill columns 20..32 and 20..39.
  add_text(&cell.visible, "L AB\rCDE", Placement{20, 14, 5, 7, 0, 0}, 0);
  const std::string drawn = draw();
  // The baselines y 14 and 3.5 fall in rows 10 and 20.
  EXPECT_EQ(ink_columns(drawn, 10, 10), std::make_pair(20, 32)) << drawn;
  EXPECT_EQ(ink_columns(drawn, 20, 20), std::make_pair(20, 39)) << drawn;
  // Glyphs would have left ink above the first baseline, so blank rows here show that the solid
  // line replaced them.
  EXPECT_EQ(ink_columns(drawn, 0, 9).second, -1) << drawn;
}

// A result of 0 ends the text, so a blank line in the middle has to come back as a single space to
// keep its place. A break at the very end starts no further line.
TEST(TextLines, CharacterMapAndLineBreaks) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> lines;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xF1"
  // directly followed by 1 would be read as one escape that is out of range.
  const Case cases[] = {
      {"two lines", "AB\rCDE", {"AB", "CDE"}},
      {"a blank line between two CRs", "AB\r\rCD", {"AB", " ", "CD"}},
      {"LF as the break", "AB\nCD\n", {"AB", "CD"}},
      {"special glyphs", "5\xF8 \xF1" "1 \xED\xEA\xE6", {"5\x19 \x1a" "1 \x18\x1b\x1c"}},
      {"dropped characters leave no gap", "A\tB\x01" "C\xB0", {"ABC"}},
      {"only dropped characters", "\t\x02", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // The extra character is for the terminator, which push_back relies on to find the end of the
    // line.
    char line[TEXT_LINE_LIMIT + 1];
    // The cursor is a copy that each call moves on to the next line, so c.text still points at the
    // start of the text.
    const char* cursor = c.text;
    while (next_text_line(&cursor, line) > 0) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

// The renderer's own width calculation must agree with the kernel's, or justified lines and boxes
// would not fit the strokes drawn. The second aspect checks that the width stays the same when
// dots are not square.
TEST_F(RenderTest, MeasuredWidthsAreTheKernelsDrawnWidths) {
  raster(40, 24);
  ASSERT_TRUE(load_font(3));
  gk_set_world(0, 0, 40, 24);
  for (double aspect : {1.0, 1.0 / 0.6}) {
    gk_set_aspect(aspect);
    for (const char* line : {"AB", "Wide words, 123"}) {
      // The size the renderer asks for: the ascent is the height.
      double h = 0, w = 0, d = 0;
      // The size 10 is only a trial: it yields the share of the height above the baseline. Were h
      // 10 and d 2, the share would be 0.8, and at aspect 1 the size asked for next would be 7 /
      // 0.8 = 8.75, whose ascent is 7.
      gk_set_text_size(10, 0.8, 0);
      gk_inq_text_extent(line, &h, &w, &d);
      gk_set_text_size(7 / (aspect * ((h - d) / h)), 0.8, 0);
      gk_inq_text_extent(line, &h, &w, &d);
      // The tolerance scales with the width, so the short and the long line are held to the same
      // relative precision.
      EXPECT_NEAR(text_width(line, 7, 0.8), w, 1e-5 * w) << line << " at aspect " << aspect;
    }
  }
  gk_reset_world();
}

TEST_F(RenderTest, TextTakesItsBoxInTheExtents) {
  raster(40, 24);
  drawing_globals.current_font = 0;
  add_text(&cell.visible, "L AB\rCDE", Placement{20, 14, 5, 7, 0, 0});
  Box box;
  list_extents(cell.visible, &box);
  Point c1, c2;
  // The corners come back as upper left and lower right, so c1 holds the smallest x and the
  // largest y.
  text_box(static_cast<const TextData*>(cell.visible->data), &c1, &c2);
  EXPECT_FLOAT_EQ(box.xmin, c1.x);
  EXPECT_FLOAT_EQ(box.ymax, c1.y);
  EXPECT_FLOAT_EQ(box.xmax, c2.x);
  EXPECT_FLOAT_EQ(box.ymin, c2.y);
  // Two lines at the font's line spacing, the top at the box offset.
  EXPECT_FLOAT_EQ(c1.y, 14 + drawing_globals.text_box_offset);
  // The second baseline lies 10.5 below the first, and one text height is added for the line
  // itself: 17.5 in all.
  EXPECT_FLOAT_EQ(c1.y - c2.y, 1.5f * 7 + 7);
  EXPECT_GT(c2.x - c1.x, 5.0f) << "the widest line, measured from the font";
  // Turned a quarter about its lower-left corner.
  static_cast<TextData*>(cell.visible->data)->placement.angle = static_cast<float>(GEOM_HALF_PI);
  // After a quarter turn the sides change places: the new width is the old height of 17.5, and the
  // new height is the old width. The rotation rounds, hence a tolerance in place of float
  // equality.
  Point r1, r2;
  text_box(static_cast<const TextData*>(cell.visible->data), &r1, &r2);
  EXPECT_NEAR(r2.x - r1.x, c1.y - c2.y, 1e-4);
  EXPECT_NEAR(r1.y - r2.y, c2.x - c1.x, 1e-4);
}

// The box of a text entity is text_extent's measure of its lines in the
// entity's font, placed by its justification.
TEST_F(RenderTest, TextBoxesHoldTheLinesTextExtentMeasures) {
  raster(40, 24);
  drawing_globals.current_font = 0;
  struct Case {
    const char* text;
    int font;
  } cases[] = {{"L AB\rCDE", 0}, {"C A\rWIDE LINE", 3}, {"R WIDE\rA\rMM", 12}, {"L X", 5},
               {"L ", 0},         {"L", 0}};
  for (const Case& c : cases) {
    reset_drawing();
    add_text(&cell.visible, c.text, Placement{20, 14, 5, 7, 0, 0}, c.font);
    Point c1, c2;
    text_box(static_cast<const TextData*>(cell.visible->data), &c1, &c2);
    // The height set here is replaced below in both branches, while the zero widths stand for a
    // text without a body.
    double first = 0, widest = 0, height = 7;
    // A text of one character has nothing after the justification prefix, and c.text + 2 would
    // point past its terminator.
    if (std::strlen(c.text) >= 2) {
      // text_extent measures in whichever font is loaded, so the entity's font is put in for the
      // call and the old one put back, leaving the next case unaffected.
      const int16_t saved = loaded_font;
      loaded_font = static_cast<int16_t>(c.font);
      text_extent(c.text + 2, &first, &widest, &height, 0);
      loaded_font = saved;
      if (std::strlen(c.text) > 2) {
        EXPECT_GT(widest, 0) << c.text << ": the font's widths";
      }
    } else {
      height = 0;
    }
    // Later lines align on the first, so the widest line can start left of x 20. With a first line
    // of 10 and a widest of 30, C starts at 20 + 5 - 15 = 10 and R at 20 + 10 - 30 = 0.
    const double x0 = c.text[0] == 'C' ? 20 + first / 2 - widest / 2
                      : c.text[0] == 'R' ? 20 + first - widest
                                         : 20;
    EXPECT_FLOAT_EQ(c1.x, static_cast<float>(x0)) << c.text;
    EXPECT_FLOAT_EQ(c2.x - c1.x, static_cast<float>(widest)) << c.text;
    EXPECT_FLOAT_EQ(c1.y, 14 + drawing_globals.text_box_offset) << c.text;
    EXPECT_FLOAT_EQ(c1.y - c2.y, static_cast<float>(height)) << c.text;
  }
}

// The entities are drawn in list order, so the line added last appears only if none of the texts
// before it stopped the drawing. At y 3.5 in a raster 4 high it fills the top row.
TEST_F(RenderTest, BadTextsDrawNothingAndTheNextEntityIsDrawn) {
  raster(20, 4);
  add_text(&cell.visible, "L AB", Placement{2, 1, 0, 0, 0, 0});        // no height
  add_text(&cell.visible, "L \t\x01\x02", Placement{2, 1, 2, 2, 0, 0});  // only dropped
  add_text(&cell.visible, "", Placement{2, 1, 2, 2, 0, 0});
  add_text(&cell.visible, "L AB", Placement{2, 1, std::nanf(""), 2, 0, 0});
  add_text(&cell.visible, "L AB", Placement{1e30f, 1, 2, 2, 0, 0});
  add_line(&cell.visible, 0, 3.5f, 20, 3.5f);
  EXPECT_EQ(draw(), rows({"####################", "....................", "....................",
                          "...................."}));
  // A font number the table does not have draws in font 0.
  reset_drawing();
  add_text(&cell.visible, "L AB", Placement{1, 0.5f, 2, 2.5f, 0, 0}, 200);
  const std::string unknown_font = draw();
  reset_drawing();
  add_text(&cell.visible, "L AB", Placement{1, 0.5f, 2, 2.5f, 0, 0}, 0);
  EXPECT_EQ(unknown_font, draw());
  // Two blank pictures would also be equal, so the fallback must be seen to leave ink.
  EXPECT_NE(unknown_font.find('#'), std::string::npos);
}

}  // namespace
