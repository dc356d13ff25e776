// kernel_raster.cpp: the raster: its range and depth, the program's strip
// block or the kernel's own page, erasing, and the span and pixel writers
// every primitive ends in.
//
// Layout: rows top to bottom, ceil(width x bits / 8) bytes a row, the
// leftmost pixel in the most significant bits of its byte.

#include <cstring>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

std::size_t row_bytes_for(int width, int bits) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
}

void bind_view(uint8_t* pixels) {
  k.raster.pixels = pixels;
  k.raster.width = k.range_x + 1;
  k.raster.height = k.range_y + 1;
  k.raster.bits_per_pixel = k.bits_per_pixel;
  k.raster.row_bytes = row_bytes_for(k.raster.width, k.bits_per_pixel);
}

void unbind_view() {
  k.raster = GkRasterView{};
  kernel_update_clip();
}

// The strip raster in the program's block, when the block holds the range.
int bind_block() {
  if (!k.block || k.block_size < kernel_raster_bytes()) {
    unbind_view();
    return 0;
  }
  bind_view(k.block);
  kernel_update_clip();
  return 1;
}

// True when the kernel's page already has the current geometry.
int page_matches() {
  return k.raster.pixels && k.raster.width == k.range_x + 1 && k.raster.height == k.range_y + 1 &&
         k.raster.bits_per_pixel == k.bits_per_pixel;
}

// After a change of range or depth: the strip device binds the program's
// block again (none when it no longer holds the page); a kernel page of
// another geometry is released until initgraphics binds a new one.
void rebind_for_geometry() {
  if (k.device.backing == RasterBacking::program) {
    bind_block();
  } else if (!page_matches()) {
    kernel_release_raster();
  }
  kernel_update_clip();
}

}  // namespace

std::size_t kernel_raster_bytes() {
  return row_bytes_for(k.range_x + 1, k.bits_per_pixel) * static_cast<std::size_t>(k.range_y + 1);
}

void kernel_release_raster() {
  if (k.page_file.bytes) platform_unmap_scratch(&k.page_file);
  k.page_file = MappedScratch{};
  platform_unmap_buffer(k.page_memory, k.page_memory_size);
  k.page_memory = nullptr;
  k.page_memory_size = 0;
  unbind_view();
}

int kernel_bind_raster(int erase) {
  if (k.device.backing == RasterBacking::program) {
    if (!bind_block()) return 0;
  } else {
    if (!page_matches()) {
      kernel_release_raster();
      std::size_t bytes = kernel_raster_bytes();
      if (k.device.backing == RasterBacking::file) {
        if (!platform_map_scratch(&k.page_file, bytes)) return 0;
        bind_view(k.page_file.bytes);
        erase = 1;
      } else {
        // New pages are zero: erased already.
        k.page_memory = static_cast<uint8_t*>(platform_map_buffer(bytes));
        if (!k.page_memory) return 0;
        k.page_memory_size = bytes;
        bind_view(k.page_memory);
        erase = 0;
      }
    }
    kernel_update_clip();
  }
  if (erase) std::memset(k.raster.pixels, 0, k.raster.row_bytes * static_cast<std::size_t>(k.raster.height));
  return 1;
}

void kernel_update_clip() {
  k.origin_x = k.world_mode ? k.band_column : 0;
  k.origin_y = k.world_mode ? k.band_row : 0;
  int x1 = k.viewport_x1 < 0 ? 0 : k.viewport_x1;
  int y1 = k.viewport_y1 < 0 ? 0 : k.viewport_y1;
  int x2 = k.viewport_x2 < k.raster.width - 1 ? k.viewport_x2 : k.raster.width - 1;
  int y2 = k.viewport_y2 < k.raster.height - 1 ? k.viewport_y2 : k.raster.height - 1;
  if (!k.raster.pixels || x1 > x2 || y1 > y2) {
    x1 = y1 = 0;
    x2 = y2 = -1;
  }
  k.clip_x1 = x1 + k.origin_x;
  k.clip_y1 = y1 + k.origin_y;
  k.clip_x2 = x2 + k.origin_x;
  k.clip_y2 = y2 + k.origin_y;
}

uint8_t kernel_fill_byte(int color, int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1: return color & 1 ? 0xFF : 0x00;
    case 2: return static_cast<uint8_t>((color & 3) * 0x55);
    case 4: return static_cast<uint8_t>((color & 15) * 0x11);
    default: return static_cast<uint8_t>(color);
  }
}

void kernel_fill_span(int y, int x1, int x2, int color) {
  const int bits = k.raster.bits_per_pixel;
  kernel_fill_row(kernel_raster_row(y), bits, x1 - k.origin_x, x2 - k.origin_x, kernel_fill_byte(color, bits));
}


// ---------------------------------------------------------------------------
// Raster operations
// ---------------------------------------------------------------------------

void gk_set_drange(int x, int y) {
  kernel_call_fault(GK_OP_SET_DRANGE);
  x = kernel_clamp_parameter(GK_OP_SET_DRANGE, x, 0, KERNEL_MAX_RANGE);
  y = kernel_clamp_parameter(GK_OP_SET_DRANGE, y, 0, KERNEL_MAX_RANGE);
  // A device with its own page size keeps it.
  if (k.device.page.width > 0 || k.device.mode_count > 0) return;
  k.range_x = x;
  k.range_y = y;
  k.viewport_x1 = k.viewport_y1 = 0;
  k.viewport_x2 = x;
  k.viewport_y2 = y;
  kernel_update_scales();
  rebind_for_geometry();
}

void gk_inq_drange(int* x, int* y) {
  if (x) *x = k.range_x;
  if (y) *y = k.range_y;
}

void gk_set_max_color(int max_color) {
  kernel_call_fault(GK_OP_SET_MAX_COLOR);
  int bits = 8;
  if (max_color <= 1) bits = 1;
  else if (max_color <= 3) bits = 2;
  else if (max_color <= 15) bits = 4;
  const int exact = (1 << bits) - 1;
  if (max_color != exact) kernel_latch_error(GK_OP_SET_MAX_COLOR, GK_ERR_PARAMETER);
  if (k.device.colors > 0) return;  // the device's own depth stays
  k.max_color = exact;
  k.bits_per_pixel = bits;
  if (k.color > exact) k.color = exact;
  rebind_for_geometry();
}

void gk_set_raster_segment(void* block, std::size_t size) {
  kernel_call_fault(GK_OP_SET_RASTER_SEGMENT);
  // A device with a page of its own draws elsewhere; the block is only held.
  const bool strip = k.device.backing == RasterBacking::program;
  if (!block || (strip && size < kernel_raster_bytes())) {
    kernel_latch_error(GK_OP_SET_RASTER_SEGMENT, GK_ERR_PARAMETER);
    k.block = nullptr;
    k.block_size = 0;
    if (strip) unbind_view();
    return;
  }
  k.block = static_cast<uint8_t*>(block);
  k.block_size = size;
  if (strip) bind_block();
}

void gk_erase() {
  kernel_call_fault(GK_OP_ERASE);
  if (!k.raster.pixels) {
    kernel_latch_error(GK_OP_ERASE, GK_ERR_NOT_INITIALIZED);
    return;
  }
  // The plain form: kernel_fill_span over every row. One memset covers the
  // padding bits at the row ends as well, which no reader looks at.
  std::memset(k.raster.pixels, kernel_fill_byte(k.color, k.raster.bits_per_pixel),
              k.raster.row_bytes * static_cast<std::size_t>(k.raster.height));
}

GkRasterView gk_inq_raster() { return k.raster; }
