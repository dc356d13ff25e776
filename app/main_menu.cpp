// The main menu, its handler table and its loop.
#include "app/app.h"
#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "print/print.h"
#include "support/support.h"

namespace {

// The most characters enter_file_name takes of a typed name, with the
// terminator.
constexpr std::size_t TYPED_NAME_SIZE = 100;

int print_drawing() {
  return print_job();
}

int load_drawing() {
  enter_file_name();
  return 1;
}

constexpr const char* main_menu_labels[MAIN_MENU_ENTRIES] = {
    "Load drawing", "Print drawing", "Modify layout", "Select printer", "Directory search", "End session",
};

}  // namespace

menu_record main_menu = {MAIN_MENU_ENTRIES, -1, main_menu_labels, "LPMSDE", "VNTDOT OPTIONS:", 0};

const MenuHandler main_menu_handlers[MAIN_MENU_ENTRIES] = {
    load_drawing,       // L  Load drawing
    print_drawing,      // P  Print drawing
    layout_menu,        // M  Modify layout
    select_printer,     // S  Select printer
    directory_search,   // D  Directory search
    end_session,        // E  End session
};

void enter_file_name() {
  console_write("Enter file name - ");
  char line[TYPED_NAME_SIZE] = {};
  console_read_line(line, sizeof line);
  // Its result is not needed: a failed load has reported why.
  if (line[0] != '\0') dot_file_load(line);
}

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
