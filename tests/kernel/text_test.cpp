// Kernel text: fonts, drawing into a raster, extents and the size rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "kernel/kernel_internal.h"
#include "tests/kernel/font_test_support.h"

namespace {

// Cell 10 units, descent 2. 'F' advance 7: a stem at x 1 from the baseline
// (y 2) to the top (y 10), a top bar to x 6 and a middle bar at y 6 to x 4.
// 'A' advances 2 and has no glyph.
std::vector<uint8_t> f_font() {
  return font_test::build_font(
      10, 2,
      {{'F', 7, {{1, 2}, {1, 10}, {6, 10}, {FONT_PEN_UP, 0}, {1, 6}, {4, 6}}}, {'A', 2, {}}});
}

// A raster of `width` x `height` pixels at two bits a pixel, erased.
struct Raster {
  std::vector<uint8_t> block;

  Raster(int width, int height) {
    gk_reset();
    gk_set_drange(width - 1, height - 1);
    gk_set_max_color(3);
    block.assign(static_cast<std::size_t>((width * 2 + 7) / 8) * height, 0);
    gk_set_raster_segment(block.data(), block.size());
    initgraphics(0);
  }

  static int pixel(const GkRasterView& view, int x, int y) {
    int bits = view.bits_per_pixel;
    int bit = x * bits;
    int byte = view.pixels[y * view.row_bytes + bit / 8];
    return (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
  }

  // The raster as rows of '.' (colour 0) and colour digits.
  static std::string picture() {
    GkRasterView view = gk_inq_raster();
    std::string out;
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        int c = pixel(view, x, y);
        out += c == 0 ? '.' : static_cast<char>('0' + c);
      }
      out += '\n';
    }
    return out;
  }

  struct Ink {
    int xmin = 1 << 30, ymin = 1 << 30, xmax = -1, ymax = -1;
    int count = 0;
  };
  static Ink ink() {
    GkRasterView view = gk_inq_raster();
    Ink ink;
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        if (pixel(view, x, y) == 0) continue;
        ink.xmin = std::min(ink.xmin, x);
        ink.xmax = std::max(ink.xmax, x);
        ink.ymin = std::min(ink.ymin, y);
        ink.ymax = std::max(ink.ymax, y);
        ++ink.count;
      }
    }
    return ink;
  }
};

std::string data_font(const char* name) {
  return std::string(VNTDOT_TEST_DATA_DIR) + "/" + name;
}

// World units are pixels; points at half units land on pixel centres. In
// device mode the cursor is a pixel and the text still runs up the page.
constexpr const char* FAF_AT_ZERO =
    ".................\n"
    ".222222...222222.\n"
    ".2........2......\n"
    ".2........2......\n"
    ".2........2......\n"
    ".2222.....2222...\n"
    ".2........2......\n"
    ".2........2......\n"
    ".2........2......\n"
    ".2........2......\n"
    ".................\n"
    ".................\n";

TEST(KernelText, DrawsStrokesAtAnglesZeroAndNinety) {
  const std::string font = font_test::write_font("text_test_f.fnt", f_font());
  struct Case {
    const char* name;
    int width, height;
    bool world;
    double angle, x, y;
    const char* text;
    const char* picture;
  };
  const Case cases[] = {
      {"angle 0", 17, 12, true, 0.0, 0.5, 0.5, "FAF", FAF_AT_ZERO},
      {"device mode", 17, 12, false, 0.0, 0, 11, "FAF", FAF_AT_ZERO},
      {"angle 90", 12, 17, true, M_PI / 2, 11.5, 0.5, "FAF",
       "............\n"
       ".2..........\n"
       ".2..........\n"
       ".2...2......\n"
       ".2...2......\n"
       ".2...2......\n"
       ".222222222..\n"
       "............\n"
       "............\n"
       "............\n"
       ".2..........\n"
       ".2..........\n"
       ".2...2......\n"
       ".2...2......\n"
       ".2...2......\n"
       ".222222222..\n"
       "............\n"},
  };
  for (const Case& c : cases) {
    Raster raster(c.width, c.height);
    if (c.world) gk_set_world(0, 0, c.width, c.height);
    gk_load_font(font.c_str());
    gk_set_color(1);
    gk_set_text_color(2, 0);
    gk_set_text_size(10, 1, 0);
    gk_set_text_angle(c.angle);
    gk_move_text_cursor(c.x, c.y);
    gk_text(c.text);
    int op = 0, error = 0;
    gk_inq_error(&op, &error);
    EXPECT_EQ(error, GK_ERR_NONE) << c.name;
    EXPECT_EQ(Raster::picture(), c.picture) << c.name;
  }
  std::remove(font.c_str());
}

