// text_layout.h: where the strokes of a text string go, before any pixel.
//
// The size rule: gk_set_text_size(h, w, k) asks for a character cell
// h x A tall, A the aspect last given to gk_set_aspect. A font unit is then
// h x A / cellheight tall and w times that wide; k adds k cells' height of
// space after every character but the last. Everything here is in the
// caller's current units (world units in world mode, pixels in device
// mode), measured from the text cursor, the lower-left corner of the first
// cell, with y upward and the string running along the text angle.
#pragma once

#include "kernel/font_file.h"

// The text parameters the layout needs, in the caller's current units.
struct TextSize {
  double height = 1.0;   // h of gk_set_text_size
  double width = 1.0;    // w: width factor
  double spacing = 0.0;  // k: extra space between characters, in cell heights
  double angle = 0.0;    // radians, counter-clockwise
  double aspect = 1.0;   // A
};

struct TextExtent {
  double cell_height = 0.0;  // h x A
  double width = 0.0;        // advance of the whole string along the baseline
  double descent = 0.0;      // part of the cell below the baseline
};

// A stroke segment as offsets from the text cursor, y upward. A segment of
// zero length stands for a single dot.
struct TextSegment {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// The extent of `text` (NUL-terminated, any bytes) in `font`. Without a
// font the cell is still h x A tall, with no width and no descent.
TextExtent text_extent(const StrokeFont* font, const TextSize& size, const char* text);

// Where the layout hands its segments: emit(segment, context) for each.
struct TextSink {
  void (*emit)(const TextSegment& segment, void* context) = nullptr;
  void* context = nullptr;
};

// The offset of the cursor after a string, y upward.
struct TextAdvance {
  double x = 0.0, y = 0.0;
};

// Hands every stroke segment of `text` to `sink`, in order; characters
// without a glyph draw nothing and advance by their width. Returns the
// offset of the cursor after the string (the advance of every character and
// the spacing after each).
TextAdvance text_layout(const StrokeFont& font, const TextSize& size, const char* text, const TextSink& sink);
