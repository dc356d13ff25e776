// kernel_print_job.cpp: gk_print and the print job: strips gathered into
// pages, pages written where the printer driver's output says, the job ended
// by the life-cycle operations.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;
PrintJob& job = kernel_state.print;

// Attribute words the printing reads.
constexpr int ATTR_WIDTH = 0;
constexpr int ATTR_HEIGHT = 1;
constexpr int ATTR_LANDSCAPE = 2;
constexpr int ATTR_SWAP_BW = 3;
constexpr int ATTR_NO_FORM_FEED = 5;
constexpr int ATTR_DPI = 7;
constexpr int ATTR_COPIES = 8;
constexpr int ATTR_X_OFFSET = 10;
constexpr int ATTR_Y_OFFSET = 11;
constexpr int MAX_COPIES = 99;

const char* const DEFAULT_JOB_NAME = "vntdot";

// Page formats turn landscape pages upright; printer languages get them in
// printer orientation.
int is_file_format(PrinterFormat format) {
  return format == PrinterFormat::pdf || format == PrinterFormat::png ||
         format == PrinterFormat::pnm;
}

const char* document_type(PrinterFormat format) {
  switch (format) {
    case PrinterFormat::pdf: return "application/pdf";
    case PrinterFormat::png: return "image/png";
    case PrinterFormat::pnm: return "image/x-portable-anymap";
    default: return "application/vnd.cups-raw";
  }
}

int is_spooler_output(const char* output) { return std::strncmp(output, "lp:", 3) == 0; }

int pattern_has_page(const char* pattern) {
  for (const char* p = pattern; *p; ++p)
    if (*p == '%') {
      ++p;
      if (*p == 'p') return 1;
      if (!*p) break;
    }
  return 0;
}

// The output pattern with %n, %p and %% replaced; 0 when it does not fit.
int expand_pattern(const char* pattern, int page, std::string* out) {
  out->clear();
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      *out += *p;
      continue;
    }
    ++p;
    if (*p == 'n') *out += job.job_name[0] ? job.job_name : DEFAULT_JOB_NAME;
    else if (*p == 'p') *out += std::to_string(page);
    else if (*p == '%') *out += '%';
    else return 0;  // refused when the driver was loaded; never reached
  }
  return out->size() < PLATFORM_PATH_SIZE;
}

