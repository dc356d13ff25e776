// The start-up sequence of the program and its exit codes.
#include "app/app.h"
#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "print/print.h"
#include "support/support.h"

namespace {

// The program has nothing it could give back when memory runs out.
int recover_nothing(uint16_t) {
  return 0;
}

void install_hooks() {
  msg_error_hook = show_error_hook;
  msg_fatal_hook = show_error_hook;
  msg_info_hook = show_text_hook;
  msg_note_hook = show_text_hook;
  msg_progress_hook = show_progress_hook;
  mem_recover_hook = recover_nothing;
  info_screen_hook = show_info_screen;
}

}  // namespace

int run_program(int argc, char** argv) {
  console_start();
  install_hooks();
  if (!mem_init()) return 1;
  // Until a drawing is loaded the information box shows the start time.
  get_date_time(&title_block.date);
  flush_keyboard();
  remember_start_directory();
  if (!parse_command_line(argc, argv, &drawing_arg, &config_arg)) return 0;

  if (debug_mode) console_write("reading config file...\n");
  if (!read_config(config_arg) && batch_mode) return 1;
  if (view_option != -3) view = view_option;
  if (orientation_option != -1) prt.orientation = orientation_option;
  set_viewdep_params();
  startup_init();
  // Its result is not needed: a drawing that did not load leaves nothing to
  // print, and the load has reported why.
  if (drawing_arg != nullptr) dot_file_load(drawing_arg);

  // A batch print that did not print every page (no drawing, a view that
  // is not valid, a cancel, a kernel or printer error) ends with 1, so that
  // scripts can tell.
  int exit_code = 0;
  if (batch_mode && drawing_arg != nullptr) {
    if (!print_job()) exit_code = 1;
  } else {
    main_menu_loop();
  }
  shutdown_graphics();
  return exit_code;
}
