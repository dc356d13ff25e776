// kernel_internal.h: the graphics kernel's own state and the services its
// source files share (the text module among them). Nothing outside kernel/
// includes this header; the program sees only gfx/gfx.h.
//
// Continuous device coordinates: u across, v down, in page pixels; pixel
// (i, j) covers [i, i + 1) x [j, j + 1) and its centre is (i + 0.5, j + 0.5).
// The world window maps onto the page [0, page width) x [0, page height),
// y upward; the raster holds the band of the page whose top-left pixel is
// the origin (origin_x, origin_y), so page pixel (i, j) is raster pixel
// (i - origin_x, j - origin_y). Every decision about a pixel is taken in
// page pixels and only the writers take the origin off, in whole pixels,
// so every band of a page gets the very pixels of the page drawn whole. In
// device mode the page is the raster (origin 0) and a position (x, y) is the
// centre of pixel (round(x), round(y)), clamped into the device range.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "kernel/kernel_print.h"
#include "kernel/text_state.h"
#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------

constexpr int KERNEL_MAX_RANGE = 32767;     // largest device coordinate
constexpr int KERNEL_MAX_WIDTH = 1023;      // pen width in pixels
constexpr int KERNEL_STYLES = 10;           // line styles 1..10
constexpr int KERNEL_FIRST_DEFINED_STYLE = 4;
constexpr int KERNEL_MAX_RUNS = 6;          // runs of a defined style
constexpr int KERNEL_DEVICE_MODES = 8;      // page sizes a raster device may offer
constexpr int KERNEL_PRINTER_ATTRS = 17;
constexpr int KERNEL_PALETTE_WORDS = 48;
constexpr int KERNEL_PRINTER_COLORS = 256;
constexpr int KERNEL_PRINTER_DPI_SETTINGS = 16;
constexpr std::size_t KERNEL_NAME_SIZE = 64;
constexpr std::size_t KERNEL_PATH_SIZE = 1024;

// Wide pens and fills work in doubles: positions further than this from
// the page's origin (in pixels) are cut back along their segment first, in
// quadruple precision, so that the cut segment keeps its line to a tiny
// fraction of a pixel. Device-mode positions are held within it too.
constexpr double KERNEL_COORDINATE_LIMIT = 134217728.0;  // 2^27

// One-pixel lines walk in integers from their end pixels: up to this
// distance from the page's origin the walk is that of the exact end pixels
// (128-bit products in its set-up, 64-bit steps).
// A line with an end further away walks with integers of any size
// (kernel_far_line.cpp).
constexpr double KERNEL_WALK_LIMIT = 1152921504606846976.0;  // 2^60

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Where a raster device keeps its pixels.
enum class RasterBacking {
  program,  // the strip block the program hands over (gk_set_raster_segment)
  file,     // a whole page in a temporary file mapped into memory
  memory,   // a whole page in memory the kernel allocates
};

// A page size in pixels.
struct PageSize {
  int width = 0;
  int height = 0;
};

// A raster device, as its *.dev file describes it.
struct RasterDevice {
  int loaded = 0;                    // 0: the built-in strip device
  char name[KERNEL_NAME_SIZE] = "";
  RasterBacking backing = RasterBacking::program;
  PageSize page;                     // fixed page (width 0: the program sets the range)
  int colors = 0;                    // fixed colour count (0: the program sets it)
  PageSize modes[KERNEL_DEVICE_MODES];  // page size by initgraphics mode
  int mode_count = 0;
};

// A run of a line style: `length` pixels in colour index `color`.
struct StyleRun {
  int color = 0;
  int length = 0;
};

// A line style: runs repeated along the path. No runs: solid in the current
// colour. A run colour of -1 stands for the current colour.
struct LineStyle {
  StyleRun runs[KERNEL_MAX_RUNS];
  int run_count = 0;
  int period = 0;  // sum of the run lengths
};