// A second or later page of a format that holds one page a file, with a
// pattern that does not number the pages: "plan.png" becomes "plan-2.png",
// so that no page overwrites another.
void number_page(std::string* path, int page) {
  const std::size_t slash = path->rfind('/');
  const std::size_t dot = path->rfind('.');
  const std::size_t at = (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
                             ? dot
                             : path->size();
  path->insert(at, "-" + std::to_string(page));
}

int document_begin(DocumentState* document, PrinterFormat format, Bytes* out) {
  *document = DocumentState{};
  document->format = format;
  std::snprintf(document->title, sizeof document->title, "%s",
                job.job_name[0] ? job.job_name : DEFAULT_JOB_NAME);
  switch (format) {
    case PrinterFormat::pdf: return pdf_begin(document, out);
    case PrinterFormat::pcl: return pcl_begin(out);
    case PrinterFormat::escp: return escp_begin(out);
    default: return 1;
  }
}

// A page of the document into `out`; an encoder may leave the page's last
// bytes in the page, in *rest, to be written after `out` (null: none may).
int document_page(DocumentState* document, const PageImage& image, int form_feed, Bytes* out,
                  ByteSpan* rest = nullptr) {
  if (rest != nullptr) *rest = ByteSpan{};
  switch (document->format) {
    case PrinterFormat::pdf: return pdf_page(document, image, out);
    case PrinterFormat::png: return png_encode_page(image, out);
    case PrinterFormat::pnm: return pnm_encode_page(image, out, rest);
    case PrinterFormat::pcl: return pcl_page(image, form_feed, out);
    case PrinterFormat::escp: return escp_page(image, form_feed, out);
    default: return 0;
  }
}

int document_end(DocumentState* document, Bytes* out) {
  switch (document->format) {
    case PrinterFormat::pdf: return pdf_end(document, out);
    case PrinterFormat::pcl: return pcl_end(out);
    default: return 1;
  }
}

// The job stops printing: its open output is abandoned and `error` latched
// for `operation` now and for every later gk_print of the job.
void fail_job(int operation, int error) {
  sink_abort(&job.sink);
  job.open = 0;
  job.failed = error;
  kernel_latch_error(operation, error);
}

// The error of a write that failed: the spooler breaking off counts as the
// spooler refusing the job.
int write_error(const PrinterSink& sink) {
  return sink.kind == SinkKind::spooler ? GK_ERR_IO : GK_ERR_WRITING_FILE;
}

int write_bytes(PrinterSink* sink, Bytes* bytes, int operation) {
  if (sink_write(sink, bytes->data(), bytes->size())) {
    bytes->clear();
    return 1;
  }
  fail_job(operation, write_error(*sink));
  return 0;
}

// Opens the output of the job, or of one page when `page` > 0.
int open_output(PrinterSink* sink, int page, int operation) {
  const char* output = k.driver.output;
  const PrinterFormat format = k.driver.format;
  if (is_spooler_output(output)) {
    const int copies = format == PrinterFormat::png || format == PrinterFormat::pnm
                           ? job.page.copies : 1;
    if (sink_open_spooler(sink, output + 3, job.job_name[0] ? job.job_name : DEFAULT_JOB_NAME,
                          document_type(format), copies))
      return 1;
  } else {
    std::string path;
    if (expand_pattern(output, page > 0 ? page : job.pages + 1, &path)) {
      if (page > 1 && !pattern_has_page(output)) number_page(&path, page);
      if (sink_open_path(sink, path.c_str())) return 1;
    }
  }
  fail_job(operation, GK_ERR_IO);
  return 0;
}

int commit_output(PrinterSink* sink, int operation) {
  const int error = write_error(*sink);
  if (sink_commit(sink)) return 1;
  fail_job(operation, error);
  return 0;
}

// The page as the encoders read it.
PageImage page_image(const PageBuffer& page) {
  PageImage image;
  image.pixels = page.pixels.data();
  image.width = page.width;
  image.height = page.height;
  image.bits_per_pixel = page.bits_per_pixel;
  image.row_bytes = page.row_bytes;
  image.dpi_x = page.dpi_x;
  image.dpi_y = page.dpi_y;
  image.rgb = page.rgb;
  image.copies = page.copies;
  if (page.upright) {
    // The drawing's across is the printer's down.
    image.dpi_x = page.dpi_y;
    image.dpi_y = page.dpi_x;
  }
  return image;
}

// One file (or spooler job) a page: every page of a format that holds one
// page, and every format when the pattern numbers the pages.
int page_has_own_output() {
  if (is_spooler_output(k.driver.output)) return k.driver.format == PrinterFormat::png;
  return k.driver.format == PrinterFormat::png || pattern_has_page(k.driver.output);
}

// Writes a completed page.
void emit_image(const PageImage& image, int form_feed, int operation) {
  job.page_in_progress = 0;
  if (job.failed) {
    kernel_latch_error(operation, job.failed);
    return;
  }
  Bytes& out = job.out;
  out.clear();
  const int number = job.pages + 1;
  if (page_has_own_output()) {
    // The page is encoded whole before its file is opened.
    DocumentState document;
    if (!document_begin(&document, k.driver.format, &out) ||
        !document_page(&document, image, form_feed, &out) || !document_end(&document, &out)) {
      fail_job(operation, GK_ERR_WRITING_FILE);
      return;
    }
    PrinterSink sink;
    if (!open_output(&sink, number, operation)) return;
    if (!write_bytes(&sink, &out, operation)) {
      sink_abort(&sink);
      return;
    }
    if (!commit_output(&sink, operation)) return;
  } else {
    if (!job.open) {
      if (!open_output(&job.sink, 0, operation)) return;
      job.open = 1;
    }
    if (job.document.format == PrinterFormat::none &&
        !document_begin(&job.document, k.driver.format, &out)) {
      fail_job(operation, GK_ERR_WRITING_FILE);
      return;
    }
    // The page's rows may be written from the page itself, as they are.
    ByteSpan rest;
    if (!document_page(&job.document, image, form_feed, &out, &rest)) {
      fail_job(operation, GK_ERR_WRITING_FILE);
      return;
    }
    if (!write_bytes(&job.sink, &out, operation)) return;
    if (rest.size > 0 && !sink_write(&job.sink, rest.bytes, rest.size)) {
      fail_job(operation, write_error(job.sink));
      return;
    }
    // A full disk then shows at the page that met it, not only at the end.
    if (!sink_flush(&job.sink)) {
      fail_job(operation, GK_ERR_WRITING_FILE);
      return;
    }
  }
  job.pages = number;
}

// Writes the completed page in progress.
void emit_page(int form_feed, int operation) {
  emit_image(page_image(job.page), form_feed, operation);
}

// No memory for the page: it is dropped, and a document it was being added
// to is abandoned rather than left half-written.
void out_of_memory(int operation) {
  job.page_in_progress = 0;
  Bytes().swap(job.page.pixels);
  Bytes().swap(job.out);
  if (job.open) fail_job(operation, GK_ERR_VIEWPORT_TOO_LARGE);
  else kernel_latch_error(operation, GK_ERR_VIEWPORT_TOO_LARGE);
}

// The index of resolution setting `setting` in the driver, or -1. The
// driver's own default (-1) is its first resolution unless it names -1.
int find_dpi(int setting) {
  for (int i = 0; i < k.driver.dpi_count; ++i)
    if (k.driver.dpi_setting[i] == setting) return i;
  return setting == -1 ? 0 : -1;
}

// Starts a page of the current attributes.
void start_page(int landscape, int dpi, int copies, int swap_bw) {
  PageBuffer& page = job.page;
  page.pixels.clear();
  page.width = page.height = 0;
  page.row_bytes = 0;
  page.bits_per_pixel = k.raster.bits_per_pixel;
  page.landscape = landscape;
  page.upright = landscape && is_file_format(k.driver.format);
  page.dpi_x = k.driver.dpi_x[dpi];
  page.dpi_y = k.driver.dpi_y[dpi];
  page.copies = copies;
  // Indices the driver does not describe print as ink.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) page.rgb[i][c] = i < k.driver.color_count ? k.driver.rgb[i][c] : 0;
  if (swap_bw)
    for (int c = 0; c < 3; ++c) std::swap(page.rgb[0][c], page.rgb[1][c]);
  job.page_in_progress = 1;
}

// Makes the page at least width x height, keeping what it holds.
void grow_page(int width, int height) {
  PageBuffer& page = job.page;
  if (width <= page.width && height <= page.height) return;
  const int new_width = width > page.width ? width : page.width;
  const int new_height = height > page.height ? height : page.height;
  const std::size_t row_bytes = (static_cast<std::size_t>(new_width) * page.bits_per_pixel + 7) / 8;
  if (row_bytes == page.row_bytes) {
    page.pixels.resize(row_bytes * new_height, 0);
  } else {
    Bytes pixels(row_bytes * new_height, 0);
    for (int y = 0; y < page.height; ++y)
      std::memcpy(&pixels[y * row_bytes], &page.pixels[y * page.row_bytes], page.row_bytes);
    page.pixels.swap(pixels);
  }
  page.width = new_width;
  page.height = new_height;
  page.row_bytes = row_bytes;
}

// Raster rows and columns inside the print area: columns x0..x1 - 1, rows
// y0..y1 - 1 of a w x h strip. The area's y counts from the bottom, as world
// y does.
struct Area {
  int x0, y0, x1, y1;
};

Area print_area(int w, int h) {
  const double* a = k.print_area;
  Area area;
  area.x0 = static_cast<int>(std::floor(a[0] * w));
  area.x1 = static_cast<int>(std::ceil(a[2] * w));
  area.y0 = h - static_cast<int>(std::ceil(a[3] * h));
  area.y1 = h - static_cast<int>(std::floor(a[1] * h));
  return area;
}

// Whether a w x h strip at printer column `column` and row `row` is, as it
// stands in the raster, the whole of a page just started: upright, at the
// page's corner, the raster's full width in whole bytes (no padding bits to
// clear), and nothing outside the print area to mask. Such a page is
// encoded straight from the raster, without a copy into the page buffer.
int strip_is_page(int w, int h, int column, int row) {
  const Area area = print_area(w, h);
  return job.page.width == 0 && !job.page.landscape && column == 0 && row == 0 && w == k.raster.width &&
         (static_cast<std::size_t>(w) * k.raster.bits_per_pixel) % 8 == 0 && area.x0 <= 0 && area.y0 <= 0 &&
         area.x1 >= w && area.y1 >= h;
}

// The first h rows of the raster as the page in progress.
PageImage strip_image(int w, int h) {
  PageImage image = page_image(job.page);
  image.pixels = k.raster.pixels;
  image.width = w;
  image.height = h;
  image.bits_per_pixel = k.raster.bits_per_pixel;
  image.row_bytes = k.raster.row_bytes;
  return image;
}

// Copies a w x h strip of the raster onto the page at printer column
// `column` and row `row`: turned onto a landscape page in printer
// orientation, as it is onto an upright one. Pixels outside the print area
// print as paper.
void place_strip(int w, int h, int column, int row) {
  const GkRasterView& raster = k.raster;
  PageBuffer& page = job.page;
  const int bits = page.bits_per_pixel;
  const Area area = print_area(w, h);
  const uint8_t* pixels = raster.pixels;
  Bytes masked;
  if (area.x0 > 0 || area.y0 > 0 || area.x1 < w || area.y1 < h) {
    masked.assign(raster.row_bytes * h, 0);
    for (int y = area.y0 < 0 ? 0 : area.y0; y < area.y1 && y < h; ++y)
      for (int x = area.x0 < 0 ? 0 : area.x0; x < area.x1 && x < w; ++x) {
        const int v = page_pixel(raster.pixels, raster.row_bytes, bits, x, y);
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        masked[y * raster.row_bytes + bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      }
    pixels = masked.data();
  }
  if (!page.landscape || page.upright) {
    // Upright, a landscape strip's printer rows are the drawing's columns,
    // and its printer columns run up the drawing: the column offset is
    // paper below it.
    const int across = page.landscape ? row : column, down = page.landscape ? 0 : row;
    grow_page(across + w, down + h + (page.landscape ? column : 0));
    for (int y = 0; y < h; ++y)
      copy_pixels(pixels + static_cast<std::size_t>(y) * raster.row_bytes,
                  &page.pixels[static_cast<std::size_t>(down + y) * page.row_bytes], across, w, bits);
    return;
  }
  // Landscape: raster column x is printer row row + x, raster row y is
  // printer column column + h - 1 - y (a quarter turn clockwise).
  grow_page(column + h, row + w);
  turn_clockwise_onto(pixels, raster.row_bytes, w, h, &page, column, row);
}

}  // namespace

void gk_set_job_name(const char* name) {
  // Only the last component of a path names the job, so that %n never
  // leads out of the output's directory.
  const char* base = name ? name : "";
  for (const char* p = base; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  char clean[sizeof job.job_name] = "";
  std::size_t n = 0;
  for (const char* p = base; *p && n + 1 < sizeof clean; ++p)
    clean[n++] = static_cast<unsigned char>(*p) < 32 || *p == 127 ? '_' : *p;
  clean[n] = '\0';
  if (std::strcmp(clean, ".") == 0 || std::strcmp(clean, "..") == 0) clean[0] = '\0';
  std::memcpy(job.job_name, clean, sizeof clean);
}

void gk_print() {
  kernel_call_fault(GK_OP_PRINT);
  if (!k.driver.loaded || !k.raster.pixels) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_NOT_INITIALIZED);
    return;
  }
  const int16_t* attr = k.printer_attr;
  const int w = attr[ATTR_WIDTH] == -1 ? k.raster.width : attr[ATTR_WIDTH];
  const int h = attr[ATTR_HEIGHT] == -1 ? k.raster.height : attr[ATTR_HEIGHT];
  if (w < 1 || w > k.raster.width) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_ILLEGAL_WIDTH);
    return;
  }
  if (h < 1 || h > k.raster.height) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_ILLEGAL_HEIGHT);
    return;
  }
  const int dpi = find_dpi(attr[ATTR_DPI]);
  if (dpi < 0 || (k.driver.format == PrinterFormat::escp &&
                  !escp_supports(k.driver.dpi_x[dpi], k.driver.dpi_y[dpi]))) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_ILLEGAL_DPI);
    return;
  }
  int copies = attr[ATTR_COPIES];
  if (copies == -1 || copies == 0) copies = 1;
  if (copies < 0 || copies > MAX_COPIES) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_ILLEGAL_COPIES);
    return;
  }
  // The strip must lie within a page of the largest device range.
  const int column = attr[ATTR_X_OFFSET], row = attr[ATTR_Y_OFFSET];
  const int landscape = attr[ATTR_LANDSCAPE] != 0;
  const int columns = landscape ? h : w, rows = landscape ? w : h;
  if (column < 0 || row < 0 || column + columns > KERNEL_MAX_RANGE + 1 ||
      row + rows > KERNEL_MAX_RANGE + 1) {
    kernel_latch_error(GK_OP_PRINT, GK_ERR_PARAMETER);
    return;
  }
  if (job.failed) {
    kernel_latch_error(GK_OP_PRINT, job.failed);
    return;
  }
  try {
    // A strip at the top of a page begins a new one: a page still in
    // progress then ends there, without a form feed (its strips asked for
    // none). So does a change of orientation or depth.
    if (job.page_in_progress &&
        (row == 0 || landscape != job.page.landscape ||
         k.raster.bits_per_pixel != job.page.bits_per_pixel))
      emit_page(0, GK_OP_PRINT);
    if (job.failed) return;
    if (!job.page_in_progress) start_page(landscape, dpi, copies, attr[ATTR_SWAP_BW] != 0);
    if (attr[ATTR_NO_FORM_FEED] == 0 && strip_is_page(w, h, column, row)) {
      emit_image(strip_image(w, h), 1, GK_OP_PRINT);
      return;
    }
    place_strip(w, h, column, row);
    if (attr[ATTR_NO_FORM_FEED] == 0) emit_page(1, GK_OP_PRINT);
  } catch (const std::bad_alloc&) {
    out_of_memory(GK_OP_PRINT);
  }
}

