// libFuzzer target from file to page: any bytes, saved as a drawing file,
// are loaded as the program loads a drawing and printed by the print
// engine through the kernel's strip raster and its netpbm encoder (to
// /dev/null) on a small page; once the drawing is cleared, the memory
// manager's count is what it was and no block is left.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "print/print.h"
#include "support/support.h"
#include "tests/util/fuzz_scratch.h"

namespace {

void ignore(const char*) {}

// A broken rule names its line on the error stream and ends the run.
#define CHECK(holds)                                                        \
  do {                                                                      \
    if (!(holds)) {                                                         \
      std::fprintf(stderr, "print_fuzz: line %d: %s\n", __LINE__, #holds); \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

constexpr const char* DRAWING_NAME = "fuzz.dwg";
constexpr const char* DRIVER =
    "type = printer driver\nname = Fuzz\nformat = pnm\noutput = /dev/null\ncolors = 8\n"
    "color 0 = 255 255 255\ncolor 1 = 0 0 0\ncolor 2 = 255 0 0\ncolor 3 = 0 160 0\n"
    "color 4 = 0 0 255\ncolor 5 = 0 200 200\ncolor 6 = 200 0 200\ncolor 7 = 230 200 0\n"
    "dpi 0 = 72 x 72\n";
// A page of 96 x 120 dots at 72 dpi in strips of 8 rows, in colour, with
// ticks; the memory left makes every page a few passes.
constexpr const char* SETTINGS[] = {
    "printer# = 19", "prn_name = fuzz.prn", "ncolors = 8", "vri = 0", "dpi_setting = 0",
    "xmax = 96", "ymax = 120", "xdpi = 72", "ydpi = 72", "strip_height = 8", "orientation = 0",
    "to_scale = 0", "view = -2", "xpages = 1", "ypages = 1", "grids = 1", "ticks = 3",
    "pen1 = 1 3", "pen2 = 2 1"};

// Makes a directory of this process's own the working and start directory,
// with the driver in it; the settings point at it.
int set_up() {
  fuzz_enter_scratch_directory("print-fuzz", {DRAWING_NAME, "fuzz.prn"});
  if (!fuzz_write_file("fuzz.prn", DRIVER, std::strlen(DRIVER))) std::abort();
  mem_init();
  remember_start_directory();
  msg_error_hook = ignore;
  msg_info_hook = ignore;
  msg_note_hook = ignore;
  batch_mode = 1;
  for (const char* line : SETTINGS) parse_config_line(line);
  set_viewdep_params();
  startup_init();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int ready = set_up();
  (void)ready;
  if (!fuzz_write_file(DRAWING_NAME, data, size)) return 0;

  // Every key wait reads the end of the input at once.
  console_script_input("", "");
  // The job's start-up names the cell and the views afresh, and the next
  // load clears them: the count is taken with them cleared.
  reset_drawing();
  mx_stack_reset();
  const int32_t counter = free_counter;
  const std::size_t live = mem_live_blocks();
  dot_file_load(DRAWING_NAME);
  print_job();
  reset_drawing();
  mx_stack_reset();
  CHECK(free_counter == counter);
  CHECK(mem_live_blocks() == live);
  console_script_end();
  return 0;
}
