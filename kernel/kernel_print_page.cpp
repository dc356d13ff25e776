// kernel_print_page.cpp: pixel helpers of the page buffer: copying runs of
// pixels at any offset, turning a strip onto a page, one-bit ink rows.

#include <cstring>

#include "kernel/kernel_print.h"

namespace {

// Sets pixel x of a row to v.
inline void put_pixel(uint8_t* row, int bits, int x, int v) {
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const int shift = 8 - bits - static_cast<int>(bit % 8);
  row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~(((1 << bits) - 1) << shift)) | (v << shift));
}

// Stores the eight bits of v at bit `at` of a row (eight one-bit pixels at
// pixel `at`); a byte not on a byte boundary straddles two.
inline void put_eight(uint8_t* row, std::size_t at, uint8_t v) {
  const unsigned shift = at % 8;
  uint8_t* p = row + at / 8;
  if (shift == 0) {
    *p = v;
    return;
  }
  const uint8_t low = static_cast<uint8_t>(0xFF >> shift);
  p[0] = static_cast<uint8_t>((p[0] & ~low) | (v >> shift));
  p[1] = static_cast<uint8_t>((p[1] & low) | (v << (8 - shift)));
}

// Bytes with their bits in the opposite order.
struct ReversedBytes {
  uint8_t value[256] = {};
  constexpr ReversedBytes() {
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) value[i] = static_cast<uint8_t>(value[i] | (0x80 >> b));
  }
};
constexpr ReversedBytes REVERSED;
static_assert(REVERSED.value[0x01] == 0x80 && REVERSED.value[0xC4] == 0x23);

// Eight bytes a column apart in eight rows, as transpose8 takes them.
inline uint64_t gather(const uint8_t* first, std::size_t row_bytes) {
  uint64_t x = 0;
  for (int k = 0; k < 8; ++k) x = (x << 8) | first[k * row_bytes];
  return x;
}

}  // namespace

void copy_pixels(const uint8_t* from, uint8_t* to, int first, int count, int bits) {
  if (count <= 0) return;
  const std::size_t total = static_cast<std::size_t>(count) * bits;
  const std::size_t start = static_cast<std::size_t>(first) * bits;
  const std::size_t full = total / 8, rest = total % 8;
  if (start % 8 == 0)
    std::memcpy(to + start / 8, from, full);
  else
    for (std::size_t i = 0; i < full; ++i) put_eight(to, start + i * 8, from[i]);
  // The last bits, one at a time.
  for (std::size_t b = 0; b < rest; ++b)
    put_pixel(to, 1, static_cast<int>(start + full * 8 + b), (from[full] >> (7 - b)) & 1);
}

void turn_clockwise_onto(const uint8_t* from, std::size_t from_row_bytes, int w, int h,
                         PageBuffer* page, int column, int row) {
  const int bits = page->bits_per_pixel;
  uint8_t* to = page->pixels.data();
  const std::size_t to_row_bytes = page->row_bytes;
  int y0 = 0;
  if (bits == 1) {
    // Eight raster rows at a time: a transposed block gives, for each of its
    // eight columns, the eight page pixels of one page row, right to left.
    for (; y0 + 8 <= h; y0 += 8) {
      const int left = column + h - 1 - (y0 + 7);
      for (int b = 0; b * 8 < w; ++b) {
        const uint64_t x = transpose8(gather(from + y0 * from_row_bytes + b, from_row_bytes));
        for (int j = 0; j < 8 && b * 8 + j < w; ++j)
          put_eight(to + (row + b * 8 + j) * to_row_bytes, left,
                    REVERSED.value[static_cast<uint8_t>(x >> (56 - 8 * j))]);
      }
    }
  }
  for (int y = y0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      put_pixel(to + (row + x) * to_row_bytes, bits, column + h - 1 - y,
                page_pixel(from, from_row_bytes, bits, x, y));
}

const uint8_t* ink_rows(const PageImage& page, Bytes* storage, std::size_t* row_bytes) {
  const int bits = page.bits_per_pixel;
  if (bits == 1 && page_ink(page, 1) && !page_ink(page, 0)) {
    *row_bytes = page.row_bytes;
    return page.pixels;
  }
  int ink[256] = {};
  for (int i = 0; i < (1 << bits); ++i) ink[i] = page_ink(page, i);
  *row_bytes = (static_cast<std::size_t>(page.width) + 7) / 8;
  storage->assign(*row_bytes * page.height, 0);
  for (int y = 0; y < page.height; ++y) {
    uint8_t* row = storage->data() + static_cast<std::size_t>(y) * *row_bytes;
    for (int x = 0; x < page.width; ++x)
      if (ink[page_pixel(page.pixels, page.row_bytes, bits, x, y)])
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return storage->data();
}
