// gfx.h: the graphics kernel, as the program sees it.
//
// Every operation the program calls on the kernel, and the kernel's error
// codes. The kernel itself lives in kernel/ and knows nothing of drawings.
//
// Coordinates: in world mode (after gk_set_world) positions are world units,
// y upward, and the world window maps onto the whole device range. In device
// mode (after gk_reset_world, and before any gk_set_world) positions are
// integer pixels, origin at the top-left of the raster, y downward; they are
// rounded to the nearest pixel and clamped into the device range. Angles are
// radians, counter-clockwise positive.
//
// Errors are latched, not returned: an operation that fails records its
// error number and its operation number, and gk_inq_error hands both back
// and clears them. A parameter out of range is clamped and latches
// GK_ERR_PARAMETER.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Error numbers (the index into the program's kernel error text table)
// ---------------------------------------------------------------------------

constexpr int GK_ERR_NONE = 0;
constexpr int GK_ERR_CLIPPING = 1;
constexpr int GK_ERR_PARAMETER = 2;          // parameter other than x,y out of range
constexpr int GK_ERR_NOT_INITIALIZED = 3;    // e.g. gk_print without a printer driver
constexpr int GK_ERR_NOT_IMPLEMENTED = 9;    // the driver lacks the function
constexpr int GK_ERR_FILE_NOT_FOUND = 11;
constexpr int GK_ERR_CLOSING_FILE = 12;
constexpr int GK_ERR_WRITING_FILE = 13;
constexpr int GK_ERR_INVALID_FILENAME = 14;
constexpr int GK_ERR_PREMATURE_EOF = 15;
constexpr int GK_ERR_WRONG_FILE_TYPE = 16;   // not a kernel file or wrong type
constexpr int GK_ERR_DEVICE_TIMEOUT = 20;
constexpr int GK_ERR_IO = 21;                // destination cannot be written
constexpr int GK_ERR_PAPER_OUT = 22;
constexpr int GK_ERR_USER_ABORT = 24;
constexpr int GK_ERR_ILLEGAL_WIDTH = 31;
constexpr int GK_ERR_ILLEGAL_HEIGHT = 32;
constexpr int GK_ERR_ILLEGAL_DPI = 33;
constexpr int GK_ERR_ILLEGAL_COPIES = 34;
constexpr int GK_ERR_ILLEGAL_SERIAL_PORT = 35;
constexpr int GK_ERR_ILLEGAL_PARALLEL_PORT = 36;
constexpr int GK_ERR_VIEWPORT_TOO_LARGE = 37;

// Operation numbers, latched beside the error number to name the failing
// operation. One per operation of this header, in header order.
enum GkOperation : int {
  GK_OP_NONE = 0,
  GK_OP_SET_DEVICE, GK_OP_SETMATTR, GK_OP_INITGRAPHICS, GK_OP_CLOSE_GRAPHICS,
  GK_OP_DEVICE_OPTION,
  GK_OP_SET_DRANGE, GK_OP_INQ_DRANGE, GK_OP_SET_MAX_COLOR,
  GK_OP_SET_RASTER_SEGMENT, GK_OP_ERASE,
  GK_OP_SET_WORLD, GK_OP_RESET_WORLD, GK_OP_WORLD_TO_DEVICE,
  GK_OP_DEVICE_TO_WORLD, GK_OP_SET_VIEWPORT, GK_OP_SET_ASPECT, GK_OP_INQ_ASPECT,
  GK_OP_SET_COLOR, GK_OP_SET_LINE_STYLE, GK_OP_DEFINE_LINE_STYLE,
  GK_OP_SET_LINE_WIDTH, GK_OP_MOVE_ABS, GK_OP_LINE_ABS, GK_OP_DOT_ABS,
  GK_OP_THICK_DOT, GK_OP_CIRCLE, GK_OP_ARC, GK_OP_POLYLINE_ABS,
  GK_OP_POLYLINE_REL, GK_OP_FILL_POLYGON,
  GK_OP_LOAD_FONT, GK_OP_SET_TEXT_SIZE, GK_OP_SET_TEXT_ANGLE,
  GK_OP_SET_TEXT_COLOR, GK_OP_SET_TEXT_CURSOR, GK_OP_MOVE_TEXT_CURSOR,
  GK_OP_TEXT, GK_OP_INQ_TEXT_EXTENT,
  GK_OP_LOAD_PRINTER_DRIVER, GK_OP_SET_PRINTER_ATTR, GK_OP_SET_PALETTE,
  GK_OP_SET_PRINT_AREA, GK_OP_PRINT, GK_OP_SET_JOB_NAME, GK_OP_SEND_RAW,
  GK_OP_END_PAGE,
};

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

