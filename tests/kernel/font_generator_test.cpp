// The font generator: the .jhf reader, the special glyphs and the encoding.
#include <gtest/gtest.h>

#include "kernel/font_file.h"
#include "tools/fontgen/font_builder.h"
#include "tools/fontgen/hershey.h"

namespace {

// Two records; the second runs over two lines and lifts the pen once.
// Glyph 1: edges -5..5 and one point (0, -12). Glyph 2: edges -4..4, a
// stroke (-3,-12) (-3,9) then (3,-12) (3,9).
constexpr const char* TWO_RECORDS =
    "    1  2MWRF\n"
    "    2  6NVOFO[\n"
    " RUFU[\n";

// A coordinate is its letter's distance from R, so M and W give the edges -5 and 5, and F gives
// -12.
TEST(HersheyReader, ReadsRecordsAcrossLines) {
  std::vector<HersheyGlyph> glyphs;
  std::string error;
  ASSERT_EQ(parse_hershey(TWO_RECORDS, &glyphs, &error), 1) << error;
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].number, 1);
  EXPECT_EQ(glyphs[0].left, -5);
  EXPECT_EQ(glyphs[0].right, 5);
  ASSERT_EQ(glyphs[0].points.size(), 1u);
  EXPECT_EQ(glyphs[0].points[0].x, 0);
  EXPECT_EQ(glyphs[0].points[0].y, -12);
  const HersheyGlyph& g = glyphs[1];
  // The count of 6 includes the edge pair, which leaves five points. The pen lift takes an entry
  // of its own, so index 2 is the lift and the second stroke starts at index 3.
  ASSERT_EQ(g.points.size(), 5u);
  EXPECT_EQ(g.left, -4);
  EXPECT_EQ(g.right, 4);
  EXPECT_EQ(g.points[1].y, 9);
  EXPECT_TRUE(g.points[2].pen_up);
  EXPECT_EQ(g.points[3].x, 3);
  HersheyBounds ink = hershey_bounds(g);
  EXPECT_EQ(ink.xmin, -3);
  EXPECT_EQ(ink.xmax, 3);
  EXPECT_EQ(ink.ymin, -12);
  EXPECT_EQ(ink.ymax, 9);
}

// Parsing is all or nothing: a refusal returns 0, gives a message and leaves the caller's vector
// as it was.
TEST(HersheyReader, RefusesMalformedRecords) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The number takes five columns and the count three, then the pairs follow. The count must
  // include the edge pair and match the pairs given: MWRF holds two, so a count of 3 is refused,
  // and MWRFRR holds three, so a count of 2 is.
  const Case cases[] = {
      {"number not numeric", "   x1  2MWRF\n"},
      {"count not numeric", "    1  ?MWRF\n"},
      {"count zero", "    1  0\n"},
      {"points cut short", "    1  3MWRF\n"},
      {"more points than counted", "    1  2MWRFRR\n"},
      {"control character in points", "    1  2MWR\x01\n"},
  };
  for (const Case& c : cases) {
    // Starting with one glyph lets the size check catch both a cleared vector and an appended
    // record.
    std::vector<HersheyGlyph> glyphs(1);
    std::string error;
    EXPECT_EQ(parse_hershey(c.text, &glyphs, &error), 0) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(glyphs.size(), 1u) << c.name << ": output changed on refusal";
  }
}

// Encoding maps the Hershey grid (y down, baseline 9) onto font units
// (y up from the bottom of the descender, x from the left edge).
TEST(FontEncoder, MapsHersheyPointsIntoTheCell) {
  FontGlyphSet set;
  set.glyph['L'] = HersheyGlyph{0, -5, 5, {{-3, -12}, {-3, 9}, {4, 9}}};
  set.present['L'] = true;
  set.glyph['j'] = HersheyGlyph{0, -3, 4, {{1, -5}, {1, 16}}};
  set.present['j'] = true;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_EQ(encode_font(set, &bytes, &error), 1) << error;
  StrokeFont font;
  ASSERT_EQ(parse_font_file(bytes.data(), bytes.size(), &font, nullptr), 1);
  // The j reaches y 16, 7 below the baseline, and the L rises 21 above it to y -12; together they
  // make the 28.
  EXPECT_EQ(font.header.descent, 7);
  EXPECT_EQ(font.header.cell_height, 28);
  FontGlyph l = font_glyph(font, 'L');
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(l.advance, 10);
  // An x becomes x - left and a y becomes descent + 9 - y, so (-3, -12) gives 2 and 7 + 9 + 12 =
  // 28. The values alternate x and y.
  const int expected[6] = {2, 28, 2, 7, 9, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l.points[i], expected[i]) << "coordinate " << i;
  FontGlyph j = font_glyph(font, 'j');
  EXPECT_EQ(j.points[3], 0) << "the descender reaches the bottom of the cell";
  EXPECT_FALSE(font_glyph(font, 'M').present);
}

