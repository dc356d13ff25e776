// The 19 font files generated at build time from the Hershey faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "kernel/font_file.h"
#include "tests/kernel/font_test_support.h"

namespace {

using font_test::FONT_FILES;

// The capital height of the Hershey text faces, the ascent of every font.
constexpr int ASCENT = 21;

std::string data_path(const char* name) {
  return std::string(VNTDOT_TEST_DATA_DIR) + "/" + name;
}

int ink_count(const FontGlyph& glyph) {
  int ink = 0;
  for (int i = 0; i < glyph.count; ++i) ink += glyph.points[2 * i] != FONT_PEN_UP;
  return ink;
}

TEST(GeneratedFonts, HeaderAsTheProgramReadsIt) {
  for (const char* name : FONT_FILES) {
    std::vector<uint8_t> b = font_test::read_file(data_path(name));
    ASSERT_GE(b.size(), FONT_HEADER_SIZE) << name;
    // What the program's measurement reads, straight from the bytes.
    float f = mbf_to_float(&b[10]);
    int d = static_cast<int16_t>(b[14] | (b[15] << 8));
    ASSERT_GT(f, 0.0f) << name;
    double k = 1.0 / f;
    EXPECT_NEAR(k, ASCENT + d, 1e-4) << name;
    EXPECT_TRUE(d == 7 || d == 12) << name << " descent " << d;
    EXPECT_NEAR((k - d) / k, double(ASCENT) / (ASCENT + d), 1e-6) << name;
    for (int code = 32; code <= 126; ++code) {
      EXPECT_GT(b[274 + code], 0) << name << " code " << code;
    }
    for (int code = 24; code <= 28; ++code) {
      EXPECT_GT(b[274 + code], 0) << name << " special code " << code;
    }
    for (int code : {0, 10, 13, 23, 29, 31, 127}) {
      EXPECT_EQ(b[274 + code], 0) << name << " code " << code;
    }
  }
}

TEST(GeneratedFonts, EveryFontLoadsWithPrintableAsciiAndTheSpecialGlyphs) {
  for (const char* name : FONT_FILES) {
    StrokeFont font;
    int error = 0;
    ASSERT_EQ(read_font_file(data_path(name).c_str(), &font, &error), 1)
        << name << " error " << error;
    for (int code = 33; code <= 126; ++code) {
      EXPECT_GT(ink_count(font_glyph(font, code)), 0) << name << " code " << code;
    }
    FontGlyph space = font_glyph(font, ' ');
    EXPECT_TRUE(space.present) << name;
    EXPECT_EQ(ink_count(space), 0) << name;
    for (int code = 24; code <= 28; ++code) {
      FontGlyph glyph = font_glyph(font, code);
      EXPECT_TRUE(glyph.present) << name << " special code " << code;
      EXPECT_GT(ink_count(glyph), 1) << name << " special code " << code;
    }
    EXPECT_FALSE(font_glyph(font, 0).present) << name;
    EXPECT_FALSE(font_glyph(font, 127).present) << name;
  }
}

// In the plain face the capital H stands on the baseline and reaches the
// top of the cell, and every descender stays inside it.
TEST(GeneratedFonts, PlainFaceFillsItsCell) {
  StrokeFont font;
  ASSERT_EQ(read_font_file(data_path("vntf301.fnt").c_str(), &font, nullptr), 1);
  const int k = font.header.cell_height, d = font.header.descent;
  struct Extent {
    char c;
    int ymin, ymax;
  };
  for (Extent e : {Extent{'H', d, k}, Extent{'x', d, d + 14}, Extent{'p', 0, d + 14}}) {
    FontGlyph glyph = font_glyph(font, e.c);
    int ymin = 127, ymax = -127;
    for (int i = 0; i < glyph.count; ++i) {
      if (glyph.points[2 * i] == FONT_PEN_UP) continue;
      ymin = std::min<int>(ymin, glyph.points[2 * i + 1]);
      ymax = std::max<int>(ymax, glyph.points[2 * i + 1]);
    }
    EXPECT_EQ(ymin, e.ymin) << e.c;
    EXPECT_EQ(ymax, e.ymax) << e.c;
  }
}

// What the kernel draws from the strokes agrees with the two numbers the
// program reads: the capitals of every face stand on the baseline d
// (offset 14) and reach the top of the cell k = 1/f (offset 10), and the
// lowest ink of the font is the bottom of the cell. A letter or two may
// leave the line (the German gothic capitals descend), so the rule is the
// most common bottom and top of A..Z.
TEST(GeneratedFonts, CapitalsFillTheCellTheHeaderDescribes) {
  for (const char* name : FONT_FILES) {
    std::vector<uint8_t> b = font_test::read_file(data_path(name));
    ASSERT_GE(b.size(), FONT_HEADER_SIZE) << name;
    const int k = static_cast<int>(std::lround(1.0 / mbf_to_float(&b[10])));
    const int d = static_cast<int16_t>(b[14] | (b[15] << 8));
    StrokeFont font;
    ASSERT_EQ(read_font_file(data_path(name).c_str(), &font, nullptr), 1) << name;
    std::map<int, int> bottoms, tops;
    int lowest = 127;
    for (int code = 0; code < FONT_CODES; ++code) {
      FontGlyph glyph = font_glyph(font, code);
      int ymin = 127, ymax = -127;
      for (int i = 0; i < glyph.count; ++i) {
        if (glyph.points[2 * i] == FONT_PEN_UP) continue;
        ymin = std::min<int>(ymin, glyph.points[2 * i + 1]);
        ymax = std::max<int>(ymax, glyph.points[2 * i + 1]);
      }
      if (ymax < ymin) continue;
      lowest = std::min(lowest, ymin);
      if (code >= 'A' && code <= 'Z') {
        ++bottoms[ymin];
        ++tops[ymax];
      }
    }
    auto most_common = [](const std::map<int, int>& counts) {
      return std::max_element(counts.begin(), counts.end(), [](auto left, auto right) {
               return left.second < right.second;
             })->first;
    };
    EXPECT_EQ(most_common(bottoms), d) << name << ": capitals stand on the descent";
    EXPECT_EQ(most_common(tops), k) << name << ": capitals reach the top of the cell";
    EXPECT_EQ(lowest, 0) << name << ": the lowest ink is the bottom of the cell";
  }
}

// The acknowledgement the Hershey licence asks for travels with the fonts,
// in the data directory the program reads them from.
TEST(GeneratedFonts, HersheyAcknowledgementShipsWithTheFonts) {
  std::vector<uint8_t> bytes = font_test::read_file(data_path("fonts.txt"));
  ASSERT_FALSE(bytes.empty()) << "fonts.txt is not in the data directory";
  // Line breaks and indentation do not matter, the words do.
  std::string text;
  for (uint8_t c : bytes) {
    bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (text.empty() || text.back() == ' ')) continue;
    text += blank ? ' ' : static_cast<char>(c);
  }
  const char* required[] = {
      "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the "
      "U. S. National Bureau of Standards.",
      "The format of the Font data in this distribution was originally created by James Hurt "
      "Cognition, Inc. 900 Technology Park Drive Billerica, MA 01821 "
      "(mit-eddie!ci-dandelion!hurt)",
  };
  for (const char* line : required) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line;
  }
}

}  // namespace
