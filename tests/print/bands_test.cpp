// Direct band output: printer lines packed from the raster, and the byte
// stream of printers 12 and 18.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "print/print.h"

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
