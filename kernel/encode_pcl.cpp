// encode_pcl.cpp: a page as PCL 5 raster graphics: resolution, raster start
// at the page's origin, each row TIFF PackBits (mode 2) or delta row (mode 3),
// whichever is smaller, blank rows skipped by y offset, raster end, form
// feed. A page whose inks are all black prints one plane; one with coloured
// inks prints three (cyan, magenta, yellow, as colour raster printers take
// them), each colour where its component is dark.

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

// The cyan, magenta and yellow of a colour (bits 4, 2, 1): each where its
// component is dark; 0 for paper, and a dark grey prints black.
int cmy_of(const PageImage& page, int index) {
  if (!page_ink(page, index)) return 0;
  const uint8_t* c = page.rgb[index];
  const int v = (c[0] < 128 ? 4 : 0) | (c[1] < 128 ? 2 : 0) | (c[2] < 128 ? 1 : 0);
  return v ? v : 7;
}

int pcl_page(const PageImage& page, int form_feed, Bytes* out) {
  // One plane of ink, or three (cyan, magenta, yellow) when an ink has a
  // colour.
  const int bits = page.bits_per_pixel;
  int cmy[256] = {};
  int coloured = 0;
  for (int i = 0; i < (1 << bits); ++i) {
    cmy[i] = cmy_of(page, i);
    if (cmy[i] != 0 && cmy[i] != 7) coloured = 1;
  }
  const std::size_t width_bytes = (static_cast<std::size_t>(page.width) + 7) / 8;
  Bytes storage[3];
  const uint8_t* planes[3] = {};
  std::size_t plane_row_bytes[3] = {};
  const int plane_count = coloured ? 3 : 1;
  if (!coloured) {
    planes[0] = ink_rows(page, &storage[0], &plane_row_bytes[0]);
  } else {
    for (int p = 0; p < 3; ++p) {
      storage[p].assign(width_bytes * page.height, 0);
      planes[p] = storage[p].data();
      plane_row_bytes[p] = width_bytes;
    }
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const int v = cmy[page_pixel(page.pixels, page.row_bytes, bits, x, y)];
        const std::size_t at = static_cast<std::size_t>(y) * width_bytes + x / 8;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        for (int p = 0; p < 3; ++p)
          if (v & (4 >> p)) storage[p][at] |= bit;
      }
  }
  // The last byte of a row may carry bits beyond the page's width.
  const uint8_t last_mask = static_cast<uint8_t>(0xFF << ((8 - page.width % 8) % 8));

  put_command(out, "&l", page.copies > 0 ? page.copies : 1, 'X');
  put_command(out, "&l", 0, 'O');
  put_command(out, "*t", page.dpi_x, 'R');
  put_command(out, "*r", page.width, 'S');
  if (coloured) put_command(out, "*r", -3, 'U');
  put_command(out, "*p", 0, 'x');
  put_text(out, "0Y");
  put_command(out, "*r", 1, 'A');

  Bytes row[3], seed[3], packed, delta;
  for (int p = 0; p < plane_count; ++p) row[p].assign(width_bytes, 0), seed[p].assign(width_bytes, 0);
  std::size_t used[3] = {};
  int mode = -1;
  long blank = 0;
  for (int y = 0; y < page.height; ++y) {
    int any = 0;
    for (int p = 0; p < plane_count; ++p) {
      std::memcpy(row[p].data(), planes[p] + static_cast<std::size_t>(y) * plane_row_bytes[p],
                  width_bytes);
      row[p][width_bytes - 1] &= last_mask;
      used[p] = width_bytes;
      while (used[p] > 0 && row[p][used[p] - 1] == 0) --used[p];
      any |= used[p] > 0;
    }
    if (!any) {
      ++blank;
      continue;
    }
    if (blank > 0) {
      // Moving down clears the seed rows.
      put_command(out, "*b", blank, 'Y');
      for (int p = 0; p < plane_count; ++p) std::memset(seed[p].data(), 0, width_bytes);
      blank = 0;
    }
    for (int p = 0; p < plane_count; ++p) {
      packed.clear();
      delta.clear();
      delta_row(row[p].data(), seed[p].data(), width_bytes, &delta);
      // PackBits needs two bytes at least for a row with ink.
      if (delta.size() > 2) pack_bits(row[p].data(), used[p], &packed);
      const int best = delta.size() <= 2 || delta.size() < packed.size() ? 3 : 2;
      const Bytes& data = best == 3 ? delta : packed;
      // Every plane but the last of a row ends in V.
      const char letter = p + 1 < plane_count ? 'V' : 'W';
      char text[48];
      if (best != mode)
        std::snprintf(text, sizeof text, "%c*b%dm%zu%c", ESC, best, data.size(), letter);
      else
        std::snprintf(text, sizeof text, "%c*b%zu%c", ESC, data.size(), letter);
      put_text(out, text);
      out->insert(out->end(), data.begin(), data.end());
      mode = best;
      seed[p].swap(row[p]);
    }
  }
  put_text(out, "\x1b*rB");
  if (form_feed) out->push_back(FF);
  return 1;
}
