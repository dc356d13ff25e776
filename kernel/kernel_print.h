// kernel_print.h: the kernel's printing: strips gathered into pages, the job
// the pages belong to and where it goes, and the encoders that turn a page
// into a page format or a printer language. Private to kernel/; the program
// sees gk_print and its friends in gfx/gfx.h.
//
// Pages for printer languages are kept in printer orientation: row 0 is the
// first row the printer prints, and a landscape drawing is turned a quarter
// clockwise onto the paper (the drawing's left edge along the top of the
// sheet). Pages for page formats are kept upright, as the file shows them.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Output format of a printer driver.
enum class PrinterFormat { none, pdf, png, pnm, pcl, escp };

using Bytes = std::vector<uint8_t>;

// Bytes left where they are rather than copied.
struct ByteSpan {
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

// A page as an encoder reads it: rows top to bottom, the leftmost pixel in
// the most significant bits, colour index i shown as rgb[i].
struct PageImage {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 1;           // 1, 2, 4 or 8
  std::size_t row_bytes = 0;
  int dpi_x = 0;                    // dots per inch across
  int dpi_y = 0;                    // dots per inch down
  const uint8_t (*rgb)[3] = nullptr;  // 2^bits_per_pixel colours
  int copies = 1;
};

// The page being gathered from strips, in printer orientation; a landscape
// page for a page format is kept upright instead, as the file shows it.
struct PageBuffer {
  Bytes pixels;
  int width = 0;                    // columns
  int height = 0;                   // rows
  int bits_per_pixel = 1;
  std::size_t row_bytes = 0;
  int landscape = 0;
  int upright = 0;                  // a landscape page kept upright
  int dpi_x = 0, dpi_y = 0;         // printer orientation
  int copies = 1;
  uint8_t rgb[256][3] = {};
};

// A document being written: the state an encoder keeps between the pages of
// one output (one PDF document, one PCL stream).
struct DocumentState {
  PrinterFormat format = PrinterFormat::none;
  char title[64] = "";                 // PDF: the document's title
  uint64_t offset = 0;                 // bytes of the document written so far
  std::vector<uint64_t> object_offsets;  // PDF: offset of object i + 1
  std::vector<int> page_objects;         // PDF: the page objects, in order
};

// The print job: from the first page (or raw bytes) to gk_close_graphics,
// gk_device_option(1), the next gk_load_printer_driver or gk_reset.
struct PrintJob {
  char job_name[64] = "";             // %n, and the spooler job's title
  int open = 0;                       // the job has an output open
  int failed = 0;                     // an output failed; the job prints no more
  int pages = 0;                      // pages completed in this job
  PrinterSink sink;                   // the job's output, when it has one
  DocumentState document;             // the document going to `sink`
  PageBuffer page;
  int page_in_progress = 0;           // strips gathered, page not yet complete
  Bytes out;                          // a page's bytes; kept to reuse its memory
};

// ---------------------------------------------------------------------------
// Life cycle (kernel_print_job.cpp)
// ---------------------------------------------------------------------------

// Ends the print job: a page in progress is dropped, the completed pages'
// output finished. Latches an error for `operation` when finishing fails.
void kernel_end_print_job(int operation);

// ---------------------------------------------------------------------------
// Encoders (encode_*.cpp): each appends to `out` and counts the bytes in
// `document->offset`.
// ---------------------------------------------------------------------------

// PNG, one image a page (libpng): palette image of the page's depth, pHYs
// from its resolution.
int png_encode_page(const PageImage& page, Bytes* out);

// PDF: a document with one page per page, each an image at its size on
// paper, Flate compressed.
int pdf_begin(DocumentState* document, Bytes* out);
int pdf_page(DocumentState* document, const PageImage& page, Bytes* out);
int pdf_end(DocumentState* document, Bytes* out);

// Netpbm: PBM for a one-bit page, PPM otherwise; pages follow each other.
// With `rows`, the rows of a one-bit page that already are PBM rows (ink 1,
// no padding between rows) are not copied: *rows is set to them, and they
// follow `out` in the output. Without it, or for any other page, *rows is
// left empty and everything goes to `out`.
int pnm_encode_page(const PageImage& page, Bytes* out, ByteSpan* rows = nullptr);

// PCL 5 raster: the job is framed by printer resets; a page is its raster
// and a form feed (none when `form_feed` is 0).
int pcl_begin(Bytes* out);
int pcl_page(const PageImage& page, int form_feed, Bytes* out);
int pcl_end(Bytes* out);

// ESC/P bit-image graphics: a reset begins the job; a page is its bands and
// a form feed (none when `form_feed` is 0). escp_supports says whether the
// resolution has a graphics mode and a head that prints it.
int escp_supports(int dpi_x, int dpi_y);
int escp_begin(Bytes* out);
int escp_page(const PageImage& page, int form_feed, Bytes* out);

// ---------------------------------------------------------------------------
// Page helpers (kernel_print_page.cpp)
// ---------------------------------------------------------------------------

// Pixel (x, y) of rows of `row_bytes` bytes at `bits` a pixel.
inline int page_pixel(const uint8_t* pixels, std::size_t row_bytes, int bits, int x, int y) {
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const uint8_t byte = pixels[static_cast<std::size_t>(y) * row_bytes + bit / 8];
  return (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// Eight rows of eight one-bit pixels (row k in byte 7 - k from the low end,
// the leftmost pixel in the top bit) turned into eight columns (column j in
// byte 7 - j from the low end, the top row in the top bit).
inline uint64_t transpose8(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  return x ^ t ^ (t << 28);
}

// Turns a w x h raster a quarter clockwise onto the page: pixel (x, y) of
// `from` (rows of `from_row_bytes`) becomes pixel (column + h - 1 - y,
// row + x) of the page, which must be large enough.
void turn_clockwise_onto(const uint8_t* from, std::size_t from_row_bytes, int w, int h,
                         PageBuffer* page, int column, int row);

// Copies `count` pixels from the start of `from` into `to` starting at pixel
// `first`; the other pixels of `to` keep their values.
void copy_pixels(const uint8_t* from, uint8_t* to, int first, int count, int bits);

// Whether colour index `index` of the page prints as ink on a one-colour
// printer or a PBM: any colour with a component below 192 (so yellow inks,
// and after swap_bw the paper index does).
inline int page_ink(const PageImage& page, int index) {
  const uint8_t* c = page.rgb[index];
  return c[0] < 192 || c[1] < 192 || c[2] < 192;
}

// The page as one bit a pixel, 1 = ink, rows of *row_bytes. A one-bit page
// whose index 1 is ink and 0 paper is handed back as it is; any other page is
// converted into `storage`.
const uint8_t* ink_rows(const PageImage& page, Bytes* storage, std::size_t* row_bytes);
