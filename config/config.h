// config.h: settings and printer set-up: the settings record and its
// configuration file, the printer catalogue and the selection menus, the
// layout options, start-up initialisation of the kernel, the device view
// parameters and the stroke fonts.
//
// Functions that succeed or fail return 1 on success and 0 on failure; menu
// handlers return 1 when something was chosen and 0 on Escape. Errors are
// reported through the message hooks of support/; menus, prompts and the
// debug trace go to standard output.
//
// Sizes on paper are dots; resolutions are dots per inch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "data/fonts/font_table.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// The settings record and its companions
// ---------------------------------------------------------------------------

// Printer and layout settings. Page sizes are in dots with the page upright
// (portrait); the device view parameters turn them to the orientation.
struct PrinterSettings {
  int16_t printer = 0;        // catalogue number 0..20; 19 user driver, 20 "Special"
  int16_t ncolors = 2;        // colours the printer prints, 2..16
  int16_t xmax = 960;         // printable width of a page, dots
  int16_t ymax = 720;         // printable length of a page, dots
  int16_t xpages = 1;         // pages across
  int16_t ypages = 1;         // pages up
  int16_t npasses = 1;        // strips per page, computed when printing
  int16_t to_scale = 0;       // 0 fitted to the pages, 1 to the drawing's scale
  int16_t orientation = 1;    // 0 portrait, 1 landscape
  int16_t swap_bw = 0;        // handed to the driver
  int16_t use_dos = 0;        // handed to the driver
  int16_t suppress_ff = 0;    // handed to the driver; also used by the page loop
  int16_t epson_type = 0;     // printer 12: 0 Epson, 1 Okidata, 2 Gemini, 3 IBM
  int16_t comport = 1;        // serial port 1..2
  int16_t dpi_setting = 1;    // resolution code for the driver; -1 its default
  int16_t dither = 0;
  int16_t jx80_mode = 1;      // stored, no other use
  int16_t ncopies = 1;        // 1..99
  int16_t position = 0;
  int16_t x_offset = -1;      // -1050..1050; -1 the driver's default
  int16_t y_offset = -1;
  int16_t prism_ribbon = 0;   // stored, no other use
  int16_t bold = -1;          // -1 the driver's default
  int16_t parallel_port = 0;  // 0..2
  int16_t xdpi = 120;         // dots per inch across
  int16_t ydpi = 72;          // dots per inch down
  double dot_aspect = 0.6;    // ydpi / xdpi
  double page_aspect = 0.75;  // ymax / xmax
  int16_t vri = 0;            // virtual-raster driver 0..4
  int16_t strip_height = 8;   // dots of one printer pass, 1..72
};

constexpr int PEN_COUNT = 16;

