// print.h: the print engine: the print view and the page tiling, the page
// overlays (grid, border, registration ticks), the raster memory budget and
// the virtual raster, the page and pass loop, and the direct band output of
// printers 12 and 18.
//
// Functions that succeed or fail return 1 on success and 0 on failure; the
// cause has been reported through the message hooks of support/ by then.
// Progress lines, the debug trace and the "SELECT MODE" menu go to standard
// output.
//
// Units: drawing coordinates are drawing units; page sizes, strips and
// raster positions are dots. A page is `viewdep.width` x `viewdep.height`
// dots in the drawing's orientation; in portrait its strips are bands of
// rows from the top, in landscape bands of columns from the left, and the
// strip raster always holds the drawing upright.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drawing/drawing.h"
#include "gfx/gfx.h"

// ---------------------------------------------------------------------------
// Print view and page tiling
// ---------------------------------------------------------------------------

// The print view of the current job (drawing units).
extern Box print_view;

// One page of the tiling: its window in drawing units.
struct PageBounds {
  double pxmin = 0, pymin = 0, pxmax = 0, pymax = 0;
};

// Page (column i, row j) of the print view cut into xpages x ypages pages;
// columns count from the left, rows from the bottom.
PageBounds page_bounds(const Box& view_box, int column, int row);

// Turns the chosen view into the print view `out` and sets the cull window:
// 1 when there is something to print. An invalid stored view is reported
// (" is not valid.") and `view` falls back to `view_fallback`.
int calc_view(Box* out);

// Most pages across or up that a to-scale print lays out.
constexpr int MAX_PAGES = 99;

// The print view for the wanted rectangle `in` (which may be `out`): to
// scale it is a whole number of sheets (xpages and ypages are rewritten);
// fitted it keeps the paper's proportions. 0 when a to-scale view would need
// more than MAX_PAGES sheets across or up (the counts are then held there).
int adjust_view(const Box* in, Box* out);

// Sets the world window of the current pass and `sixteenth`.
void set_page_window(double nxmin, double nymin, double nxmax, double nymax);

// ---------------------------------------------------------------------------
// Page overlays (called by the redraw after the entities)
// ---------------------------------------------------------------------------

// The border, then the grid dots of the drawing's grid.
void draw_grid();
// The drawing-limits box, the sheet outline and the origin cross.
void draw_border();
// The L-shaped registration marks, 1/16 inch each way, at the four corners
// of the page.
void draw_ticks();
// Makes the redraw call draw_grid and draw_ticks (print_job does this).
void install_print_overlays();

// ---------------------------------------------------------------------------
// Raster memory budget and the virtual raster
// ---------------------------------------------------------------------------

constexpr int MATTR_COUNT = 9;
constexpr int KERNEL_PALETTE_WORDS = 48;
// Raster blocks carry 15 bytes of slack, and the accounting charges 16 more
// for the block's own header, as the paragraph allocator did.
constexpr int RASTER_SLACK = 15;
constexpr int RASTER_HEADER = 16;
constexpr int VDIN_DATA_BLOCK = 4096;

extern const int16_t vdin_palette[KERNEL_PALETTE_WORDS];
extern const int16_t paintjet_palette[KERNEL_PALETTE_WORDS];

