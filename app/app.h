// app.h: the program driver: the command line, the main menu and its loop,
// and the start-up sequence.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstdint>

#include "app/menu.h"

// ---------------------------------------------------------------------------
// Run state of the driver (the run flags debug_mode, dry_run and batch_mode
// live in support/)
// ---------------------------------------------------------------------------

extern int16_t quit_requested;      // 1 ends the main menu loop
extern int16_t view_option;         // -3 not given, -2 default, -1 extent, 0..15
extern int16_t orientation_option;  // -1 not given, 0 portrait, 1 landscape
// Point into the argument strings; null when not given.
extern char* drawing_arg;
extern char* config_arg;  // lower-cased in place

// Puts every run flag and driver global back to its start value.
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

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// The whole program; its result is the exit code.
int run_program(int argc, char** argv);
