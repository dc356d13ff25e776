// encode_png.cpp: a page as a PNG image through libpng: a palette image of
// the page's depth with the driver's colours, its resolution in pHYs.

#include <cmath>
#include <csetjmp>

#include <png.h>

#include "kernel/kernel_print.h"

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// Pixels per metre of a resolution in dots per inch.
png_uint_32 per_metre(int dpi) { return static_cast<png_uint_32>(std::lround(dpi / 0.0254)); }

}  // namespace

int png_encode_page(const PageImage& page, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, out, append_bytes, no_flush);
  // Drawings are mostly paper: the fastest level compresses them well.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), page.bits_per_pixel, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  const int colors = 1 << page.bits_per_pixel;
  for (int i = 0; i < colors; ++i) {
    palette[i].red = page.rgb[i][0];
    palette[i].green = page.rgb[i][1];
    palette[i].blue = page.rgb[i][2];
  }
  png_set_PLTE(png, info, palette, colors);
  png_set_pHYs(png, info, per_metre(page.dpi_x), per_metre(page.dpi_y), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < page.height; ++y)
    png_write_row(png, const_cast<png_bytep>(page.pixels + static_cast<std::size_t>(y) * page.row_bytes));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}
