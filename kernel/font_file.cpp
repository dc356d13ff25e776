// Loading and checking whole stroke font files.
#include "kernel/font_file.h"

#include <cstdio>
#include <memory>

#include "gfx/gfx.h"

namespace {

// The largest file the format can describe: the header and a stroke area
// whose size fits in 16 bits.
constexpr std::size_t FONT_FILE_MAX = FONT_HEADER_SIZE + 0xFFFF;

// Returns 0 so that a caller can store the code and fail in one statement. A null `error` just
// drops the code.
int refuse(int* error, int code) {
  if (error != nullptr) *error = code;
  return 0;
}

}  // namespace

// `font` is written only after the last glyph has passed, which is what keeps it unchanged on
// refusal.
int parse_font_file(const uint8_t* bytes, std::size_t size, StrokeFont* font, int* error) {
  if (bytes == nullptr || size < FONT_HEADER_SIZE) return refuse(error, GK_ERR_PREMATURE_EOF);
  FontHeader header;
  if (!read_font_header(bytes, size, &header)) return refuse(error, GK_ERR_WRONG_FILE_TYPE);
  std::size_t expected = FONT_HEADER_SIZE + header.stroke_size;
  if (size < expected) return refuse(error, GK_ERR_PREMATURE_EOF);
  if (size > expected) return refuse(error, GK_ERR_WRONG_FILE_TYPE);
  const uint8_t* area = bytes + FONT_HEADER_SIZE;
  for (int code = 0; code < FONT_CODES; ++code) {
    std::size_t offset = header.glyph_offset[code];
    // The marker is not an offset, so it has to be skipped before the range checks.
    if (offset == FONT_NO_GLYPH) continue;
    // The two count bytes must lie inside the area before they are read. With a stroke size of 10,
    // offset 8 passes but leaves room only for a count of 0, and offset 9 is refused.
    if (offset + 2 > header.stroke_size) return refuse(error, GK_ERR_WRONG_FILE_TYPE);
    std::size_t count = area[offset] | (area[offset + 1] << 8);
    if (offset + 2 + 2 * count > header.stroke_size) return refuse(error, GK_ERR_WRONG_FILE_TYPE);
  }
  font->header = header;
  font->strokes.assign(reinterpret_cast<const int8_t*>(area),
                       reinterpret_cast<const int8_t*>(area) + header.stroke_size);
  return 1;
}

// Parses into a scratch font that is dropped on return, so checking and loading can't disagree.
int check_font_file(const uint8_t* bytes, std::size_t size, int* error) {
  StrokeFont font;
  return parse_font_file(bytes, size, &font, error);
}

int read_font_file(const char* path, StrokeFont* font, int* error) {
  if (path == nullptr) return refuse(error, GK_ERR_FILE_NOT_FOUND);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return refuse(error, GK_ERR_FILE_NOT_FOUND);
  // One byte more than the largest font, so that an oversized file shows.
  std::vector<uint8_t> bytes(FONT_FILE_MAX + 1);
  std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file.get());
  // A short read is normal here, as the buffer exceeds any valid font; only the stream's error
  // flag tells a failed read from the end of the file.
  if (std::ferror(file.get())) return refuse(error, GK_ERR_FILE_NOT_FOUND);
  return parse_font_file(bytes.data(), size, font, error);
}

FontGlyph font_glyph(const StrokeFont& font, int code) {
  FontGlyph glyph;
  if (code < 0 || code >= FONT_CODES) return glyph;
  // Set before the glyph test, so that a code without strokes still moves the pen position on.
  glyph.advance = font.header.advance[code];
  std::size_t offset = font.header.glyph_offset[code];
  if (offset == FONT_NO_GLYPH || offset + 2 > font.strokes.size()) return glyph;
  const auto* area = reinterpret_cast<const uint8_t*>(font.strokes.data());
  glyph.count = area[offset] | (area[offset + 1] << 8);
  // Borrowed from `font`: the pointer dies when `strokes` is reassigned or destroyed. That the
  // points fit was established by parse_font_file, not here.
  glyph.points = font.strokes.data() + offset + 2;
  glyph.present = true;
  return glyph;
}
