// kernel_device.cpp: raster devices: loading a *.dev file, the device
// attributes, initialising and closing the raster.

#include <cstring>

#include "kernel/kernel_internal.h"
#include "kernel/kernel_values.h"

namespace {

KernelState& k = kernel_state;

int device_entry(void* context, const char* key, const char* value, int /*line*/) {
  RasterDevice& device = *static_cast<RasterDevice*>(context);
  int index = 0;
  if (std::strcmp(key, "name") == 0) return copy_value(device.name, sizeof device.name, value);
  if (std::strcmp(key, "raster") == 0) {
    if (std::strcmp(value, "program") == 0) device.backing = RasterBacking::program;
    else if (std::strcmp(value, "file") == 0) device.backing = RasterBacking::file;
    else if (std::strcmp(value, "memory") == 0) device.backing = RasterBacking::memory;
    else return 0;
    return 1;
  }
  if (std::strcmp(key, "page") == 0)
    return parse_pair(value, 1, KERNEL_MAX_RANGE + 1, &device.page.width, &device.page.height);
  if (std::strcmp(key, "colors") == 0) {
    if (!parse_int(value, 2, 256, &device.colors)) return 0;
    return device.colors == 2 || device.colors == 4 || device.colors == 16 || device.colors == 256;
  }
  if (parse_indexed_key(key, "mode", 0, KERNEL_DEVICE_MODES - 1, &index)) {
    // Modes are numbered from 0 without gaps.
    if (index != device.mode_count) return 0;
    PageSize& mode = device.modes[device.mode_count++];
    return parse_pair(value, 1, KERNEL_MAX_RANGE + 1, &mode.width, &mode.height);
  }
  return 0;
}

// The range and depth a device with its own page imposes.
void apply_device_geometry() {
  const RasterDevice& device = k.device;
  const PageSize* page = nullptr;
  if (device.mode_count > 0) {
    int mode = k.graphics_mode;
    if (mode < 0 || mode >= device.mode_count) mode = 0;
    page = &device.modes[mode];
  } else if (device.page.width > 0) {
    page = &device.page;
  }
  if (page) {
    k.range_x = page->width - 1;
    k.range_y = page->height - 1;
    k.viewport_x1 = k.viewport_y1 = 0;
    k.viewport_x2 = k.range_x;
    k.viewport_y2 = k.range_y;
  }
  if (device.colors > 0) {
    k.max_color = device.colors - 1;
    k.bits_per_pixel = device.colors == 2 ? 1 : device.colors == 4 ? 2 : device.colors == 16 ? 4 : 8;
    if (k.color > k.max_color) k.color = k.max_color;
  }
  kernel_update_scales();
}

}  // namespace

void gk_set_device(const char* file) {
  kernel_call_fault(GK_OP_SET_DEVICE);
  RasterDevice device;
  if (!load_driver_file(GK_OP_SET_DEVICE, file, "raster device", device_entry, &device)) return;
  // A page device needs a whole page; one that names both is ambiguous.
  if (device.page.width > 0 && device.mode_count > 0) {
    kernel_latch_error(GK_OP_SET_DEVICE, GK_ERR_WRONG_FILE_TYPE);
    return;
  }
  device.loaded = 1;
  kernel_release_raster();
  // A block handed over before belongs to an earlier print job and may have
  // been freed since; the program gives the new device its memory after
  // choosing it.
  k.block = nullptr;
  k.block_size = 0;
  k.device = device;
  k.initialised = 0;
  k.graphics_mode = 0;
  apply_device_geometry();
}

void setmattr(const int16_t mattr[9]) {
  kernel_call_fault(GK_OP_SETMATTR);
  if (!mattr) {
    kernel_latch_error(GK_OP_SETMATTR, GK_ERR_PARAMETER);
    return;
  }
  std::memcpy(k.mattr, mattr, sizeof k.mattr);
}

void initgraphics(int mode) {
  kernel_call_fault(GK_OP_INITGRAPHICS);
  if (k.device.mode_count > 0)
    mode = kernel_clamp_parameter(GK_OP_INITGRAPHICS, mode, 0, k.device.mode_count - 1);
  k.graphics_mode = mode;
  apply_device_geometry();
  k.initialised = 0;
  k.world_mode = 0;
  k.point_u = k.point_v = 0.5;
  k.point_valid = 1;
  k.path_open = 0;
  k.phase = 0.0;
  if (!kernel_bind_raster(1)) {
    if (k.device.backing == RasterBacking::program)
      kernel_latch_error(GK_OP_INITGRAPHICS, k.block ? GK_ERR_PARAMETER : GK_ERR_NOT_INITIALIZED);
    else
      kernel_latch_error(GK_OP_INITGRAPHICS, GK_ERR_VIEWPORT_TOO_LARGE);
    return;
  }
  k.initialised = 1;
}

void gk_close_graphics() {
  kernel_call_fault(GK_OP_CLOSE_GRAPHICS);
  kernel_end_print_job(GK_OP_CLOSE_GRAPHICS);
  kernel_release_raster();
  // The program's block may be freed after this; the kernel forgets it.
  k.block = nullptr;
  k.block_size = 0;
  k.initialised = 0;
}

void gk_device_option(int option) {
  // Option 1 (given once at exit) ends the device's work; 0 is its default.
  if (option != 0 && option != 1) {
    kernel_latch_error(GK_OP_DEVICE_OPTION, GK_ERR_NOT_IMPLEMENTED);
    return;
  }
  k.device_option = option;
  if (option == 1) kernel_end_print_job(GK_OP_DEVICE_OPTION);
}
