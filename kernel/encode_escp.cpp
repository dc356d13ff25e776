// encode_escp.cpp: a page as ESC/P bit-image graphics. The head height
// follows the vertical resolution: 8 pins 1/72 inch apart (9-pin printers,
// paper moved in 1/216 inch) or 24 pins 1/180 inch apart (24-pin printers,
// moved in 1/360 inch). Rows finer than the pin pitch are printed in
// interleaved passes; line spacing is set in exact paper units; blank bands
// advance the paper without data. Colours map onto the ribbon's colours,
// each printed in its own pass over the band.

#include <cstring>

#include "kernel/kernel_print.h"

namespace {

constexpr uint8_t ESC = 27;
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t FF = 12;

// The head and the paper unit a resolution prints with.
struct Head {
  int pins = 0;        // 8 or 24
  int unit = 0;        // paper steps per inch: 216 or 360
  int row_pitch = 0;   // steps between printed rows
  int interleave = 0;  // passes per band
  int mode = -1;       // the ESC * graphics mode of the horizontal resolution
};

struct Mode {
  int dpi;
  int mode;
};
constexpr Mode EIGHT_PIN_MODES[] = {{60, 0}, {120, 1}, {240, 3}, {80, 4}, {72, 5}, {90, 6}};
constexpr Mode TWENTY_FOUR_PIN_MODES[] = {{60, 32}, {120, 33}, {90, 38}, {180, 39}, {360, 40}};
static_assert(sizeof EIGHT_PIN_MODES / sizeof EIGHT_PIN_MODES[0] == 6);
static_assert(sizeof TWENTY_FOUR_PIN_MODES / sizeof TWENTY_FOUR_PIN_MODES[0] == 5);

// Pins 1/72 inch apart are 3 steps of 1/216; 1/180 inch apart, 2 of 1/360.
Head head_for(int dpi_x, int dpi_y) {
  Head head;
  if (dpi_y >= 180 && 360 % dpi_y == 0) {
    head.pins = 24;
    head.unit = 360;
    head.row_pitch = 360 / dpi_y;
    head.interleave = 2 / head.row_pitch;
    for (const Mode& m : TWENTY_FOUR_PIN_MODES)
      if (m.dpi == dpi_x) head.mode = m.mode;
    return head;
  }
  // 9-pin printers: 72 rows an inch, or 216 in three passes (a 206 dpi
  // setting is printed at 216).
  const int pitch = (216 + dpi_y / 2) / dpi_y;
  if (pitch != 1 && pitch != 3) return head;
  head.pins = 8;
  head.unit = 216;
  head.row_pitch = pitch;
  head.interleave = 3 / pitch;
  for (const Mode& m : EIGHT_PIN_MODES)
    if (m.dpi == dpi_x) head.mode = m.mode;
  return head;
}

// The ribbon colours of ESC r, and the colour each stands for.
constexpr uint8_t RIBBON[7][3] = {{0, 0, 0},     {255, 0, 255}, {0, 255, 255}, {128, 0, 255},
                                  {255, 255, 0}, {255, 0, 0},   {0, 255, 0}};
constexpr int RIBBON_COLOURS = 7;

int nearest_ribbon(const uint8_t* c) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < RIBBON_COLOURS; ++i) {
    long distance = 0;
    for (int k = 0; k < 3; ++k) {
      const long d = static_cast<long>(c[k]) - RIBBON[i][k];
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// One colour of the page as one-bit rows, 1 = that colour.
struct Plane {
  const uint8_t* rows = nullptr;
  std::size_t row_bytes = 0;
  int colour = 0;  // ESC r colour
};

// Column bytes of one pass of `pins` rows: rows first, first + step, ...;
// rows at or below `height` are blank. Bytes per column: pins / 8, top pins
// first. Answers the number of columns up to the last one with ink.
int build_columns(const Plane& plane, int width, int height, int pins, int first, int step,
                  uint8_t* columns) {
  const int groups = pins / 8;
  const std::size_t width_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  int last = -1;
  for (int g = 0; g < groups; ++g) {
    const uint8_t* row[8];
    static const uint8_t blank[1] = {0};
    int any_row = 0;
    for (int k = 0; k < 8; ++k) {
      const int y = first + (g * 8 + k) * step;
      row[k] = y < height ? plane.rows + static_cast<std::size_t>(y) * plane.row_bytes : nullptr;
      any_row |= row[k] != nullptr;
    }
    for (std::size_t b = 0; b < width_bytes; ++b) {
      uint64_t x = 0;
      if (any_row)
        for (int k = 0; k < 8; ++k) x = (x << 8) | (row[k] ? row[k][b] : blank[0]);
      if (x) x = transpose8(x);
      for (int j = 0; j < 8; ++j) {
        const int c = static_cast<int>(b * 8) + j;
        if (c >= width) break;
        const uint8_t v = static_cast<uint8_t>(x >> (56 - 8 * j));
        columns[static_cast<std::size_t>(c) * groups + g] = v;
        if (v && c > last) last = c;
      }
    }
  }
  return last + 1;
}

// Moves the paper by `steps` of the head's unit: spacing set, then line feeds.
void advance(const Head& head, long steps, Bytes* out) {
  while (steps > 0) {
    const int n = steps > 255 ? 255 : static_cast<int>(steps);
    const uint8_t spacing = head.pins == 8 ? '3' : '+';
    const uint8_t bytes[] = {ESC, spacing, static_cast<uint8_t>(n), LF};
    out->insert(out->end(), bytes, bytes + sizeof bytes);
    steps -= n;
  }
}

}  // namespace

int escp_supports(int dpi_x, int dpi_y) { return head_for(dpi_x, dpi_y).mode >= 0; }

int escp_begin(Bytes* out) {
  const uint8_t reset[] = {ESC, '@'};
  out->insert(out->end(), reset, reset + 2);
  return 1;
}

int escp_page(const PageImage& page, int form_feed, Bytes* out) {
  const Head head = head_for(page.dpi_x, page.dpi_y);
  if (head.mode < 0) return 0;
  // The planes: ink in black for a page whose inks all print black, else
  // one plane per ribbon colour used.
  const int bits = page.bits_per_pixel;
  int ribbon[256];
  int used[RIBBON_COLOURS] = {};
  int coloured = 0;
  for (int i = 0; i < (1 << bits); ++i) {
    ribbon[i] = page_ink(page, i) ? nearest_ribbon(page.rgb[i]) : -1;
    if (ribbon[i] >= 0) used[ribbon[i]] = 1;
    if (ribbon[i] > 0) coloured = 1;
  }
  Bytes black_storage;
  Bytes colour_storage[RIBBON_COLOURS];
  Plane planes[RIBBON_COLOURS];
  int plane_count = 0;
  if (!coloured) {
    Plane& plane = planes[plane_count++];
    plane.rows = ink_rows(page, &black_storage, &plane.row_bytes);
  } else {
    const std::size_t row_bytes = (static_cast<std::size_t>(page.width) + 7) / 8;
    for (int c = 0; c < RIBBON_COLOURS; ++c) {
      if (!used[c]) continue;
      colour_storage[c].assign(row_bytes * page.height, 0);
      Plane& plane = planes[plane_count++];
      plane.rows = colour_storage[c].data();
      plane.row_bytes = row_bytes;
      plane.colour = c;
    }
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const int r = ribbon[page_pixel(page.pixels, page.row_bytes, bits, x, y)];
        if (r >= 0)
          colour_storage[r][static_cast<std::size_t>(y) * row_bytes + x / 8] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
      }
  }

  const int groups = head.pins / 8;
  const int band_rows = head.pins * head.interleave;
  const long band_steps = static_cast<long>(band_rows) * head.row_pitch;
  Bytes columns(static_cast<std::size_t>(page.width) * groups);
  const std::size_t page_start = out->size();
  long owed = 0;  // paper steps not yet moved
  for (int band = 0; band < page.height; band += band_rows) {
    long moved = 0;
    for (int pass = 0; pass < head.interleave; ++pass) {
      for (int p = 0; p < plane_count; ++p) {
        const int n = build_columns(planes[p], page.width, page.height, head.pins, band + pass,
                                    head.interleave, columns.data());
        if (n == 0) continue;
        advance(head, owed, out);
        owed = 0;
        if (coloured) {
          const uint8_t select[] = {ESC, 'r', static_cast<uint8_t>(planes[p].colour)};
          out->insert(out->end(), select, select + 3);
        }
        const uint8_t graphics[] = {ESC, '*', static_cast<uint8_t>(head.mode),
                                    static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)};
        out->insert(out->end(), graphics, graphics + 5);
        out->insert(out->end(), columns.begin(), columns.begin() + static_cast<long>(n) * groups);
        out->push_back(CR);
      }
      if (pass + 1 < head.interleave) {
        owed += head.row_pitch;
        moved += head.row_pitch;
      }
    }
    owed += band_steps - moved;
  }
  if (coloured) {
    const uint8_t black[] = {ESC, 'r', 0};
    out->insert(out->end(), black, black + 3);
  }
  if (form_feed) {
    out->push_back(FF);
  } else {
    // The next page goes on right below this one's last row.
    const int bands = (page.height + band_rows - 1) / band_rows;
    advance(head, owed - static_cast<long>(bands * band_rows - page.height) * head.row_pitch, out);
  }
  // Copies repeat the page.
  const Bytes once(out->begin() + static_cast<long>(page_start), out->end());
  for (int copy = 1; copy < page.copies; ++copy) out->insert(out->end(), once.begin(), once.end());
  return 1;
}
