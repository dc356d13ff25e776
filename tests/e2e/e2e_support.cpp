// e2e_support.cpp: set-ups, drivers and batch prints.
#include "tests/e2e/e2e_support.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "config/config.h"
#include "tests/e2e/band_decode.h"
#include "tests/kernel/print_test_support.h"
#include "tools/drawing_writer/example_drawing.h"

// Each setup is a copy of `base` in which printer, row and orientation are overwritten, so
// whatever `base` holds in those three is lost. The list runs by printer, then by row, with
// portrait just before landscape, and no combination of the three occurs twice.
std::vector<PrintSetup> every_catalogue_row(const PrintSetup& base) {
  std::vector<PrintSetup> setups;
  for (int p = 0; p < PRINTER_OTHER; ++p) {
    for (int row = 0; row < resolution_menu_of(p).count; ++row) {
      for (int orientation : {0, 1}) {
        PrintSetup setup = base;
        setup.printer = p, setup.row = row, setup.orientation = orientation;
        setups.push_back(setup);
      }
    }
  }
  return setups;
}

int band_row(const PrintSetup& setup) {
  const ResolutionMenu& menu = resolution_menu_of(setup.printer);
  // A row past the end of the menu answers 0 here, before `menu.rows` is indexed with it.
  if (setup.row >= menu.count) return 0;
  // Only the printer and the row's dpi_setting are filled in; the other settings keep their
  // defaults, so the answer depends on these two alone.
  PrinterSettings settings;
  settings.printer = static_cast<int16_t>(setup.printer);
  settings.dpi_setting = menu.rows[setup.row].dpi_setting;
  return band_output_of(settings) != BANDS_THROUGH_DRIVER;
}

std::string describe(const PrintSetup& setup) {
  const ResolutionMenu& menu = resolution_menu_of(setup.printer);
  std::ostringstream text;
  text << "printer " << setup.printer << " (" << printer_entry(setup.printer).name << ") row "
       << setup.row;
  // A row outside the menu is still named by its number, only without a label, so a message about
  // a bad set-up can be written too.
  if (setup.row < menu.count) text << " (" << menu.rows[setup.row].label << ")";
  text << (setup.orientation ? " landscape" : " portrait");
  if (setup.to_scale) text << " to scale";
  if (setup.xpages * setup.ypages > 1) text << " " << setup.xpages << "x" << setup.ypages << " pages";
  if (!setup.driver_text.empty()) text << " format " << driver_value(setup.driver_text, "format");
  return text.str();
}

std::string configuration_text(const PrintSetup& setup) {
  const ResolutionMenu& menu = resolution_menu_of(setup.printer);
  std::ostringstream text;
  text << "printer# = " << setup.printer << "\n";
  // The second printer# line comes after the printer's own, which is how printer 19 becomes
  // current with that printer's colours. The name test.prn must match the one print_drawing saves
  // the driver text under.
  if (!setup.driver_text.empty() && band_row(setup)) text << "printer# = 19\nprn_name = test.prn\n";
  if (setup.row < menu.count) {
    const ResolutionRow& row = menu.rows[setup.row];
    // A page size of 0 in the set-up falls back to the row's, for width and height separately.
    // printed_page makes the same choice and must stay in step with this one.
    text << "dpi_setting = " << row.dpi_setting << "\nxdpi = " << row.xdpi << "\nydpi = " << row.ydpi
         << "\nxmax = " << (setup.xmax ? setup.xmax : row.xmax) << "\nymax = "
         << (setup.ymax ? setup.ymax : row.ymax) << "\nstrip_height = " << row.strip_height << "\n";
    // 0 colours and position -1 mean that the row sets no value: the line is left out instead of
    // being written with that number.
    if (row.ncolors != 0) text << "ncolors = " << row.ncolors << "\n";
    if (row.position != -1) text << "position = " << row.position << "\n";
  }
  text << "vri = 0\norientation = " << setup.orientation << "\nto_scale = " << setup.to_scale
       << "\nview = -2\nxpages = " << setup.xpages << "\nypages = " << setup.ypages
       << "\ngrids = " << setup.grids << "\nticks = " << setup.ticks << "\n";
  return text.str();
}

