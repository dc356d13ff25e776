// e2e_support.cpp: set-ups, drivers and batch prints.
#include "tests/e2e/e2e_support.h"

#include <dirent.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "config/config.h"
#include "tools/drawing_writer/example_drawing.h"

std::string describe(const PrintSetup& setup) {
  const ResolutionMenu& menu = resolution_menu_of(setup.printer);
  std::ostringstream text;
  text << "printer " << setup.printer << " (" << printer_entry(setup.printer).name << ") row "
       << setup.row;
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
  if (setup.row < menu.count) {
    const ResolutionRow& row = menu.rows[setup.row];
    text << "dpi_setting = " << row.dpi_setting << "\nxdpi = " << row.xdpi << "\nydpi = " << row.ydpi
         << "\nxmax = " << row.xmax << "\nymax = " << row.ymax << "\nstrip_height = " << row.strip_height
         << "\n";
    if (row.ncolors != 0) text << "ncolors = " << row.ncolors << "\n";
    if (row.position != -1) text << "position = " << row.position << "\n";
  }
  text << "vri = 0\norientation = " << setup.orientation << "\nto_scale = " << setup.to_scale
       << "\nview = -2\nxpages = " << setup.xpages << "\nypages = " << setup.ypages
       << "\ngrids = 0\nticks = " << setup.ticks << "\n";
  return text.str();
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
    if (c == '=' || c == '#') break;
    if (c != ' ' && c != '\t') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return line.find('=') == std::string::npos ? std::string() : key;
}

std::string value_of(const std::string& line) {
  std::string value = line.substr(line.find('=') + 1);
  value = value.substr(0, value.find('#'));
  const std::size_t first = value.find_first_not_of(" \t");
  const std::size_t last = value.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

std::set<std::string> names_in(const std::string& path) {
  std::set<std::string> names;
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
    if (key_of(line) == key) return value_of(line);
  }
  return "";
}

std::string driver_as(const std::string& driver, const std::string& format, const std::string& output) {
  std::istringstream lines(driver);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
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
  dir.add_file("drawing.dwg", drawing);
  dir.add_file("vntdot.cnf", configuration_text(setup));
  // Kernel files are looked up in the working directory first.
  if (!setup.driver_text.empty()) dir.add_file(printer_entry(setup.printer).driver, setup.driver_text);
  const std::set<std::string> before = names_in(dir.path());
  result.outcome = run_program(VNTDOT_BINARY, {"drawing.dwg", "-b"}, dir.path(), environment);
  for (const std::string& name : names_in(dir.path())) {
    if (!before.count(name) && name != ".out" && name != ".err") result.files.push_back(name);
  }
  return result;
}

const std::string& example_drawing() {
  static const std::string bytes = [] {
    mem_init();
    build_example_drawing();
    DrawingSource source = source_from_database();
    DrawingBytes out;
    write_drawing(&out, &source);
    reset_drawing();
    return std::string(out.bytes.begin(), out.bytes.end());
  }();
  return bytes;
}
