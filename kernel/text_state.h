// text_state.h: the kernel's stroke text state: the loaded font, the text
// size, angle and colours, and the text cursor.
#pragma once

#include "kernel/font_file.h"
#include "kernel/text_layout.h"

// Part of the kernel's state record (KernelState::text); gk_reset puts it
// back to these values: no font, unit size, angle 0, colours 1 on 0, cursor
// at the origin.
struct TextState {
  StrokeFont font;
  int has_font = 0;

  // gk_set_text_size and gk_set_text_angle, in the units current when drawn.
  double height = 1.0;
  double width = 1.0;
  double spacing = 0.0;
  double angle = 0.0;

  int foreground = 1;
  int background = 0;

  // gk_set_text_cursor: the shape of a visible cursor; stroke text never
  // paints it, but the values are kept.
  int cursor_height = 1;
  int cursor_width = 1;
  int cursor_color = 0;

  // The lower-left corner of the next cell, in the units current when set.
  double cursor_x = 0.0;
  double cursor_y = 0.0;
};

// The size record the layout works from, with the kernel's aspect.
TextSize text_size_now();
