// gfx_font.h: the stroke font file, as the kernel loads it and as the
// program measures text with it.
//
// A font file (vntf301.fnt ...) is a 402-byte header followed by the stroke
// area. All multi-byte integers are little-endian. Font units: the character
// cell is k units tall, of which the lowest d lie below the baseline; glyph
// coordinates run x to the right from the left edge of the cell and y upward
// from its bottom edge (the bottom of the descender).
//
//   offset  size  contents
//     0      4    magic "VNTF"
//     4      2    format version (1)
//     6      2    size of the stroke area in bytes (the file is exactly
//                 402 + this long)
//     8      2    cell height k, signed
//    10      4    1/k as a single-precision float in MBF layout
//    14      2    descent d below the baseline, signed
//    16      2    reserved, 0
//    18    256    128 glyph offsets, one per code 0..127: the start of the
//                 glyph's record within the stroke area, or 0xFFFF when the
//                 code has no glyph
//   274    128    advance widths of codes 0..127, one unsigned byte each
//   402     ...   stroke area
//
// A glyph record is a 16-bit count n followed by n points of two signed
// bytes (x, y). The strokes join consecutive points; a point whose x is -128
// lifts the pen, so the next point starts a new stroke.
//
// The program itself reads only offsets 10, 14 and 274..401, to measure
// text without the kernel.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

constexpr std::size_t FONT_HEADER_SIZE = 402;
constexpr std::size_t FONT_OFFSET_MAGIC = 0;
constexpr std::size_t FONT_OFFSET_VERSION = 4;
constexpr std::size_t FONT_OFFSET_STROKE_SIZE = 6;
constexpr std::size_t FONT_OFFSET_CELL_HEIGHT = 8;
constexpr std::size_t FONT_OFFSET_INVERSE_HEIGHT = 10;
constexpr std::size_t FONT_OFFSET_DESCENT = 14;
constexpr std::size_t FONT_OFFSET_RESERVED = 16;
constexpr std::size_t FONT_OFFSET_GLYPHS = 18;
constexpr std::size_t FONT_OFFSET_WIDTHS = 274;
constexpr int FONT_CODES = 128;
constexpr int FONT_VERSION = 1;
constexpr uint16_t FONT_NO_GLYPH = 0xFFFF;
constexpr int8_t FONT_PEN_UP = -128;
constexpr char FONT_MAGIC[4] = {'V', 'N', 'T', 'F'};

static_assert(FONT_OFFSET_GLYPHS + 2 * FONT_CODES == FONT_OFFSET_WIDTHS);
static_assert(FONT_OFFSET_WIDTHS + FONT_CODES == FONT_HEADER_SIZE);

// ---------------------------------------------------------------------------
// Header record
// ---------------------------------------------------------------------------

struct FontHeader {
  int version = FONT_VERSION;
  uint16_t stroke_size = 0;        // bytes of the stroke area
  int16_t cell_height = 0;         // k, font units
  float inverse_height = 0.0f;     // f = 1/k as stored (MBF at offset 10)
  int16_t descent = 0;             // d, font units below the baseline
  uint16_t glyph_offset[FONT_CODES] = {};  // into the stroke area, or FONT_NO_GLYPH
  uint8_t advance[FONT_CODES] = {};        // font units
};

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

// Reads the header from the first FONT_HEADER_SIZE bytes of `bytes` (`size`
// bytes long). Refuses a buffer shorter than the header, a wrong magic or
// version, a cell height that is not positive, a descent outside 0..k-1, and
// an inverse height that disagrees with the cell height. The glyph offsets
// are not checked against the stroke area here (the caller may hold only the
// header); the kernel's loader does that.
int read_font_header(const uint8_t* bytes, std::size_t size, FontHeader* header);

// Writes the header into out[0..FONT_HEADER_SIZE), the inverse height as
// 1/cell_height. 0 when the cell height is not positive.
int write_font_header(const FontHeader& header, uint8_t out[FONT_HEADER_SIZE]);

// 1 when `bytes` (`size` bytes long) are a whole font file that the kernel's
// font loader takes: the header, a size of exactly the header and the stroke
// area, every glyph record inside that area. Otherwise 0, with the kernel
// error number in `error` when given (GK_ERR_PREMATURE_EOF for a file cut
// short, GK_ERR_WRONG_FILE_TYPE for anything else).
int check_font_file(const uint8_t* bytes, std::size_t size, int* error);

// The four bytes of a Microsoft Binary Format single: bytes 0..2 the
// mantissa below an implied leading 1 (little-endian, 23 bits), the top bit
// of byte 2 the sign, byte 3 the exponent with bias 129 for a mantissa read
// as 1.m. An exponent byte of 0 is zero, whatever the other bytes hold.
float mbf_to_float(const uint8_t mbf[4]);

// The MBF form of `value`, rounded to nearest. Magnitudes below the smallest
// MBF value become zero; 0 (and zero bytes) for infinities, NaN and
// magnitudes too large for MBF (2^127 and above).
int float_to_mbf(float value, uint8_t mbf[4]);
