// internal.h: helpers shared by the files of config/ only.
#pragma once

#include <cstdint>

// Replaces prn_name by an owned copy of `name`; 0 (prn_name kept) when
// memory ran out.
int set_prn_name(const char* name);

// Start values of the printer and layout files' own state (palette, menu
// selections, view_fallback).
void reset_printer_state();
void reset_layout_state();

// Console helpers over the platform's console: formatted output to standard
// output, one key without echo, one word with echo.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int con_read_key();
// Reads one word of at most `size` - 1 characters; an empty word at end of
// input.
void con_read_word(char* word, std::size_t size);
