// startup.cpp: start-up initialisation of the kernel and the drawing, the
// device view parameters, the kernel aspect, shutdown and the stroke fonts.
#include <cstdio>

#include "config/config.h"
#include "config/internal.h"
#include "drawing/drawing.h"
#include "geom/geom.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "support/support.h"

// Styles 1..3 are the kernel's own; 4..9 are defined from the patterns.
int16_t line_style_map[LINE_TYPE_COUNT] = {1, 7, 4, 5, 6, 3, 8, 9};
// The first word of a row counts the pairs after it: 4 in row 3 is followed by 8 words. Rows 0 and
// 5 stay empty because they map to styles 1 and 3.
int16_t dash_pattern[LINE_TYPE_COUNT][DASH_PATTERN_WORDS] = {
    {0},
    {2, 1, 4, 0, 4},
    {2, 1, 8, 0, 2},
    {4, 1, 24, 0, 2, 1, 4, 0, 2},
    {6, 1, 16, 0, 2, 1, 4, 0, 2, 1, 4, 0, 2},
    {0},
    {6, 1, 12, 0, 2, 1, 1, 0, 2, 1, 1, 0, 2},
    {6, 1, 12, 0, 2, 1, 12, 0, 2, 1, 1, 0, 2},
};

namespace {

// Replaces an owned name by a fresh copy of `text`; null when memory ran out
// (the allocator has reported it).
void rename_owned(const char** slot, const char* text) {
  if (*slot != nullptr) mem_free(const_cast<char*>(*slot));
  *slot = mem_copy_string(text);
}

void init_cell() {
  if (debug_mode) console_printf("in init_cell...\n");
  // Goes through a local because the address of a char* does not convert to const char**.
  const char* name = cell.name;
  rename_owned(&name, "First");
  cell.name = const_cast<char*>(name);
}

void init_view_names() {
  if (debug_mode) console_printf("in init_view_names...\n");
  // Entries 0 and 1 are constant texts, never released.
  view_names[0] = " Default view";
  view_names[1] = " Extent view";
  for (int i = 0; i < VIEW_COUNT; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, " View #%2d", i);
    // View 0 lands in entry 2 and view 15 in entry 17. An entry must be null or an owned block
    // here, since its old text is freed.
    rename_owned(&view_names[i + 2], text);
  }
  view_names[VIEW_NAME_COUNT - 1] = nullptr;
}

}  // namespace

void reset_startup() {
  config_state.startup = StartupState{};
}

void init_kernel() {
  if (debug_mode) console_printf("init kernel...\n");
  for (int i = 0; i < LINE_TYPE_COUNT; ++i) {
    // Line type 1 maps to style 7, so style 7 gets pattern row 1.
    if (line_style_map[i] > 3) gk_define_line_style(line_style_map[i], dash_pattern[i]);
  }
}

void init_misc() {
  if (debug_mode) console_printf("init misc...\n");
  init_cell();
  init_view_names();
  mx_stack_reset();
  if (debug_mode) push_any_key();
}

void startup_init() {
  init_kernel();
  init_misc();
}

void shutdown_graphics() {
  gk_device_option(1);
  gk_close_graphics();
}

void set_viewdep_params() {
  if (debug_mode) console_printf("setting viewdep params\n");
  // The cast keeps the fraction that integer division would drop. xmax, xdpi and xpages are
  // divisors here and must not be zero.
  prt.page_aspect = static_cast<double>(prt.ymax) / prt.xmax;
  prt.dot_aspect = static_cast<double>(prt.ydpi) / prt.xdpi;
  bool landscape = prt.orientation == 1;
  viewdep.width = landscape ? prt.ymax : prt.xmax;
  viewdep.height = landscape ? prt.xmax : prt.ymax;
  viewdep.xdpi = landscape ? prt.ydpi : prt.xdpi;
  viewdep.ydpi = landscape ? prt.xdpi : prt.ydpi;
  // With xmax 1000, ymax 800, one xpage and two ypages, portrait gives 0.8 * 2 = 1.6 and landscape
  // 1.25 * 2 = 2.5.
  viewdep.area_aspect = (landscape ? 1.0 / prt.page_aspect : prt.page_aspect) *
                        (static_cast<double>(prt.ypages) / prt.xpages);
  viewdep.pixel_aspect = landscape ? 1.0 / prt.dot_aspect : prt.dot_aspect;
  // Comes last because it reads the pixel_aspect just stored.
  set_aspect();
}

// Leaves aspect_applied alone, so the next apply_aspect_once may send the same value again.
void set_aspect() {
  if (debug_mode) console_printf("setting aspect, aspect = %f\n", viewdep.pixel_aspect);
  kernel_aspect = static_cast<float>(viewdep.pixel_aspect);
  gk_set_aspect(kernel_aspect);
}

// Sends the stored kernel_aspect at most once until clear_aspect_applied rearms it.
void apply_aspect_once() {
  if (aspect_applied == 0) {
    gk_set_aspect(kernel_aspect);
    aspect_applied = 1;
  }
}

void clear_aspect_applied() { aspect_applied = 0; }

// Returns 0 for a number out of range or a file not found, with loaded_font unchanged. A 1 means
// the file was found and the load requested; the kernel is given the table's file name, not the
// path in `found`.
int load_font(int n) {
  if (debug_mode) console_printf("loading font...\n");
  if (n < 0 || n >= FONT_COUNT) return 0;
  char found[PATH_BUFFER_SIZE];
  if (!platform_find_kernel_file(font_files[n], found, sizeof found)) return 0;
  loaded_font = static_cast<int16_t>(n);
  gk_load_font(font_files[n]);
  return 1;
}
