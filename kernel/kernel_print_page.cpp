// kernel_print_page.cpp: pixel helpers of the page buffer: copying runs of
// pixels at any offset, turning a page, one-bit ink rows.

#include <cstring>

#include "kernel/kernel_print.h"

void copy_pixels(const uint8_t* from, uint8_t* to, int first, int count, int bits) {
  if (count <= 0) return;
  const std::size_t total = static_cast<std::size_t>(count) * bits;
  const std::size_t start = static_cast<std::size_t>(first) * bits;
  const std::size_t full = total / 8, rest = total % 8;
  const unsigned shift = start % 8;
  uint8_t* d = to + start / 8;
  if (shift == 0) {
    std::memcpy(d, from, full);
  } else {
    // Byte i of the source straddles bytes i and i + 1 of the target.
    const uint8_t low = static_cast<uint8_t>(0xFF >> shift);
    for (std::size_t i = 0; i < full; ++i) {
      const uint8_t v = from[i];
      d[i] = static_cast<uint8_t>((d[i] & ~low) | (v >> shift));
      d[i + 1] = static_cast<uint8_t>((d[i + 1] & low) | (v << (8 - shift)));
    }
  }
  // The last bits, one at a time.
  for (std::size_t b = 0; b < rest; ++b) {
    const int bit = (from[full] >> (7 - b)) & 1;
    const std::size_t at = start + full * 8 + b;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (at % 8));
    to[at / 8] = static_cast<uint8_t>(bit ? (to[at / 8] | mask) : (to[at / 8] & ~mask));
  }
}

void turn_counter_clockwise(const PageBuffer& page, Bytes* out, std::size_t* row_bytes) {
  // Upright pixel (x, y) is printer pixel (column width - 1 - y, row x).
  const int bits = page.bits_per_pixel;
  const int width = page.height, height = page.width;
  *row_bytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
  out->assign(*row_bytes * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out->data() + static_cast<std::size_t>(y) * *row_bytes;
    const int column = page.width - 1 - y;
    for (int x = 0; x < width; ++x) {
      const int v = page_pixel(page.pixels.data(), page.row_bytes, bits, column, x);
      if (!v) continue;
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
    }
  }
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
