// The main menu, its handler table and its loop.
#include "app/app.h"
#ifdef VNTDOT_HAVE_INFO_SCREEN
#include "config/config.h"
#endif
#include "platform/platform.h"
#include "support/support.h"

namespace {

// FIXME: the entries whose commands have not landed yet do nothing: "Load
// drawing" (enter_file_name, drawing/), "Print drawing" (print_job),
// "Modify layout" (layout_menu, config/config.h) and "Select printer"
// (select_printer, config/config.h). Wiring one is a one-line change of the
// table below (and its header).
int command_not_ready() {
  return 0;
}

constexpr const char* main_menu_labels[MAIN_MENU_ENTRIES] = {
    "Load drawing", "Print drawing", "Modify layout", "Select printer", "Directory search", "End session",
};

}  // namespace

menu_record main_menu = {MAIN_MENU_ENTRIES, -1, main_menu_labels, "LPMSDE", "VNTDOT OPTIONS:", 0};

const MenuHandler main_menu_handlers[MAIN_MENU_ENTRIES] = {
    command_not_ready,  // L  Load drawing: enter_file_name
    command_not_ready,  // P  Print drawing: print_job
#ifdef VNTDOT_HAVE_INFO_SCREEN
    layout_menu,        // M  Modify layout
    select_printer,     // S  Select printer
#else
    command_not_ready,  // M  Modify layout: layout_menu
    command_not_ready,  // S  Select printer: select_printer
#endif
    directory_search,   // D  Directory search
    end_session,        // E  End session
};

int end_session() {
  quit_requested = 1;
  return 1;
}

void main_menu_loop() {
  while (!quit_requested) {
    int choice = enter_selection(&main_menu);
    if (choice >= 0) {
      main_menu_handlers[choice]();
      // The next showing marks nothing, so Enter alone chooses nothing.
      main_menu.selected = -1;
    }
    // A closed input ends the session as "End session" does.
    if (console_input_ended()) break;
  }
  flush_keyboard();
}
