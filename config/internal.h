// internal.h: helpers shared by the files of config/ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Replaces prn_name by an owned copy of `name`; 0 (prn_name kept) when
// memory ran out.
int set_prn_name(const char* name);

// Start values of the printer and layout files' own state (palette, menu
// selections, view_fallback).
void reset_printer_state();
void reset_layout_state();

// The first character at or after p that is not a blank.
const char* skip_blanks(const char* p);
// Copies the word at p (at most size - 1 characters, size > 0) and returns
// the position after it; an empty word when p is at the end.
const char* take_word(const char* p, char* word, std::size_t size);

// Key and word prompts over the platform's console.
// Reads keys without echo until one is in `accepted` (lower case; keys are
// compared in lower case) and returns it; 0 when the input ended first.
int con_read_choice(const char* accepted);
// y or n (either case) as a lower-case letter; n when the input ended.
int con_read_yes_no();
// Reads one word of at most `size` - 1 characters, with echo; an empty
// word at the end of the input.
void con_read_word(char* word, std::size_t size);
