// font_file.h: a whole stroke font in memory, checked from end to end, and
// the glyph lookup the text operations draw from. The file layout is in
// gfx/gfx_font.h.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/gfx_font.h"

struct StrokeFont {
  FontHeader header;
  std::vector<int8_t> strokes;  // the stroke area: glyph records of (x, y) pairs
};

// One glyph's points, pointing into StrokeFont::strokes: `count` pairs of
// (x, y) in font units, a pair with x == FONT_PEN_UP lifting the pen.
struct FontGlyph {
  const int8_t* points = nullptr;
  int count = 0;
  int advance = 0;
  bool present = false;  // false: no glyph for the code (it still advances)
};

// Checks and takes a whole font file: the header (read_font_header), a size
// of exactly 402 + the stroke size, and every glyph record lying inside the
// stroke area. A file that fails any check is refused whole and `font` is
// left as it was. On refusal `error` (when given) receives the kernel error
// number: GK_ERR_PREMATURE_EOF for a file cut short, GK_ERR_WRONG_FILE_TYPE
// for anything else.
int parse_font_file(const uint8_t* bytes, std::size_t size, StrokeFont* font, int* error);

// Reads the file at `path` and parses it; a file that cannot be opened or
// read gives GK_ERR_FILE_NOT_FOUND.
int read_font_file(const char* path, StrokeFont* font, int* error);

// The glyph of `code`; codes outside 0..127 have none and no advance.
FontGlyph font_glyph(const StrokeFont& font, int code);
