// encode_pcl.cpp: a page as PCL 5 raster graphics: resolution, raster start
// at the page's origin, each row TIFF PackBits (mode 2) or delta row (mode 3),
// whichever is smaller, blank rows skipped by y offset, raster end, form
// feed. Pages of more than one bit print their ink in black.

#include <cstdio>
#include <cstring>

#include "kernel/kernel_print.h"

namespace {

constexpr uint8_t ESC = 27;
constexpr uint8_t FF = 12;

void put_text(Bytes* out, const char* text) {
  out->insert(out->end(), text, text + std::strlen(text));
}

// "ESC <group><value><letter>".
void put_command(Bytes* out, const char* group, long value, char letter) {
  char text[48];
  std::snprintf(text, sizeof text, "%c%s%ld%c", ESC, group, value, letter);
  put_text(out, text);
}

uint64_t load_word(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// TIFF PackBits: runs of three or more equal bytes repeat, the rest go
// literally, at most 128 bytes a control byte.
void pack_bits(const uint8_t* row, std::size_t n, Bytes* out) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    // Paper comes in long runs: measure them a word at a time.
    if (row[i] == 0)
      while (i + run + 8 <= n && run + 8 <= 128 && load_word(row + i + run) == 0) run += 8;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3 || (run == 2 && i + run == n)) {
      out->push_back(static_cast<uint8_t>(257 - run));
      out->push_back(row[i]);
      i += run;
      continue;
    }
    // A literal stretch up to the next run of three.
    std::size_t end = i;
    while (end < n && end - i < 128) {
      if (end + 2 < n && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
      ++end;
    }
    out->push_back(static_cast<uint8_t>(end - i - 1));
    out->insert(out->end(), row + i, row + end);
    i = end;
  }
}

// Delta row against the seed row: for each stretch of changed bytes (at most
// 8 a command) a command byte (count - 1 in the top 3 bits, offset from the
// end of the previous stretch in the low 5, 31 meaning more offset bytes
// follow, each 255 meaning yet another), then the bytes.
void delta_row(const uint8_t* row, const uint8_t* seed, std::size_t n, Bytes* out) {
  std::size_t position = 0;  // first byte after the last replaced one
  std::size_t i = 0;
  while (i < n) {
    // Most of a drawing's row repeats the row above: skip it a word at a time.
    if (i + 8 <= n && std::memcmp(row + i, seed + i, 8) == 0) {
      i += 8;
      continue;
    }
    if (row[i] == seed[i]) {
      ++i;
      continue;
    }
    std::size_t count = 1;
    while (i + count < n && count < 8 && row[i + count] != seed[i + count]) ++count;
    std::size_t offset = i - position;
    const std::size_t first = offset < 31 ? offset : 31;
    out->push_back(static_cast<uint8_t>(((count - 1) << 5) | first));
    if (first == 31) {
      offset -= 31;
      while (offset >= 255) {
        out->push_back(255);
        offset -= 255;
      }
      out->push_back(static_cast<uint8_t>(offset));
    }
    out->insert(out->end(), row + i, row + i + count);
    i += count;
    position = i;
  }
}

}  // namespace

int pcl_begin(Bytes* out) {
  const uint8_t reset[] = {ESC, 'E'};
  out->insert(out->end(), reset, reset + 2);
  return 1;
}

int pcl_end(Bytes* out) { return pcl_begin(out); }

int pcl_page(const PageImage& page, int form_feed, Bytes* out) {
  Bytes storage;
  std::size_t row_bytes = 0;
  const uint8_t* rows = ink_rows(page, &storage, &row_bytes);
  const std::size_t width_bytes = (static_cast<std::size_t>(page.width) + 7) / 8;
  // The last byte of a row may carry bits beyond the page's width.
  const uint8_t last_mask = static_cast<uint8_t>(0xFF << ((8 - page.width % 8) % 8));

  put_command(out, "&l", page.copies > 0 ? page.copies : 1, 'X');
  put_command(out, "&l", 0, 'O');
  put_command(out, "*t", page.dpi_x, 'R');
  put_command(out, "*r", page.width, 'S');
  put_command(out, "*p", 0, 'x');
  put_text(out, "0Y");
  put_command(out, "*r", 1, 'A');

  Bytes row(width_bytes, 0), seed(width_bytes, 0), packed, delta;
  int mode = -1;
  long blank = 0;
  for (int y = 0; y < page.height; ++y) {
    std::memcpy(row.data(), rows + static_cast<std::size_t>(y) * row_bytes, width_bytes);
    row[width_bytes - 1] &= last_mask;
    std::size_t used = width_bytes;
    while (used > 0 && row[used - 1] == 0) --used;
    if (used == 0) {
      ++blank;
      continue;
    }
    if (blank > 0) {
      // Moving down clears the seed row.
      put_command(out, "*b", blank, 'Y');
      std::memset(seed.data(), 0, width_bytes);
      blank = 0;
    }
    packed.clear();
    delta.clear();
    delta_row(row.data(), seed.data(), width_bytes, &delta);
    // PackBits needs two bytes at least for a row with ink.
    if (delta.size() > 2) pack_bits(row.data(), used, &packed);
    const int best = delta.size() <= 2 || delta.size() < packed.size() ? 3 : 2;
    const Bytes& data = best == 3 ? delta : packed;
    char text[48];
    if (best != mode)
      std::snprintf(text, sizeof text, "%c*b%dm%zuW", ESC, best, data.size());
    else
      std::snprintf(text, sizeof text, "%c*b%zuW", ESC, data.size());
    put_text(out, text);
    out->insert(out->end(), data.begin(), data.end());
    mode = best;
    seed.swap(row);
  }
  put_text(out, "\x1b*rB");
  if (form_feed) out->push_back(FF);
  return 1;
}
