// info_screen.cpp: the twelve-line information box.
#include "app/app.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Single-line box characters of code page 437.
#define H "\xC4"   // horizontal
#define V "\xB3"   // vertical
#define TL "\xDA"  // top left
#define TT "\xC2"  // top tee
#define TR "\xBF"  // top right
#define LT "\xC3"  // left tee
#define RT "\xB4"  // right tee
#define BL "\xC0"  // bottom left
#define BT "\xC1"  // bottom tee
#define BR "\xD9"  // bottom right

// Fifteen horizontals, used whole (15), from its third character (13) and
// from its twelfth (4).
constexpr const char rule[] = H H H H H H H H H H H H H H H;
static_assert(sizeof rule - 1 == 15);
constexpr const char* rule15 = rule;
constexpr const char* rule13 = rule + 2;
constexpr const char* rule4 = rule + 11;

// One line of the two-column body: a label and value on the left, a label
// and value on the right, each cut to its width.
constexpr const char* ROW = V " %-9.9s- %-31.31s" V " %-15.15s- %-16.16s" V;

constexpr const char* port_names[] = {"Special", "COM1:", "COM2:", "LPT1:", "LPT2:"};

const char* view_text() {
  int index = view + 2;
  if (index < 0 || index >= VIEW_NAME_COUNT || view_names[index] == nullptr) return "";
  const char* name = view_names[index];
  return name[0] != '\0' ? name + 1 : name;
}

const char* printer_text() {
  if (prt.printer < 0 || prt.printer >= PRINTER_COUNT) return "";
  return printer_catalogue[prt.printer].name;
}

const char* port_text() {
  if (printer_port < 0 || printer_port > 4) return "";
  return port_names[printer_port];
}

}  // namespace

void format_scale_text(char* out, std::size_t out_size, double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0.0) {
    std::snprintf(out, out_size, "None");
  } else if (ratio > 1.0) {
    std::snprintf(out, out_size, "%.4g D : 1 A", ratio);
  } else {
    std::snprintf(out, out_size, "1 D : %.4g A", 1.0 / ratio);
  }
}

void format_info_screen(char lines[INFO_LINE_COUNT][INFO_LINE_SIZE]) {
  const TitleBlock& title = title_block;
  char time_text[16];
  char date_text[32];
  format_time(time_text, &title.date);
  format_date(date_text, &title.date);
  char datestamp[64];
  std::snprintf(datestamp, sizeof datestamp, "%s   %s", time_text[0] == ' ' ? time_text + 1 : time_text,
                date_text);
  char pages[32];
  std::snprintf(pages, sizeof pages, "%d x %d", prt.xpages, prt.ypages);
  char scale[40];
  format_scale_text(scale, sizeof scale, drawing_globals.drawing_ratio);
  const char* scaling = prt.to_scale == 0 ? "Fitted" : "Scaled";
  const char* orientation = prt.orientation == 0 ? "Portrait" : "Landscape";
  const char* file_name = drawing_globals.file_name;

  auto line = [&](int i, const char* format, auto... values) {
    std::snprintf(lines[i], INFO_LINE_SIZE, format, values...);
  };
  line(0, TL "%s%s%s" TT "%s%s%s" TR, rule15, rule15, rule13, rule15, rule15, rule4);
  line(1, V " %28s %14s %21s %12s", "DRAWING INFO", V, "LAYOUT INFO", V);
  line(2, ROW, "Title", title.title, "View to print", view_text());
  line(3, ROW, "Project", title.project, "Output Scaling", scaling);
  line(4, ROW, "Company", title.company, "No. of pages", pages);
  line(5, ROW, "Drawing#", title.drawing_number, "Orientation", orientation);
  // The revision and the draftsman are cut at 31 so that a full 32-character
  // field keeps the box closed.
  line(6, V " Revision - %-31.31s" LT "%s%s%s" RT, title.revision, rule15, rule15, rule4);
  line(7, V " Draftsman- %-31.31s" V " %21s %12s", title.draftsman, "PRINTER INFO", V);
  line(8, ROW, "Datestamp", datestamp, "Current printer", printer_text());
  line(9, ROW, "Scale", scale, "Printer port", port_text());
  if (std::strlen(file_name) >= 32) {
    line(10, V " Filename - %-66.66s" V, file_name);
  } else {
    line(10, V " Filename - %-31.31s" V " %10s %5s %-3d%2s %-3d%6s", file_name, "Resolution", "-",
         prt.xdpi, " x", prt.ydpi, " dpi   " V);
  }
  line(11, BL "%s%s%s" BT "%s%s%s" BR, rule15, rule15, rule13, rule15, rule15, rule4);
}

void show_info_screen() {
  char lines[INFO_LINE_COUNT][INFO_LINE_SIZE];
  format_info_screen(lines);
  for (const auto& text : lines) {
    console_write(text);
    console_write("\n");
  }
}
