// Small stroke fonts for tests, built in memory and written to files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/fonts/font_table.h"
#include "gfx/gfx_font.h"

namespace font_test {

// The generated font files, by font number.
constexpr std::array<const char*, FONT_TABLE_SIZE> FONT_FILES = [] {
  std::array<const char*, FONT_TABLE_SIZE> files{};
  for (int n = 0; n < FONT_TABLE_SIZE; ++n) files[n] = FONT_TABLE[n].file;
  return files;
}();

struct TestGlyph {
  int code = 0;
  int advance = 0;
  // Points in font units (x right from the cell's left edge, y up from its
  // bottom); {FONT_PEN_UP, 0} lifts the pen.
  std::vector<std::pair<int, int>> points;
};

// The bytes of a font with cell height k, descent d and the given glyphs.
inline std::vector<uint8_t> build_font(int k, int d, std::initializer_list<TestGlyph> glyphs) {
  FontHeader header;
  header.cell_height = static_cast<int16_t>(k);
  header.descent = static_cast<int16_t>(d);
  for (uint16_t& offset : header.glyph_offset) offset = FONT_NO_GLYPH;
  std::vector<uint8_t> area;
  for (const TestGlyph& glyph : glyphs) {
    header.glyph_offset[glyph.code] = static_cast<uint16_t>(area.size());
    header.advance[glyph.code] = static_cast<uint8_t>(glyph.advance);
    area.push_back(static_cast<uint8_t>(glyph.points.size()));
    area.push_back(0);
    for (auto [x, y] : glyph.points) {
      area.push_back(static_cast<uint8_t>(static_cast<int8_t>(x)));
      area.push_back(static_cast<uint8_t>(static_cast<int8_t>(y)));
    }
  }
  header.stroke_size = static_cast<uint16_t>(area.size());
  // Sized once and filled in place: g++ 12 warns wrongly of an empty read
  // when a growing insert is inlined here under link-time optimisation.
  std::vector<uint8_t> bytes(FONT_HEADER_SIZE + area.size());
  write_font_header(header, bytes.data());
  std::copy(area.begin(), area.end(), bytes.begin() + FONT_HEADER_SIZE);
  return bytes;
}

// Writes the bytes to `name` in the working directory; the file name.
inline std::string write_font(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return "";
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return name;
}

// Reads a whole file; empty when it cannot be read.
inline std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::fclose(file);
  return bytes;
}

}  // namespace font_test
