// The kernel's text operations: font loading, text attributes, the text
// cursor, drawing and measuring strings.
#include <algorithm>
#include <cmath>

#include "kernel/kernel_internal.h"

namespace {

TextState& text_state = kernel_state.text;

// Latches GK_ERR_PARAMETER and answers `fallback` for a value that is not
// finite or lies below `lo`.
double checked(int operation, double value, double lo, double fallback) {
  if (std::isfinite(value) && value >= lo) return value;
  kernel_latch_error(operation, GK_ERR_PARAMETER);
  return std::isfinite(value) ? lo : fallback;
}

struct DrawContext {
  double x = 0.0, y = 0.0;  // the cursor, current units
  int world = 0;            // y upward (world) or downward (device)
  int color = 1;
};

// A layout offset from the cursor (y upward) to continuous device
// coordinates; 0 when the position is not finite.
int place(const DrawContext& context, double dx, double dy, double* u, double* v) {
  double y = context.world ? context.y + dy : context.y - dy;
  return kernel_to_device(context.x + dx, y, u, v);
}

void draw_segment(const TextSegment& segment, void* data) {
  const auto& context = *static_cast<const DrawContext*>(data);
  double u0, v0, u1, v1;
  if (!place(context, segment.x1, segment.y1, &u0, &v0)) return;
  if (!place(context, segment.x2, segment.y2, &u1, &v1)) return;
  kernel_stroke_segment(DeviceSegment{u0, v0, u1, v1}, context.color);
}

}  // namespace

TextSize text_size_now() {
  return TextSize{text_state.height, text_state.width, text_state.spacing, text_state.angle,
                  kernel_state.aspect};
}

void gk_load_font(const char* file) {
  kernel_call_fault(GK_OP_LOAD_FONT);
  if (file == nullptr || *file == '\0') {
    kernel_latch_error(GK_OP_LOAD_FONT, GK_ERR_INVALID_FILENAME);
    return;
  }
  char path[KERNEL_PATH_SIZE];
  if (!platform_find_kernel_file(file, path, sizeof path)) {
    kernel_latch_error(GK_OP_LOAD_FONT, GK_ERR_FILE_NOT_FOUND);
    return;
  }
  StrokeFont font;
  int error = GK_ERR_NONE;
  if (!read_font_file(path, &font, &error)) {
    kernel_latch_error(GK_OP_LOAD_FONT, error);
    return;
  }
  text_state.font = std::move(font);
  text_state.has_font = 1;
}

void gk_set_text_size(double h, double w, double k) {
  text_state.height = checked(GK_OP_SET_TEXT_SIZE, h, 0.0, text_state.height);
  text_state.width = checked(GK_OP_SET_TEXT_SIZE, w, 0.0, text_state.width);
  text_state.spacing = checked(GK_OP_SET_TEXT_SIZE, k, -HUGE_VAL, text_state.spacing);
}

void gk_set_text_angle(double angle) {
  text_state.angle = checked(GK_OP_SET_TEXT_ANGLE, angle, -HUGE_VAL, text_state.angle);
}

void gk_set_text_color(int foreground, int background) {
  int top = kernel_state.max_color;
  text_state.foreground = kernel_clamp_parameter(GK_OP_SET_TEXT_COLOR, foreground, 0, top);
  text_state.background = kernel_clamp_parameter(GK_OP_SET_TEXT_COLOR, background, 0, top);
}

void gk_set_text_cursor(int height, int width, int color) {
  text_state.cursor_height = kernel_clamp_parameter(GK_OP_SET_TEXT_CURSOR, height, 0, 32767);
  text_state.cursor_width = kernel_clamp_parameter(GK_OP_SET_TEXT_CURSOR, width, 0, 32767);
  text_state.cursor_color =
      kernel_clamp_parameter(GK_OP_SET_TEXT_CURSOR, color, 0, kernel_state.max_color);
}

void gk_move_text_cursor(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    kernel_latch_error(GK_OP_MOVE_TEXT_CURSOR, GK_ERR_PARAMETER);
    return;
  }
  text_state.cursor_x = x;
  text_state.cursor_y = y;
}

void gk_text(const char* text) {
  if (text == nullptr || *text == '\0') return;
  if (!text_state.has_font) {
    kernel_latch_error(GK_OP_TEXT, GK_ERR_NOT_INITIALIZED);
    return;
  }
  // A cell of no height would collapse every glyph onto a dot at the cursor.
  if (text_state.height * kernel_state.aspect <= 0.0) return;
  DrawContext context;
  context.x = text_state.cursor_x;
  context.y = text_state.cursor_y;
  context.world = kernel_state.world_mode;
  // The colour was clamped when set; the depth may have shrunk since.
  context.color = std::min(text_state.foreground, kernel_state.max_color);
  const TextAdvance advance = text_layout(text_state.font, text_size_now(), text, TextSink{draw_segment, &context});
  text_state.cursor_x += advance.x;
  text_state.cursor_y += context.world ? advance.y : -advance.y;
}

void gk_inq_text_extent(const char* text, double* height, double* width, double* descent) {
  TextExtent extent =
      text_extent(text_state.has_font ? &text_state.font : nullptr, text_size_now(), text);
  if (height != nullptr) *height = extent.cell_height;
  if (width != nullptr) *width = extent.width;
  if (descent != nullptr) *descent = extent.descent;
}
