// Strip printing and the page decoders of the printing tests.

#include "print_test_support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/util/program_run.h"
#include "tests/util/scratch_dir.h"

// Index 0 is paper. The other seven differ in which channels lie below 128, so each also gives a
// different mix of cyan, magenta and yellow in PCL. driver_text writes the first entries into the
// driver, and colour_index looks for exactly these values in what comes back.
const unsigned char TEST_RGB[8][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},
                                      {0, 160, 0},     {0, 0, 255},   {0, 200, 200},
                                      {200, 0, 200},   {230, 200, 0}};

namespace {

// With two colours all ink is '#', so that the result can be compared with a two-colour test
// picture; otherwise the index becomes one hexadecimal digit.
char index_char(int index, int two_colors) {
  if (index == 0) return '.';
  if (two_colors) return '#';
  return "0123456789abcdef"[index & 15];
}

// The way back from a picture to raster values. '#' and '1' both mean index 1, so two-colour and
// eight-colour pictures can share print_picture.
int char_index(char c) {
  if (c == '.') return 0;
  if (c == '#') return 1;
  if (c >= '0' && c <= '9') return c - '0';
  return c - 'a' + 10;
}

// The TEST_RGB index of a colour; -1 when it is none of them.
int colour_index(const unsigned char* rgb) {
  // Compares exactly, without tolerance, so a blended or slightly shifted colour makes the
  // decoding fail and is not rounded to a neighbour.
  for (int i = 0; i < 8; ++i)
    if (std::memcmp(rgb, TEST_RGB[i], 3) == 0) return i;
  return -1;
}

// Lets a page grow as its dots arrive. Rows end at their last dot, skipped rows stay empty and
// blank rows at the bottom are missing, so such a page has to be padded before it is compared.
void put_dot(Picture* page, int x, int y, char c) {
  if (y < 0 || x < 0) return;
  if (static_cast<int>(page->size()) <= y) page->resize(y + 1);
  std::string& row = (*page)[y];
  if (static_cast<int>(row.size()) <= x) row.resize(x + 1, '.');
  row[x] = c;
}

// A reading position in bytes owned by the caller, which must stay alive while libpng reads.
struct PngInput {
  const std::string* bytes;
  std::size_t at = 0;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
  PngInput* in = static_cast<PngInput*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in read_png_rgb, so a file cut short is
  // not copied past its end.
  if (in->at + length > in->bytes->size()) png_error(png, "past the end");
  std::memcpy(data, in->bytes->data() + in->at, length);
  in->at += length;
}

// Reads a PNG as RGB pixels (palette and grey expanded).
int read_png_rgb(const std::string& bytes, int* width, int* height, std::vector<unsigned char>* rgb,
                 int* bit_depth, int* dpi_x, int* dpi_y) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngInput in{&bytes};
  // Errors inside libpng come back here. The structures are freed and the caller gets 0; width,
  // height or resolution may already have been stored by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_set_read_fn(png, &in, read_bytes);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  *bit_depth = png_get_bit_depth(png, info);
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  // The chunk counts pixels per metre: 100 dpi is stored as 3937, and 3937 * 0.0254 + 0.5 is cut
  // to 100. Without the chunk the caller's values stay as they were, and a null `dpi_x` skips the
  // step.
  if (dpi_x && png_get_pHYs(png, info, &rx, &ry, &unit)) {
    *dpi_x = static_cast<int>(rx * 0.0254 + 0.5);
    *dpi_y = static_cast<int>(ry * 0.0254 + 0.5);
  }
  // These four bring palette, grey, 16-bit and transparent images to three bytes a pixel, the
  // layout that the buffer below is sized for. The bit depth was taken before them, so it is still
  // that of the file.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Has to come after the transformations and before the first row, so that libpng delivers rows
  // in the new layout.
  png_read_update_info(png, info);
  rgb->assign(static_cast<std::size_t>(*width) * *height * 3, 0);
  for (int y = 0; y < *height; ++y) png_read_row(png, rgb->data() + static_cast<std::size_t>(y) * *width * 3, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 1;
}

// An RGB image as a picture of TEST_RGB indices; 0 when a colour is none of them.
int rgb_picture(int width, int height, const std::vector<unsigned char>& rgb, int two_colors,
                Picture* page) {
  // The page is filled as far as the loop gets; after a 0 it holds only part of the image.
  page->assign(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int i = colour_index(&rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
      if (i < 0) return 0;
      (*page)[y][x] = index_char(i, two_colors);
    }
  return 1;
}

}  // namespace

int run_tool(const std::vector<std::string>& args, std::string* output) {
  if (args.empty()) return 0;
  // The tool's output files go to a directory of their own, away from the
  // files a test counts.
  const ScratchDir scratch("tool");
  const ProgramOutcome outcome =
      run_program(args[0], std::vector<std::string>(args.begin() + 1, args.end()), scratch.path());
  // A tool that fails leaves `output` untouched.
  if (outcome.exit_code != 0) return 0;
  // Added to what is already there, so a caller that wants only this tool's text passes an empty
  // string.
  output->append(outcome.out);
  return 1;
}

// An asymmetric drawing, 26 x 34: an "F" near the top left, a diagonal, a
// blank band (rows 14..23) and a scatter of dots. Colour pictures use the
// indices 1..7 in turn.
Picture test_picture(int colors) {
  Picture p(34, std::string(26, '.'));
  int next = 0;
  auto ink = [&](int x, int y) {
    // `next` moves on only in colour. A pixel inked twice keeps its last colour, so the order of
    // the loops below is part of the picture.
    p[y][x] = colors == 2 ? '#' : "1234567"[next++ % 7];
  };
  for (int y = 1; y < 12; ++y) ink(2, y);
  // Draws the F's two bars in one loop: the upper from column 2 to 8, the lower held at column 6
  // once x has passed it.
  for (int x = 2; x < 9; ++x) ink(x, 1), ink(x < 7 ? x : 6, 6);
  for (int i = 0; i < 13; ++i) ink(10 + i, i);
  for (int i = 0; i < 40; ++i) {
    // Spreads the dots over the ten rows below the blank band: i = 0 gives (5, 24), i = 1 gives
    // (22, 31).
    const int x = (i * 17 + 5) % 26, y = 24 + (i * 7) % 10;
    ink(x, y);
  }
  // Ink in the last column of the last row, so that a page cut short at either edge is noticed.
  ink(25, 33);
  return p;
}

std::string driver_text(const std::string& format, const std::string& output, int colors,
                        int dpi_x, int dpi_y) {
  std::string text = "type = printer driver\nname = test\nformat = " + format +
                     "\noutput = " + output + "\ncolors = " + std::to_string(colors) + "\n";
  // Takes the first `colors` entries of TEST_RGB, so the decoders can find every colour the driver
  // prints; `colors` may be at most 8.
  for (int i = 0; i < colors; ++i)
    text += "color " + std::to_string(i) + " = " + std::to_string(TEST_RGB[i][0]) + " " +
            std::to_string(TEST_RGB[i][1]) + " " + std::to_string(TEST_RGB[i][2]) + "\n";
  // Defines one resolution, number 0; a page that asks for another number has to be refused.
  text += "dpi 0 = " + std::to_string(dpi_x) + " x " + std::to_string(dpi_y) + "\n";
  return text;
}

int print_picture(const Picture& picture, const StripPlan& plan) {
  const int width = static_cast<int>(picture[0].size());
  const int height = static_cast<int>(picture.size());
  const int bits = plan.max_color == 1 ? 1 : 4;
  // Strips follow each other down the rows in portrait but along the columns in landscape, so the
  // side to be divided changes.
  const int extent = plan.landscape ? width : height;  // along the passes
  // Rounded up so that no row is left over: 34 rows in 3 strips give 12, 12 and 10. Rounding can
  // also make fewer strips than asked for: 6 rows in 5 strips have a step of 2 and take 3.
  const int step = (extent + plan.strips - 1) / plan.strips;
  int errors = 0;
  std::vector<uint8_t> block;
  for (int k = 0, start = 0; start < extent; ++k, start += step) {
    const int length = start + step <= extent ? step : extent - start;
    const int w = plan.landscape ? length : width;
    const int h = plan.landscape ? height : length;
    // Rows are padded to whole bytes: 26 pixels take 4 bytes at one bit and 13 at four bits.
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * bits + 7) / 8;
    block.assign(row_bytes * h, 0);
    // The kernel takes the highest coordinates, hence one less than the size. The block may have
    // moved in the assignment above, so its address is given again for every strip.
    gk_set_drange(w - 1, h - 1);
    gk_set_max_color(plan.max_color);
    gk_set_raster_segment(block.data(), block.size());
    initgraphics(0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const char c = plan.landscape ? picture[y][start + x] : picture[start + y][x];
        const int v = char_index(c);
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At four bits pixel 0 is shifted by 4 and
        // pixel 1 by 0; at one bit pixel 9 goes into byte 1, shifted by 6.
        block[y * row_bytes + bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      }
    const int last = start + length >= extent;
    // Word 5 set to 1 asks for no form feed, so all strips but the last keep the page open. Word
    // 11 is where this strip starts along the passes, which places it directly after the one
    // before.
    const int16_t attr[17] = {static_cast<int16_t>(w), static_cast<int16_t>(h),
                              static_cast<int16_t>(plan.landscape),
                              static_cast<int16_t>(plan.swap_bw), 0,
                              static_cast<int16_t>(last ? plan.no_form_feed_last : 1), 0, 0,
                              static_cast<int16_t>(plan.copies), 0,
                              static_cast<int16_t>(plan.column_offset),
                              static_cast<int16_t>(start), -1, -1, -1, -1, 0};
    gk_set_printer_attr(attr);
    gk_print();
    int function = 0, error = 0;
    gk_inq_error(&function, &error);
    // Keeps the first error but goes on with the remaining strips, so a caller learns what went
    // wrong first.
    if (error && !errors) errors = error;
  }
  return errors;
}

Picture turn_clockwise(const Picture& picture) {
  const int width = static_cast<int>(picture[0].size());
  // A drawing of 26 x 34 becomes 34 columns by 26 rows; its lower left pixel (0, 33) moves to the
  // upper left corner.
  const int height = static_cast<int>(picture.size());
  // Printer column j, row i shows drawing pixel (x = i, y = height - 1 - j).
  Picture out(width, std::string(height, '.'));
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j) out[i][j] = picture[height - 1 - j][i];
  return out;
}

