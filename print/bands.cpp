// bands.cpp: direct band output of printers 12 and 18: the raster of a pass
// packed into printer lines of 8 or 24 pins and sent as raw bytes to the
// current driver's output, with the Escape key polled after every line.

#include <cstring>
#include <vector>

#include "config/config.h"
#include "platform/platform.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"

namespace {

constexpr uint8_t ESC = 27, FS = 28, DC2 = 18, CR = 13, LF = 10, FF = 12, NUL = 0;
constexpr int BAND_ROWS = 24;
constexpr std::size_t FS_LINE_LIMIT = 15000;
constexpr uint8_t LINE_FEEDS[BAND_ROWS] = {LF, LF, LF, LF, LF, LF, LF, LF, LF, LF, LF, LF,
                                           LF, LF, LF, LF, LF, LF, LF, LF, LF, LF, LF, LF};

// The colour of raster pixel (x, y); 0 outside the raster.
int pixel_at(const GkRasterView& raster, int x, int y) {
  if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) return 0;
  const int bits = raster.bits_per_pixel;
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const uint8_t byte = raster.pixels[static_cast<std::size_t>(y) * raster.row_bytes + bit / 8];
  const int shift = 8 - bits - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1 << bits) - 1);
}

// The raster of the pass as the band loop sees it: columns and rows of the
// printer.
struct BandFrame {
  GkRasterView raster;
  int landscape = 0;
  int columns = 0;
  int rows = 0;
};

int band_frame(BandFrame* frame) {
  frame->raster = gk_inq_raster();
  if (!frame->raster.pixels) return 0;
  frame->landscape = prt.orientation == 1;
  // The raster the kernel holds, which is what the range says.
  const int w = frame->raster.width, h = frame->raster.height;
  frame->columns = frame->landscape ? h : w;
  frame->rows = frame->landscape ? w : h;
  return 1;
}

void send_line_feeds(int count) {
  while (count > 0) {
    const int piece = count > BAND_ROWS ? BAND_ROWS : count;
    send_to_printer(LINE_FEEDS, static_cast<std::size_t>(piece));
    count -= piece;
  }
}

// Sends one graphics line: lead-in, code, nL, nH, the data, NUL, LF; an
// empty line is a single line feed. `line` has 4 bytes before the data.
void send_line(uint8_t* line, uint8_t lead, std::size_t data_bytes, int n) {
  if (n <= 0) {
    send_to_printer(&LF, 1);
    return;
  }
  line[0] = lead;
  line[1] = 'Z';
  line[2] = static_cast<uint8_t>(n % 256);
  line[3] = static_cast<uint8_t>(n / 256);
  line[4 + data_bytes] = NUL;
  line[5 + data_bytes] = LF;
  send_to_printer(line, data_bytes + 6);
}

// The first row of the next printer line. A band of `span` rows is sent as
// `il` interleaved lines, one row apart; after the last of them the paper
// moves past the band (a plain line's own LF already does that).
int next_line_row(int row, int il, int span) {
  row += 1;
  if (row % il == 0) {
    row += span - il;
    if (il > 1) send_line_feeds(span - il + 1);
  }
  return row;
}

// After every line: Escape stops the output; any other key is dropped.
int escape_pressed() {
  if (!key_waiting()) return 0;
  if (console_read_key() != KEY_ESCAPE) return 0;
  print_aborted = 1;
  return 1;
}

void send_end_sequence() {
  static constexpr uint8_t END[] = {DC2, CR, ESC, '2', CR};
  send_to_printer(END, sizeof END);
  if (!prt.suppress_ff) {
    static constexpr uint8_t EJECT[] = {FF, CR};
    send_to_printer(EJECT, sizeof EJECT);
  }
}

// The count of bytes a line must send for a packer's result.
int line_count(const BandFrame& frame, int last) {
  return frame.landscape ? frame.columns - last : last + 1;
}

}  // namespace

int pack_band(uint8_t* out, std::size_t stride, const GkRasterView& raster, int landscape,
              int r0, int r1, int rows, int columns, int step) {
  if (step < 1) step = 1;
  int found = landscape ? columns : -1;
  for (int i = 0; i < columns; ++i) {
    const int c = landscape ? columns - 1 - i : i;
    uint8_t byte = 0;
    uint8_t bit = 0x80;
    for (int r = r0; r < r1 && bit; r += step, bit >>= 1) {
      if (r >= rows) continue;
      const int ink = landscape ? pixel_at(raster, r, c) : pixel_at(raster, c, r);
      if (ink) byte |= bit;
    }
    out[static_cast<std::size_t>(i) * stride] = byte;
    // Portrait columns rise, landscape ones fall: the last column seen with
    // ink is the last (portrait) or the smallest (landscape) one.
    if (byte) found = c;
  }
  return found;
}

int pack_band_bytes(uint8_t* out, const GkRasterView& raster, int landscape, int r0, int r1,
                    int rows, int columns, int step) {
  return pack_band(out, 1, raster, landscape, r0, r1, rows, columns, step);
}

int pack_band_triples(uint8_t* out, const GkRasterView& raster, int landscape, int r0, int r1,
                      int rows, int columns, int step) {
  return pack_band(out, 3, raster, landscape, r0, r1, rows, columns, step);
}

void send_to_printer(const uint8_t* bytes, std::size_t n) {
  if (n > 0) gk_send_raw(bytes, n);
}

void print_bands_esc() {
  BandFrame frame;
  if (!band_frame(&frame)) return;
  const int il = 3;
  const int64_t size = int64_t{frame.columns} + 6;
  uint8_t* line = size <= 65535 ? static_cast<uint8_t*>(mem_alloc(static_cast<uint16_t>(size)))
                                : nullptr;
  if (!line) {
    report_error("Not enough memory for line buffer");
    return;
  }
  static constexpr uint8_t START[] = {ESC, '3', 1, CR};
  send_to_printer(START, sizeof START);
  int row = 0;
  while (row < frame.rows) {
    const int last = pack_band_bytes(line + 4, frame.raster, frame.landscape, row,
                                     row + BAND_ROWS, frame.rows, frame.columns, il);
    const int n = line_count(frame, last);
    send_line(line, ESC, static_cast<std::size_t>(n > 0 ? n : 0), n);
    row = next_line_row(row, il, BAND_ROWS);
    if (escape_pressed()) break;
  }
  send_end_sequence();
  mem_free(line);
}

void print_bands_fs() {
  BandFrame frame;
  if (!band_frame(&frame)) return;
  const int il = prt.dpi_setting >= 10 ? 2 : 1;
  if (3 * static_cast<std::size_t>(frame.columns) + 6 > FS_LINE_LIMIT) {
    report_error("Not enough memory for line buffer");
    return;
  }
  std::vector<uint8_t> line(FS_LINE_LIMIT, 0);
  const uint8_t start[] = {FS, '3', static_cast<uint8_t>(il == 2 ? 1 : 48), CR};
  send_to_printer(start, sizeof start);
  const int pins = 8 * il;
  int row = 0;
  while (row < frame.rows) {
    int n = 0;
    for (int part = 0; part < 3; ++part) {
      const int r0 = row + part * pins;
      const int last = pack_band_triples(line.data() + 4 + part, frame.raster, frame.landscape,
                                         r0, r0 + pins, frame.rows, frame.columns, il);
      const int count = line_count(frame, last);
      if (count > n) n = count;
    }
    send_line(line.data(), FS, 3 * static_cast<std::size_t>(n > 0 ? n : 0), n);
    row = next_line_row(row, il, BAND_ROWS * il);
    if (escape_pressed()) break;
  }
  send_end_sequence();
}
