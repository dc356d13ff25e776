// Whole font files: what the loader takes and what it refuses.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "kernel/font_file.h"
#include "tests/kernel/font_test_support.h"

namespace {

using font_test::build_font;

// An 'L' of three points, a space without strokes, and the special glyph 25.
std::vector<uint8_t> small_font() {
  // The cell height is 8 and the descent 2. A glyph is given by its code, its advance and its
  // points; a pen-up entry counts as a point, so glyph 25 has four.
  return build_font(8, 2, {{'L', 6, {{1, 7}, {1, 2}, {4, 2}}},
                           {' ', 5, {}},
                           {25, 4, {{1, 6}, {2, 7}, {FONT_PEN_UP, 0}, {3, 6}}}});
}

TEST(FontFile, TakesAWellFormedFont) {
  std::vector<uint8_t> bytes = small_font();
  StrokeFont font;
  int error = 0;
  ASSERT_EQ(parse_font_file(bytes.data(), bytes.size(), &font, &error), 1);
  EXPECT_EQ(font.header.cell_height, 8);
  EXPECT_EQ(font.header.descent, 2);

  // Points lie flat as x, y pairs: point i is at 2 * i and 2 * i + 1, so index 4 is the x of the
  // third point.
  FontGlyph l = font_glyph(font, 'L');
  ASSERT_TRUE(l.present);
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(l.advance, 6);
  EXPECT_EQ(l.points[0], 1);
  EXPECT_EQ(l.points[1], 7);
  EXPECT_EQ(l.points[4], 4);

  // A glyph without strokes is still present and has an advance. That sets the space apart from a
  // character the font lacks.
  FontGlyph space = font_glyph(font, ' ');
  EXPECT_TRUE(space.present);
  EXPECT_EQ(space.count, 0);
  EXPECT_EQ(space.advance, 5);

  FontGlyph degree = font_glyph(font, 25);
  ASSERT_EQ(degree.count, 4);
  EXPECT_EQ(degree.points[4], FONT_PEN_UP);

  // A letter without a glyph and codes such as 200 and -1 get the same answer, not present, so
  // callers need no range check of their own.
  EXPECT_FALSE(font_glyph(font, 'M').present);
  EXPECT_FALSE(font_glyph(font, 200).present);
  EXPECT_FALSE(font_glyph(font, -1).present);
}

TEST(FontFile, RefusesDamagedFilesWhole) {
  const std::vector<uint8_t> good = small_font();
  const std::size_t area = FONT_HEADER_SIZE;
  // The table holds two bytes for a character, so the entry of 'L' (76) starts 152 bytes into it.
  // Its offsets count from the start of the stroke area, not of the file.
  const std::size_t l_offset = FONT_OFFSET_GLYPHS + 2 * 'L';
  struct Fault {
    const char* name;
    std::vector<uint8_t> bytes;
    int error;
  };
  std::vector<Fault> faults;
  faults.push_back({"empty", {}, GK_ERR_PREMATURE_EOF});
  faults.push_back({"header cut short",
                    std::vector<uint8_t>(good.begin(), good.begin() + 300), GK_ERR_PREMATURE_EOF});
  // The length must match exactly: one byte too few is a premature end, one too many, as in the
  // next case, a wrong file type.
  faults.push_back({"strokes cut short",
                    std::vector<uint8_t>(good.begin(), good.end() - 1), GK_ERR_PREMATURE_EOF});
  {
    std::vector<uint8_t> b = good;
    b.push_back(0);
    faults.push_back({"bytes after the strokes", b, GK_ERR_WRONG_FILE_TYPE});
  }
  {
    std::vector<uint8_t> b = good;
    // Writes one byte of the two-byte entry, which is enough as long as the stroke area is shorter
    // than 256 bytes.
    b[l_offset] = static_cast<uint8_t>(b.size() - area);  // one past the area
    faults.push_back({"glyph offset outside the file", b, GK_ERR_WRONG_FILE_TYPE});
  }
  {
    std::vector<uint8_t> b = good;
    b[area] = 200;  // the first record claims 200 points
    faults.push_back({"glyph running past the end", b, GK_ERR_WRONG_FILE_TYPE});
  }
  {
    std::vector<uint8_t> b = good;
    b[0] = 'P';
    faults.push_back({"not a font", b, GK_ERR_WRONG_FILE_TYPE});
  }
  for (const Fault& fault : faults) {
    StrokeFont font;
    // Recognisable contents, different from those of the good font. A parser that filled in the
    // font before finishing its checks would overwrite them.
    font.header.cell_height = 42;
    font.strokes = {1, 2, 3};
    int error = 0;
    EXPECT_EQ(parse_font_file(fault.bytes.data(), fault.bytes.size(), &font, &error), 0)
        << fault.name;
    EXPECT_EQ(error, fault.error) << fault.name;
    EXPECT_EQ(font.header.cell_height, 42) << fault.name << ": font changed on refusal";
    EXPECT_EQ(font.strokes.size(), 3u) << fault.name << ": strokes changed on refusal";
    // The generator's check gives the loader's verdict.
    int check_error = 0;
    EXPECT_EQ(check_font_file(fault.bytes.data(), fault.bytes.size(), &check_error), 0) << fault.name;
    EXPECT_EQ(check_error, fault.error) << fault.name;
  }
  // The unmodified bytes pass, so the refusals above come from the damage. The error pointer may
  // be null.
  EXPECT_EQ(check_font_file(good.data(), good.size(), nullptr), 1);
}

TEST(FontFile, ReadsFromDiskAndReportsAMissingFile) {
  std::string name = font_test::write_font("font_file_test.fnt", small_font());
  ASSERT_FALSE(name.empty());
  StrokeFont font;
  int error = 0;
  // Expectations rather than assertions from here on: a failing assertion would leave the test
  // before the file is removed.
  EXPECT_EQ(read_font_file(name.c_str(), &font, &error), 1);
  EXPECT_EQ(font.header.cell_height, 8);
  EXPECT_EQ(read_font_file("no_such_font.fnt", &font, &error), 0);
  EXPECT_EQ(error, GK_ERR_FILE_NOT_FOUND);
  std::remove(name.c_str());
}

}  // namespace