int decode_png(const std::string& bytes, Picture* page, int* dpi_x, int* dpi_y) {
  int width = 0, height = 0, depth = 0;
  std::vector<unsigned char> rgb;
  if (!read_png_rgb(bytes, &width, &height, &rgb, &depth, dpi_x, dpi_y)) return 0;
  // A file with one bit a pixel is shown with '#' for ink, any other depth with the digits of its
  // colours.
  return rgb_picture(width, height, rgb, depth == 1, page);
}

int decode_pnm(const std::string& bytes, std::vector<Picture>* pages) {
  std::size_t at = 0;
  // Reads one decimal number of the header after skipping blanks; gives 0 when no digit follows.
  auto number = [&](int* value) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return 0;
    *value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
      *value = *value * 10 + (bytes[at++] - '0');
    return 1;
  };
  // Pages simply follow one another in the file, each with its own header, so the loop runs until
  // the bytes are used up.
  while (at < bytes.size()) {
    if (bytes.compare(at, 2, "P4") != 0 && bytes.compare(at, 2, "P6") != 0) return 0;
    const int pbm = bytes[at + 1] == '4';
    at += 2;
    int width = 0, height = 0, max = 1;
    if (!number(&width) || !number(&height) || (!pbm && !number(&max))) return 0;
    // Exactly one, because the first data byte may itself have the value of a blank.
    ++at;  // the single blank after the header
    Picture page(height, std::string(width, '.'));
    if (pbm) {
      // Rows of a bitmap are padded to whole bytes, 26 pixels to 4 bytes, and a set bit is black.
      const std::size_t row = (width + 7) / 8;
      if (at + row * height > bytes.size()) return 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (static_cast<unsigned char>(bytes[at + y * row + x / 8]) & (0x80 >> (x % 8))) page[y][x] = '#';
      at += row * height;
    } else {
      if (max != 255 || at + static_cast<std::size_t>(width) * height * 3 > bytes.size()) return 0;
      std::vector<unsigned char> rgb(bytes.begin() + at, bytes.begin() + at + width * height * 3);
      if (!rgb_picture(width, height, rgb, 0, &page)) return 0;
      at += static_cast<std::size_t>(width) * height * 3;
    }
    pages->push_back(page);
  }
  return 1;
}

