// kernel_window.cpp: world and device coordinates, the viewport and the
// aspect.

#include <cmath>
#include <utility>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// floor(value) as an int, saturated; 0 for NaN.
int saturated_floor(double value) {
  if (!(value == value)) return 0;
  value = std::floor(value);
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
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
  k.scale_x = (k.range_x + 1.0) / (k.world_x2 - k.world_x1);
  k.scale_y = (k.range_y + 1.0) / (k.world_y2 - k.world_y1);
}

int kernel_to_device(double x, double y, double* u, double* v) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  if (!k.world_mode) {
    *u = pixel_centre(x);
    *v = pixel_centre(y);
    return 1;
  }
  *u = (x - k.world_x1) * k.scale_x;
  *v = (k.world_y2 - y) * k.scale_y;
  // Beyond this no difference of two positions can overflow.
  return std::fabs(*u) <= 1e200 && std::fabs(*v) <= 1e200;
}

void kernel_clamp_to_range(double* u, double* v) {
  if (k.world_mode) return;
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
  return std::fabs(*du) <= 1e200 && std::fabs(*dv) <= 1e200;
}

void gk_set_world(double x1, double y1, double x2, double y2) {
  k.world_mode = 1;
  const double sx = (k.range_x + 1.0) / (x2 - x1);
  const double sy = (k.range_y + 1.0) / (y2 - y1);
  // An empty, non-finite or vanishingly small window keeps the one before.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      !std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) {
    kernel_latch_error(GK_OP_SET_WORLD, GK_ERR_PARAMETER);
    return;
  }
  k.world_x1 = x1;
  k.world_y1 = y1;
  k.world_x2 = x2;
  k.world_y2 = y2;
  kernel_update_scales();
}

void gk_reset_world() { k.world_mode = 0; }

void gk_world_to_device(double x, double y, int* px, int* py) {
  const double u = (x - k.world_x1) * k.scale_x;
  const double v = (k.world_y2 - y) * k.scale_y;
  if (px) *px = saturated_floor(u);
  if (py) *py = saturated_floor(v);
}

void gk_device_to_world(int px, int py, double* x, double* y) {
  if (x) *x = k.world_x1 + (px + 0.5) / k.scale_x;
  if (y) *y = k.world_y2 - (py + 0.5) / k.scale_y;
}

void gk_set_viewport(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto clamp = [](int value, int hi) { return value < 0 ? 0 : value > hi ? hi : value; };
  k.viewport_x1 = clamp(x1, k.range_x);
  k.viewport_x2 = clamp(x2, k.range_x);
  k.viewport_y1 = clamp(y1, k.range_y);
  k.viewport_y2 = clamp(y2, k.range_y);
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