TEST(FontEncoder, RefusesWhatTheFormatCannotHold) {
  FontGlyphSet set;
  // With the left edge at -5, x 200 becomes 205, beyond the 127 that a signed coordinate byte can
  // hold.
  set.glyph['A'] = HersheyGlyph{0, -5, 5, {{-3, -12}, {200, 9}}};
  set.present['A'] = true;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_EQ(encode_font(set, &bytes, &error), 0);
  EXPECT_NE(error.find("code 65"), std::string::npos) << error;
}

// The special glyphs are built from the face's own O, plus and minus.
TEST(FontComposer, BuildsTheSpecialGlyphsFromTheFace) {
  // A face has 95 keys for codes 32 to 126, so the index is the code minus 32. Keys left empty are
  // no error, even without a fallback.
  std::vector<HersheyGlyph> face(95);
  face['O' - 32] = HersheyGlyph{0, -10, 10, {{0, -12}, {8, -2}, {0, 9}, {-8, -2}, {0, -12}}};
  face['+' - 32] = HersheyGlyph{0, -9, 9, {{0, -9}, {0, 9}, {0, 0, true}, {-6, 0}, {6, 0}}};
  face['-' - 32] = HersheyGlyph{0, -9, 9, {{-6, 0}, {6, 0}}};
  std::vector<HersheyGlyph> greek(95);
  greek['X' - 32] = HersheyGlyph{7, -8, 8, {{-5, 9}, {5, 9}}};
  greek['l' - 32] = HersheyGlyph{8, -7, 7, {{-4, 16}, {-4, -5}}};
  FontGlyphSet set;
  std::string error;
  ASSERT_EQ(compose_glyphs(face, greek, 'X', 'l', nullptr, &set, &error), 1) << error;
  for (int code = 24; code <= 28; ++code) EXPECT_TRUE(set.present[code]) << code;
  // The stroke through the O passes its ink by 2 units on each side: x -8..8 becomes -10..10 and y
  // -12..9 becomes -14..11.
  HersheyBounds diameter = hershey_bounds(set.glyph[GLYPH_DIAMETER]);
  EXPECT_EQ(diameter.xmin, -10);
  EXPECT_EQ(diameter.xmax, 10);
  EXPECT_EQ(diameter.ymin, -14);
  EXPECT_EQ(diameter.ymax, 11);
  HersheyBounds degree = hershey_bounds(set.glyph[GLYPH_DEGREE]);
  EXPECT_EQ(degree.ymin, HERSHEY_CAP_TOP);
  EXPECT_LT(degree.ymax, 0);
  HersheyBounds plus_minus = hershey_bounds(set.glyph[GLYPH_PLUS_MINUS]);
  EXPECT_EQ(plus_minus.ymax, HERSHEY_BASELINE) << "the minus sits on the baseline";
  EXPECT_EQ(plus_minus.ymin, -9);
  // The record numbers show which Greek key was taken: 'X' for omega and 'l' for micro, as the
  // call asked.
  EXPECT_EQ(set.glyph[GLYPH_OMEGA].number, 7);
  EXPECT_EQ(set.glyph[GLYPH_MICRO].number, 8);
  EXPECT_EQ(set.glyph['O'].right, 10);

  // One key short of 95, the face is refused.
  std::vector<HersheyGlyph> short_face(94);
  EXPECT_EQ(compose_glyphs(short_face, greek, 'X', 'l', nullptr, &set, &error), 0);
}

// Empty keys borrow from the fallback face; broken edges are rebuilt from
// the ink.
TEST(FontComposer, RepairsGapsAndBrokenEdges) {
  std::vector<HersheyGlyph> face(95), fallback(95), greek(95);
  // Equal edges give J no width. Its ink spans -6 to 6, and the rebuilt edges lie 2 units outside
  // that, at -8 and 8.
  face['J' - 32] = HersheyGlyph{1, -8, -8, {{-6, 9}, {6, -12}}};
  face['Z' - 32] = HersheyGlyph{2, -8, 8, {}};
  fallback['Z' - 32] = HersheyGlyph{3, -9, 9, {{-6, -12}, {6, -12}, {-6, 9}, {6, 9}}};
  // The fallback has ink for the space, so borrowing it would show as number 4.
  fallback[0] = HersheyGlyph{4, -5, 5, {{0, 0}}};
  FontGlyphSet set;
  std::string error;
  ASSERT_EQ(compose_glyphs(face, greek, 'X', 'l', &fallback, &set, &error), 1) << error;
  EXPECT_EQ(set.glyph['J'].left, -8);
  EXPECT_EQ(set.glyph['J'].right, 8);
  EXPECT_EQ(set.glyph['Z'].number, 3);
  EXPECT_EQ(set.glyph[' '].number, 0) << "the space keeps its own empty glyph";
}

}  // namespace