std::pair<int, int> printed_page(const PrintSetup& setup) {
  // The row must lie inside the menu, as it is not checked here; page_geometry has the same
  // condition.
  const ResolutionRow& row = resolution_menu_of(setup.printer).rows[setup.row];
  const int width = setup.xmax ? setup.xmax : row.xmax;
  const int height = setup.ymax ? setup.ymax : row.ymax;
  // Integer division drops the remainder before multiplying back: with strips of 8 rows, a page of
  // 605 x 750 dots gives 75 * 8 = 600 by 93 * 8 = 744.
  return {width / 8 * 8, height / row.strip_height * row.strip_height};
}

PageGeometry page_geometry(const PrintSetup& setup, const std::string& format) {
  const ResolutionRow& row = resolution_menu_of(setup.printer).rows[setup.row];
  const auto [xmax, ymax] = printed_page(setup);
  PageGeometry g;
  g.file_page = format == "png" || format == "pdf" || format == "pnm";
  // Size and resolution must be swapped together, or a page with unequal resolutions would be
  // checked against the wrong axis. A 600 x 744 landscape page is thus 744 x 600 as png, but stays
  // 600 x 744 as pcl.
  const bool turned = g.file_page && setup.orientation == 1;
  g.width = turned ? ymax : xmax;
  g.height = turned ? xmax : ymax;
  g.xdpi = turned ? row.ydpi : row.xdpi;
  g.ydpi = turned ? row.xdpi : row.ydpi;
  return g;
}

std::string shipped_file(const std::string& name) {
  return read_file(std::string(VNTDOT_TEST_DATA_DIR) + "/" + name);
}

