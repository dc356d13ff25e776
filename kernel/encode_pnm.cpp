// encode_pnm.cpp: a page as a netpbm image: PBM (P4) for a one-bit page, PPM
// (P6) otherwise. Images of several pages simply follow each other.

#include <cstdio>
#include <cstring>

#include "kernel/kernel_print.h"

int pnm_encode_page(const PageImage& page, Bytes* out, ByteSpan* rows_left) {
  if (rows_left != nullptr) *rows_left = ByteSpan{};
  char header[64];
  if (page.bits_per_pixel == 1) {
    std::snprintf(header, sizeof header, "P4\n%d %d\n", page.width, page.height);
    const std::size_t pbm_row = (static_cast<std::size_t>(page.width) + 7) / 8;
    Bytes storage;
    std::size_t row_bytes = 0;
    const uint8_t* rows = ink_rows(page, &storage, &row_bytes);
    if (rows_left != nullptr && rows == page.pixels && row_bytes == pbm_row) {
      out->insert(out->end(), header, header + std::strlen(header));
      *rows_left = ByteSpan{rows, pbm_row * static_cast<std::size_t>(page.height)};
      return 1;
    }
    // Room for the whole image at once, rather than growing row by row.
    out->reserve(out->size() + std::strlen(header) + pbm_row * static_cast<std::size_t>(page.height));
    out->insert(out->end(), header, header + std::strlen(header));
    for (int y = 0; y < page.height; ++y) {
      const uint8_t* row = rows + static_cast<std::size_t>(y) * row_bytes;
      out->insert(out->end(), row, row + pbm_row);
    }
    return 1;
  }
  std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", page.width, page.height);
  out->insert(out->end(), header, header + std::strlen(header));
  const std::size_t start = out->size();
  out->resize(start + static_cast<std::size_t>(page.width) * page.height * 3);
  uint8_t* p = out->data() + start;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* c = page.rgb[page_pixel(page.pixels, page.row_bytes, page.bits_per_pixel, x, y)];
      *p++ = c[0];
      *p++ = c[1];
      *p++ = c[2];
    }
  return 1;
}