// A printer driver, as its *.prn file describes it.
struct PrinterDriver {
  int loaded = 0;
  char file[KERNEL_NAME_SIZE] = "";
  char name[KERNEL_NAME_SIZE] = "";
  PrinterFormat format = PrinterFormat::none;
  char output[KERNEL_PATH_SIZE] = "";       // file pattern, device path or lp:QUEUE
  int color_count = 0;                      // colour indices described
  uint8_t rgb[KERNEL_PRINTER_COLORS][3] = {};
  int dpi_count = 0;
  int dpi_setting[KERNEL_PRINTER_DPI_SETTINGS] = {};
  int dpi_x[KERNEL_PRINTER_DPI_SETTINGS] = {};
  int dpi_y[KERNEL_PRINTER_DPI_SETTINGS] = {};
};

// The whole kernel state; gk_reset puts it back to these values.
struct KernelState {
  // Error latch.
  int error = GK_ERR_NONE;
  int error_operation = GK_OP_NONE;

  // The test seams of gk_set_call_trace and gk_set_call_fault; null for none.
  GkCallTrace call_trace = nullptr;
  GkCallFault call_fault = nullptr;

  // Device.
  RasterDevice device;
  int16_t mattr[9] = {-1, -1, -1, 0, 0, 0, 0, 0, 0};
  int graphics_mode = 0;
  int initialised = 0;       // initgraphics has run since the last close
  int device_option = 0;

  // Raster geometry as the program set it.
  int range_x = 0;           // pixels 0..range_x across
  int range_y = 0;           // pixels 0..range_y down
  int max_color = 1;         // 1, 3, 15 or 255
  int bits_per_pixel = 1;
  uint8_t* block = nullptr;  // the program's strip block
  std::size_t block_size = 0;

  // The raster being drawn into (pixels null when none is bound).
  GkRasterView raster;
  uint8_t* page_memory = nullptr;     // RasterBacking::memory (platform_map_buffer)
  std::size_t page_memory_size = 0;   // the bytes it was mapped for
  MappedScratch page_file;            // RasterBacking::file

  // The viewport in raster pixels, inclusive, as the program gave it.
  int viewport_x1 = 0, viewport_y1 = 0, viewport_x2 = 0, viewport_y2 = 0;
  // Clipping rectangle in page pixels, inclusive: the viewport within the
  // raster, moved by the origin. Empty without a raster.
  int clip_x1 = 0, clip_y1 = 0, clip_x2 = -1, clip_y2 = -1;

  // Window. The world window maps onto a page of page_width x page_height
  // pixels (0: the device range), of which the raster holds the band whose
  // top-left pixel is (band_column, band_row).
  int world_mode = 0;
  double world_x1 = 0.0, world_y1 = 0.0, world_x2 = 1.0, world_y2 = 1.0;
  int page_width = 0, page_height = 0;
  int band_column = 0, band_row = 0;
  double scale_x = 1.0;      // pixels per world unit across
  double scale_y = 1.0;      // pixels per world unit up
  double aspect = 1.0;
  // The page pixel at raster (0, 0) while drawing: the band's in world mode,
  // (0, 0) in device mode.
  int origin_x = 0, origin_y = 0;

  // Drawing attributes.
  int color = 1;
  int style = 1;
  int width = 1;
  LineStyle styles[KERNEL_STYLES + 1];  // index 1..10

  // Current point, continuous device coordinates; invalid after a
  // non-finite position.
  double point_u = 0.5, point_v = 0.5;
  int point_valid = 1;

  // Pattern phase along the current path, in pixels, and whether the next
  // segment continues the path (its first pixel is the last one drawn).
  double phase = 0.0;
  int path_open = 0;

  // Stroke text: font, size, angle, colours and the text cursor.
  TextState text;