namespace {

// The key of a "key = value" line, lower case, without blanks; empty for a
// comment or a blank line.
std::string key_of(const std::string& line) {
  std::string key;
  for (char c : line) {
    // Stopping at "#" leaves the key of "# format = pcl" empty, so a commented-out setting never
    // matches.
    if (c == '=' || c == '#') break;
    if (c != ' ' && c != '\t') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return line.find('=') == std::string::npos ? std::string() : key;
}

std::string value_of(const std::string& line) {
  // The line must hold a "=": without one, find gives npos, adding 1 wraps to 0 and the whole line
  // is taken as the value.
  std::string value = line.substr(line.find('=') + 1);
  value = value.substr(0, value.find('#'));
  const std::size_t first = value.find_first_not_of(" \t");
  // Carriage return is trimmed at the end as well, since getline leaves it on lines that end in CR
  // LF. "format = pcl  # note" gives "pcl".
  const std::size_t last = value.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

std::set<std::string> names_in(const std::string& path) {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set, not an error.
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace

std::string driver_value(const std::string& driver, const std::string& key) {
  std::istringstream lines(driver);
  for (std::string line; std::getline(lines, line);) {
    // The first matching line wins. `key` has to be given in lower case without blanks, because
    // key_of returns it in that form. An empty value and a missing key both give an empty string.
    if (key_of(line) == key) return value_of(line);
  }
  return "";
}

std::string driver_as(const std::string& driver, const std::string& format, const std::string& output) {
  std::istringstream lines(driver);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    // Every line with a matching key is replaced, but a driver that has no format or output line
    // does not gain one. Other lines keep their text, comments included, and the last line ends in
    // a newline even if it had none.
    const std::string key = key_of(line);
    if (key == "format") {
      line = "format = " + format;
    } else if (key == "output") {
      line = "output = " + output;
    }
    text += line + "\n";
  }
  return text;
}

BatchPrint print_drawing(const ScratchDir& dir, const std::string& drawing, const PrintSetup& setup,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  BatchPrint result;
  dir.add_file(setup.drawing_file, drawing);
  dir.add_file("vntdot.cnf", configuration_text(setup));
  // Kernel files are looked up in the working directory first.
  if (!setup.driver_text.empty()) {
    // A band row's text goes under the name that configuration_text gives as prn_name; any other
    // row's takes the shipped driver's name and so is found in its place.
    dir.add_file(band_row(setup) ? "test.prn" : printer_entry(setup.printer).driver, setup.driver_text);
  }
  // The snapshot is taken after the drawing, configuration and driver are written and before the
  // program runs, so that none of the inputs is listed as output.
  const std::set<std::string> before = names_in(dir.path());
  std::vector<std::string> arguments = {setup.drawing_file, "-b"};
  arguments.insert(arguments.end(), setup.options.begin(), setup.options.end());
  result.outcome = run_program(VNTDOT_BINARY, arguments, dir.path(), environment);
  // Only new names count: a file that was there before and is overwritten by this run is not
  // listed. A second print into the same directory therefore lists just its own additions.
  for (const std::string& name : names_in(dir.path())) {
    if (!before.count(name) && name != ".out" && name != ".err") result.files.push_back(name);
  }
  return result;
}

const std::string& example_drawing() {
  // Built once, on the first call, and kept for the rest of the process. The build goes through
  // the global drawing database, so a first call discards a drawing held there.
  static const std::string bytes = [] {
    mem_init();
    build_example_drawing();
    DrawingSource source = source_from_database();
    DrawingBytes out;
    // The bytes must be written before reset_drawing, because the source describes what the
    // database holds at this point.
    write_drawing(&out, &source);
    reset_drawing();
    return std::string(out.bytes.begin(), out.bytes.end());
  }();
  return bytes;
}

// ---------------------------------------------------------------------------
// Pages read back
// ---------------------------------------------------------------------------

namespace {

// The page number in a name such as "drawing-12.png"; files without one
// count as page 0.
int page_number(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Searches back from the character before the dot for the last non-digit; the number starts just
  // after it. In "drawing-12.png" the dot is at 10 and the "-" at 7, so characters 8 and 9 give
  // 12. In "drawing.pnm" nothing is left between start and dot, and atoi of an empty string gives
  // 0.
  std::size_t start = name.find_last_not_of("0123456789", dot == std::string::npos ? name.size() - 1 : dot - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::atoi(name.substr(start, dot - start).c_str());
}

Page padded(const Page& page, int width, int height) {
  Page out = page;
  // Only ever grows the page: taking the larger row count keeps a page that is too tall as it is,
  // and the width test below does the same for long rows. Cutting here would hide an oversized
  // page from the comparisons.
  const std::size_t rows = std::max<std::size_t>(out.size(), static_cast<std::size_t>(height));
  out.resize(rows);
  for (std::string& row : out) {
    if (static_cast<int>(row.size()) < width) row.resize(static_cast<std::size_t>(width), '.');
  }
  return out;
}

// The page without the paper beyond `width` x `height` dots.
Page trimmed(const Page& page, int width, int height) {
  Page out = page;
  // Stops at the first row from the bottom that holds ink, so ink outside the page survives and
  // shows up as a wrong size.
  while (static_cast<int>(out.size()) > height && out.back().find_first_not_of('.') == std::string::npos) {
    out.pop_back();
  }
  for (std::string& row : out) {
    // Each row is judged by itself: one with ink beyond `width` keeps its full length while its
    // neighbours are cut.
    if (static_cast<int>(row.size()) > width && row.find_first_not_of('.', static_cast<std::size_t>(width)) == std::string::npos) {
      row.resize(static_cast<std::size_t>(width));
    }
  }
  return out;
}

std::pair<int, int> size_of(const Page& page) {
  int width = 0;
  // The widest row counts, so rows may differ in length before padding; an empty page gives 0 x 0.
  for (const std::string& row : page) width = std::max(width, static_cast<int>(row.size()));
  return {width, static_cast<int>(page.size())};
}

}  // namespace

int read_pages(const ScratchDir& dir, const std::vector<std::string>& files,
               const std::string& format, int width, int height, int xdpi, int ydpi, PageSet* set,
               std::string* why) {
  std::vector<std::string> ordered;
  for (const std::string& name : files) {
    // Names containing ".tmp" are passed over and never reach a decoder.
    if (name.find(".tmp") == std::string::npos) ordered.push_back(name);
  }
  // Sorts by number, not by text, which would put "drawing-10.png" before "drawing-2.png". Names
  // with equal numbers fall back to text order, which keeps the result the same on every run.
  std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return page_number(a) < page_number(b) || (page_number(a) == page_number(b) && a < b);
  });
  std::vector<Picture> pictures;
  for (const std::string& name : ordered) {
    const std::string bytes = read_file(dir.path(name));
    if (set->first_file.empty()) set->first_file = bytes;
    // Stays 0 when no branch below knows the format, so an unknown format fails like an unreadable
    // file.
    int read = 0;
    if (format == "png") {
      Picture page;
      int x = 0, y = 0;
      read = decode_png(bytes, &page, &x, &y);
      if (read) pictures.push_back(page);
      // Filled from the first page that gives a resolution other than 0; later pages do not
      // overwrite it.
      if (set->png_xdpi == 0) set->png_xdpi = x, set->png_ydpi = y;
    } else if (format == "pnm") {
      read = decode_pnm(bytes, &pictures);
    } else if (format == "pcl") {
      read = decode_pcl(bytes, &pictures, &set->pcl_copies);
    } else if (format == "escp") {
      read = decode_escp(bytes, width, ydpi, &pictures);
    } else if (format == "pdf") {
      // The PDF decoder works from the path, not from the bytes read above.
      read = decode_pdf_at(dir.path(name), xdpi, ydpi, 0, &pictures, &set->pdf_points);
    } else if (format == "band") {
      std::vector<BandPage> band_pages;
      std::string reason;
      read = decode_band_output(bytes, width, &band_pages, &reason);
      // Kept in `why` so that the message below can append it after the file name and format.
      if (!read) *why = reason;
      pictures.insert(pictures.end(), band_pages.begin(), band_pages.end());
    }
    // The first unreadable file ends the whole read. `why` should be empty on entry, as any text
    // in it becomes part of the message.
    if (!read) {
      *why = "cannot read " + name + " as " + format + (why->empty() ? "" : ": " + *why);
      return 0;
    }
  }
  for (Picture picture : pictures) {
    // A renderer rounds a page of fractional points up to one more dot,
    // which stays paper.
    if (format == "pdf") picture = trimmed(picture, width, height);
    // The size is taken before padding, so a test can still tell that a printer language left out
    // blank rows or columns. For PDF it is the size after trimming.
    set->decoded_sizes.push_back(size_of(picture));
    set->pages.push_back(padded(picture, width, height));
  }
  return 1;
}

long ink_count(const Page& page) {
  long count = 0;
  for (const std::string& row : page) {
    // The comparison adds 1 for any character but ".", so all colour indices weigh the same.
    for (char c : row) count += c != '.';
  }
  return count;
}

Page ink_only(const Page& page) {
  Page out = page;
  for (std::string& row : out) {
    for (char& c : row) c = c == '.' ? '.' : '#';
  }
  return out;
}

Page turned_clockwise(const Page& page) { return turn_clockwise(page); }

std::string difference(const Page& expected, const Page& actual) {
  const auto [ew, eh] = size_of(expected);
  const auto [aw, ah] = size_of(actual);
  // Sizes are compared first, since the loops below index both pages with the expected page's
  // bounds. Rows within a page must be equally long, because size_of reports only the widest;
  // padded brings short ones up to the asked width.
  if (ew != aw || eh != ah) {
    return "size " + std::to_string(aw) + " x " + std::to_string(ah) + ", expected " + std::to_string(ew) +
           " x " + std::to_string(eh);
  }
  long count = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < eh; ++y) {
    for (int x = 0; x < ew; ++x) {
      if (expected[y][x] != actual[y][x]) {
        // Rows are walked from the top and each from the left, so the dot kept is the topmost, and
        // the leftmost in its row. Counting goes on after it.
        if (count++ == 0) first_x = x, first_y = y;
      }
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " dots differ, the first at (" + std::to_string(first_x) + ", " +
         std::to_string(first_y) + "): '" + expected[first_y][first_x] + "' expected, '" +
         actual[first_y][first_x] + "' found";
}

const std::string& scale_drawing() {
  static const std::string bytes = [] {
    DrawingHeader header;
    // The sheet is half an inch larger than the limits each way, 11 x 5.25 inches, which leaves a
    // quarter inch on every side with the left and bottom margins of 0.25.
    header.sheet_width = static_cast<float>(SCALE_WIDTH + 0.5);
    header.sheet_height = static_cast<float>(SCALE_HEIGHT + 0.5);
    header.margin_left = header.margin_bottom = 0.25f;
    header.drawing_scale = 1;
    header.drawing_limits = Box{0, 0, static_cast<float>(SCALE_WIDTH), static_cast<float>(SCALE_HEIGHT)};
    LineData line;
    line.header.pen = 1;
    line.x1 = static_cast<float>(SCALE_LINE_X0), line.y1 = static_cast<float>(SCALE_LINE_Y);
    // Runs from x 0.25 to 10.25, inside the 10.5-inch limits, so its full length can be measured
    // on the page.
    line.x2 = static_cast<float>(SCALE_LINE_X0 + SCALE_LINE_LENGTH), line.y2 = line.y1;
    ArcData circle;
    circle.header.pen = 1;
    circle.centre_x = static_cast<float>(SCALE_CIRCLE_X), circle.centre_y = static_cast<float>(SCALE_CIRCLE_Y);
    // Half of 4 gives a radius of 2: the circle reaches from 0.5 to 4.5 across and from 0.6 to 4.6
    // up, clear of the limits.
    circle.radius = static_cast<float>(SCALE_CIRCLE_DIAMETER / 2);
    // A sweep of two pi radians closes the arc into a full circle.
    circle.sweep = 6.28318531f;
    TextData text;
    text.header.pen = 1;
    const float h = static_cast<float>(SCALE_TEXT_HEIGHT);
    text.placement = Placement{static_cast<float>(SCALE_TEXT_X), static_cast<float>(SCALE_TEXT_Y), h, h, 0, 0};
    char letters[] = "L H";
    text.text = letters;
    // The three characters of the text, the blank included, without the terminating zero.
    text.length = 3;
    EntityNode nodes[3];
    nodes[0].type = ENT_LINE, nodes[0].data = &line;
    nodes[1].type = ENT_ARC, nodes[1].data = &circle;
    nodes[2].type = ENT_TEXT, nodes[2].data = &text;
    EntityNode* visible = nullptr;
    // Links the nodes through `visible`, the list head handed to the source. Nodes, data and
    // letters are locals of this lambda, so write_drawing has to run before it returns.
    for (EntityNode& node : nodes) ent_link(&visible, &node);
    DrawingSource source;
    source.header = &header;
    source.visible = visible;
    DrawingBytes out;
    write_drawing(&out, &source);
    return std::string(out.bytes.begin(), out.bytes.end());
  }();
  return bytes;
}

int print_pages(const PrintSetup& setup, const std::string& drawing, const std::string& format,
                PageSet* set, std::string* why,
                const std::vector<std::pair<std::string, std::string>>& environment) {
  // Has to outlive read_pages below, which reads the printed files from this directory.
  ScratchDir dir("e2e");
  const BatchPrint printed = print_drawing(dir, drawing, setup, environment);
  // A failed run is reported with both of its output streams and nothing is decoded, so `set`
  // stays untouched.
  if (printed.outcome.exit_code != 0) {
    *why = "exit code " + std::to_string(printed.outcome.exit_code) + "\n" + printed.outcome.out +
           printed.outcome.errors;
    return 0;
  }
  // Taken from the same set-up that was printed, so a landscape page is read with the width,
  // height and resolutions of its format.
  const PageGeometry g = page_geometry(setup, format);
  return read_pages(dir, printed.files, format, g.width, g.height, g.xdpi, g.ydpi, set, why);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrintSetup; otherwise a failing parameter would be shown as raw bytes.
void PrintTo(const PrintSetup& setup, std::ostream* out) { *out << describe(setup); }