TEST(KernelText, TextContinuesWhereTheLastStringEnded) {
  const std::string font = font_test::write_font("text_test_f.fnt", f_font());
  Raster raster(17, 12);
  gk_set_world(0, 0, 17, 12);
  gk_load_font(font.c_str());
  gk_set_text_color(1, 0);
  gk_set_text_size(10, 1, 0);
  gk_move_text_cursor(0.5, 0.5);
  gk_text("FA");
  gk_text("F");
  Raster::Ink ink = Raster::ink();
  EXPECT_EQ(ink.xmin, 1);
  EXPECT_EQ(ink.xmax, 15) << "the second F starts 9 units on";
  std::remove(font.c_str());
}

TEST(KernelText, LoadFontRefusesBadFilesAndKeepsTheFontBefore) {
  const std::string good = font_test::write_font("text_test_f.fnt", f_font());
  std::vector<uint8_t> cut = f_font();
  cut.pop_back();
  const std::string truncated = font_test::write_font("text_test_cut.fnt", cut);
  gk_reset();
  gk_load_font(good.c_str());
  gk_set_text_size(10, 1, 0);
  double h = 0, w = 0, d = 0;
  gk_inq_text_extent("F", &h, &w, &d);
  ASSERT_DOUBLE_EQ(w, 7);

  struct Case {
    const char* name;
    const char* file;
    int error;
  };
  const Case cases[] = {
      {"missing", "no_such_font.fnt", GK_ERR_FILE_NOT_FOUND},
      {"truncated strokes", truncated.c_str(), GK_ERR_PREMATURE_EOF},
      {"empty name", "", GK_ERR_INVALID_FILENAME},
  };
  for (const Case& c : cases) {
    gk_load_font(c.file);
    int op = 0, error = 0;
    gk_inq_error(&op, &error);
    EXPECT_EQ(op, GK_OP_LOAD_FONT) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    gk_inq_text_extent("F", &h, &w, &d);
    EXPECT_DOUBLE_EQ(w, 7) << c.name << ": the font before stays";
  }
  std::remove(good.c_str());
  std::remove(truncated.c_str());
}

TEST(KernelText, AttributesOutOfRangeAreClampedAndLatched) {
  Raster raster(8, 8);
  gk_set_text_color(9, 0);
  int op = 0, error = 0;
  gk_inq_error(&op, &error);
  EXPECT_EQ(op, GK_OP_SET_TEXT_COLOR);
  EXPECT_EQ(error, GK_ERR_PARAMETER);
  EXPECT_EQ(kernel_state.text.foreground, 3);

  gk_set_text_size(-2, 1, 0);
  gk_inq_error(&op, &error);
  EXPECT_EQ(op, GK_OP_SET_TEXT_SIZE);
  EXPECT_EQ(error, GK_ERR_PARAMETER);
  EXPECT_EQ(kernel_state.text.height, 0.0);

  gk_text("F");  // no font loaded
  gk_inq_error(&op, &error);
  EXPECT_EQ(op, GK_OP_TEXT);
  EXPECT_EQ(error, GK_ERR_NOT_INITIALIZED);
  EXPECT_EQ(Raster::ink().count, 0);

  const std::string font = font_test::write_font("text_test_f.fnt", f_font());
  gk_load_font(font.c_str());
  gk_move_text_cursor(4, 4);
  gk_text("F");  // height 0 after the clamp
  EXPECT_EQ(Raster::ink().count, 0) << "text of no height draws nothing";
  std::remove(font.c_str());
}