  // Printing.
  PrinterDriver driver;
  int16_t printer_attr[KERNEL_PRINTER_ATTRS] = {-1, -1, 0, 0, 0, 0, 0, -1, -1,
                                                0,  0,  0, -1, -1, -1, -1, 0};
  int16_t palette[KERNEL_PALETTE_WORDS] = {};
  int palette_set = 0;
  double print_area[4] = {0.0, 0.0, 1.0, 1.0};
  int print_area_extra[2] = {-1, -1};
  PrintJob print;           // the print job (kernel_print.h)
};

extern KernelState kernel_state;

// Tells the call trace (gk_set_call_trace), when one is installed, of a call
// and its first `count` arguments.
inline void kernel_trace_call(GkOperation operation, int count, double a, double b = 0.0,
                              double c = 0.0) {
  if (kernel_state.call_trace == nullptr) return;
  const double arguments[3] = {a, b, c};
  kernel_state.call_trace(operation, arguments, count);
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Latches `error` for `operation`; the last error latched is the one
// gk_inq_error hands back.
void kernel_latch_error(int operation, int error);

// Asks the call fault (gk_set_call_fault), when one is installed, whether
// this call of `operation` fails, and latches its answer if so.
inline void kernel_call_fault(GkOperation operation) {
  if (kernel_state.call_fault == nullptr) return;
  const int error = kernel_state.call_fault(operation);
  if (error != GK_ERR_NONE) kernel_latch_error(operation, error);
}

// `value` clamped into lo..hi; latches GK_ERR_PARAMETER for `operation` when
// it had to be clamped.
int kernel_clamp_parameter(int operation, int value, int lo, int hi);

// ---------------------------------------------------------------------------
// Raster (kernel_raster.cpp)
// ---------------------------------------------------------------------------

// Bytes a raster of the current range and depth needs.
std::size_t kernel_raster_bytes();

// Binds the raster the current device and geometry call for, allocating a
// kernel page when the device keeps one; `erase` clears it to colour 0.
// 0 (with nothing bound) when the memory cannot be had or the program's block
// is too small.
int kernel_bind_raster(int erase);

// Releases a kernel page and unbinds the raster.
void kernel_release_raster();

// Recomputes the origin and the clipping rectangle from the mode, the band,
// the viewport and the raster; after any change of one of them.
void kernel_update_clip();

// Colour `color` replicated into every pixel of a byte.
uint8_t kernel_fill_byte(int color, int bits_per_pixel);

// Sets page pixels x1..x2 (inclusive, already clipped) of page row y to
// `color`.
void kernel_fill_span(int y, int x1, int x2, int color);

// Sets raster columns x1..x2 (inclusive, x1 <= x2) of the raster row that
// starts at `row`, of `bits` bits a pixel, to `fill`: a colour replicated
// into a byte (kernel_fill_byte). The span fill of every writer.
inline void kernel_fill_row(uint8_t* row, int bits, int x1, int x2, uint8_t fill);

// The first byte of page row y in the bound raster, already clipped.
inline uint8_t* kernel_raster_row(int y);

// Sets one page pixel, already clipped.
inline void kernel_put_pixel(int x, int y, int color);

// ---------------------------------------------------------------------------
// Arcs (kernel_arc.cpp)
// ---------------------------------------------------------------------------

// 1: one-pixel circles and arcs settle every pixel by walking from the one
// before (the plain, slow form the fast walk is checked against); 0 (the
// default): the fast walk. Both paint the same pixels.
extern int kernel_arc_reference_walk;

// ---------------------------------------------------------------------------
// Window (kernel_window.cpp)
// ---------------------------------------------------------------------------

// Recomputes the world scales after a change of window or range.
void kernel_update_scales();

// 1 when neither a nor b is infinite or not a number: a - a is 0 for a
// finite value and not a number otherwise.
inline int kernel_both_finite(double a, double b) { return (a - a) + (b - b) == 0.0; }

// kernel_to_device and kernel_clamp_to_range in device mode.
int kernel_device_position(double x, double y, double* u, double* v);
void kernel_clamp_device_position(double* u, double* v);

// A position in the current units to continuous device coordinates. In
// device mode the position is rounded to a pixel centre (not yet clamped).
// 0, and *u and *v left alone, when the position is not finite. Every
// segment maps both its ends: the world mapping is here to be inlined.
inline int kernel_to_device(double x, double y, double* u, double* v) {
  const KernelState& state = kernel_state;
  if (!state.world_mode) return kernel_device_position(x, y, u, v);
  // No difference or product with a value that is not finite is finite, so
  // a position that is not finite maps to one that is not either: one test
  // covers both.
  const double mapped_u = (x - state.world_x1) * state.scale_x;
  const double mapped_v = (state.world_y2 - y) * state.scale_y;
  if (!kernel_both_finite(mapped_u, mapped_v)) return 0;
  *u = mapped_u;
  *v = mapped_v;
  return 1;
}

// In device mode, moves a pixel centre into the device range, as every
// device-mode position is before it is drawn; world mode leaves it alone.
inline void kernel_clamp_to_range(double* u, double* v) {
  if (!kernel_state.world_mode) kernel_clamp_device_position(u, v);
}

// A step in the current units to a step in device pixels (linear part of the
// mapping). 0 when the step is not finite.
int kernel_step_to_device(double dx, double dy, double* du, double* dv);

// ---------------------------------------------------------------------------
// Strokes (kernel_line.cpp, kernel_pen.cpp)
// ---------------------------------------------------------------------------

// How a stroke is painted: the width of the round pen and the style runs.
struct StrokePen {
  int width = 1;
  const LineStyle* style = nullptr;  // null or no runs: solid
  int color = 1;                     // solid colour and the -1 run colour
};

// The pen of the current attributes.
StrokePen kernel_current_pen();

// The colour a style run paints: -1 is the pen's colour, and a colour above
// the current depth (defined while it was deeper) its highest colour.
inline int kernel_run_color(const StyleRun& run, int pen_color) {
  if (run.color < 0) return pen_color;
  return run.color > kernel_state.max_color ? kernel_state.max_color : run.color;
}

// The run of `style` that holds pattern position *q (0 <= *q < style.period);
// *q becomes the position within that run.
inline int kernel_style_run(const LineStyle& style, int64_t* q) {
  int run = 0;
  while (*q >= style.runs[run].length) *q -= style.runs[run++].length;
  return run;
}

// The colour `style` paints at pattern position q (0 <= q < style.period).
inline int kernel_style_color(const LineStyle& style, int64_t q, int pen_color) {
  return kernel_run_color(style.runs[kernel_style_run(style, &q)], pen_color);
}

// A segment from (u0, v0) to (u1, v1), continuous device coordinates.
struct DeviceSegment {
  double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
};

// A one-pixel segment between page pixels (x0, y0) and (x1, y1) given as
// whole doubles of any size; its steps from `first` on are set, step
// `first` at pattern position `base` (0 <= base < wrap).
struct FarWalk {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  int first = 0;
  int64_t base = 0;
  int64_t wrap = 1;  // the pattern's period, or any bound for a solid pen
};

// Sets the steps of `walk` that lie in the clipping rectangle, exactly,
// with integers as wide as its ends need (kernel_far_line.cpp). Returns
// the segment's steps modulo walk.wrap.
int64_t kernel_walk_far(const FarWalk& walk, const StrokePen& pen);

// The coordinate b where the line through (a0, b0) and (a1, b1) (a0 != a1)
// reaches a, worked out in quadruple precision.
double kernel_line_at(double a0, double b0, double a1, double b1, double a);

// Strokes `segment` with `pen`, clipped exactly to the clipping rectangle.
// `phase` is the pattern position at the start and is advanced past the
// segment; `continues` says that the segment carries on a path whose last
// pixel is its first.
void kernel_stroke(const DeviceSegment& segment, const StrokePen& pen, double* phase, int continues);

// One segment of stroke text: width 1, solid, in colour `color`, clipped
// exactly like any world-mode line. Touches neither the current point nor
// the pattern phase.
void kernel_stroke_segment(const DeviceSegment& segment, int color);

// Paints every pixel whose centre lies within radius of (u, v) in `color`
// (a width-1 dot is the pixel that holds the point).
void kernel_pen_dot(double u, double v, int width, int color);

// Paints the pixels of a width-w (w >= 2) segment whose centres lie within
// w/2 of it; the style runs by the projection of each centre onto the
// segment, from pattern position `phase` at its start to phase + steps at
// its end.
void kernel_wide_segment(const DeviceSegment& segment, const StrokePen& pen, double phase, double steps);

// 0 (the default): a styled wide segment's word table has words of the
// size it pays to give it; 16, 32 or 64: words of that many bits on every
// segment, so that the tests reach the rows a word does not hold whole.
// Every size paints the same pixels.
extern int kernel_pen_word_bits;

// The same segment painted the plain way: the pixels of each row one by one,
// each in the run of its own position. Slow; the pixels kernel_wide_segment
// must give, kept for the tests.
void kernel_wide_segment_by_pixel(const DeviceSegment& segment, const StrokePen& pen, double phase, double steps);

// ---------------------------------------------------------------------------
// Driver files (kernel_driver_file.cpp)
// ---------------------------------------------------------------------------

// Reads a kernel text file: `key = value` lines, `#` starting a comment. The
// key is lower-cased and its inner blanks kept; both sides are trimmed. The
// callback returns 0 to refuse the file.
using DriverEntry = int (*)(void* context, const char* key, const char* value, int line);

// Looks the kernel file `file` up on the search path and reads it. 0, with
// the error latched for `operation`: GK_ERR_INVALID_FILENAME for a missing,
// empty or over-long name, GK_ERR_FILE_NOT_FOUND when the file is not there
// or cannot be read, GK_ERR_WRONG_FILE_TYPE when a line is not
// `key = value`, the first entry is not `type = <type>` or the callback
// refuses an entry.
int load_driver_file(int operation, const char* file, const char* type, DriverEntry entry,
                     void* context);

// ---------------------------------------------------------------------------
// Inline definitions
// ---------------------------------------------------------------------------

inline uint8_t* kernel_raster_row(int y) {
  return kernel_state.raster.pixels + static_cast<std::size_t>(y - kernel_state.origin_y) * kernel_state.raster.row_bytes;
}

inline void kernel_put_pixel(int x, int y, int color) {
  const int bits = kernel_state.raster.bits_per_pixel;
  x -= kernel_state.origin_x;
  uint8_t* row = kernel_raster_row(y);
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const int shift = 8 - bits - static_cast<int>(bit & 7);
  const uint8_t mask = static_cast<uint8_t>(((1 << bits) - 1) << shift);
  uint8_t& byte = row[bit >> 3];
  byte = static_cast<uint8_t>((byte & ~mask) | ((color << shift) & mask));
}

inline void kernel_fill_row(uint8_t* row, int bits, int x1, int x2, uint8_t fill) {
  const std::size_t bit_start = static_cast<std::size_t>(x1) * bits;
  const std::size_t bit_last = static_cast<std::size_t>(x2 + 1) * bits - 1;
  const std::size_t first = bit_start >> 3, last = bit_last >> 3;
  const uint8_t first_mask = static_cast<uint8_t>(0xFF >> (bit_start & 7));
  const uint8_t last_mask = static_cast<uint8_t>(0xFF << (7 - (bit_last & 7)));
  if (first == last) {
    const uint8_t mask = first_mask & last_mask;
    row[first] = static_cast<uint8_t>((row[first] & ~mask) | (fill & mask));
    return;
  }
  row[first] = static_cast<uint8_t>((row[first] & ~first_mask) | (fill & first_mask));
  if (last > first + 1) std::memset(row + first + 1, fill, last - first - 1);
  row[last] = static_cast<uint8_t>((row[last] & ~last_mask) | (fill & last_mask));
}
