// The font header: MBF conversion both ways and the header reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/gfx_font.h"

namespace {

// Checks the four-byte MBF number format first, because the font header stores the inverse of its
// cell height in it, and then the header itself. The conversion tests compare exact bytes and
// values, including both ends of the range. The header tests all start from the valid 402-byte
// image that header_fixture builds: they read it, write it back for a byte comparison, or damage
// one byte of a new copy and expect a refusal.
struct MbfCase {
  float value;
  uint8_t bytes[4];
};

// The mantissa comes first, low byte first, with the sign in the top bit of the third byte and a
// leading 1 implied; the exponent byte is biased by 129. So 10 = 1.25 x 2^3 has exponent 132
// (0x84) and third byte 0x20.
constexpr MbfCase MBF_CASES[] = {
    {0.0f, {0x00, 0x00, 0x00, 0x00}},
    {1.0f, {0x00, 0x00, 0x00, 0x81}},
    {-1.0f, {0x00, 0x00, 0x80, 0x81}},
    {0.5f, {0x00, 0x00, 0x00, 0x80}},
    {10.0f, {0x00, 0x00, 0x20, 0x84}},
    {-3.75f, {0x00, 0x00, 0xF0, 0x82}},
    {0.1f, {0xCD, 0xCC, 0x4C, 0x7D}},
    {1.0f / 28.0f, {0x25, 0x49, 0x12, 0x7C}},
    {0x1p-128f, {0x00, 0x00, 0x00, 0x01}},          // the smallest MBF value
    {0x1.fffffep126f, {0xFF, 0xFF, 0x7F, 0xFF}},    // the largest
};

TEST(FontHeaderMbf, ConvertsBothWays) {
  for (const MbfCase& c : MBF_CASES) {
    // The filler shows up any byte the conversion fails to write, which matters most for zero.
    uint8_t bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_EQ(float_to_mbf(c.value, bytes), 1) << "value " << c.value;
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0)
        << "value " << c.value << " encoded as " << std::hex << int(bytes[0]) << " "
        << int(bytes[1]) << " " << int(bytes[2]) << " " << int(bytes[3]);
    EXPECT_EQ(mbf_to_float(c.bytes), c.value) << "value " << c.value;
  }
}

TEST(FontHeaderMbf, ExponentZeroIsZeroWhateverTheMantissa) {
  const uint8_t bytes[4] = {0x12, 0x34, 0xD6, 0x00};
  EXPECT_EQ(mbf_to_float(bytes), 0.0f);
}

TEST(FontHeaderMbf, RefusesWhatMbfCannotHold) {
  // 2^127 would need exponent 127 + 129 = 256, one more than a byte holds.
  const float refused[] = {std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), 0x1p127f, -0x1p127f};
  for (float value : refused) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(float_to_mbf(value, bytes), 0) << "value " << value;
    // A refusal still clears the exponent, so the bytes read back as zero.
    EXPECT_EQ(bytes[3], 0) << "value " << value;
  }
  uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(float_to_mbf(0x1p-130f, bytes), 1);  // below the range: zero
  EXPECT_EQ(mbf_to_float(bytes), 0.0f);
}

TEST(FontHeaderMbf, RoundTripsEveryCellHeight) {
  // Both formats keep 24 significant bits, so the comparison can be exact.
  for (int k = 1; k < 4096; ++k) {
    float f = 1.0f / static_cast<float>(k);
    uint8_t bytes[4];
    ASSERT_EQ(float_to_mbf(f, bytes), 1);
    EXPECT_EQ(mbf_to_float(bytes), f) << "k " << k;
  }
}

