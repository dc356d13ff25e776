// The 19 font files generated at build time from the Hershey faces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/font_file.h"
#include "tests/kernel/font_test_support.h"

namespace {

constexpr const char* FONT_FILES[19] = {
    "vntf301.fnt", "vntf302.fnt", "vntf107.fnt", "vntf104.fnt", "vntf105.fnt",
    "vntf109.fnt", "vntf108.fnt", "vntf111.fnt", "vntf106.fnt", "vntf102.fnt",
    "vntf103.fnt", "vntf206.fnt", "vntf401.fnt", "vntf402.fnt", "vntf403.fnt",
    "vntf404.fnt", "vntf201.fnt", "vntf115.fnt", "vntf205.fnt"};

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

}  // namespace
