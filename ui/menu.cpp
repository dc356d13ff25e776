// The menu kit: rendering, selection, the banner line, the cursor.
#include "ui/ui.h"

#include <cctype>

#include "platform/platform.h"
#include "support/support.h"

void reset_ui() {
  ui_state = UiState{};
}

namespace {

// The mark before an entry's key: "*" for the selected entry.
char mark_of(const menu_record* menu, int entry) {
  return entry == menu->selected ? '*' : ' ';
}

void show_entry_line(const menu_record* menu, int entry) {
  console_printf("   %c %c - %s\n", mark_of(menu, entry), menu->keys[entry], menu->labels[entry]);
}

}  // namespace

void show_banner() {
  int32_t memory = mem_free_bytes();
  date_time now;
  get_date_time(&now);
  clear_screen();
  if (debug_mode) console_printf("memory = %ld\n", static_cast<long>(memory));
  char time_text[16];
  format_time(time_text, &now);
  // Exactly 80 characters: 22 for the time, 37 for the title, 10 for the
  // version and 11 for the memory. The newline stands in for the wrap of an
  // 80-column console, which not every terminal does.
  console_printf("%-22s VNTDOT: The VantelCAD Dot Plotter   %s%10dK\n", time_text, " Ver 3.01 ",
                 static_cast<int>(memory / 1024));
}

void show_banner_and_info() {
  show_banner();
  if (info_screen_hook != nullptr) info_screen_hook();
}

void show_menu(const menu_record* menu) {
  if (menu->banner_only) {
    show_banner();
  } else {
    show_banner_and_info();
  }
  console_printf("\n%s\n\n", menu->title);
  if (menu->count <= 15) {
    for (int entry = 0; entry < menu->count; ++entry) show_entry_line(menu, entry);
    return;
  }
  // Two columns, left to right and then down; the right entry starts at
  // column 40 (9 characters before a label, and the label padded to 31).
  for (int row = 0; row < menu->count / 2; ++row) {
    int left = 2 * row;
    console_printf("   %c %c - %-31s", mark_of(menu, left), menu->keys[left], menu->labels[left]);
    show_entry_line(menu, left + 1);
  }
  if (menu->count % 2 != 0) show_entry_line(menu, menu->count - 1);
}

int enter_selection(menu_record* menu) {
  show_menu(menu);
  console_write("\nEnter selection : ");
  int result = -1;
  for (;;) {
    int key = console_read_key();
    if (key == KEY_ENTER) {
      if (menu->selected == -1) continue;
      result = menu->selected;
      break;
    }
    if (key == KEY_ESCAPE) {
      result = -1;
      break;
    }
    if (key == KEY_EXTENDED) {
      console_read_key();
      continue;
    }
    int upper = std::toupper(key);
    for (int entry = 0; entry < menu->count && result == -1; ++entry) {
      if (static_cast<unsigned char>(menu->keys[entry]) == upper) {
        menu->selected = static_cast<int16_t>(entry);
        result = entry;
      }
    }
    if (result != -1) break;
  }
  if (result == -1) {
    console_write("\n");
  } else {
    console_printf("%c\n", menu->keys[result]);
  }
  return result;
}

void erase_char() {
  console_write("\b \b");
}

void set_cursor(int row, int column) {
  console_move_cursor(row, column);
}