// A header built byte by byte: cell 28, descent 7, 'A' (65) at stroke
// offset 0 with advance 20, space (32) advance 16 and no glyph.
std::vector<uint8_t> header_fixture() {
  std::vector<uint8_t> b(FONT_HEADER_SIZE, 0);
  b[0] = 'V', b[1] = 'N', b[2] = 'T', b[3] = 'F';
  b[4] = 1;                                  // version
  b[6] = 6;                                  // stroke area of 6 bytes
  b[8] = 28;                                 // k
  b[10] = 0x25, b[11] = 0x49, b[12] = 0x12, b[13] = 0x7C;  // 1/28
  b[14] = 7;                                 // d
  for (int code = 0; code < FONT_CODES; ++code) {
    // 0xFFFF marks a code without a glyph, because offset 0 is a valid place in the stroke area.
    b[18 + 2 * code] = 0xFF;
    b[19 + 2 * code] = 0xFF;
  }
  // Offsets take two bytes per code from 18, and advances one byte per code from 274, which is 18
  // + 2 x 128.
  b[18 + 2 * 65] = 0;
  b[19 + 2 * 65] = 0;
  b[274 + 65] = 20;
  b[274 + 32] = 16;
  return b;
}

TEST(FontHeaderRead, ReadsTheFieldsAtTheirOffsets) {
  std::vector<uint8_t> b = header_fixture();
  FontHeader header;
  ASSERT_EQ(read_font_header(b.data(), b.size(), &header), 1);
  EXPECT_EQ(header.version, 1);
  EXPECT_EQ(header.stroke_size, 6);
  EXPECT_EQ(header.cell_height, 28);
  EXPECT_FLOAT_EQ(header.inverse_height, 1.0f / 28.0f);
  EXPECT_EQ(header.descent, 7);
  EXPECT_EQ(header.glyph_offset[65], 0);
  EXPECT_EQ(header.glyph_offset[32], FONT_NO_GLYPH);
  EXPECT_EQ(header.advance[65], 20);
  EXPECT_EQ(header.advance[32], 16);
  // This is the last byte of the header, at offset 401.
  EXPECT_EQ(header.advance[127], 0);
}

TEST(FontHeaderRead, WriteGivesBackTheSameBytes) {
  std::vector<uint8_t> b = header_fixture();
  FontHeader header;
  ASSERT_EQ(read_font_header(b.data(), b.size(), &header), 1);
  // The buffer starts uninitialised, so the writer must set each byte, including those the fixture
  // leaves zero.
  uint8_t out[FONT_HEADER_SIZE];
  ASSERT_EQ(write_font_header(header, out), 1);
  EXPECT_EQ(std::memcmp(out, b.data(), FONT_HEADER_SIZE), 0);
}

TEST(FontHeaderRead, RefusesDamagedHeaders) {
  struct Damage {
    const char* name;
    std::size_t offset;
    uint8_t value;
  };
  // Fields are little-endian: 0x80 at offset 9 makes the height negative, and 0x13 at offset 12
  // makes the inverse that of about 27.8 instead of 28.
  const Damage damages[] = {
      {"magic", 0, 'X'},
      {"version 2", 4, 2},
      {"cell height 0", 8, 0},
      {"cell height negative", 9, 0x80},
      {"descent equal to the cell", 14, 28},
      {"descent negative", 15, 0xFF},
      {"inverse height of another cell", 12, 0x13},
      {"inverse height zero", 13, 0},
  };
  for (const Damage& damage : damages) {
    std::vector<uint8_t> b = header_fixture();
    b[damage.offset] = damage.value;
    FontHeader header;
    // The marker shows whether the reader touched its output before all checks had passed.
    header.cell_height = 99;
    EXPECT_EQ(read_font_header(b.data(), b.size(), &header), 0) << damage.name;
    EXPECT_EQ(header.cell_height, 99) << damage.name << ": header changed on refusal";
  }
  std::vector<uint8_t> b = header_fixture();
  FontHeader header;
  EXPECT_EQ(read_font_header(b.data(), FONT_HEADER_SIZE - 1, &header), 0) << "401 bytes";
  EXPECT_EQ(read_font_header(nullptr, FONT_HEADER_SIZE, &header), 0) << "no buffer";
}

}  // namespace
