// ui.h: the console menu kit: the menu record, its one- and two-column
// rendering, the selection input, the banner line, directory search.
//
// The kit sits over support/ and platform/ and below the settings (the
// printer and layout menus use it); the information box it shows under the
// banner belongs to the program driver and is reached through
// info_screen_hook.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct menu_record {
  int16_t count = 0;           // number of entries
  int16_t selected = -1;       // entry marked "*" and taken by Enter; -1 none
  const char* const* labels = nullptr;  // count entry texts
  const char* keys = nullptr;  // count key letters, upper case
  const char* title = nullptr; // printed above the entries
  int16_t banner_only = 0;     // 1: banner line alone; 0: banner and info box
};

// Prints the information box at the cursor; installed by the program driver.
using InfoScreenHook = void (*)();

// The run-time state of ui/ (a menu's own selection stays in its record).
struct UiState {
  InfoScreenHook info_screen_hook = nullptr;  // null: the banner alone
};
inline UiState ui_state;
inline InfoScreenHook& info_screen_hook = ui_state.info_screen_hook;

// No information-screen hook installed.
void reset_ui();

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

// Shows the menu and returns the chosen entry (also stored in selected), or
// -1 for Escape.
int enter_selection(menu_record* menu);
void show_menu(const menu_record* menu);
void show_banner();
void show_banner_and_info();
void erase_char();
void set_cursor(int row, int column);
int directory_search();
