// kernel_window.cpp: world and device coordinates, the viewport and the
// aspect.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// floor(value) - offset as an int, saturated; 0 for NaN.
int saturated_floor(double value, int offset) {
  if (!(value == value)) return 0;
  value = std::floor(value);
  if (value >= 4294967296.0) return 2147483647;
  if (value <= -4294967296.0) return -2147483647 - 1;
  const int64_t pixel = static_cast<int64_t>(value) - offset;
  return static_cast<int>(std::clamp<int64_t>(pixel, -2147483647 - 1, 2147483647));
}

// The centre of the pixel nearest to a device-mode position, kept within
// the coordinate limit.
double pixel_centre(double value) {
  value = std::floor(value + 0.5);
  if (value < -KERNEL_COORDINATE_LIMIT) value = -KERNEL_COORDINATE_LIMIT;
  if (value > KERNEL_COORDINATE_LIMIT) value = KERNEL_COORDINATE_LIMIT;
  return value + 0.5;
}

double clamp_centre(double value, int hi) {
  if (value < 0.5) return 0.5;
  if (value > hi + 0.5) return hi + 0.5;
  return std::floor(value) + 0.5;
}

}  // namespace

void kernel_update_scales() {
  const double width = k.page_width > 0 ? k.page_width : k.range_x + 1.0;
  const double height = k.page_height > 0 ? k.page_height : k.range_y + 1.0;
  k.scale_x = width / (k.world_x2 - k.world_x1);
  k.scale_y = height / (k.world_y2 - k.world_y1);
}

int kernel_device_position(double x, double y, double* u, double* v) {
  if (!kernel_both_finite(x, y)) return 0;
  *u = pixel_centre(x);
  *v = pixel_centre(y);
  return 1;
}

void kernel_clamp_device_position(double* u, double* v) {
  *u = clamp_centre(*u, k.range_x);
  *v = clamp_centre(*v, k.range_y);
}

int kernel_step_to_device(double dx, double dy, double* du, double* dv) {
  if (!k.world_mode) {
    *du = dx;
    *dv = dy;
  } else {
    *du = dx * k.scale_x;
    *dv = -dy * k.scale_y;
  }
  return std::isfinite(*du) && std::isfinite(*dv);
}

namespace {

constexpr int LARGEST_PAGE = 1 << 30;  // pixels across or down

// Enters world mode with the window (x1, y1)-(x2, y2) onto a page of
// width x height pixels (0: the device range) whose pixel (column, row) is
// raster pixel (0, 0). A window that cannot be mapped latches
// GK_ERR_PARAMETER for `operation` and changes nothing.
void enter_world(int operation, const GkWorldBand& band) {
  const double width = band.page_width > 0 ? band.page_width : k.range_x + 1.0;
  const double height = band.page_height > 0 ? band.page_height : k.range_y + 1.0;
  const double sx = width / (band.x2 - band.x1);
  const double sy = height / (band.y2 - band.y1);
  // An empty, non-finite or vanishingly small window is refused.
  if (!std::isfinite(band.x1) || !std::isfinite(band.y1) || !std::isfinite(band.x2) ||
      !std::isfinite(band.y2) || !std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) {
    kernel_latch_error(operation, GK_ERR_PARAMETER);
    return;
  }
  k.world_mode = 1;
  k.world_x1 = band.x1;
  k.world_y1 = band.y1;
  k.world_x2 = band.x2;
  k.world_y2 = band.y2;
  k.page_width = band.page_width;
  k.page_height = band.page_height;
  k.band_column = band.first_column;
  k.band_row = band.first_row;
  kernel_update_scales();
  kernel_update_clip();
}

}  // namespace

void gk_set_world(double x1, double y1, double x2, double y2) {
  GkWorldBand band;
  band.x1 = x1;
  band.y1 = y1;
  band.x2 = x2;
  band.y2 = y2;
  enter_world(GK_OP_SET_WORLD, band);
}

void gk_set_world_band(const GkWorldBand& band) {
  if (band.page_width < 1 || band.page_width > LARGEST_PAGE || band.page_height < 1 ||
      band.page_height > LARGEST_PAGE || band.first_column < 0 || band.first_column > band.page_width ||
      band.first_row < 0 || band.first_row > band.page_height) {
    kernel_latch_error(GK_OP_SET_WORLD, GK_ERR_PARAMETER);
    return;
  }
  enter_world(GK_OP_SET_WORLD, band);
}

void gk_reset_world() {
  k.world_mode = 0;
  kernel_update_clip();
}

void gk_world_to_device(double x, double y, int* px, int* py) {
  const double u = (x - k.world_x1) * k.scale_x;
  const double v = (k.world_y2 - y) * k.scale_y;
  // The page pixel first, then the band's offset in whole pixels.
  if (px) *px = saturated_floor(u, k.band_column);
  if (py) *py = saturated_floor(v, k.band_row);
}

void gk_device_to_world(int px, int py, double* x, double* y) {
  if (x) *x = k.world_x1 + (static_cast<double>(px) + k.band_column + 0.5) / k.scale_x;
  if (y) *y = k.world_y2 - (static_cast<double>(py) + k.band_row + 0.5) / k.scale_y;
}

void gk_set_viewport(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Kept as given: the clipping rectangle is its part within the raster,
  // empty when it lies wholly outside.
  k.viewport_x1 = x1;
  k.viewport_x2 = x2;
  k.viewport_y1 = y1;
  k.viewport_y2 = y2;
  kernel_update_clip();
}

void gk_set_aspect(double aspect) {
  if (!std::isfinite(aspect) || aspect <= 0.0) {
    kernel_latch_error(GK_OP_SET_ASPECT, GK_ERR_PARAMETER);
    return;
  }
  k.aspect = aspect;
}

void gk_inq_aspect(double* aspect) {
  if (aspect) *aspect = k.aspect;
}