// Selects the raster device by its driver file (gkvint.dev, gkvdin.dev,
// gkvdem.dev, gkvcda.dev, gkvjrm.dev), found on the kernel-file search path.
// A missing file latches GK_ERR_FILE_NOT_FOUND, a foreign one
// GK_ERR_WRONG_FILE_TYPE; the device in use before stays.
void gk_set_device(const char* file);

// Hands the nine device attribute words to the raster device.
void setmattr(const int16_t mattr[9]);

// Initialises the raster device in the given mode: the raster is allocated
// (kinds 1 to 4) or bound to the program's block (kind 0) and erased. A page
// in progress stays: the page loop re-initialises a shorter raster for the
// last strip of a page (see gk_print).
void initgraphics(int mode);

// Releases the raster device and ends the print job (see gk_print). An
// error in finishing the job's output (its last bytes, the rename, the
// spooler's document) is latched here.
void gk_close_graphics();

// Device option; option 1 is given once at exit and ends the print job.
void gk_device_option(int option);

// ---------------------------------------------------------------------------
// Raster
// ---------------------------------------------------------------------------

// Sets the device range: pixels 0..x across and 0..y down (inclusive).
void gk_set_drange(int x, int y);
void gk_inq_drange(int* x, int* y);

// Sets the largest colour index: 1, 3, 15 or 255 (1, 2, 4 or 8 bits a pixel).
void gk_set_max_color(int max_color);

// Gives the kernel the program's strip raster: a block of `size` bytes. The
// kernel never writes outside it; a block too small for the device range is
// refused with GK_ERR_PARAMETER.
void gk_set_raster_segment(void* block, std::size_t size);

// Clears the whole raster to the current colour.
void gk_erase();

// Raster layout, for readers of the pixels (tests, direct band output):
// rows top to bottom, the leftmost pixel in the most significant bits, a row
// of ceil(width x bits / 8) bytes.
struct GkRasterView {
  uint8_t* pixels = nullptr;
  int width = 0;            // pixels across (drange x + 1)
  int height = 0;           // rows (drange y + 1)
  int bits_per_pixel = 1;
  std::size_t row_bytes = 0;
};

// Describes the current raster; pixels is null when none is bound.
GkRasterView gk_inq_raster();

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

// World window: (x1, y1) lower-left, (x2, y2) upper-right, onto the whole
// device range. Enters world mode. An empty, non-finite or vanishingly small
// window latches GK_ERR_PARAMETER and leaves mode and window as they were.
void gk_set_world(double x1, double y1, double x2, double y2);

// A world window of a whole page, mapped exactly onto the page's dots, of
// which the bound raster holds the band starting at page pixel (first_column, first_row).
struct GkWorldBand {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // lower-left, upper-right of the page window
  int page_width = 0, page_height = 0;      // page size in dots (drawing orientation)
  int first_column = 0, first_row = 0;      // page pixel shown at raster (0, 0)
};

// Enters world mode like gk_set_world, with the band's page window. A world
// point lands on the same page pixel whichever band is bound: the mapping
// onto the page is worked out the same way for every band and the band's
// offset is taken off in whole pixels, so strips of a page join without
// seams. Geometry is clipped exactly to the raster; dash phases run along
// the page. gk_set_world(x1, y1, x2, y2) is the band of the whole device
// range at (0, 0). A window gk_set_world would refuse, a page size outside
// 1..2^30 or a first pixel outside 0..the page size latches
// GK_ERR_PARAMETER and changes nothing.
void gk_set_world_band(const GkWorldBand& band);