int decode_pcl(const std::string& bytes, std::vector<Picture>* pages, int* copies) {
  Picture page;
  // Printer state that carries over from one command to the next. `seeds` holds the last row of
  // each colour plane, on which delta rows build, and `rows` the planes of the row being received.
  int width = 0, y = 0, mode = 0, in_raster = 0, planes = 1, plane = 0;
  std::vector<std::vector<unsigned char>> seeds, rows;
  std::size_t at = 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // One plane's row from its data at bytes[p, end); 0 when it runs over.
  auto read_row = [&](std::size_t p, std::size_t end, std::vector<unsigned char>* row) {
    std::size_t out = 0;
    if (mode == 2) {
      // A packed row does not build on the row above: whatever its data do not reach is paper.
      row->assign(row->size(), 0);
      while (p < end) {
        const int control = static_cast<signed char>(byte(p++));
        if (control == -128) continue;
        // 0 to 127 copies that many bytes plus one; a negative value repeats the next byte, so
        // 0xFE, which is -2, writes it 3 times. -128 does nothing.
        const int count = control >= 0 ? control + 1 : 1 - control;
        for (int i = 0; i < count; ++i) {
          if (out >= row->size() || p >= end) return 0;
          (*row)[out++] = byte(control >= 0 ? p++ : p);
        }
        // The repeated byte was read again and again without moving on, so it is passed only now.
        if (control < 0) ++p;
      }
      return 1;
    }
    if (mode != 3) return 0;  // the encoder uses modes 2 and 3 only
    while (p < end) {
      const unsigned char command = byte(p++);
      // The upper three bits give 1 to 8 bytes to replace, the lower five how many to leave as
      // they are in the row above, counted from the last byte replaced.
      const int count = (command >> 5) + 1;
      std::size_t offset = command & 31;
      // 31 means that more follows, and a further byte of 255 means the same again. Byte 286 is
      // therefore 31, 255 and a closing 0.
      if (offset == 31) {
        unsigned char more;
        do {
          more = byte(p++);
          offset += more;
        } while (more == 255);
      }
      out += offset;
      for (int i = 0; i < count; ++i) {
        if (out >= row->size() || p >= end) return 0;
        (*row)[out++] = byte(p++);
      }
    }
    return 1;
  };
  while (at < bytes.size()) {
    const unsigned char c = byte(at++);
    // A form feed ends the page even when no dot was placed on it, so blank pages are counted.
    if (c == 12) {
      pages->push_back(page);
      page.clear();
      continue;
    }
    if (c != 27 || at >= bytes.size()) return 0;
    if (bytes[at] == 'E') {
      ++at;
      continue;
    }
    // ESC group value letter [value letter]...
    const char group[2] = {bytes[at], at + 1 < bytes.size() ? bytes[at + 1] : '\0'};
    at += 2;
    // A small letter leaves the sequence open for another value in the same group and a capital
    // ends it; the key is made with the capital so that both forms match.
    for (;;) {
      long value = 0;
      int negative = 0;
      if (at < bytes.size() && bytes[at] == '-') negative = 1, ++at;
      while (at < bytes.size() && std::isdigit(byte(at))) value = value * 10 + (bytes[at++] - '0');
      if (negative) value = -value;
      if (at >= bytes.size()) return 0;
      const char letter = bytes[at++];
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      const std::string key = std::string(group, 2) + upper;
      if (key == "&lX") {
        *copies = static_cast<int>(value);
      } else if (key == "*rS") {
        width = static_cast<int>(value);
      } else if (key == "*rU") {
        if (value != -3) return 0;
        planes = 3;
      } else if (key == "*rA") {
        // Needs the width and the number of planes to have been set before, since the rows are
        // sized here. The mode goes back to 0, which read_row refuses, so a compression has to be
        // chosen before the first data.
        in_raster = 1, y = 0, mode = 0, plane = 0;
        seeds.assign(planes, std::vector<unsigned char>((width + 7) / 8, 0));
        rows = seeds;
      } else if (key == "*rB" || key == "*rC") {
        in_raster = 0;
        planes = 1;
      } else if (key == "*bM") {
        mode = static_cast<int>(value);
      } else if (key == "*bY") {
        // Skipped rows are blank, so a delta row after them builds on paper and not on the last
        // row that was sent.
        y += static_cast<int>(value);
        for (auto& seed : seeds) seed.assign(seed.size(), 0);
      } else if (key == "*bV" || key == "*bW") {
        if (!in_raster || at + value > bytes.size() || plane >= planes) return 0;
        // Starts as a copy of the row above, which delta data then change in places; no data at
        // all repeats that row.
        rows[plane] = seeds[plane];
        if (!read_row(at, at + value, &rows[plane])) return 0;
        at += value;
        seeds[plane] = rows[plane];
        // 'V' delivers a plane with more to come, 'W' the last one, which completes the row. The
        // check below refuses a row that ends with planes missing.
        if (upper == 'V') {
          ++plane;
        } else {
          if (plane != planes - 1) return 0;
          // "#" for one plane of ink; for cyan, magenta and yellow the
          // letter of what they make.
          static const char CMY[] = ".ymrcgb#";
          for (int x = 0; x < width; ++x) {
            int v = 0;
            for (int q = 0; q < planes; ++q)
              if (rows[q][x / 8] & (0x80 >> (x % 8))) v |= planes == 1 ? 7 : 4 >> q;
            if (v) put_dot(&page, x, y, CMY[v]);
          }
          plane = 0;
          ++y;
        }
      } else if (key != "&lO" && key != "*tR" && key != "*pX" && key != "*pY") {
        return 0;  // a command the encoder does not send
      }
      if (std::isupper(static_cast<unsigned char>(letter))) break;
    }
  }
  // Keeps a last page that was not followed by a form feed, provided it has ink.
  if (!page.empty()) pages->push_back(page);
  return 1;
}

