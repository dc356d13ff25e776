// kernel_style.cpp: colour, line style and pen width.

#include "kernel/kernel_internal.h"

// Sets the current colour, line style and pen width, and defines further line styles, all in
// kernel_state. A number out of range is brought to the nearest limit and latches an error, so
// drawing goes on with a usable value. Only a bad style number or a null pattern makes a
// definition fail outright.
void gk_set_color(int color) {
  kernel_trace_call(GK_OP_SET_COLOR, 1, color);
  kernel_state.color = kernel_clamp_parameter(GK_OP_SET_COLOR, color, 0, kernel_state.max_color);
}

void gk_set_line_style(int style) {
  kernel_trace_call(GK_OP_SET_LINE_STYLE, 1, style);
  kernel_state.style = kernel_clamp_parameter(GK_OP_SET_LINE_STYLE, style, 1, KERNEL_STYLES);
}

void gk_define_line_style(int style, const int16_t pattern[13]) {
  if (style < KERNEL_FIRST_DEFINED_STYLE || style > KERNEL_STYLES || !pattern) {
    kernel_latch_error(GK_OP_DEFINE_LINE_STYLE, GK_ERR_PARAMETER);
    return;
  }
  // Built aside, then stored whole. Pattern {2, 5, 10, 0, 4} gives runs of 10 and 4 pixels and a
  // period of 14.
  LineStyle defined;
  const int count = kernel_clamp_parameter(GK_OP_DEFINE_LINE_STYLE, pattern[0], 0, KERNEL_MAX_RUNS);
  for (int i = 0; i < count; ++i) {
    const int color = kernel_clamp_parameter(GK_OP_DEFINE_LINE_STYLE, pattern[1 + 2 * i], 0, 255);
    const int length = kernel_clamp_parameter(GK_OP_DEFINE_LINE_STYLE, pattern[2 + 2 * i], 0, 32767);
    // A run of no pixels never shows; dropping it keeps every run drawable.
    if (length == 0) continue;
    defined.runs[defined.run_count++] = StyleRun{color, length};
    defined.period += length;
  }
  kernel_state.styles[style] = defined;
}

void gk_set_line_width(int width) {
  kernel_state.width = kernel_clamp_parameter(GK_OP_SET_LINE_WIDTH, width, 1, KERNEL_MAX_WIDTH);
}