// Back to device mode: positions are pixels.
void gk_reset_world();

// The raster pixel that holds a world point (a band's page pixel less its
// first column and row), saturated to the int range; and the world position
// of a raster pixel's centre.
void gk_world_to_device(double x, double y, int* px, int* py);
void gk_device_to_world(int px, int py, double* x, double* y);

// Device clipping rectangle, in raster pixels (inclusive); what lies outside
// the raster is cut off, and a rectangle wholly outside clips everything.
void gk_set_viewport(int x1, int y1, int x2, int y2);

// Aspect: the height of a device pixel over its width, as the program
// computes it for the printer. Text cells are scaled by it.
void gk_set_aspect(double aspect);
void gk_inq_aspect(double* aspect);

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Colour index for lines, dots, arcs; clamped to 0..max colour.
void gk_set_color(int color);

// Line style 1..10: 1 solid, 2 dotted, 3 short dash (built in); 4..10 as
// defined with gk_define_line_style.
void gk_set_line_style(int style);

// Defines style n (4..10) from a pattern record: word 0 the number of runs
// (0..6), then that many pairs (colour, run length in pixels). The kernel
// copies the record.
void gk_define_line_style(int style, const int16_t pattern[13]);

// Pen width in pixels, 1..1023: a round pen.
void gk_set_line_width(int width);

void gk_move_abs(double x, double y);
void gk_line_abs(double x, double y);   // from the current point; moves it
void gk_dot_abs(double x, double y);    // one pixel in the current colour
void gk_thick_dot(double x, double y);  // a dot of the current pen width

// Circle and arc around the current point, radius in the current units;
// arcs run counter-clockwise from angle a1 to angle a2 (radians).
void gk_circle(double radius);
void gk_arc(double radius, double a1, double a2);

// Connected segments: the first point is moved to, the others drawn to.
void gk_polyline_abs(const float* x, const float* y, int n);
// Connected steps from the current point.
void gk_polyline_rel(const float* dx, const float* dy, int n);

// Fills the polygon by the even-odd rule on pixel centres in `color`.
void gk_fill_polygon(const float* x, const float* y, int n, int color);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// Loads a stroke font file (vntf301.fnt ...). A missing or malformed file
// latches an error and keeps the font loaded before.
void gk_load_font(const char* file);

// Character cell h x aspect tall, glyph widths scaled the same way times w,
// k extra spacing between characters in cell heights.
void gk_set_text_size(double h, double w, double k);
void gk_set_text_angle(double angle);
void gk_set_text_color(int foreground, int background);
void gk_set_text_cursor(int height, int width, int color);
// The lower-left corner of the first cell (the bottom of the descender).
void gk_move_text_cursor(double x, double y);
void gk_text(const char* text);
// Cell height, advance width of the string, descent below the baseline; in
// the current units.
void gk_inq_text_extent(const char* text, double* height, double* width,
                        double* descent);

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

// Loads a printer driver (*.prn): its format, its output, its colours and
// resolutions (the file format is described in readme.dot). Ends the print
// job of the driver before.
void gk_load_printer_driver(const char* file);

// The seventeen attribute words of the print job. gk_print reads: 0 and 1
// the strip's width and height in raster pixels (-1: the raster's), 2
// landscape, 3 swap black and white (the colours of indices 0 and 1), 5 no
// form feed after the strip (the page goes on), 7 the resolution setting
// (one of the driver's dpi lines; -1 its first), 8 copies (-1 or 0: one;
// up to 99: a PDF repeats the page, PCL asks the printer for them, ESC/P
// repeats the page, the spooler gets them as the job's copies for PNG and
// PNM; image files hold each page once), 10 and 11 the strip's offset on
// the page in printer columns and rows.
void gk_set_printer_attr(const int16_t attr[17]);

// A colour table of 48 words, kept for the driver; the colours printed are
// those of the driver file.
void gk_set_palette(const int16_t palette[48]);

// The part of the raster gk_print sends, in 0..1 of its width and height
// (y from the bottom, as world y); pixels outside it print as paper. a and b
// are handed on to the driver (the program gives -1, -1).
void gk_set_print_area(double x1, double y1, double x2, double y2, int a, int b);

