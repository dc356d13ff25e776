// Direct band output: printer lines packed from the raster, and the byte
// stream of printers 12 and 18.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "gfx/gfx.h"
#include "page_test_util.h"
#include "platform/platform.h"
#include "print/print.h"
#include "print_test_util.h"
#include "render/render.h"

namespace {

// A 1-bit raster from an ASCII picture: '#' ink, '.' paper.
struct Picture {
  std::vector<uint8_t> bytes;
  GkRasterView view;
};

Picture picture(const std::vector<std::string>& rows) {
  Picture p;
  p.view.width = static_cast<int>(rows[0].size());
  p.view.height = static_cast<int>(rows.size());
  p.view.bits_per_pixel = 1;
  p.view.row_bytes = (rows[0].size() + 7) / 8;
  p.bytes.assign(p.view.row_bytes * rows.size(), 0);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') p.bytes[y * p.view.row_bytes + x / 8] |= 0x80 >> (x % 8);
  p.view.pixels = p.bytes.data();
  return p;
}

std::string hex(const uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Ten dots across, five rows down; the right-hand dot of row 2 is the only
// ink past column 2.
const std::vector<std::string> F = {
    "#.........",
    ".#........",
    "..#......#",
    "..........",
    "#.........",
};

TEST(BandPacking, PortraitColumnsTopRowInTheHighBit) {
  Picture p = picture(F);
  uint8_t out[10] = {};
  EXPECT_EQ(pack_band_bytes(out, p.view, 0, 0, 24, 5, 10, 1), 9);
  EXPECT_EQ(hex(out, 10), "88 40 20 00 00 00 00 00 00 20");
  // Every third row from row 1: rows 1 and 4.
  EXPECT_EQ(pack_band_bytes(out, p.view, 0, 1, 24, 5, 10, 3), 1);
  EXPECT_EQ(hex(out, 3), "40 80 00");
  // Rows past the raster give 0 bits, and no ink gives -1.
  EXPECT_EQ(pack_band_bytes(out, p.view, 0, 5, 29, 5, 10, 1), -1);
  EXPECT_EQ(hex(out, 10), "00 00 00 00 00 00 00 00 00 00");
}

TEST(BandPacking, LandscapeColumnsRunFromTheLastRasterRow) {
  Picture p = picture(F);
  uint8_t out[5] = {};
  // Printer columns are raster rows, 4 down to 0; printer rows raster columns.
  EXPECT_EQ(pack_band_bytes(out, p.view, 1, 0, 8, 10, 5, 1), 0);
  EXPECT_EQ(hex(out, 5), "80 00 20 40 80");
  EXPECT_EQ(pack_band_bytes(out, p.view, 1, 8, 16, 10, 5, 1), 2);
  EXPECT_EQ(hex(out, 5), "00 00 40 00 00");
  EXPECT_EQ(pack_band_bytes(out, p.view, 1, 10, 18, 10, 5, 1), 5) << "no ink: columns";
}

TEST(BandPacking, TriplesInterleaveThreeBytesAColumn) {
  Picture p = picture(F);
  uint8_t out[30] = {};
  pack_band_triples(out, p.view, 0, 0, 2, 5, 10, 1);
  pack_band_triples(out + 1, p.view, 0, 2, 4, 5, 10, 1);
  EXPECT_EQ(pack_band_triples(out + 2, p.view, 0, 4, 6, 5, 10, 1), 0);
  EXPECT_EQ(hex(out, 9), "80 00 80 40 00 00 00 80 00");
  EXPECT_EQ(hex(out + 27, 3), "00 80 00");
}

TEST(BandPacking, DeeperRastersPackEveryColourAsInk) {
  Picture p = picture({"#."});
  p.view.bits_per_pixel = 4;
  p.bytes = {0x30};  // colour 3, then paper
  p.view.pixels = p.bytes.data();
  uint8_t out[2] = {};
  EXPECT_EQ(pack_band_bytes(out, p.view, 0, 0, 8, 1, 2, 1), 0);
  EXPECT_EQ(hex(out, 2), "80 00");
}

}  // namespace

// ---------------------------------------------------------------------------
// The byte stream, through the test printer's output
// ---------------------------------------------------------------------------

namespace {

using BandStreamTest = PrintTest;

constexpr char ESC = 27, FS = 28, DC2 = 18, LF = 10, CR = 13, FF = 12;

std::string bytes_of(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

// A graphics line: lead-in, "Z", the count of columns, the data, NUL, LF.
std::string line(char lead, const std::string& data, int columns) {
  return bytes_of({lead, 'Z', columns % 256, columns / 256}) + data + std::string("\0\n", 2);
}

std::string zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }

std::string end_sequence(int form_feed) {
  return bytes_of({DC2, CR, ESC, '2', CR}) + (form_feed ? bytes_of({FF, CR}) : "");
}

std::string hex_of(const std::string& bytes) {
  return hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A 16 x 30 dot portrait raster with dots at (0, 0), (3, 1), (9, 2) and
// (15, 5), sent by the band loop of `printer`; what reached the printer's
// output. `keys` are waiting when the output starts.
std::string band_stream(int printer, int dpi_setting, int suppress_ff, const std::string& keys,
                        int orientation = 0) {
  TestPrinter device("escp", "%n.out");
  set_page(16, 30, 100, orientation, 1);
  prt.printer = static_cast<int16_t>(printer);
  prt.dpi_setting = static_cast<int16_t>(dpi_setting);
  prt.suppress_ff = static_cast<int16_t>(suppress_ff);
  if (!quietly([] { return init_vri(); })) return "<no raster>";
  gk_set_job_name("band");
  gk_set_color(1);
  gk_dot_abs(0, 0);
  gk_dot_abs(3, 1);
  gk_dot_abs(9, 2);
  gk_dot_abs(15, 5);
  console_script_input(keys, "");
  if (printer == 12) print_bands_esc();
  else print_bands_fs();
  close_vri();
  return read_file(device.output("band.out"));
}

TEST_F(BandStreamTest, EightPinLinesInThreeInterleavedPasses) {
  const std::string expected =
      bytes_of({ESC, '3', 1, CR}) +
      line(ESC, "\x80", 1) +                                 // rows 0, 3, ... 21
      line(ESC, zeros(3) + "\x80", 4) +                      // rows 1, 4, ...: blank columns cut
      line(ESC, zeros(9) + "\x80" + zeros(5) + "\x40", 16) + // rows 2 and 5
      std::string(22, LF) +                                  // on to the next band
      std::string(3, LF) + std::string(22, LF) +             // a blank band: one LF a line
      end_sequence(1);
  EXPECT_EQ(hex_of(band_stream(12, 2, 0, "")), hex_of(expected));
}

// Landscape: the raster (30 x 16, the drawing upright) is sent turned, its
// columns as the printer's rows and its last row as the first column.
TEST_F(BandStreamTest, LandscapeLinesRunFromTheRastersLastRow) {
  const std::string expected =
      bytes_of({ESC, '3', 1, CR}) +
      line(ESC, zeros(10) + "\x04" + zeros(2) + "\x10\x40\x80", 16) +  // raster rows 15 .. 0
      std::string(2, LF) + std::string(22, LF) + std::string(3, LF) + std::string(22, LF) +
      end_sequence(1);
  EXPECT_EQ(hex_of(band_stream(12, 2, 0, "", 1)), hex_of(expected));
}

TEST_F(BandStreamTest, TwentyFourPinLinesOfThreeBytesAColumn) {
  std::string data = zeros(48);
  data[0] = '\x80';       // column 0, top byte: row 0
  data[9] = '\x40';       // column 3: row 1
  data[27] = '\x20';      // column 9: row 2
  data[45] = '\x04';      // column 15: row 5
  const std::string expected = bytes_of({FS, '3', 48, CR}) + line(FS, data, 16) +
                               std::string(1, LF) + end_sequence(0);
  EXPECT_EQ(hex_of(band_stream(18, 8, 1, "")), hex_of(expected));
}

TEST_F(BandStreamTest, EscapeEndsTheOutputWithItsEndSequence) {
  const std::string expected = bytes_of({ESC, '3', 1, CR}) + line(ESC, "\x80", 1) + end_sequence(1);
  EXPECT_EQ(hex_of(band_stream(12, 2, 0, "\x1b")), hex_of(expected));
  EXPECT_EQ(print_aborted, 1);
  // Any other key is read and dropped.
  EXPECT_EQ(band_stream(12, 3, 0, "x").size(), 4 + 7 + 10 + 22 + 22 + 3 + 22 + 7u);
}

}  // namespace
