// printers.cpp: the printer catalogue, printer selection, the resolution
// menus, the palette and the printer attribute table.
#include <array>
#include <cstdio>

#include "config/config.h"
#include "config/internal.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "support/support.h"

// Holds the printer facts as constant tables and turns a choice of printer and resolution into the
// live settings in prt. The catalogue, resolution menus and labels share the printer number as
// their index, so a new printer must take the same position in each. Interactively, select_printer
// runs set_printer, which loads the driver and rebuilds the palette, then choose_resolution, which
// copies a row into prt, and then has the view parameters recomputed. The configuration reader
// calls set_printer directly. fill_attr_table finally gathers prt into numbered attribute slots.
constexpr PrinterEntry printer_catalogue[PRINTER_COUNT] = {
    {"ACT II", "gkact2.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {"Calc. Clrmaster", "gkcolm.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Cordata LP-300X", .driver = "gkclsr.prn", .colours = 2, .pens = {1, 1, 1, 1, 1, 1, 1, 1},
     .port_rule = PORT_OWN_BOARD},
    {"Diablo C150", "gkdblo.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {"Epson EX-1000", "gkepex.prn", 8, {1, 5, 6, 2, 3, 3, 1, 1}},
    {"Epson JX-80", "gkepjx.prn", 8, {1, 5, 6, 2, 3, 3, 1, 1}},
    {"Epson LQ 2500", "gkfusu.prn", 8, {1, 5, 6, 2, 3, 3, 1, 1}},
    {.name = "Genicom 3184", .driver = "gkgncm.prn", .colours = 8, .pens = {7, 1, 2, 3, 4, 5, 6, 7},
     .port_rule = PORT_ASK_COM},
    {.name = "HP LaserJet", .driver = "gklasr.prn", .colours = 2, .pens = {1, 1, 1, 1, 1, 1, 1, 1},
     .port_rule = PORT_ASK_COM},
    {"HP LaserJet+ / 2", "gkljtp.prn", 2, {1, 1, 1, 1, 1, 1, 1, 1}},
    {.name = "HP PaintJet", .driver = "gkpjet.prn", .colours = 8, .pens = {0, 1, 3, 2, 6, 4, 5, 7},
     .driver_palette = 1},
    {"HP ThinkJet", "gktjet.prn", 2, {1, 1, 1, 1, 1, 1, 1, 1}},
    {.name = "IBM/Epson/Oki", .driver = "gkepsn.prn", .colours = 2, .pens = {1, 1, 1, 1, 1, 1, 1, 1},
     .has_dialects = 1, .band_output = BANDS_ESC, .direct_from_setting = 2},
    {"IBM Color JetPr", "gkcljt.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {"IDS Prism", "gkprsm.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {"Mitsubishi G500", "gkmits.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {"Quadram Quadjet", "gkquad.prn", 8, {7, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Toshiba P1351", .driver = "gktosh.prn", .colours = 2, .pens = {1, 1, 1, 1, 1, 1, 1, 1},
     .dots_per_byte = 6},
    {.name = "NEC P Series", .driver = "gkfusu.prn", .colours = 2, .pens = {1, 1, 1, 1, 1, 1, 1, 1},
     .band_output = BANDS_FS, .direct_from_setting = 8},
    {"Other kernel driver", nullptr, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
    // Only a configuration value: never made current, no pens of its own.
    {"Special", nullptr, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
};
static_assert(sizeof printer_catalogue / sizeof printer_catalogue[0] == PRINTER_COUNT);

// set_printer sends these start values right after loading a driver. The slots are numbered as in
// fill_attr_table, so slot 7, the dpi setting, is -1 here, meaning the driver's default.
constexpr int16_t default_attr_table[ATTR_COUNT] = {-1, -1, 0, 0, 0, 0, 0, -1, -1,
                                                    0,  0,  0, -1, -1, -1, -1, 0};

constexpr const char* vri_driver_table[VRI_COUNT] = {"gkvint.dev", "gkvdin.dev", "gkvdem.dev",
                                                     "gkvcda.dev", "gkvjrm.dev"};

namespace {

// ---------------------------------------------------------------------------
// Resolution rows. Multi-row menus hand the row number to the driver; rows
// whose label ends in "wide" are for wide carriages.
// ---------------------------------------------------------------------------

constexpr int16_t KEEP = 0;   // ncolors unchanged
// This is -1 rather than 0 so that 0 stays available as a real position value.
constexpr int16_t SAME = -1;  // position unchanged

constexpr ResolutionRow act2_rows[] = {{"100 x 100 dpi", 100, 100, 100, 1024, 1000, 8, KEEP, SAME}};
constexpr ResolutionRow colormaster_rows[] = {{"200 x 200 dpi", 200, 200, 200, 1600, 1850, 24, KEEP, SAME}};
constexpr ResolutionRow cordata_rows[] = {{"300 x 300 dpi", 300, 300, 300, 2376, 3400, 8, KEEP, SAME}};
constexpr ResolutionRow diablo_rows[] = {{"120 x 120 dpi", 120, 120, 120, 1016, 1200, 8, KEEP, SAME}};
// The label says 92 dots down; the printer has 96.
constexpr ResolutionRow thinkjet_rows[] = {{"192 x 92 dpi", 0, 192, 96, 1536, 1008, 8, KEEP, SAME}};
constexpr ResolutionRow colorjet_rows[] = {{"100 x 96 dpi", 0, 100, 96, 800, 960, 8, KEEP, SAME}};
constexpr ResolutionRow mitsubishi_rows[] = {{"240 x 240 dpi", 240, 240, 240, 2048, 2160, 24, KEEP, SAME}};
constexpr ResolutionRow quadjet_rows[] = {{"80 x 80 dpi", 80, 80, 80, 640, 800, 8, KEEP, SAME}};
// The dpi setting of -1 leaves the resolution to the driver's default. The debug listing leaves
// such a value out, while the file writer keeps it.
constexpr ResolutionRow toshiba_rows[] = {{"180 x 180 dpi", -1, 180, 180, 1488, 1800, 72, KEEP, SAME}};

// After the label come the dpi setting, dots per inch across and down, page size in dots, strip
// height, colours and position. The page size follows from the resolution: 480 dots at 60 dpi is 8
// inches, 816 is 13.6 inches for the wide carriage, and 720 at 72 dpi is 10 inches down.
constexpr ResolutionRow epson_ex_rows[] = {
    {" 60 x 72 dpi", 0, 60, 72, 480, 720, 8, KEEP, SAME},
    {" 60 x 72 dpi wide", 1, 60, 72, 816, 720, 8, KEEP, SAME},
    {"120 x 72 dpi", 2, 120, 72, 960, 720, 8, KEEP, SAME},
    {"120 x 72 dpi wide", 3, 120, 72, 1632, 720, 8, KEEP, SAME},
};
constexpr ResolutionRow epson_jx_rows[] = {
    {" 72 x 72 dpi", 0, 72, 72, 576, 720, 8, KEEP, SAME},
    {"120 x 72 dpi", 1, 120, 72, 960, 720, 8, KEEP, SAME},
    {"240 x 72 dpi", 2, 240, 72, 1920, 720, 8, KEEP, SAME},
};
constexpr ResolutionRow genicom_rows[] = {
    {" 72 x 72 dpi", 0, 72, 72, 576, 720, 24, KEEP, SAME},
    {" 72 x 72 dpi wide", 1, 72, 72, 875, 720, 24, KEEP, SAME},
    {"144 x 72 dpi", 2, 144, 72, 1152, 720, 24, KEEP, SAME},
    {"144 x 72 dpi wide", 3, 144, 72, 1750, 720, 24, KEEP, SAME},
    {"288 x 72 dpi", 4, 288, 72, 2304, 720, 24, KEEP, SAME},
    {"288 x 72 dpi wide", 5, 288, 72, 3500, 720, 24, KEEP, SAME},
};
constexpr ResolutionRow prism_rows[] = {
    {"84 x 84 dpi", 0, 84, 84, 692, 840, 24, KEEP, SAME},
    {"84 x 84 dpi wide", 1, 84, 84, 1100, 840, 24, KEEP, SAME},
};
// The Epson LQ 2500's menu is the first eight rows, up to 180 x 180 dpi.
constexpr ResolutionRow nec_rows[] = {
    {" 60 x 180 dpi", 0, 60, 180, 480, 1800, 24, KEEP, SAME},
    {" 60 x 180 dpi wide", 1, 60, 180, 816, 1800, 24, KEEP, SAME},
    {" 90 x 180 dpi", 2, 90, 180, 720, 1800, 24, KEEP, SAME},
    {" 90 x 180 dpi wide", 3, 90, 180, 1224, 1800, 24, KEEP, SAME},
    {"120 x 180 dpi", 4, 120, 180, 960, 1800, 24, KEEP, SAME},
    {"120 x 180 dpi wide", 5, 120, 180, 1632, 1800, 24, KEEP, SAME},
    {"180 x 180 dpi", 6, 180, 180, 1440, 1800, 24, KEEP, SAME},
    {"180 x 180 dpi wide", 7, 180, 180, 2448, 1800, 24, KEEP, SAME},
    {"360 x 180 dpi", 8, 360, 180, 2880, 1800, 48, KEEP, SAME},
    {"360 x 180 dpi wide", 9, 360, 180, 4896, 1800, 48, KEEP, SAME},
    {"360 x 360 dpi", 10, 360, 360, 2880, 3600, 48, KEEP, SAME},
    {"360 x 360 dpi wide", 11, 360, 360, 4896, 3600, 48, KEEP, SAME},
};
// The LaserJet's rows also set the driver's position option.
constexpr ResolutionRow laserjet_rows[] = {
    {" 75 x  75 dpi", 0, 75, 75, 600, 750, 8, KEEP, 1},
    {"100 x 100 dpi", 1, 100, 100, 800, 1000, 8, KEEP, 1},
    {"150 x 150 dpi", 2, 150, 150, 1200, 1504, 8, KEEP, 1},
    {"300 x 300 dpi", 3, 300, 300, 2400, 3000, 8, KEEP, 1},
};
constexpr ResolutionRow paintjet_rows[] = {
    {" 90 x  90 dpi", 0, 90, 90, 720, 900, 8, KEEP, SAME},
    {"180 x 180 dpi", 1, 180, 180, 1440, 1800, 8, KEEP, SAME},
};
// The high rows of printer 12 print in two colours only.
constexpr ResolutionRow epson_family_rows[] = {
    {"120 x 72 dpi", 0, 120, 72, 960, 720, 8, KEEP, SAME},
    {"120 x 72 dpi wide", 1, 120, 72, 1632, 720, 8, KEEP, SAME},
    {"240 x 206 dpi", 2, 240, 206, 1920, 2064, 24, 2, SAME},
    {"240 x 206 dpi wide", 3, 240, 206, 3264, 2064, 24, 2, SAME},
};

constexpr const char* ROW_KEYS = "0123456789";
// Twelve rows are more than the ten digits can select, so this menu uses letters.
constexpr const char* NEC_KEYS = "ABCDEFGHIJKL";

// The row count comes from the array type, so adding a row to a table extends its menu without a
// second edit. The default row counts from 0.
template <std::size_t N>
constexpr ResolutionMenu menu_of(const ResolutionRow (&rows)[N], int default_row,
                                 const char* keys = ROW_KEYS) {
  return ResolutionMenu{rows, static_cast<int16_t>(N), static_cast<int16_t>(default_row), keys};
}

constexpr int EPSON_LQ_ROWS = 8;
// Built by hand because menu_of would take all twelve rows. Row 7, the last one offered, is the
// default: 180 x 180 dpi wide.
constexpr ResolutionMenu epson_lq_menu{nec_rows, EPSON_LQ_ROWS, 7, ROW_KEYS};

// Indexed by printer number 0..18.
constexpr int MENU_PRINTERS = 19;
// The order must follow the catalogue, since nothing else ties a menu to its printer. Printers 8
// and 9 share the LaserJet rows but still get separate records, so each keeps its own selection.
constexpr ResolutionMenu resolution_menus[MENU_PRINTERS] = {
    menu_of(act2_rows, 0),        menu_of(colormaster_rows, 0), menu_of(cordata_rows, 0),
    menu_of(diablo_rows, 0),      menu_of(epson_ex_rows, 3),    menu_of(epson_jx_rows, 1),
    epson_lq_menu,                menu_of(genicom_rows, 3),     menu_of(laserjet_rows, 1),
    menu_of(laserjet_rows, 1),    menu_of(paintjet_rows, 1),    menu_of(thinkjet_rows, 0),
    menu_of(epson_family_rows, 1), menu_of(colorjet_rows, 0),   menu_of(prism_rows, 0),
    menu_of(mitsubishi_rows, 0),  menu_of(quadjet_rows, 0),     menu_of(toshiba_rows, 0),
    menu_of(nec_rows, 7, NEC_KEYS),
};
static_assert(sizeof resolution_menus / sizeof resolution_menus[0] == MENU_PRINTERS);
// nec_rows is the longest table, so its length must agree with MAX_ROWS and with the twelve
// letters of NEC_KEYS.
static_assert(sizeof nec_rows / sizeof nec_rows[0] == 12);
constexpr ResolutionMenu no_resolution_menu{};

constexpr int MAX_ROWS = 12;
// Labels of every resolution menu, laid out as the menu kit wants them.
constexpr std::array<std::array<const char*, MAX_ROWS>, MENU_PRINTERS> resolution_labels = [] {
  std::array<std::array<const char*, MAX_ROWS>, MENU_PRINTERS> labels{};
  for (int p = 0; p < MENU_PRINTERS; ++p) {
    for (int r = 0; r < resolution_menus[p].count; ++r) labels[p][r] = resolution_menus[p].rows[r].label;
  }
  return labels;
}();

// These are writable, unlike the tables they are built from, because a record also holds the
// current selection.
menu_record resolution_records[MENU_PRINTERS];

constexpr const char* printer_type_labels[] = {"Epson", "Okidata", "Gemini", "IBM"};
menu_record printer_type_menu;

// Stops at PRINTER_OTHER, which keeps "Special" out of the menu.
constexpr std::array<const char*, PRINTER_OTHER + 1> printer_labels = [] {
  std::array<const char*, PRINTER_OTHER + 1> labels{};
  for (int p = 0; p <= PRINTER_OTHER; ++p) labels[p] = printer_catalogue[p].name;
  return labels;
}();

// Rebuilds the records from the constant tables, which puts each selection back on its default
// row. For printer_menu only the selection needs resetting.
void reset_menus() {
  for (int p = 0; p < MENU_PRINTERS; ++p) {
    resolution_records[p] = menu_record{resolution_menus[p].count, resolution_menus[p].default_row,
                                        resolution_labels[p].data(), resolution_menus[p].keys,
                                        "SELECT RESOLUTION", 1};
  }
  printer_type_menu = menu_record{4, 0, printer_type_labels, "0123", "SELECT PRINTER TYPE", 1};
  printer_menu.selected = -1;
}

// Builds the menus before main runs; reset_printer_state builds them again.
const bool menus_built = (reset_menus(), true);

}  // namespace

// Key letters pair with labels by position: A picks ACT II, K picks Calc. Clrmaster and X the
// other kernel driver. Inserting a printer means inserting its letter at the same place.
menu_record printer_menu{PRINTER_OTHER + 1, -1, printer_labels.data(), "AKBLCMDNEOFPGQHRISJX",
                         "SELECT PRINTER", 1};

// The palette block is freed before the state is replaced by start values, while its pointer is
// still at hand.
void reset_printer_state() {
  if (palette != nullptr) mem_free(palette);
  config_state.printer = PrinterState{};
  reset_menus();
}

// A number outside the catalogue yields the "Special" entry, so callers can use the result without
// a range check of their own.
const PrinterEntry& printer_entry(int p) {
  return printer_catalogue[p >= 0 && p < PRINTER_COUNT ? p : PRINTER_SPECIAL];
}

// Direct output needs both a catalogue entry that offers it and a high enough dpi setting. For the
// NEC P Series the threshold is 8: setting 7 (180 x 180 wide) goes through the driver, while 8
// (360 x 180) gives BANDS_FS.
PrinterBandOutput band_output_of(const PrinterSettings& settings) {
  const PrinterEntry& entry = printer_entry(settings.printer);
  if (entry.band_output == BANDS_THROUGH_DRIVER || settings.dpi_setting < entry.direct_from_setting) {
    return BANDS_THROUGH_DRIVER;
  }
  return static_cast<PrinterBandOutput>(entry.band_output);
}

// PRINTER_OTHER and numbers out of range get the empty menu, whose count of 0 tells
// choose_resolution that there is nothing to ask.
const ResolutionMenu& resolution_menu_of(int p) {
  if (p < 0 || p >= MENU_PRINTERS) return no_resolution_menu;
  return resolution_menus[p];
}

// Changes only prt. The view parameters depend on these values, so set_viewdep_params has to run
// afterwards, as select_printer does.
void apply_resolution_row(const ResolutionRow& row) {
  prt.dpi_setting = row.dpi_setting;
  prt.xdpi = row.xdpi;
  prt.ydpi = row.ydpi;
  prt.xmax = row.xmax;
  prt.ymax = row.ymax;
  prt.strip_height = row.strip_height;
  if (row.ncolors != KEEP) prt.ncolors = row.ncolors;
  if (row.position != SAME) prt.position = row.position;
}

// Rebuilds the palette for prt.ncolors and resets every pen colour to the printer's own choice, so
// pen colours set earlier are lost. In a configuration file the pen lines therefore have to follow
// the printer line.
void set_palette() {
  if (debug_mode) {
    console_printf("setting pallette...\n");
    push_any_key();
  }
  if (palette != nullptr) mem_free(palette);
  // Cleared at once, so that with no colours, or when the allocation fails, the pointer does not
  // refer to the freed block.
  palette = nullptr;
  if (prt.ncolors > 0) {
    palette = static_cast<int16_t*>(mem_alloc(static_cast<uint16_t>(prt.ncolors * sizeof(int16_t))));
  }
  if (palette != nullptr) {
    // Starts as an identity map: entry i selects colour i.
    for (int i = 0; i < prt.ncolors; ++i) palette[i] = static_cast<int16_t>(i);
  }
  // The catalogue lists eight pens, which repeat over the rest: pen 8 takes the colour of pen 0.
  for (int k = 0; k < PEN_COUNT; ++k) pen_colour[k] = printer_entry(prt.printer).pens[k % 8];
  // A two-colour printer prints every pen in its one ink.
  if (prt.ncolors == 2) {
    for (int16_t& colour : pen_colour) colour = palette != nullptr ? palette[1] : 1;
  }
  fg_index = 1;
  bg_index = 0;
}

// Makes p the current printer: settings first, then driver, then palette. A number out of range
// changes nothing. It overwrites the dither setting, so a dither line in a configuration file
// counts only after the printer line, the order in which emit_common writes them.
void set_printer(int p) {
  if (p < 0 || p >= PRINTER_COUNT) return;
  prt.printer = static_cast<int16_t>(p);
  // The other kernel driver has no file name or colour count in the catalogue, so prn_name must
  // already be set, and ncolors keeps its previous value.
  if (p < PRINTER_OTHER) {
    set_prn_name(printer_catalogue[p].driver);
    prt.ncolors = printer_catalogue[p].colours;
  }
  prt.dither = prt.ncolors > 2 ? 1 : 0;

  char found[PATH_BUFFER_SIZE];
  // A missing driver file is reported but not fatal: the printer number stays set and the palette
  // is still built below.
  if (prn_name == nullptr || !platform_find_kernel_file(prn_name, found, sizeof found)) {
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, "!!!! Can't find file (%s).",
                  prn_name != nullptr ? prn_name : "");
    report_error(message_buffer);
    show_text("Locate printer drivers and retry.", "");
  } else {
    gk_load_printer_driver(prn_name);
    if (debug_mode) {
      console_printf("setting printer....\n");
      push_any_key();
    }
    gk_set_printer_attr(default_attr_table);
  }
  set_palette();
}

// Returns 1 when the choice was completed and 0 when a menu was left. The dialect question comes
// after the row has been applied, so leaving it returns 0 with the new resolution already in prt.
int choose_resolution() {
  int p = prt.printer;
  const ResolutionMenu& menu = resolution_menu_of(p);
  if (menu.count == 0) {
    prt.npasses = 1;
    return 1;
  }
  // Indexing by p is in range here because a menu with rows exists only for p below MENU_PRINTERS.
  int row = enter_selection(&resolution_records[p]);
  if (row < 0 || row >= menu.count) return 0;
  apply_resolution_row(menu.rows[row]);
  if (printer_entry(p).has_dialects) {
    int type = enter_selection(&printer_type_menu);
    if (type < 0) return 0;
    prt.epson_type = static_cast<int16_t>(type);
  }
  prt.npasses = 1;
  return 1;
}

// The buffer must hold 64 characters, the size passed to con_read_word. Returns 0 with the
// settings untouched if the user declines or types no name; otherwise 1, even when the
// configuration file could not be read.
int other_driver_dialog(char* buffer) {
  console_printf("\nFor instructions, see file readme.dot\n\n");
  console_printf("Do you wish to continue (y/n) ? ");
  int answer = con_read_yes_no();
  console_printf("%c\n", answer);
  if (answer != 'y') return 0;

  console_printf("enter driver name:  ");
  con_read_word(buffer, 64);
  // Nothing typed (or the input ended): nothing changes.
  if (buffer[0] == '\0') return 0;
  set_prn_name(buffer);
  // Set before the file is read, because a prn_name line loads its driver at once only when the
  // current printer is PRINTER_OTHER.
  prt.printer = PRINTER_OTHER;

  char config_name[64];
  console_printf("\nenter configuration filename:  ");
  con_read_word(config_name, sizeof config_name);
  read_config(config_name);
  return 1;
}

// Returns 1 only when a new printer was chosen and its configuration saved. A 0 can still mean
// that the printer or resolution changed.
int select_printer() {
  printer_menu.selected = prt.printer >= 0 && prt.printer <= PRINTER_OTHER ? prt.printer : -1;
  int choice = enter_selection(&printer_menu);
  if (choice < 0 || choice > PRINTER_OTHER) return 0;

  if (choice == prt.printer) {
    choose_resolution();
    // The resolution may have changed the page.
    set_viewdep_params();
    if (prt.printer < PRINTER_OTHER) {
      // A prn_name line in the configuration may have replaced the driver name. The catalogue name
      // is put back before the save prompt, since the writer stores prn_name.
      set_prn_name(printer_catalogue[prt.printer].driver);
      offer_config_save();
    }
    return 0;
  }

  char driver[64] = {};
  if (choice == PRINTER_OTHER) {
    if (!other_driver_dialog(driver)) return 0;
    // The configuration file just read may have named another driver, so the typed name is set
    // again before set_printer loads it.
    set_prn_name(driver);
  }
  set_printer(choice);
  choose_resolution();
  set_viewdep_params();

  if (printer_entry(choice).port_rule == PORT_OWN_BOARD) {
    printer_port = 0;
  } else if (printer_entry(choice).port_rule == PORT_ASK_COM) {
    console_printf("Type '1' for COM1: or '2' for COM2: - ");
    int port = con_read_choice("12");
    // When the input ended without an answer, the current port is kept by turning it back into its
    // digit.
    if (port == 0) port = '0' + prt.comport;
    console_printf("%c\n", port);
    prt.comport = static_cast<int16_t>(port - '0');
    printer_port = prt.comport;
  } else {
    // With a value other than 1 or 2, the writer leaves out the comport line, which on reading
    // would switch output back to a COM port.
    printer_port = 3;
  }
  return offer_config_save();
}

// Copies the current settings into the slots, so it has to run again after a setting changes.
int fill_attr_table() {
  bool landscape = prt.orientation == 1;
  // Landscape swaps the page sides: an 800 x 1000 page gives 1000 in slot 0 and 800 in slot 1.
  attr_table[0] = landscape ? prt.ymax : prt.xmax;
  attr_table[1] = landscape ? prt.xmax : prt.ymax;
  attr_table[2] = prt.orientation;
  attr_table[3] = prt.swap_bw;
  attr_table[4] = prt.dither;
  attr_table[5] = prt.suppress_ff;
  attr_table[6] = prt.use_dos;
  attr_table[7] = prt.dpi_setting;
  attr_table[8] = prt.ncopies;
  attr_table[9] = prt.position;
  attr_table[10] = prt.x_offset;
  attr_table[11] = prt.y_offset;
  // Printers with dialects pass the chosen type here; the others pass their printer number.
  attr_table[12] = printer_entry(prt.printer).has_dialects ? prt.epson_type : prt.printer;
  // The slot counts ports from 0, so COM1 is passed as 0 and COM2 as 1.
  attr_table[13] = static_cast<int16_t>(prt.comport - 1);
  attr_table[14] = -1;
  attr_table[15] = prt.bold;
  attr_table[16] = prt.parallel_port;
  return 1;
}
