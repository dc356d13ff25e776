// The font file header: reading and writing the 402 bytes, and the MBF
// single-precision conversion of the inverse cell height.
#include "gfx/gfx_font.h"

#include <cmath>
#include <cstring>

namespace {

// A stored exponent e stands for 1.m x 2^(e - 129), so 1.0 is exponent byte 129 with a zero
// mantissa.
constexpr int MBF_BIAS = 129;
constexpr uint32_t MBF_MANTISSA_BITS = 23;
constexpr uint32_t MBF_MANTISSA_MASK = (1u << MBF_MANTISSA_BITS) - 1;

// The stored 1/k may differ from the exact reciprocal by its rounding to 24
// bits; anything further off is a damaged or foreign file.
constexpr double INVERSE_HEIGHT_TOLERANCE = 1e-6;

uint16_t read_u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The cast reinterprets the 16 bits as two's complement: FF FF reads as -1.
int16_t read_i16(const uint8_t* p) {
  return static_cast<int16_t>(read_u16(p));
}

void write_u16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

float mbf_to_float(const uint8_t mbf[4]) {
  int exponent = mbf[3];
  // Exponent 0 means zero whatever the mantissa and sign bits hold.
  if (exponent == 0) return 0.0f;
  // The leading 1 is implied, which frees the top bit of the third byte for the sign; it is masked
  // off here and tested below.
  uint32_t mantissa = static_cast<uint32_t>(mbf[0]) |
                      (static_cast<uint32_t>(mbf[1]) << 8) |
                      (static_cast<uint32_t>(mbf[2] & 0x7F) << 16);
  double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -23),
                            exponent - MBF_BIAS);
  return static_cast<float>((mbf[2] & 0x80) ? -value : value);
}

// Returns 0 for infinities, NaN and values too large for the format. The bytes are cleared first,
// so these cases, zero and underflow all leave four zero bytes.
int float_to_mbf(float value, uint8_t mbf[4]) {
  std::memset(mbf, 0, 4);
  if (!std::isfinite(value)) return 0;
  if (value == 0.0f) return 1;
  int binary_exponent = 0;
  // value = fraction x 2^binary_exponent with |fraction| in [0.5, 1), that is
  // 1.m x 2^(binary_exponent - 1).
  double fraction = std::frexp(std::fabs(static_cast<double>(value)), &binary_exponent);
  int exponent = binary_exponent - 1 + MBF_BIAS;
  // Doubling the fraction gives 1.m, and taking off 1 leaves the 23 stored bits. For 0.1f, frexp
  // gives 0.8 x 2^-3, so the exponent is 125 and the mantissa 0x4CCCCD, stored as CD CC 4C 7D.
  auto mantissa = static_cast<uint32_t>(std::lround(std::ldexp(2.0 * fraction - 1.0, 23)));
  if (mantissa > MBF_MANTISSA_MASK) {  // rounded up to the next power of two
    mantissa = 0;
    ++exponent;
  }
  // Tested after the rounding carry, which can still raise the exponent by one.
  if (exponent < 1) return 1;  // below the smallest MBF value: zero
  if (exponent > 255) return 0;
  mbf[0] = static_cast<uint8_t>(mantissa & 0xFF);
  mbf[1] = static_cast<uint8_t>((mantissa >> 8) & 0xFF);
  mbf[2] = static_cast<uint8_t>(((mantissa >> 16) & 0x7F) | (value < 0.0f ? 0x80 : 0));
  mbf[3] = static_cast<uint8_t>(exponent);
  return 1;
}

// Fields are gathered in a local and copied out at the end, so a refused header leaves `*header`
// untouched. Glyph offsets are taken as they stand; parse_font_file checks them against the stroke
// area.
int read_font_header(const uint8_t* bytes, std::size_t size, FontHeader* header) {
  if (bytes == nullptr || header == nullptr || size < FONT_HEADER_SIZE) return 0;
  if (std::memcmp(bytes + FONT_OFFSET_MAGIC, FONT_MAGIC, sizeof FONT_MAGIC) != 0) return 0;
  FontHeader read;
  read.version = read_u16(bytes + FONT_OFFSET_VERSION);
  if (read.version != FONT_VERSION) return 0;
  read.stroke_size = read_u16(bytes + FONT_OFFSET_STROKE_SIZE);
  read.cell_height = read_i16(bytes + FONT_OFFSET_CELL_HEIGHT);
  read.inverse_height = mbf_to_float(bytes + FONT_OFFSET_INVERSE_HEIGHT);
  read.descent = read_i16(bytes + FONT_OFFSET_DESCENT);
  // Must come before the division below, and it gives the descent test a positive upper bound.
  if (read.cell_height <= 0) return 0;
  if (read.descent < 0 || read.descent >= read.cell_height) return 0;
  double exact = 1.0 / read.cell_height;
  // The tolerance is relative to the reciprocal: for a height of 20 the stored value may be off
  // from 0.05 by at most 0.00000005. A stored zero always fails.
  if (std::fabs(read.inverse_height - exact) > INVERSE_HEIGHT_TOLERANCE * exact) return 0;
  for (int code = 0; code < FONT_CODES; ++code) {
    read.glyph_offset[code] = read_u16(bytes + FONT_OFFSET_GLYPHS + 2 * code);
    read.advance[code] = bytes[FONT_OFFSET_WIDTHS + code];
  }
  *header = read;
  return 1;
}

int write_font_header(const FontHeader& header, uint8_t out[FONT_HEADER_SIZE]) {
  if (header.cell_height <= 0) return 0;
  // Clearing first gives any byte that no field covers a fixed value of zero.
  std::memset(out, 0, FONT_HEADER_SIZE);
  std::memcpy(out + FONT_OFFSET_MAGIC, FONT_MAGIC, sizeof FONT_MAGIC);
  write_u16(out + FONT_OFFSET_VERSION, static_cast<uint16_t>(header.version));
  write_u16(out + FONT_OFFSET_STROKE_SIZE, header.stroke_size);
  write_u16(out + FONT_OFFSET_CELL_HEIGHT, static_cast<uint16_t>(header.cell_height));
  // The inverse is derived from the height and `header.inverse_height` is ignored, so the two
  // written fields agree within the reader's tolerance.
  if (!float_to_mbf(static_cast<float>(1.0 / header.cell_height),
                    out + FONT_OFFSET_INVERSE_HEIGHT)) {
    return 0;
  }
  write_u16(out + FONT_OFFSET_DESCENT, static_cast<uint16_t>(header.descent));
  for (int code = 0; code < FONT_CODES; ++code) {
    write_u16(out + FONT_OFFSET_GLYPHS + 2 * code, header.glyph_offset[code]);
    out[FONT_OFFSET_WIDTHS + code] = header.advance[code];
  }
  return 1;
}
