// kernel_printer.cpp: printer drivers (*.prn) and the print settings the
// program hands over.

#include <cctype>
#include <cmath>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "kernel/kernel_values.h"

namespace {

// Builds a printer driver from a text file and keeps the print settings the program passes in.
// Entries reach printer_entry as key and value text; it picks a parser by key and fills a
// PrinterFile local to the load, returning 0 to refuse an entry. The driver replaces the one in
// the kernel state only after the whole record passes a completeness check, so a failed load
// leaves the previous driver in use. The setters store straight into the same state, and a refused
// argument latches an error and keeps the old values.
KernelState& k = kernel_state;

// The driver under construction, with flags that catch repeated entries and let the loader find
// colours that were never given.
struct PrinterFile {
  PrinterDriver driver;
  int colors_named = 0;   // a "colors" line was seen
  int color_seen[KERNEL_PRINTER_COLORS] = {};
};

// The match is exact, case included; an unknown name leaves *format untouched.
int parse_format(const char* value, PrinterFormat* format) {
  struct Name {
    const char* text;
    PrinterFormat format;
  };
  static constexpr Name NAMES[] = {{"pdf", PrinterFormat::pdf},
                                   {"png", PrinterFormat::png},
                                   {"pnm", PrinterFormat::pnm},
                                   {"pcl", PrinterFormat::pcl},
                                   {"escp", PrinterFormat::escp}};
  static_assert(sizeof NAMES / sizeof NAMES[0] == 5);
  for (const Name& name : NAMES)
    if (std::strcmp(value, name.text) == 0) {
      *format = name.format;
      return 1;
    }
  return 0;
}

// "R G B", each 0..255.
int parse_rgb(const char* value, uint8_t rgb[3]) {
  int parts[3] = {};
  const char* p = value;
  for (int i = 0; i < 3; ++i) {
    char word[16] = "";
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t length = std::strcspn(p, " \t");
    // A word of 16 or more characters is refused, which leaves room for the terminator.
    if (length == 0 || length >= sizeof word) return 0;
    std::memcpy(word, p, length);
    word[length] = '\0';
    p += length;
    if (!parse_int(word, 0, 255, &parts[i])) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  // Stored only once all three parts have parsed, so a bad value leaves rgb unchanged.
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(parts[i]);
  return 1;
}

// The output names a file pattern, a device path or a spooler queue; %n and
// %p are the only substitutions, and %% a percent sign. A ".." component is
// refused: the output stays where the driver's author can see it.
int valid_output(const char* value) {
  if (!*value) return 0;
  if (std::strncmp(value, "lp:", 3) == 0) {
    // The queue name goes to the spooler as one argument: plain characters only.
    if (!value[3]) return 0;
    for (const char* p = value + 3; *p; ++p)
      if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.'))
        return 0;
    return 1;
  }
  for (const char* p = value; *p; ++p)
    if (*p == '%') {
      // Steps onto the character after the percent sign. A percent sign at the very end meets the
      // terminator here and is refused before the loop can run past it.
      ++p;
      if (*p != 'n' && *p != 'p' && *p != '%') return 0;
    }
  for (const char* p = value; *p;) {
    const std::size_t length = std::strcspn(p, "/");
    // Only a whole component counts: "out/../a" is refused, "a..b" passes.
    if (length == 2 && p[0] == '.' && p[1] == '.') return 0;
    p += length;
    if (*p == '/') ++p;
  }
  return 1;
}

int printer_entry(void* context, const char* key, const char* value, int /*line*/) {
  PrinterFile& file = *static_cast<PrinterFile*>(context);
  PrinterDriver& driver = file.driver;
  int index = 0;
  if (std::strcmp(key, "name") == 0) return copy_value(driver.name, sizeof driver.name, value);
  if (std::strcmp(key, "format") == 0) return parse_format(value, &driver.format);
  if (std::strcmp(key, "output") == 0)
    return valid_output(value) && copy_value(driver.output, sizeof driver.output, value);
  if (std::strcmp(key, "colors") == 0) {
    if (file.colors_named) return 0;
    file.colors_named = 1;
    return parse_int(value, 2, KERNEL_PRINTER_COLORS, &driver.color_count);
  }
  // The prefix must be followed by a blank, so "color 3" gives index 3.
  if (parse_indexed_key(key, "color", 0, KERNEL_PRINTER_COLORS - 1, &index)) {
    if (file.color_seen[index]) return 0;
    file.color_seen[index] = 1;
    return parse_rgb(value, driver.rgb[index]);
  }
  if (parse_indexed_key(key, "dpi", -32768, 32767, &index)) {
    if (driver.dpi_count == KERNEL_PRINTER_DPI_SETTINGS) return 0;
    // A setting number may appear once; a second line for it is refused instead of replacing the
    // first.
    for (int i = 0; i < driver.dpi_count; ++i)
      if (driver.dpi_setting[i] == index) return 0;
    const int slot = driver.dpi_count++;
    driver.dpi_setting[slot] = index;
    return parse_pair(value, 1, 9600, &driver.dpi_x[slot], &driver.dpi_y[slot]);
  }
  return 0;
}

}  // namespace

void gk_load_printer_driver(const char* file) {
  kernel_call_fault(GK_OP_LOAD_PRINTER_DRIVER);
  PrinterFile parsed;
  if (!load_driver_file(GK_OP_LOAD_PRINTER_DRIVER, file, "printer driver", printer_entry, &parsed))
    return;
  PrinterDriver& driver = parsed.driver;
  // A driver names its format, its output, its colours (each of them) and
  // at least one resolution.
  int complete = driver.format != PrinterFormat::none && driver.output[0] && parsed.colors_named &&
                 driver.dpi_count > 0;
  // The colours seen must be exactly 0 to color_count - 1. With "colors 4", a missing "color 2"
  // fails, and so does an extra "color 4".
  for (int i = 0; i < KERNEL_PRINTER_COLORS; ++i)
    if (parsed.color_seen[i] != (i < driver.color_count)) complete = 0;
  if (!complete) {
    kernel_latch_error(GK_OP_LOAD_PRINTER_DRIVER, GK_ERR_WRONG_FILE_TYPE);
    return;
  }
  copy_value(driver.file, sizeof driver.file, file);
  driver.loaded = 1;
  // Ends the print job before the assignment below, while k.driver still holds the driver it was
  // started with.
  kernel_end_print_job(GK_OP_LOAD_PRINTER_DRIVER);
  k.driver = driver;
}

void gk_set_printer_attr(const int16_t attr[17]) {
  kernel_call_fault(GK_OP_SET_PRINTER_ATTR);
  if (!attr) {
    kernel_latch_error(GK_OP_SET_PRINTER_ATTR, GK_ERR_PARAMETER);
    return;
  }
  // Copied, so the caller may reuse its array afterwards.
  std::memcpy(k.printer_attr, attr, sizeof k.printer_attr);
}

void gk_set_palette(const int16_t palette[48]) {
  if (!palette) {
    kernel_latch_error(GK_OP_SET_PALETTE, GK_ERR_PARAMETER);
    return;
  }
  std::memcpy(k.palette, palette, sizeof k.palette);
  k.palette_set = 1;
}

void gk_set_print_area(double x1, double y1, double x2, double y2, int a, int b) {
  const double area[4] = {x1, y1, x2, y2};
  // All four values are checked before any is stored; 0 and 1 themselves are accepted, NaN is not.
  for (double value : area)
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
      kernel_latch_error(GK_OP_SET_PRINT_AREA, GK_ERR_PARAMETER);
      return;
    }
  std::memcpy(k.print_area, area, sizeof area);
  k.print_area_extra[0] = a;
  k.print_area_extra[1] = b;
}