void gk_end_page() {
  kernel_call_fault(GK_OP_END_PAGE);
  if (!job.page_in_progress) return;
  try {
    emit_page(0, GK_OP_END_PAGE);
  } catch (const std::bad_alloc&) {
    out_of_memory(GK_OP_END_PAGE);
  }
}

void gk_send_raw(const void* bytes, std::size_t n) {
  kernel_call_fault(GK_OP_SEND_RAW);
  if (!k.driver.loaded) {
    kernel_latch_error(GK_OP_SEND_RAW, GK_ERR_NOT_INITIALIZED);
    return;
  }
  if (!bytes && n > 0) {
    kernel_latch_error(GK_OP_SEND_RAW, GK_ERR_PARAMETER);
    return;
  }
  if (job.failed) {
    kernel_latch_error(GK_OP_SEND_RAW, job.failed);
    return;
  }
  if (!job.open) {
    if (!open_output(&job.sink, 0, GK_OP_SEND_RAW)) return;
    job.open = 1;
    // The printer's own bytes need no framing of ours.
    job.document.format = PrinterFormat::none;
  }
  if (n == 0) return;
  if (!sink_write(&job.sink, bytes, n)) fail_job(GK_OP_SEND_RAW, write_error(job.sink));
}

void kernel_end_print_job(int operation) {
  // A page never completed (a cancelled one) never reaches the output.
  job.page_in_progress = 0;
  Bytes().swap(job.page.pixels);
  if (job.open && !job.failed) {
    Bytes out;
    if (job.document.format != PrinterFormat::none && !document_end(&job.document, &out))
      fail_job(operation, GK_ERR_WRITING_FILE);
    else if (write_bytes(&job.sink, &out, operation))
      commit_output(&job.sink, operation);
  }
  sink_abort(&job.sink);
  job.open = 0;
  job.failed = 0;
  job.pages = 0;
  job.document = DocumentState{};
}