// The print engine's raster state for one job.
struct PrintState {
  int16_t width_dots = 0;      // prt.xmax at the start of init_vri
  int16_t height_dots = 0;     // prt.ymax at the start of init_vri
  int16_t bits_per_pixel = 1;  // 1, 2, 4 or 8
  double ppb = 8.0;            // pixels per byte
  int16_t max_color = 1;       // 1, 3, 15 or 255
  int64_t small_pass = 0;      // bytes of one raster line: the least accepted
  int64_t mem_needed = 0;      // bytes wanted for the raster
  double bpl = 0;
  int16_t bpl2 = 0;
  int16_t bytes_per_line = 0;
  int64_t buffer_size = 0;     // bytes of strip_buffer, slack included; 0 none
  uint8_t* strip_buffer = nullptr;
  int64_t data_size = 0;       // bytes of data_block (VDIN); 0 none
  uint8_t* data_block = nullptr;
  int16_t delta_height = 0;    // dots of one strip, a multiple of strip_height
  int16_t drangex = 0;         // largest raster x and y pixel
  int16_t drangey = 0;
  int16_t graphics_mode = 0;   // handed to initgraphics
  int16_t mattr[MATTR_COUNT] = {-1, -1, -1, 0, 0, 0, 0, 0, 0};
  int16_t raster_held = 0;     // 1 from a successful init_vri to close_vri
  // Overlay pass counters: the number of the pass being drawn; 0 after the
  // page's last pass.
  int16_t tickpass = 0;
  int16_t borderpass = 0;
  // The page being printed, in page dots: the extent that reaches the
  // printer (drawing orientation), and where the current pass's raster
  // starts in it.
  int page_columns = 0;
  int page_rows = 0;
  int pass_first_column = 0;
  int pass_first_row = 0;
};
extern PrintState print_state;

// Puts the print engine's state back to its start (without releasing
// anything; call close_vri first).
void reset_print_state();

// Selects the raster driver file of prt.vri: 0 if it is missing.
int setup_device();
// bits_per_pixel, ppb and max_color from prt.ncolors.
void color_depth();
// `*size` bytes (+ slack) of zero-filled raster memory, charged to the
// memory manager's free count; 0 when the count or the host has no room
// (then *size is 0). On success *size holds the enlarged size.
int alloc_raster(uint8_t** block, int64_t* size);
// Gives a block of alloc_raster back and credits the count; *size becomes 0.
void release_raster(uint8_t** block, int64_t* size);
// The strip buffer, as large as mem_needed and the free count allow.
int get_buf();
// Raster range of the whole page.
void full_page_drange();
// Prepares the raster of the job: 1 when it is ready.
int init_vri();
// Releases what init_vri took; a second call in the same job does nothing.
void close_vri();

// ---------------------------------------------------------------------------
// Page and pass loop
// ---------------------------------------------------------------------------

// The part of the raster gk_print sends, in 0..1 coordinates.
struct PrintArea {
  float vxmin = 0, vymin = 0, vxmax = 1, vymax = 1;
};
extern PrintArea print_area;

// The whole job: 1 when every page was printed.
int print_job();
// One page in all its passes: 0 stops the job.
int print_page(double pxmin, double pymin, double pxmax, double pymax);
// One pass: redraw, then print.
int format_and_print();
// Sends the raster of one pass and clears it.
int print_pass();
// Hands `attr` to the kernel's printer driver.
int setup_printer(const int16_t attr[17]);

// ---------------------------------------------------------------------------
// Direct band output (printers 12 and 18)
// ---------------------------------------------------------------------------

// One printer line from the raster: for each column a byte of the pixel
// rows r0, r0 + step, ... below r1 (the first in the most significant bit;
// a pixel is ink when its colour is not 0, and rows at or past `rows` give 0
// bits), stored `stride` bytes apart from `out`. Portrait columns run
// 0..columns-1 and printer pixel (row y, column c) is raster (c, y);
// landscape columns run columns-1 down to 0 and (y, c) is raster (y, c).
// Returns the last column with a non-zero byte (portrait, -1 if none) or the
// smallest such column (landscape, `columns` if none).
int pack_band(uint8_t* out, std::size_t stride, const GkRasterView& raster, int landscape,
              int r0, int r1, int rows, int columns, int step);
// One byte a column, stored one after another.
int pack_band_bytes(uint8_t* out, const GkRasterView& raster, int landscape, int r0, int r1,
                    int rows, int columns, int step);
// The bytes three apart, so that three calls with out, out + 1 and out + 2
// interleave the three bytes of a 24-pin column.
int pack_band_triples(uint8_t* out, const GkRasterView& raster, int landscape, int r0, int r1,
                      int rows, int columns, int step);

// Printer 12: 8-pin lines, three interleaved passes a band of 24 rows.
void print_bands_esc();
// Printer 18: 24-pin lines, one or two interleaved passes.
void print_bands_fs();
// Raw printer bytes to the current driver's output, as part of the job.
void send_to_printer(const uint8_t* bytes, std::size_t n);
