// job.cpp: the print job: the page loop over the tiling, the passes of a
// page with their strip attributes and kernel mapping, one pass's redraw
// and output, and the cancel.

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "platform/platform.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"
#include "ui/ui.h"

PrintArea print_area;

namespace {

PrintState& ps = print_state;

constexpr int VRI_OWN_PAGE = 3;  // kinds 3 and 4: the device's own page

// The page in dots that the page window maps onto: the page of the
// settings, or the device's own page for the kinds that have one.
void page_dots(int* width, int* height) {
  if (prt.vri >= VRI_OWN_PAGE) {
    int maxx = 0, maxy = 0;
    gk_inq_drange(&maxx, &maxy);
    *width = maxx + 1;
    *height = maxy + 1;
  } else {
    *width = viewdep.width > 0 ? viewdep.width : 1;
    *height = viewdep.height > 0 ? viewdep.height : 1;
  }
}

// The widest reach of ink past a path, in dots: half the widest pen (the
// grid's dots are 3 wide) and one dot for rounding.
int pen_reach() {
  int widest = 3;
  for (int16_t width : pen_width)
    if (width > widest) widest = width;
  return widest / 2 + 2;
}

// The world window, the kernel's mapping and the clip window of the pass
// whose strip starts `first` dots into the page (rows from the top in
// portrait, columns from the left in landscape) and is `length` dots long.
void set_pass_window(const PageBounds& page, int first, int length) {
  int width = 0, height = 0;
  page_dots(&width, &height);
  const double ux = (page.pxmax - page.pxmin) / width;
  const double uy = (page.pymax - page.pymin) / height;
  RenderWindow w;
  w.band.x1 = page.pxmin;
  w.band.y1 = page.pymin;
  w.band.x2 = page.pxmax;
  w.band.y2 = page.pymax;
  w.band.page_width = width;
  w.band.page_height = height;
  w.banded = 1;
  if (prt.orientation == 1) {
    w.band.first_column = first;
    set_page_window(page.pxmin + first * ux, page.pymin, page.pxmin + (first + length) * ux,
                    page.pymax);
  } else {
    w.band.first_row = first;
    set_page_window(page.pxmin, page.pymax - (first + length) * uy, page.pxmax,
                    page.pymax - first * uy);
  }
  const double reach = pen_reach();
  w.clip_xmin = page.pxmin - reach * ux;
  w.clip_xmax = page.pxmax + reach * ux;
  w.clip_ymin = page.pymin - reach * uy;
  w.clip_ymax = page.pymax + reach * uy;
  ps.pass_first_column = w.band.first_column;
  ps.pass_first_row = w.band.first_row;
  set_render_window(w);
}

// The attribute word of a strip's length: 0 (across) in landscape, 1 (down)
// in portrait.
int strip_length_word() { return prt.orientation == 1 ? 0 : 1; }

// The strip's length word and its offset in printer orientation, handed to
// the printer driver.
int setup_strip(int length, int offset) {
  attr_table[strip_length_word()] = static_cast<int16_t>(length);
  attr_table[10] = 0;
  attr_table[11] = static_cast<int16_t>(offset);
  return setup_printer(attr_table);
}

// The drawing's base name: the host file's own when the drawing was named
// as written, else the last component of its DOS path, without the
// extension.
void set_job_name() {
  if (host_base_name[0] != '\0') {
    gk_set_job_name(host_base_name);
    return;
  }
  const char* name = full_path;
  for (const char* p = full_path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  char base[PATH_BUFFER_SIZE];
  copy_bounded(base, name, sizeof base);
  if (char* dot = std::strrchr(base, '.')) *dot = '\0';
  gk_set_job_name(base[0] ? base : "vntdot");
}

// A job that stops before its first page: the raster goes back. The
// settings stay as they are; only a job stopped at or after a page
// (printing_failed, a cancel) reads them again.
int stop_job() {
  close_vri();
  return 0;
}

// Whether the kernel met an output error while printing; the job then stops
// as after a cancel: the settings come back from the configuration file, and
// print_job, which holds the raster, gives it back.
int printing_failed() {
  if (!report_kernel_error("printing")) return 0;
  reload_settings();
  return 1;
}

}  // namespace

int setup_printer(const int16_t attr[17]) {
  gk_set_printer_attr(attr);
  if (report_kernel_error("setting up printer")) return 0;
  if (debug_mode)
    console_printf("\tattr_table: %d,%d land %d bw %d dither %d dpi %d pos %d %d,%d\n", attr[0],
                   attr[1], attr[2], attr[3], attr[4], attr[7], attr[9], attr[10], attr[11]);
  return 1;
}

int print_pass() {
  set_aspect();
  if (!dry_run) {
    switch (band_output_of(prt)) {
      case BANDS_ESC: print_bands_esc(); break;
      case BANDS_FS: print_bands_fs(); break;
      case BANDS_THROUGH_DRIVER: gk_print(); break;
    }
  }
  console_printf("\n");
  if (printing_failed()) return 0;
  gk_set_color(0);
  gk_erase();
  return 1;
}

int format_and_print() {
  console_printf("    Formatting...");
  if (!dry_run) disp_redraw();
  if (print_aborted) return 0;
  console_printf(" Printing...");
  gk_set_print_area(print_area.vxmin, print_area.vymin, print_area.vxmax, print_area.vymax, -1,
                    -1);
  const int result = print_pass();
  return result && !print_aborted;
}

namespace {

// The page was printed whole: the kernel ends it even when its strips asked
// for no form feed (suppress_ff), so that the job's last page is kept.
int end_page() {
  gk_end_page();
  return !printing_failed();
}

// Re-initialises the raster for a strip of pixels 0..x across and 0..y
// down, in the mode chosen for the device (kind 4 keeps it for every page);
// a kernel error is reported as met while `action`.
int setup_strip_raster(int x, int y, const char* action) {
  gk_set_drange(x, y);
  initgraphics(ps.graphics_mode);
  return !report_kernel_error(action);
}

// Draws and prints the pass of the strip that starts `first` dots into the
// page and is `length` dots long; its attributes are set up.
int print_strip(const PageBounds& page, int first, int length) {
  set_pass_window(page, first, length);
  return format_and_print();
}

}  // namespace

int print_page(double pxmin, double pymin, double pxmax, double pymax) {
  // A page starts at its first pass, whatever an earlier page left.
  ps.tickpass = 0;
  ps.borderpass = 0;
  if (!setup_strip_raster(ps.drangex, ps.drangey, "printing page")) return 0;
  const PageBounds page{pxmin, pymin, pxmax, pymax};
  const int landscape = prt.orientation == 1;
  const int dh = ps.delta_height;
  int maxx = 0, maxy = 0;
  gk_inq_drange(&maxx, &maxy);
  if (prt.npasses <= 1) {
    ps.page_columns = maxx + 1;
    ps.page_rows = maxy + 1;
    // The kernel places every strip by words 10 and 11: a page of one strip
    // sits at the page's origin, no larger than the raster that holds it.
    fill_attr_table();
    if (attr_table[0] > maxx + 1) attr_table[0] = static_cast<int16_t>(maxx + 1);
    if (attr_table[1] > maxy + 1) attr_table[1] = static_cast<int16_t>(maxy + 1);
    if (!setup_strip(attr_table[strip_length_word()], 0)) return 0;
    return print_strip(page, 0, landscape ? maxx + 1 : maxy + 1) && end_page();
  }
  const int last = prt.ymax - (prt.npasses - 1) * dh;
  const int length = (prt.npasses - 1) * dh + last;
  ps.page_columns = landscape ? length : maxx + 1;
  ps.page_rows = landscape ? maxy + 1 : length;
  const int raised = prt.suppress_ff == 0;
  if (raised) {
    prt.suppress_ff = 1;
    fill_attr_table();
    if (!setup_printer(attr_table)) return 0;
  }
  for (int k = 1; k < prt.npasses; ++k) {
    if (!setup_strip(dh, (k - 1) * dh)) return 0;
    if (!print_strip(page, (k - 1) * dh, dh)) return 0;
  }
  if (raised) {
    prt.suppress_ff = 0;
    fill_attr_table();
  }
  if (!setup_strip(last, (prt.npasses - 1) * dh)) return 0;
  if (!setup_strip_raster(landscape ? last - 1 : ps.drangex, landscape ? ps.drangey : last - 1,
                          "resetting for last slice"))
    return 0;
  return print_strip(page, (prt.npasses - 1) * dh, last) && end_page();
}

int print_job() {
  install_print_overlays();
  if (!init_vri()) return 0;
  // init_vri may have cut the page to whole bytes and strips: the view is
  // computed for the page that is printed, or a to-scale print would come
  // out short by the dots cut.
  set_viewdep_params();
  startup_init();
  const int font = drawing_globals.current_font;
  if (!load_font(font)) {
    show_error("Unable to load font file: ", font < FONT_COUNT ? font_files[font] : "");
    return stop_job();
  }
  print_area = PrintArea{};
  set_aspect();
  if (!drawing_loaded || !calc_view(&print_view)) return stop_job();
  if (!batch_mode) {
    show_banner_and_info();
    console_printf("\n");
  }
  fill_attr_table();
  if (!setup_printer(attr_table)) return stop_job();
  set_job_name();
  const long total = long{prt.xpages} * prt.ypages;
  long number = 1;
  print_aborted = 0;
  for (int i = 0; i < prt.xpages; ++i) {
    for (int j = 0; j < prt.ypages; ++j) {
      const PageBounds page = page_bounds(print_view, i, j);
      console_printf("PAGE %ld of %ld:", number, total);
      if (prt.npasses > 1) console_printf("   (%d passes per page)", prt.npasses);
      console_printf("\n");
      if (!print_page(page.pxmin, page.pymin, page.pxmax, page.pymax)) {
        console_printf("\n");
        console_write_error("** Print cancelled by operator **\n");
        // The key that cancelled is not left to answer the next prompt.
        flush_keyboard();
        close_vri();
        reload_settings();
        return 0;
      }
      ++number;
    }
  }
  close_vri();
  // The kernel finishes the job's output when the raster is closed (the
  // end of a document, the rename of a file, the spooler's acceptance):
  // a failure there means the pages did not arrive.
  return !printing_failed();
}