int decode_escp(const std::string& bytes, int width, int dpi_y, std::vector<Picture>* pages) {
  // Chooses the head by the resolution down the page: 180 and 360 dpi give 24 pins, 72 and 216
  // give 8.
  const int pins = dpi_y >= 180 && 360 % dpi_y == 0 ? 24 : 8;
  const int unit = pins == 24 ? 360 : 216;
  const int pin_pitch = pins == 24 ? 2 : 3;
  // How many paper steps lie between two rows. At 72 dpi it is 3, the same as the distance of the
  // pins, so one pass fills a band. At 216 dpi it is 1 while the pins stay 3 apart, so
  // neighbouring rows come from different passes.
  const int row_pitch = (unit + dpi_y / 2) / dpi_y;
  // Ribbon colour to TEST_RGB index: black, magenta, cyan, violet, yellow,
  // red, green.
  static const int RIBBON_INDEX[7] = {1, 6, 5, 4, 7, 2, 3};
  Picture page;
  // Paper position in steps of 1/216 or 1/360 inch from the top of the page, not in rows.
  long y = 0;
  int spacing = 0, colour = -1;
  std::size_t at = 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  while (at < bytes.size()) {
    const unsigned char c = byte(at++);
    if (c == 13) continue;
    if (c == 10) {
      y += spacing;
      continue;
    }
    if (c == 12) {
      pages->push_back(page);
      page.clear();
      y = 0;
      continue;
    }
    if (c != 27 || at >= bytes.size()) return 0;
    const unsigned char command = byte(at++);
    if (command == '@') continue;
    if (command == '3' || command == '+') {
      // The two commands set the line spacing in different units, '3' in 1/216 inch and '+' in
      // 1/360, so each is accepted only with the matching head.
      if ((command == '3') != (pins == 8)) return 0;
      spacing = byte(at++);
      continue;
    }
    if (command == 'r') {
      colour = byte(at++);
      continue;
    }
    if (command != '*' || at + 3 > bytes.size()) return 0;
    const int m = byte(at);
    // Low byte first: 2403 columns arrive as 99 and 9.
    const int n = byte(at + 1) + 256 * byte(at + 2);
    at += 3;
    const int groups = m >= 32 ? 3 : 1;
    // The mode has to fit the head, with three bytes a column for 24 pins, and the line must not
    // be wider than the page or longer than the bytes that are left.
    if (groups * 8 != pins || n > width || at + static_cast<std::size_t>(n) * groups > bytes.size()) return 0;
    for (int column = 0; column < n; ++column)
      for (int g = 0; g < groups; ++g) {
        const unsigned char v = byte(at++);
        for (int bit = 0; bit < 8; ++bit)
          if (v & (0x80 >> bit)) {
            // The highest bit of the first byte is the top pin. With 24 pins, bit 2 of the second
            // byte is pin 10, which lies 20 steps down and so in row 10 at 180 dpi.
            const long steps = y + static_cast<long>(g * 8 + bit) * pin_pitch;
            // A dot between two rows of the page means a wrong paper feed, so it fails the
            // decoding and is not rounded.
            if (steps % row_pitch != 0) return 0;
            put_dot(&page, column, static_cast<int>(steps / row_pitch),
                    colour < 0 ? '#' : "0123456789abcdef"[RIBBON_INDEX[colour]]);
          }
      }
  }
  if (!page.empty()) pages->push_back(page);
  return 1;
}

