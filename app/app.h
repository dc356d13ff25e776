// app.h: the program driver: the command line, the main menu and its loop,
// the information screen and the start-up sequence.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Run state of the driver (the run flags debug_mode, dry_run and batch_mode
// live in support/)
// ---------------------------------------------------------------------------

struct AppState {
  int16_t quit_requested = 0;       // 1 ends the main menu loop
  int16_t view_option = -3;         // -3 not given, -2 default, -1 extent, 0..15
  int16_t orientation_option = -1;  // -1 not given, 0 portrait, 1 landscape
  // Point into the argument strings; null when not given.
  char* drawing_arg = nullptr;
  char* config_arg = nullptr;  // lower-cased in place
};
inline AppState app_state;
inline int16_t& quit_requested = app_state.quit_requested;
inline int16_t& view_option = app_state.view_option;
inline int16_t& orientation_option = app_state.orientation_option;
inline char*& drawing_arg = app_state.drawing_arg;
inline char*& config_arg = app_state.config_arg;

// Puts every run flag, the driver's state and the main menu's selection back
// to their start values.
void reset_app_state();

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

// Scans every argument after the program name, setting the run flags as it
// goes; each rejection is printed with show_text and scanning goes on. 1 when
// every argument was accepted.
int parse_command_line(int argc, char** argv, char** drawing, char** config);

// ---------------------------------------------------------------------------
// Main menu
// ---------------------------------------------------------------------------

using MenuHandler = int (*)();

constexpr int MAIN_MENU_ENTRIES = 6;
extern menu_record main_menu;
extern const MenuHandler main_menu_handlers[MAIN_MENU_ENTRIES];

// Shows the main menu and runs the chosen commands until "End session" or
// the end of the input.
void main_menu_loop();
int end_session();
// "Load drawing": asks for a file name and loads the drawing it names; an
// empty line loads nothing.
void enter_file_name();

// ---------------------------------------------------------------------------
// Information screen: the box under the banner of the main menus, with the
// drawing's title block, date, scale and file name beside the layout and
// printer settings. It is twelve lines of code page 437 text, each 80
// characters wide (the resolution line can be wider, see below).
// ---------------------------------------------------------------------------

constexpr int INFO_LINE_COUNT = 12;
// Room for one line: 80 characters, a resolution of up to five digits each
// way, and the terminator.
constexpr std::size_t INFO_LINE_SIZE = 96;

// Formats the twelve lines of the box from the current drawing and settings.
void format_info_screen(char lines[INFO_LINE_COUNT][INFO_LINE_SIZE]);

// The scale text for a drawing ratio: "48 D : 1 A", "1 D : 4 A"; a ratio
// that is 0, negative or not a finite number has no scale to show.
void format_scale_text(char* out, std::size_t out_size, double ratio);

// Prints the box at the cursor, each line followed by a newline.
void show_info_screen();

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// The whole program; its result is the exit code.
int run_program(int argc, char** argv);