// The settings record and its companions: what the configuration file
// stores and the menus change.
struct SettingsState {
  PrinterSettings prt;
  // View to print: -2 the default view, -1 the extent view, 0..15 stored views.
  int16_t view = -2;
  int16_t ticks = 1;          // registration ticks mode 0..3
  int16_t grids = 0;          // 1: draw the drawing's grid
  int16_t lpt_number = 1;     // 1..2, stored, no other use
  // Port code: 0 "Special", 1 "COM1:", 2 "COM2:", 3 "LPT1:", 4 "LPT2:".
  int16_t printer_port = 3;
  // File name of the kernel's printer driver, owned by the settings
  // (mem_alloc); null until a printer is made current.
  char* prn_name = nullptr;
  int16_t pen_colour[PEN_COUNT] = {};  // colour index of each pen
  int16_t pen_width[PEN_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // dots, always odd
};

// Puts the settings, the companions, the printer state, the layout state and
// the menus' selections back to their start values (prn_name and the
// palette are released).
void reset_settings();

// ---------------------------------------------------------------------------
// The configuration file
// ---------------------------------------------------------------------------

struct ConfigKey {
  const char* key;   // lower case
  int16_t* target;
  int16_t min;
  int16_t max;       // -1: no upper bound
};
constexpr int CONFIG_KEY_COUNT = 31;
extern const ConfigKey config_key_table[CONFIG_KEY_COUNT];
// The keys of the table that the writer writes after its fixed lines, in
// this order; the debug listing adds "swap_b&w".
constexpr const char* WRITTEN_KEYS[] = {"ncolors",  "xmax", "ymax",   "xdpi",   "ydpi",  "orientation",
                                        "to_scale", "view", "xpages", "ypages", "grids", "ticks"};
constexpr const char* LISTED_ONLY_KEY = "swap_b&w";
// The row of config_key_table for a lower-case key; null when there is none.
const ConfigKey* find_config_key(const char* key);
constexpr const char* DEFAULT_CONFIG_NAME = "vntdot.cnf";
constexpr const char* BACKUP_CONFIG_NAME = "vntdot.bak";
// Longest line piece read at a time.
constexpr std::size_t CONFIG_LINE_LENGTH = 80;

// Completes `name` (vntdot.cnf when null) against the start directory with
// ".cnf" and opens it for reading, or for writing (created or truncated).
// Null when the name cannot be completed (silently) or the file cannot be
// opened ("Unable to open config file: " and the path). The full path is
// left in `path` of `path_size` characters when it is not null.
std::FILE* open_config(const char* name, int for_writing, char* path = nullptr,
                       std::size_t path_size = 0);

// Reads one piece of at most 80 characters into `line` (81 characters),
// without its newline: 0 at the end of the file.
int read_config_line(char* line, std::FILE* file);

// Applies one line of a configuration file to the settings, with the
// reader's messages.
void parse_config_line(const char* line);

// Reads the settings from `name` (the default file when null): 1 when the
// file was read to its end, 0 when it could not be opened.
int read_config(const char* name);
// Writes the settings to `name` (the default file when null): 1 when written.
int write_config(const char* name);
// The save prompt, with the backup of the default file: 1 when written.
int offer_config_save();
// After a cancelled or failed print: suppress_ff 0, the default file again.
void reload_settings();
// Debug listing of the settings on standard output, then a key wait.
void dump_settings();

// ---------------------------------------------------------------------------
// The printer catalogue
// ---------------------------------------------------------------------------

constexpr int PRINTER_COUNT = 21;         // 0..18 named, 19 user driver, 20 "Special"
constexpr int PRINTER_OTHER = 19;
constexpr int PRINTER_SPECIAL = 20;

// What choosing a printer in "Select printer" does to printer_port.
enum PrinterPortRule : int16_t {
  PORT_LPT1 = 0,       // LPT1:
  PORT_OWN_BOARD = 1,  // "Special": the printer has its own interface board
  PORT_ASK_COM = 2,    // asks for COM1: or COM2: (serial printers)
};

// How the print engine sends a page to the printer.
enum PrinterBandOutput : int16_t {
  BANDS_THROUGH_DRIVER = 0,  // the kernel's printer driver (gk_print)
  BANDS_ESC = 1,             // raw ESC graphics lines of its own
  BANDS_FS = 2,              // raw FS graphics lines of its own
};

struct PrinterEntry {
  const char* name;
  const char* driver;      // kernel printer driver file; null for 19 and 20
  int16_t colours;         // 0: unchanged by set_printer
  int16_t pens[8];         // default colour of pens 0..7; 8..15 repeat them
  int16_t port_rule = PORT_LPT1;
  // 1: a dialect menu (epson_type) follows the resolution menu, the file
  // stores the dialect, and attribute word 12 is the dialect instead of the
  // printer number.
  int16_t has_dialects = 0;
  // Resolutions from this dpi_setting up are printed by direct band output
  // (band_output); below it, and always with BANDS_THROUGH_DRIVER, through
  // the driver.
  int16_t band_output = BANDS_THROUGH_DRIVER;
  int16_t direct_from_setting = 0;
  // Dots one byte of the driver's raster lines holds; 0: as the colour depth
  // gives (the Toshiba's driver packs six).
  int16_t dots_per_byte = 0;
  // 1: the print engine hands the driver its own palette after setting up
  // the raster (the PaintJet's driver has none of its own).
  int16_t driver_palette = 0;
};
extern const PrinterEntry printer_catalogue[PRINTER_COUNT];
// The catalogue row of printer p; the "Special" row for a number outside
// the catalogue.
const PrinterEntry& printer_entry(int p);
// How the current settings send their pages: the printer's band output from
// its direct_from_setting up, else BANDS_THROUGH_DRIVER.
PrinterBandOutput band_output_of(const PrinterSettings& settings);

// Entries 0..19 in catalogue order, in two columns.
extern menu_record printer_menu;

constexpr int ATTR_COUNT = 17;
// Installed right after a driver is loaded; -1 is the driver's default.
extern const int16_t default_attr_table[ATTR_COUNT];

// The current printer's state beside the settings.
struct PrinterState {
  int16_t attr_table[ATTR_COUNT] = {};  // the print job's description for the printer driver
  int16_t* palette = nullptr;  // ncolors entries, entry i = i (mem_alloc); rebuilt by set_palette
  int16_t fg_index = 1;        // grids and ticks
  int16_t bg_index = 0;        // gaps of dashed lines
};

constexpr int VRI_COUNT = 5;
extern const char* const vri_driver_table[VRI_COUNT];

// One row of a resolution menu and every value it sets.
struct ResolutionRow {
  const char* label;
  int16_t dpi_setting;
  int16_t xdpi, ydpi;
  int16_t xmax, ymax;
  int16_t strip_height;
  int16_t ncolors;   // 0: unchanged
  int16_t position;  // -1: unchanged
};
struct ResolutionMenu {
  const ResolutionRow* rows = nullptr;
  int16_t count = 0;
  int16_t default_row = 0;
  const char* keys = nullptr;
};
// The resolution menu of printer p (0..18), or one with no rows.
const ResolutionMenu& resolution_menu_of(int p);
// Sets the fields of one row (not npasses).
void apply_resolution_row(const ResolutionRow& row);

// "Select printer": 1 when the new settings were saved.
int select_printer();
// Makes printer p current: driver, colours, palette.
void set_printer(int p);
// The current printer's resolution menu: 0 on Escape.
int choose_resolution();
// The dialog for a kernel driver of the user's: 1 when the user went on.
int other_driver_dialog(char* buffer);
void set_palette();
int fill_attr_table();

// ---------------------------------------------------------------------------
// Layout options
// ---------------------------------------------------------------------------

int layout_menu();
int choose_orientation();
int choose_scaling();
int choose_view();
void ask_page_counts();

// ---------------------------------------------------------------------------
// Start-up, device view parameters, fonts
// ---------------------------------------------------------------------------

// The page in the current orientation.
struct DeviceView {
  int16_t width = 0;          // dots across
  int16_t height = 0;         // dots down
  double xdpi = 0;            // dots per inch across
  double ydpi = 0;            // dots per inch down
  double pixel_aspect = 0;    // ydpi / xdpi
  double area_aspect = 0;     // (height x ypages) / (width x xpages)
};

// The device view and what the kernel was last told of it.
struct StartupState {
  DeviceView viewdep;
  float kernel_aspect = 0;     // what gk_set_aspect was last given
  int16_t aspect_applied = 0;  // 1 once the kernel has kernel_aspect for this pass
  int16_t loaded_font = -1;    // -1 none
};

// The font files by font number, from the shipped font table.
constexpr int FONT_COUNT = FONT_TABLE_SIZE;
inline constexpr std::array<const char*, FONT_COUNT> font_files = [] {
  std::array<const char*, FONT_COUNT> files{};
  for (int n = 0; n < FONT_COUNT; ++n) files[n] = FONT_TABLE[n].file;
  return files;
}();

// Kernel line styles of the drawing's line types 0..7 and the dash pattern
// of each: word 0 the number of runs, then pairs (colour, length in dots);
// dashes are stored with colour 1, gaps with 0, and recoloured before use.
constexpr int LINE_TYPE_COUNT = 8;
constexpr int DASH_PATTERN_WORDS = 13;
extern int16_t line_style_map[LINE_TYPE_COUNT];
extern int16_t dash_pattern[LINE_TYPE_COUNT][DASH_PATTERN_WORDS];

void startup_init();
void init_kernel();
void init_misc();
void shutdown_graphics();
void set_viewdep_params();
void set_aspect();
void apply_aspect_once();
void clear_aspect_applied();
int load_font(int n);

// Puts viewdep, the aspect flags and loaded_font back to their start values.
void reset_startup();

// ---------------------------------------------------------------------------
// Run-time state of config/
// ---------------------------------------------------------------------------

struct ConfigState {
  SettingsState settings;
  PrinterState printer;
  int16_t view_fallback = -2;  // the value of `view` when the view menu was last opened
  StartupState startup;
  int16_t config_eof = 0;  // 1 once read_config_line has met the end of the file being read
};
inline ConfigState config_state;

// Puts the whole of config/ back to its start values: reset_settings,
// reset_startup and the reader's end-of-file state.
void reset_config();

// The names the program uses for the fields of config_state.
inline PrinterSettings& prt = config_state.settings.prt;
inline int16_t& view = config_state.settings.view;
inline int16_t& ticks = config_state.settings.ticks;
inline int16_t& grids = config_state.settings.grids;
inline int16_t& lpt_number = config_state.settings.lpt_number;
inline int16_t& printer_port = config_state.settings.printer_port;
inline char*& prn_name = config_state.settings.prn_name;
inline int16_t (&pen_colour)[PEN_COUNT] = config_state.settings.pen_colour;
inline int16_t (&pen_width)[PEN_COUNT] = config_state.settings.pen_width;
inline int16_t (&attr_table)[ATTR_COUNT] = config_state.printer.attr_table;
inline int16_t*& palette = config_state.printer.palette;
inline int16_t& fg_index = config_state.printer.fg_index;
inline int16_t& bg_index = config_state.printer.bg_index;
inline int16_t& view_fallback = config_state.view_fallback;
inline DeviceView& viewdep = config_state.startup.viewdep;
inline float& kernel_aspect = config_state.startup.kernel_aspect;
inline int16_t& aspect_applied = config_state.startup.aspect_applied;
inline int16_t& loaded_font = config_state.startup.loaded_font;
