// kernel_test_support.h: small memory rasters for the kernel's tests, and
// their pixels as ASCII pictures.
#pragma once

#include <string>
#include <vector>

#include "gfx/gfx.h"

// A fresh kernel drawing into a width x height strip raster held in `block`,
// with colours 0..max_color, in device mode, colour 1, solid, width 1.
inline void start_raster(std::vector<uint8_t>* block, int width, int height, int max_color = 1) {
  gk_reset();
  gk_set_drange(width - 1, height - 1);
  gk_set_max_color(max_color);
  const int bits = max_color <= 1 ? 1 : max_color <= 3 ? 2 : max_color <= 15 ? 4 : 8;
  block->assign(((static_cast<std::size_t>(width) * bits + 7) / 8) * height, 0);
  gk_set_raster_segment(block->data(), block->size());
  initgraphics(0);
  gk_set_color(1);
}

// The pixel (x, y) of the current raster.
inline int pixel_at(int x, int y) {
  const GkRasterView raster = gk_inq_raster();
  const int bits = raster.bits_per_pixel;
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const uint8_t byte = raster.pixels[static_cast<std::size_t>(y) * raster.row_bytes + bit / 8];
  return (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// The raster as rows of characters, each row ended by a newline: "." for 0,
// "#" for 1 in a two-colour raster, the hexadecimal digit of the colour
// otherwise (colours above 15 show as "+").
inline std::string picture() {
  const GkRasterView raster = gk_inq_raster();
  std::string out;
  if (!raster.pixels) return "(no raster)\n";
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) {
      const int c = pixel_at(x, y);
      if (c == 0) out += '.';
      else if (raster.bits_per_pixel == 1) out += '#';
      else out += c > 15 ? '+' : "0123456789abcdef"[c];
    }
    out += '\n';
  }
  return out;
}

// Joins picture rows written one string a row.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

// The latched error number, cleared.
inline int take_error() {
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  return error;
}
