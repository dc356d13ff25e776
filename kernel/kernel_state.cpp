// kernel_state.cpp: the kernel's state record, its reset and the error latch.

#include "kernel/kernel_internal.h"

KernelState kernel_state;

namespace {

// The built-in styles: 2 dotted, 3 short dash. Their dashes take the current
// colour (-1); their gaps paint the paper, colour 0.
constexpr StyleRun DOTTED[] = {{-1, 1}, {0, 2}};
constexpr StyleRun SHORT_DASH[] = {{-1, 6}, {0, 3}};
static_assert(sizeof DOTTED / sizeof DOTTED[0] == 2);
static_assert(sizeof SHORT_DASH / sizeof SHORT_DASH[0] == 2);

template <int Count>
void set_builtin_style(LineStyle* style, const StyleRun (&runs)[Count]) {
  static_assert(Count <= KERNEL_MAX_RUNS);
  style->run_count = Count;
  style->period = 0;
  for (int i = 0; i < Count; ++i) {
    style->runs[i] = runs[i];
    style->period += runs[i].length;
  }
}

void set_builtin_styles() {
  set_builtin_style(&kernel_state.styles[2], DOTTED);
  set_builtin_style(&kernel_state.styles[3], SHORT_DASH);
}

}  // namespace

void kernel_latch_error(int operation, int error) {
  kernel_state.error = error;
  kernel_state.error_operation = operation;
}

int kernel_clamp_parameter(int operation, int value, int lo, int hi) {
  if (value < lo) {
    kernel_latch_error(operation, GK_ERR_PARAMETER);
    return lo;
  }
  if (value > hi) {
    kernel_latch_error(operation, GK_ERR_PARAMETER);
    return hi;
  }
  return value;
}

void gk_inq_error(int* function, int* error) {
  if (function) *function = kernel_state.error_operation;
  if (error) *error = kernel_state.error;
  kernel_state.error = GK_ERR_NONE;
  kernel_state.error_operation = GK_OP_NONE;
}

void gk_set_call_trace(GkCallTrace trace) { kernel_state.call_trace = trace; }

GkCallTrace gk_inq_call_trace() { return kernel_state.call_trace; }

void gk_set_call_fault(GkCallFault fault) { kernel_state.call_fault = fault; }

void gk_reset() {
  kernel_end_print_job(GK_OP_NONE);
  kernel_release_raster();
  kernel_state = KernelState{};
  set_builtin_styles();
  kernel_update_scales();
  kernel_update_clip();
}

namespace {

// The kernel starts in its reset state without anyone calling gk_reset.
struct StartState {
  StartState() { set_builtin_styles(); }
} start_state;

}  // namespace