// The extent answers in world units; the ink of letters in a real font lies
// inside the cell it reports, from the bottom of the descender to the top of
// the capitals. (Brackets rise above the capitals, and so do the dots of i
// and j in the plain face, by one font unit.)
TEST(KernelText, InkLiesInsideTheReportedCell) {
  struct Case {
    const char* name;
    double angle;
  };
  const Case cases[] = {{"angle 0", 0.0}, {"angle 30", M_PI / 6}, {"angle 90", M_PI / 2}};
  for (const Case& c : cases) {
    Raster raster(240, 240);
    gk_set_world(0, 0, 240, 240);
    gk_set_aspect(1.0);
    gk_load_font(data_font("vntf301.fnt").c_str());
    gk_set_text_color(1, 0);
    gk_set_text_size(40, 0.8, 0);
    gk_set_text_angle(c.angle);
    const char* text = "HgypE";
    double h = 0, w = 0, d = 0;
    gk_inq_text_extent(text, &h, &w, &d);
    EXPECT_NEAR(h, 40, 1e-9) << c.name;
    EXPECT_NEAR(d, 40.0 * 7 / 28, 1e-9) << c.name;
    const double x0 = 100.5, y0 = 20.5;
    gk_move_text_cursor(x0, y0);
    gk_text(text);

    // Every inked pixel centre, in the cell's own frame (along, up).
    GkRasterView view = gk_inq_raster();
    double along_min = 1e9, along_max = -1e9, up_min = 1e9, up_max = -1e9;
    const double cos_a = std::cos(c.angle), sin_a = std::sin(c.angle);
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        if (Raster::pixel(view, x, y) == 0) continue;
        double wx = x + 0.5 - x0, wy = (240 - y - 0.5) - y0;
        double along = wx * cos_a + wy * sin_a, up = -wx * sin_a + wy * cos_a;
        along_min = std::min(along_min, along);
        along_max = std::max(along_max, along);
        up_min = std::min(up_min, up);
        up_max = std::max(up_max, up);
      }
    }
    const double pixel = 1.0;  // the stroke may round by a pixel either way
    EXPECT_GE(along_min, -pixel) << c.name;
    EXPECT_LE(along_max, w + pixel) << c.name;
    EXPECT_GE(up_min, -pixel) << c.name;
    EXPECT_LE(up_max, h + pixel) << c.name;
    EXPECT_LE(up_min, pixel) << c.name << ": the descenders reach the cell's bottom";
    EXPECT_GE(up_max, h - pixel) << c.name << ": the capitals reach the cell's top";
  }
}

// Text sized as the program sizes it: S = H / (A x ascent ratio), with the
// ascent ratio measured from the kernel. On a raster whose dots are 0.6 as
// tall as wide and on one whose dots are 1.667 as tall, both one paper inch
// square with the world window 0..100 on it, the capital H stands H tall on
// paper and is as wide in both.
TEST(KernelText, AscentEqualsTheHeightOnPaperWhateverTheDotAspect) {
  struct Case {
    const char* name;
    double xdpi, ydpi;
  };
  const Case cases[] = {{"dots 0.6 as tall as wide", 60, 100}, {"dots 1.667 as tall as wide", 100, 60}};
  const double H = 40;  // world units, 0.4 paper inch
  double width_inches[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    const int columns = static_cast<int>(c.xdpi), rows = static_cast<int>(c.ydpi);
    Raster raster(columns, rows);
    gk_set_world(0, 0, 100, 100);
    double aspect = c.ydpi / c.xdpi;  // the program's pixel aspect
    gk_set_aspect(aspect);
    gk_load_font(data_font("vntf301.fnt").c_str());
    gk_set_text_color(1, 0);

    double h = 0, w = 0, d = 0;
    gk_set_text_size(100, 1, 0);
    gk_inq_text_extent("H", &h, &w, &d);
    double ratio = (h - d) / h;
    gk_set_text_size(H / (aspect * ratio), 1, 0);
    gk_inq_text_extent("H", &h, &w, &d);
    const double baseline = 30;
    gk_move_text_cursor(20, baseline - d);
    gk_text("H");

    Raster::Ink ink = Raster::ink();
    ASSERT_GT(ink.count, 0) << c.name;
    double dot_height = 1.0 / c.ydpi, dot_width = 1.0 / c.xdpi;  // inches
    double ascent = (ink.ymax - ink.ymin) * dot_height;
    EXPECT_NEAR(ascent, H / 100, 1.5 * dot_height) << c.name;
    EXPECT_NEAR((rows - ink.ymax - 0.5) * dot_height, baseline / 100, dot_height)
        << c.name << ": the H stands on the baseline";
    width_inches[i] = (ink.xmax - ink.xmin) * dot_width;
  }
  const double coarse_dot = 1.0 / 60;
  EXPECT_NEAR(width_inches[0], width_inches[1], 1.5 * coarse_dot) << "H width differs";
  EXPECT_NEAR(width_inches[0], H / 100 * 14 / 21, 1.5 * coarse_dot) << "H in its own proportions";
}

