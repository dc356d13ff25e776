// settings.cpp: the settings record, its companions and the key table.
#include "config/config.h"
#include "config/internal.h"
#include "support/support.h"

// Ties each text key of the configuration to the address of the setting it stands for, with two
// numbers per row, and manages the lifetime of those settings. The rows hold addresses, so a reset
// assigns fresh values in place. reset_config restores the settings first, then the start-up state
// and the end-of-file mark. The printer name is heap memory owned here, which both the reset and
// set_prn_name release.
constexpr ConfigKey config_key_table[CONFIG_KEY_COUNT] = {
    {"printer#", &prt.printer, 0, 20},
    {"lpt#", &lpt_number, 1, 2},
    {"comport", &prt.comport, 1, 2},
    {"dpi_setting", &prt.dpi_setting, -1, -1},
    {"ncolors", &prt.ncolors, 2, 16},
    {"xmax", &prt.xmax, 1, -1},
    {"ymax", &prt.ymax, 1, -1},
    {"xdpi", &prt.xdpi, 1, -1},
    {"ydpi", &prt.ydpi, 1, -1},
    {"orientation", &prt.orientation, 0, 1},
    {"to_scale", &prt.to_scale, 0, 1},
    {"view", &view, -2, 7},
    {"xpages", &prt.xpages, 1, -1},
    {"ypages", &prt.ypages, 1, -1},
    {"grids", &grids, 0, 1},
    {"ticks", &ticks, 0, 3},
    {"swap_b&w", &prt.swap_bw, 0, 1},
    {"use_dos", &prt.use_dos, 0, 1},
    {"suppress_ff", &prt.suppress_ff, 0, 1},
    {"epson_type", &prt.epson_type, 0, 3},
    {"dither", &prt.dither, 0, 1},
    {"jx80_mode", &prt.jx80_mode, 0, 1},
    {"ncopies", &prt.ncopies, 1, 99},
    {"position", &prt.position, 0, 1},
    {"prism_ribbon", &prt.prism_ribbon, 0, 1},
    {"x_offset", &prt.x_offset, -1050, 1050},
    {"y_offset", &prt.y_offset, -1050, 1050},
    {"bold", &prt.bold, 0, 1},
    {"parallel_port", &prt.parallel_port, 0, 2},
    {"vri", &prt.vri, 0, 4},
    {"strip_height", &prt.strip_height, 1, 72},
};
static_assert(sizeof config_key_table / sizeof config_key_table[0] == CONFIG_KEY_COUNT);

void reset_settings() {
  // Released before the settings are replaced, while the pointer to the block is still at hand.
  if (prn_name != nullptr) mem_free(prn_name);
  config_state.settings = SettingsState{};
  reset_printer_state();
  reset_layout_state();
}

void reset_config() {
  reset_settings();
  reset_startup();
  config_state.config_eof = 0;
}

int set_prn_name(const char* name) {
  // Copied before the old name is freed, so running out of memory leaves the old name in place,
  // and `name` may even be prn_name itself.
  char* copy = mem_copy_string(name);
  if (copy == nullptr) return 0;
  if (prn_name != nullptr) mem_free(prn_name);
  prn_name = copy;
  return 1;
}
