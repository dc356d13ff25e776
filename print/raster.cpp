// raster.cpp: the raster memory budget and the virtual raster: the raster
// driver, the colour depth, the strip buffer and its accounting, the strip
// height and the number of passes, and the release at the end of the job.

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "platform/platform.h"
#include "print/print.h"
#include "support/support.h"

PrintState print_state;

// Handed to the kernel's drivers unchanged; their meaning is the drivers'.
const int16_t vdin_palette[KERNEL_PALETTE_WORDS] = {
    1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 5, 6, 1, 1, 1, 4, 0, 2, 2, 3, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int16_t paintjet_palette[KERNEL_PALETTE_WORDS] = {
    4,  4,  6,  53, 8,  14, 3,  26, 22, 89, 83, 13, 4,  4,  29, 53,
    5,  25, 2,  22, 64, 72, 41, 13, 12, 6,  24, 12, 8,  10, 15, 16,
    18, 43, 43, 45, 52, 6,  19, 3,  10, 46, 89, 87, 31, 90, 88, 85};

namespace {

PrintState& ps = print_state;

constexpr int VRI_VINT = 0;
constexpr int VRI_VDIN = 1;
constexpr int VRI_VDEM = 2;
constexpr int VRI_VJRM = 4;

const char* const mode_labels[] = {"2400 x 3150  11in. page", "2400 x 4050  14in. page",
                                   "4800 x 3150  11in. page", "4800 x 4050  14in. page"};
static_assert(sizeof mode_labels / sizeof mode_labels[0] == 4);
menu_record mode_menu{4, 1, mode_labels, "ABCD", "SELECT MODE", 1};

void debug_line(const char* text) {
  if (debug_mode) console_printf("%s\n", text);
}

// Bytes of a raster row of `width` pixels at the current depth, as the
// kernel lays it out.
int64_t row_bytes(int64_t width) { return (width * ps.bits_per_pixel + 7) / 8; }

// The tallest strip, a whole number of printer passes, whose raster fits
// the buffer: portrait rows of width_dots pixels, landscape width_dots rows
// of the strip's width. Never more than `length` (the page's length in the
// pass direction, a multiple of strip_height unless shorter than one pass).
int64_t strip_lines(int64_t length) {
  const int64_t sh = prt.strip_height > 0 ? prt.strip_height : 1;
  int64_t lines = 0;
  if (prt.orientation == 1) {
    const int64_t column_bytes = ps.buffer_size / (ps.width_dots > 0 ? ps.width_dots : 1);
    lines = column_bytes * 8 / ps.bits_per_pixel;
  } else {
    lines = ps.buffer_size / row_bytes(ps.width_dots > 0 ? ps.width_dots : 1);
  }
  // The row size the settings imply, where it is the larger one (a driver
  // packing fewer pixels a byte than the depth says).
  if (ps.bytes_per_line > 0 && ps.buffer_size / ps.bytes_per_line < lines)
    lines = ps.buffer_size / ps.bytes_per_line;
  if (lines >= length) return length;
  return lines / sh * sh;
}

// The raster range of `length` dots of the page in the pass direction (down
// in portrait, across in landscape), always the whole page's width of dots.
void drange_of_length(int length) {
  const int16_t along = static_cast<int16_t>(length - 1);
  const int16_t width = static_cast<int16_t>(ps.width_dots - 1);
  ps.drangex = prt.orientation == 1 ? along : width;
  ps.drangey = prt.orientation == 1 ? width : along;
}

int vint_setup() {
  debug_line("case VINT");
  color_depth();
  if (printer_entry(prt.printer).dots_per_byte != 0) ps.ppb = printer_entry(prt.printer).dots_per_byte;
  ps.small_pass = static_cast<int64_t>(ps.width_dots) * ps.bits_per_pixel / 8;
  if (debug_mode) console_printf("small pass = %ld\n", static_cast<long>(ps.small_pass));
  ps.bpl = prt.xmax / ps.ppb + 0.5;
  ps.bpl2 = static_cast<int16_t>(ps.bpl);
  if (ps.bpl2 & 1) ++ps.bpl2;
  ps.mem_needed = static_cast<int64_t>(ps.bpl2) * ps.height_dots;
  // The buffer must hold at least one printer pass of real raster rows.
  const int64_t least = prt.orientation == 1
                            ? ps.width_dots * row_bytes(prt.strip_height)
                            : row_bytes(ps.width_dots) * prt.strip_height;
  if (ps.mem_needed < least) ps.mem_needed = least;
  if (debug_mode)
    console_printf("mem_needed = %ld bpl = %f ppb = %f bpl2 = %d\n",
                   static_cast<long>(ps.mem_needed), ps.bpl, ps.ppb, ps.bpl2);
  if (!get_buf()) return 0;
  // A width or height that is not whole bytes or whole passes is cut back,
  // but never to nothing: a page shorter than one pass prints as one.
  if (prt.xmax % 8 != 0 && prt.xmax >= 8) {
    report_info("printer width setup wrong");
    prt.xmax = static_cast<int16_t>(prt.xmax / 8 * 8);
  }
  if (prt.strip_height > 0 && prt.ymax % prt.strip_height != 0 && prt.ymax >= prt.strip_height) {
    report_info("printer height setup wrong");
    prt.ymax = static_cast<int16_t>(prt.ymax / prt.strip_height * prt.strip_height);
  }
  ps.bytes_per_line = static_cast<int16_t>(prt.xmax / static_cast<int>(ps.ppb));
  if (debug_mode) {
    console_printf("bytes per line = %d\n", ps.bytes_per_line);
    console_printf("buffer size = %ld\n", static_cast<long>(ps.buffer_size));
    console_printf("prt.strip_height = %d\n", prt.strip_height);
  }
  const int64_t length = prt.ymax > 0 ? prt.ymax : 1;
  const int64_t lines = strip_lines(length);
  if (lines <= 0) {
    report_error("!!!! not enough memory...");
    release_raster(&ps.strip_buffer, &ps.buffer_size);
    return 0;
  }
  ps.delta_height = static_cast<int16_t>(lines);
  prt.npasses = static_cast<int16_t>((length + lines - 1) / lines);
  if (debug_mode) {
    console_printf("delta_height = %d\n", ps.delta_height);
    console_printf("npasses = %d\n", prt.npasses);
  }
  drange_of_length(ps.delta_height);
  if (debug_mode) console_printf("setting drange with x = %d, y = %d\n", ps.drangex, ps.drangey);
  gk_set_drange(ps.drangex, ps.drangey);
  gk_set_max_color(ps.max_color);
  gk_set_raster_segment(ps.strip_buffer, static_cast<std::size_t>(ps.buffer_size));
  return 1;
}

int vdin_setup() {
  debug_line("VDIN");
  color_depth();
  ps.small_pass = static_cast<int64_t>(ps.width_dots) * ps.bits_per_pixel / 8;
  ps.mem_needed =
      static_cast<int64_t>(static_cast<double>(int64_t{ps.width_dots} * ps.height_dots) / ps.ppb);
  if (debug_mode)
    console_printf("small pass = %ld, mem_needed = %ld\n", static_cast<long>(ps.small_pass),
                   static_cast<long>(ps.mem_needed));
  ps.data_size = VDIN_DATA_BLOCK;
  if (!alloc_raster(&ps.data_block, &ps.data_size)) {
    console_printf("not enough memory - data\n");
    push_any_key();
  }
  if (debug_mode) console_printf("data size = %ld\n", static_cast<long>(ps.data_size));
  if (!get_buf()) {
    release_raster(&ps.data_block, &ps.data_size);
    return 0;
  }
  debug_line("get_buf is true");
  full_page_drange();
  if (debug_mode) console_printf("drangex = %d, drangey = %d\n", ps.drangex, ps.drangey);
  gk_set_drange(ps.drangex, ps.drangey);
  gk_set_max_color(ps.max_color);
  // Paragraphs of the buffer, held at the word's limit for buffers of more
  // than a megabyte.
  const int64_t paragraphs = ps.buffer_size / 16;
  ps.mattr[1] = static_cast<int16_t>(paragraphs > 32767 ? 32767 : paragraphs);
  // The data block's address does not fit two 16-bit words on this host;
  // the kernel's file-backed raster does not read them.
  ps.mattr[7] = 0;
  ps.mattr[8] = 0;
  if (debug_mode) console_printf("# of paragraphs = %d\n", ps.mattr[1]);
  prt.npasses = 1;
  gk_set_raster_segment(ps.strip_buffer, static_cast<std::size_t>(ps.buffer_size));
  gk_set_palette(vdin_palette);
  return 1;
}

}  // namespace

void reset_print_state() { print_state = PrintState{}; }

int setup_device() {
  const int kind = prt.vri >= 0 && prt.vri < VRI_COUNT ? prt.vri : VRI_VINT;
  const char* name = vri_driver_table[kind];
  if (debug_mode) {
    console_printf("setup rasterizer is true\n");
    console_printf("setting device with cur kernel dev = %s\n", name);
  }
  char found[PATH_BUFFER_SIZE];
  if (!platform_find_kernel_file(name, found, sizeof found)) {
    std::snprintf(message_buffer, sizeof message_buffer, "!!!! Can't find file (%s).", name);
    report_error(message_buffer);
    show_text("Locate printer drivers and retry.", "");
    return 0;
  }
  gk_set_device(name);
  return 1;
}

void color_depth() {
  debug_line("in color depth");
  int bits = 1;
  while ((1 << bits) < prt.ncolors && bits < 8) ++bits;
  if (bits == 3) bits = 4;
  if (bits > 4) bits = 8;
  ps.bits_per_pixel = static_cast<int16_t>(bits);
  ps.ppb = 8.0 / bits;
  ps.max_color = static_cast<int16_t>((1 << bits) - 1);
  if (debug_mode) console_printf("ncolors = %d, ppb = %f\n", ps.max_color, ps.ppb);
}

int alloc_raster(uint8_t** block, int64_t* size) {
  *size += RASTER_SLACK;
  // The free count stands for the largest block the host would give.
  uint8_t* memory = nullptr;
  if (*size > 0 && *size + RASTER_HEADER <= free_counter)
    memory = static_cast<uint8_t*>(platform_map_buffer(static_cast<std::size_t>(*size)));
  *block = memory;
  if (!memory) {
    *size = 0;
    return 0;
  }
  free_counter -= static_cast<int32_t>(*size + RASTER_HEADER);
  return 1;
}

void release_raster(uint8_t** block, int64_t* size) {
  if (!*block) {
    *size = 0;
    return;
  }
  if (debug_mode) {
    console_printf("releasing %ld bytes\n", static_cast<long>(*size));
    push_any_key();
  }
  platform_unmap_buffer(*block, static_cast<std::size_t>(*size));
  *block = nullptr;
  const int64_t credited = int64_t{free_counter} + *size + RASTER_HEADER;
  free_counter = static_cast<int32_t>(credited > INT32_MAX ? INT32_MAX : credited);
  *size = 0;
}

int get_buf() {
  debug_line("in get buf...");
  int64_t want = ps.mem_needed;
  if (want > free_counter) want = free_counter;
  if (debug_mode) console_printf("initial buffer size = %ld\n", static_cast<long>(want));
  ps.buffer_size = want;
  while (!alloc_raster(&ps.strip_buffer, &ps.buffer_size)) {
    want -= 1024;
    ps.buffer_size = want;
    if (want < ps.small_pass || want <= 0) {
      report_error("!!!! not enough memory...");
      ps.buffer_size = 0;
      return 0;
    }
  }
  if (debug_mode) {
    console_printf("memory allocated, returning true\n");
    console_printf("returning buffer size = %ld\n", static_cast<long>(ps.buffer_size));
    push_any_key();
  }
  return 1;
}

void full_page_drange() { drange_of_length(ps.height_dots); }

int init_vri() {
  debug_line("initializing vri...");
  if (!setup_device()) return 0;
  ps.width_dots = prt.xmax;
  ps.height_dots = prt.ymax;
  prt.npasses = 1;
  const PrintState start;
  std::memcpy(ps.mattr, start.mattr, sizeof ps.mattr);
  switch (prt.vri) {
    case VRI_VINT:
      if (!vint_setup()) return 0;
      break;
    case VRI_VDIN:
      if (!vdin_setup()) return 0;
      break;
    case VRI_VDEM:
      color_depth();
      full_page_drange();
      gk_set_drange(ps.drangex, ps.drangey);
      gk_set_max_color(ps.max_color);
      break;
    case VRI_VJRM: {
      const int choice = enter_selection(&mode_menu);
      if (choice >= 0) ps.graphics_mode = static_cast<int16_t>(choice);
      break;
    }
    default:
      break;
  }
  ps.raster_held = 1;
  if (debug_mode) console_printf("setmattr and initgraphics,  mode = %d\n", ps.graphics_mode);
  setmattr(ps.mattr);
  initgraphics(ps.graphics_mode);
  if (report_kernel_error("setting up VRI")) {
    close_vri();
    return 0;
  }
  if (printer_entry(prt.printer).driver_palette) {
    if (debug_mode) {
      console_printf("prt.ncolors = %d\n", prt.ncolors);
      console_printf("setting stinking pallete for PJET thanks to the kernel\n");
      push_any_key();
    }
    gk_set_palette(paintjet_palette);
  }
  return 1;
}

void close_vri() {
  if (!ps.raster_held) return;
  ps.raster_held = 0;
  // The kernel ends the page in progress and forgets the program's block
  // before the block goes back.
  gk_close_graphics();
  release_raster(&ps.data_block, &ps.data_size);
  release_raster(&ps.strip_buffer, &ps.buffer_size);
}
