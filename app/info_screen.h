// info_screen.h: the information box under the banner of the main menus:
// the drawing's title block, date, scale and file name beside the layout
// and printer settings.
//
// The box is twelve lines of code page 437 text, each 80 characters wide
// (the resolution line can be wider, see below).
#pragma once

#include <cstddef>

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