int decode_pdf(const std::string& path, int dpi, int two_colors, std::vector<Picture>* pages,
               std::vector<std::pair<double, double>>* sizes) {
  return decode_pdf_at(path, dpi, dpi, two_colors, pages, sizes);
}

int decode_pdf_at(const std::string& path, int dpi_x, int dpi_y, int two_colors,
                  std::vector<Picture>* pages, std::vector<std::pair<double, double>>* sizes) {
  std::string info;
  // With a page range pdfinfo prints a numbered size line for every page in it, which is what the
  // first scan below looks for.
  if (!run_tool({"pdfinfo", "-f", "1", "-l", "999", path}, &info)) return 0;
  std::istringstream lines(info);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    double w = 0, h = 0;
    int number = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &number, &w, &h) == 3) sizes->push_back({w, h});
    // Does not match the size lines, since they have no "s:" after "Page".
    if (std::sscanf(line.c_str(), "Pages: %d", &number) == 1) count = number;
  }
  // The rendered pages lie beside the PDF, in the directory whose files the tests count.
  const std::string prefix = path + "-render";
  std::string ignored;
  // Rendered at the resolution of the print, so that one pixel of the page comes back as one pixel
  // of the image.
  if (!run_tool({"pdftocairo", "-png", "-rx", std::to_string(dpi_x), "-ry", std::to_string(dpi_y), path,
                    prefix},
                   &ignored)) {
    return 0;
  }
  for (int i = 1; i <= count; ++i) {
    // pdftocairo numbers the files with as many digits as the page count has.
    const int digits = static_cast<int>(std::to_string(count).size());
    char name[32];
    // The star takes the number of digits: page 1 of 3 is "-1.png", page 1 of 12 is "-01.png".
    std::snprintf(name, sizeof name, "-%0*d.png", digits, i);
    const std::string bytes = read_file(prefix + name);
    // Removed before it is decoded, so this image is gone even when the decoding fails.
    std::remove((prefix + name).c_str());
    int width = 0, height = 0, depth = 0;
    std::vector<unsigned char> rgb;
    if (!read_png_rgb(bytes, &width, &height, &rgb, &depth, nullptr, nullptr)) return 0;
    Picture page;
    if (!rgb_picture(width, height, rgb, two_colors, &page)) return 0;
    pages->push_back(page);
  }
  return 1;
}

std::string show(const Picture& picture) {
  // One line of text for each row, so a failed comparison prints both pages as drawings.
  std::string out;
  for (const std::string& row : picture) out += row + "\n";
  return out;
}
