// band_decode.cpp: the band stream read line by line.
#include "tests/e2e/band_decode.h"

#include <cstdint>

namespace {

constexpr uint8_t ESC = 27, FS = 28, DC2 = 18, CR = 13, LF = 10, FF = 12, NUL = 0;
constexpr int BAND_ROWS = 24;

// Holds a reference, so the string must outlive the reader.
struct Reader {
  const std::string& bytes;
  std::size_t at = 0;
  bool more() const { return at < bytes.size(); }
  // Past the end this gives -1, which equals no byte value, so callers can look ahead without
  // checking the length first.
  int peek(std::size_t ahead = 0) const {
    return at + ahead < bytes.size() ? static_cast<uint8_t>(bytes[at + ahead]) : -1;
  }
  // The cursor moves only when the whole sequence matches; a failed try leaves it in place for the
  // next alternative.
  bool take(std::initializer_list<int> expected) {
    std::size_t i = 0;
    for (int b : expected) {
      if (peek(i++) != b) return false;
    }
    at += expected.size();
    return true;
  }
};

// Rows are added on demand as blank lines; the caller keeps column below columns.
void ink(BandPage* page, int row, int column, int columns) {
  while (static_cast<int>(page->size()) <= row) page->push_back(std::string(columns, '.'));
  (*page)[row][column] = '#';
}

}  // namespace

// Returns 1 on success; on failure returns 0 with the reason in why, and pages keeps those
// finished before the error.
int decode_band_output(const std::string& bytes, int columns, std::vector<BandPage>* pages,
                       std::string* why) {
  Reader in{bytes};
  pages->clear();
  BandPage page;
  int base = 0;  // the page row where the next strip starts
  auto fail = [&](const std::string& reason) {
    *why = reason + " at byte " + std::to_string(in.at);
    return 0;
  };
  while (in.more()) {
    // Start sequence: the kind of line and the interleave.
    int lead = 0, interleave = 0, bytes_per_column = 0;
    if (in.take({ESC, '3', 1, CR})) {
      lead = ESC, interleave = 3, bytes_per_column = 1;
    } else if (in.take({FS, '3', 1, CR})) {
      lead = FS, interleave = 2, bytes_per_column = 3;
    } else if (in.take({FS, '3', 48, CR})) {
      lead = FS, interleave = 1, bytes_per_column = 3;
    } else {
      return fail("no start sequence");
    }
    // Adjacent pins land this many rows apart, and the lines in between fill the gaps.
    const int pin_step = lead == ESC ? 3 : interleave;
    const int band_advance = lead == ESC ? BAND_ROWS : BAND_ROWS * interleave;
    // Line feeds after every interleave-th line, besides the line's own.
    const int band_feeds = lead == ESC ? BAND_ROWS - 3 + 1 : interleave > 1 ? BAND_ROWS * interleave - interleave + 1 : 0;
    int row = 0;
    for (;;) {
      if (in.take({DC2, CR, ESC, '2', CR})) break;
      if (in.peek() == LF) {
        ++in.at;  // an empty line
      } else if (in.peek() == lead && in.peek(1) == 'Z') {
        // Column count, low byte first: 64 then 1 means 320.
        const int n = in.peek(2) + 256 * in.peek(3);
        if (in.peek(3) < 0 || n > columns) return fail("line of " + std::to_string(n) + " columns");
        const std::size_t data = in.at + 4;
        const std::size_t size = static_cast<std::size_t>(n) * bytes_per_column;
        // The length test must come first, as it keeps both index reads inside the string.
        if (data + size + 2 > bytes.size() || bytes[data + size] != NUL || bytes[data + size + 1] != LF) {
          return fail("line not ended by NUL LF");
        }
        for (int c = 0; c < n; ++c) {
          for (int part = 0; part < bytes_per_column; ++part) {
            const uint8_t byte = static_cast<uint8_t>(bytes[data + c * bytes_per_column + part]);
            for (int pin = 0; pin < 8; ++pin) {
              if (byte & (0x80 >> pin)) {
                // With interleave 2, row 1, part 1 and pin 3 give 1 + 16 + 6 = row 23 of the
                // strip.
                ink(&page, base + row + part * 8 * pin_step + pin * pin_step, c, columns);
              }
            }
          }
        }
        in.at = data + size + 2;
      } else {
        return fail("neither a line nor the end sequence");
      }
      row += 1;
      // Three ESC lines take rows 0, 1 and 2; row is then 3, and adding 21 starts the next band at
      // 24. Empty lines count too.
      if (row % interleave == 0) {
        row += band_advance - interleave;
        for (int k = 0; k < band_feeds; ++k) {
          if (!in.take({LF})) return fail("band advance short of line feeds");
        }
      }
    }
    base += row;
    // Without a form feed the next strip continues the same page from base.
    if (in.take({FF, CR})) {
      // Pads trailing blank rows, which ink never created, up to the height advanced.
      page.resize(static_cast<std::size_t>(base), std::string(columns, '.'));
      pages->push_back(page);
      page.clear();
      base = 0;
    }
  }
  // A strip of blank lines leaves page empty but base above 0, so both are tested.
  if (!page.empty() || base != 0) return fail("a page without its form feed");
  return 1;
}