// Strokes that leave the world window are cut at its edge, not pushed onto
// it: the F at the right edge loses its bars past x 17 and its foot below
// y 0, and the second F, wholly outside, leaves no ink on the last column.
TEST(KernelText, StrokesAreClippedAtTheWorldWindow) {
  const std::string font = font_test::write_font("text_test_f.fnt", f_font());
  Raster raster(17, 12);
  gk_set_world(0, 0, 17, 12);
  gk_load_font(font.c_str());
  gk_set_text_color(1, 0);
  gk_set_text_size(10, 1, 0);
  gk_move_text_cursor(13.5, -3.5);
  gk_text("FAF");
  EXPECT_EQ(Raster::picture(),
            ".................\n"
            ".................\n"
            ".................\n"
            ".................\n"
            ".................\n"
            "..............111\n"
            "..............1..\n"
            "..............1..\n"
            "..............1..\n"
            "..............111\n"
            "..............1..\n"
            "..............1..\n");
  std::remove(font.c_str());
}

// Every generated font, sized as the program sizes it from the font file
// alone (k = 1/f at offset 10, d at offset 14), puts its capital E on the
// baseline and H tall on paper, as wide at both dot aspects; the kernel's
// own extent gives the same ascent ratio as the file.
TEST(KernelText, EveryFontStandsHTallOnItsBaselineAtBothAspects) {
  struct Dots {
    const char* name;
    int xdpi, ydpi;
  };
  const Dots dots[2] = {{"dots 0.6 as tall as wide", 60, 100},
                        {"dots 1.667 as tall as wide", 100, 60}};
  const double H = 40, baseline = 30;  // world units, 0.01 paper inch each
  for (const char* name : font_test::FONT_FILES) {
    std::vector<uint8_t> b = font_test::read_file(data_font(name));
    ASSERT_GE(b.size(), FONT_HEADER_SIZE) << name;
    const double k = 1.0 / mbf_to_float(&b[10]);
    const int file_descent = static_cast<int16_t>(b[14] | (b[15] << 8));
    const double file_ratio = (k - file_descent) / k;
    double width_inches[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const Dots& c = dots[i];
      Raster raster(c.xdpi, c.ydpi);
      gk_set_world(0, 0, 100, 100);
      const double aspect = double(c.ydpi) / c.xdpi;
      gk_set_aspect(aspect);
      gk_load_font(data_font(name).c_str());
      gk_set_text_color(1, 0);
      double h = 0, w = 0, d = 0;
      gk_set_text_size(100, 1, 0);
      gk_inq_text_extent("E", &h, &w, &d);
      EXPECT_NEAR((h - d) / h, file_ratio, 1e-6) << name << ", " << c.name;
      gk_set_text_size(H / (aspect * file_ratio), 1, 0);
      gk_inq_text_extent("E", &h, &w, &d);
      gk_move_text_cursor(20, baseline - d);
      gk_text("E");
      Raster::Ink ink = Raster::ink();
      ASSERT_GT(ink.count, 0) << name << ", " << c.name;
      const double dot_height = 1.0 / c.ydpi, dot_width = 1.0 / c.xdpi;
      EXPECT_NEAR((ink.ymax - ink.ymin) * dot_height, H / 100, 1.5 * dot_height)
          << name << ", " << c.name << ": ascent";
      EXPECT_NEAR((c.ydpi - ink.ymax - 0.5) * dot_height, baseline / 100, dot_height)
          << name << ", " << c.name << ": the E stands on the baseline";
      width_inches[i] = (ink.xmax - ink.xmin) * dot_width;
    }
    EXPECT_NEAR(width_inches[0], width_inches[1], 1.5 / 60) << name << ": E width differs";
  }
}

}  // namespace