// Prints the raster as one strip of a page, placed by attribute words 10 and
// 11 (in printer orientation: in landscape the raster holds the drawing
// upright, and its columns are the printer's rows, the drawing's left edge
// along the top of the sheet). A strip without the no-form-feed word
// completes the page, which is then written: page formats (pdf, png, pnm)
// show it upright, printer languages (pcl, escp) get it in printer
// orientation. A strip at row offset 0 begins a new page; a page still in
// progress then ends there without a form feed.
//
// The print job runs from its first page to gk_close_graphics,
// gk_device_option(1), the next gk_load_printer_driver or gk_reset; a page
// in progress when the job ends (a cancelled one) is dropped, completed pages
// are kept. The driver's output names where the job goes: a file pattern (%n
// the job name, %p the page number from 1, %% a percent sign), a device, or
// lp:QUEUE for the print spooler. A pattern without %p holds the whole job
// (pdf, pnm, pcl, escp); png pages then get "-2", "-3" ... before the
// extension after the first. Files are written under a temporary name and
// renamed when complete.
//
// Errors: no driver or no raster GK_ERR_NOT_INITIALIZED; words 0, 1, 7, 8
// out of range GK_ERR_ILLEGAL_WIDTH, _HEIGHT, _DPI, _COPIES (and a resolution
// ESC/P has no graphics mode for GK_ERR_ILLEGAL_DPI); a destination that
// cannot be opened or a spooler that refuses the job GK_ERR_IO; a write that
// fails GK_ERR_WRITING_FILE. After a failure the job prints nothing more and
// leaves nothing half-written; every later gk_print of it latches the same
// error.
void gk_print();

// Ends the page in progress as complete, without a form feed (its strips
// asked for none): the page loop calls it after each page it printed whole,
// so that a page printed with no form feed is kept when the job ends.
// Nothing when no page is in progress; output errors as for gk_print.
void gk_end_page();

// The job's name: the drawing's base name, for %n of output patterns and the
// spooler job's title. Only its last path component is kept; ".", ".." and
// an empty name stand for "vntdot". Kept across jobs until gk_reset.
void gk_set_job_name(const char* name);

// Raw printer bytes (direct band output) to the current driver's output, as
// part of the current job and without any framing: GK_ERR_NOT_INITIALIZED
// without a driver; output errors as for gk_print.
void gk_send_raw(const void* bytes, std::size_t n);

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Hands back the latched operation number and error number, then clears both.
void gk_inq_error(int* function, int* error);

// ---------------------------------------------------------------------------
// Kernel state
// ---------------------------------------------------------------------------

// A test seam: `trace` is told of every call of gk_move_abs, gk_line_abs,
// gk_circle, gk_arc, gk_set_color and gk_set_line_style made from outside
// the kernel, with its arguments (as doubles), before the call takes effect.
// Null, the start state, for none. For tests that check the calls a drawing
// makes; the calls still draw.
using GkCallTrace = void (*)(GkOperation operation, const double* arguments, int count);
void gk_set_call_trace(GkCallTrace trace);
// The call trace installed, null for none: a caller that leaves out a call
// repeating the state the kernel already holds makes every call while a
// trace listens.
GkCallTrace gk_inq_call_trace();

// A test seam: `fault` is asked at the start of every call of gk_set_device,
// setmattr, initgraphics, gk_close_graphics, gk_set_drange, gk_set_max_color,
// gk_set_raster_segment, gk_erase, gk_load_font, gk_load_printer_driver,
// gk_set_printer_attr, gk_print, gk_end_page and gk_send_raw made from
// outside the kernel, with its operation number. An answer other than
// GK_ERR_NONE is latched for that operation, as if the call had failed, and
// the call then goes on as usual (an error it latches itself comes after).
// Null, the start state, for none. For tests of what the program does when
// the kernel fails at a chosen call.
using GkCallFault = int (*)(GkOperation operation);
void gk_set_call_fault(GkCallFault fault);

// Puts the whole kernel back into its start state (no device, no raster, no
// font, no driver, no latched error); for tests and re-initialisation.
void gk_reset();
