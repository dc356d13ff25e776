// Properties of the fixed tables of config/: the printer catalogue with its
// drivers and resolution menus, and the keys of the configuration file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "config/config.h"
#include "config_test_util.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

using TablesTest = ConfigTest;

TEST_F(TablesTest, EveryCatalogueDriverLoads) {
  int function = 0, error = 0;
  gk_inq_error(&function, &error);
  for (int p = 0; p < PRINTER_COUNT; ++p) {
    const PrinterEntry& entry = printer_catalogue[p];
    if (entry.driver == nullptr) continue;
    char found[PATH_BUFFER_SIZE];
    EXPECT_EQ(platform_find_kernel_file(entry.driver, found, sizeof found), 1)
        << entry.name << ": " << entry.driver;
    gk_load_printer_driver(entry.driver);
    gk_inq_error(&function, &error);
    EXPECT_EQ(error, 0) << entry.name << ": " << entry.driver;
  }
}

// Every label reads "<across> x <down> dpi", with " wide" for the wide
// carriages, and names the row's own resolution. The ThinkJet's label says
// 92 dots down for the 96 its row sets, as the printer's menu always did.
TEST_F(TablesTest, ResolutionLabelsAgreeWithTheirDotsPerInch) {
  for (int p = 0; p < PRINTER_OTHER; ++p) {
    const ResolutionMenu& menu = resolution_menu_of(p);
    ASSERT_GT(menu.count, 0) << printer_catalogue[p].name;
    for (int r = 0; r < menu.count; ++r) {
      const ResolutionRow& row = menu.rows[r];
      int across = 0, down = 0, consumed = 0;
      ASSERT_EQ(std::sscanf(row.label, "%d x %d dpi%n", &across, &down, &consumed), 2)
          << printer_catalogue[p].name << " row " << r << ": '" << row.label << "'";
      std::string rest = row.label + consumed;
      EXPECT_TRUE(rest.empty() || rest == " wide") << printer_catalogue[p].name << ": '" << row.label << "'";
      EXPECT_EQ(across, row.xdpi) << printer_catalogue[p].name << ": '" << row.label << "'";
      if (std::strcmp(printer_catalogue[p].name, "HP ThinkJet") == 0) {
        EXPECT_EQ(down, 92);
        EXPECT_EQ(row.ydpi, 96);
      } else {
        EXPECT_EQ(down, row.ydpi) << printer_catalogue[p].name << ": '" << row.label << "'";
      }
    }
  }
}

// A printer printed by its own band output switches to it at a setting one
// of its resolution rows has, and has a lower row printed by its driver.
TEST_F(TablesTest, DirectBandOutputStartsAtARowOfItsMenu) {
  for (int p = 0; p < PRINTER_OTHER; ++p) {
    const PrinterEntry& entry = printer_catalogue[p];
    if (entry.band_output == BANDS_THROUGH_DRIVER) continue;
    const ResolutionMenu& menu = resolution_menu_of(p);
    bool switches = false, below = false;
    for (int r = 0; r < menu.count; ++r) {
      switches |= menu.rows[r].dpi_setting == entry.direct_from_setting;
      below |= menu.rows[r].dpi_setting < entry.direct_from_setting;
    }
    EXPECT_TRUE(switches && below) << entry.name;
  }
}

TEST_F(TablesTest, BandOutputFollowsThePrinterAndItsSetting) {
  const struct {
    int printer, dpi_setting;
    PrinterBandOutput expected;
  } cases[] = {
      {12, 0, BANDS_THROUGH_DRIVER}, {12, 1, BANDS_THROUGH_DRIVER}, {12, 2, BANDS_ESC},
      {12, 3, BANDS_ESC},            {18, 7, BANDS_THROUGH_DRIVER}, {18, 8, BANDS_FS},
      {18, 11, BANDS_FS},            {6, 7, BANDS_THROUGH_DRIVER},  {8, 3, BANDS_THROUGH_DRIVER},
      {19, 9, BANDS_THROUGH_DRIVER}, {20, 9, BANDS_THROUGH_DRIVER}, {-1, 9, BANDS_THROUGH_DRIVER},
  };
  for (const auto& c : cases) {
    PrinterSettings settings;
    settings.printer = static_cast<int16_t>(c.printer);
    settings.dpi_setting = static_cast<int16_t>(c.dpi_setting);
    EXPECT_EQ(band_output_of(settings), c.expected)
        << "printer " << c.printer << ", dpi_setting " << c.dpi_setting;
  }
}

// A value inside the key's limits that differs from the one it has.
int16_t other_value(const ConfigKey& key) {
  const int low = key.min;
  const int high = key.max == -1 ? key.min + 20 : key.max;
  const int middle = low + (high - low + 1) / 2;
  const int value = middle != *key.target ? middle : (low != *key.target ? low : high);
  return static_cast<int16_t>(value);
}

// Every key the writer writes comes back from the file as it was, whatever
// its value; the keys of the writer's list are all in the table.
TEST_F(TablesTest, EveryWrittenKeySurvivesAWriteAndARead) {
  for (const char* key : WRITTEN_KEYS) EXPECT_NE(find_config_key(key), nullptr) << key;
  ASSERT_NE(find_config_key(LISTED_ONLY_KEY), nullptr);

  // Printer 12 on COM2: writes the optional lines (comport, epson_type) too.
  set_printer(12);
  for (const ConfigKey& key : config_key_table) {
    if (std::strcmp(key.key, "printer#") != 0) *key.target = other_value(key);
  }
  prt.comport = 2;
  printer_port = 2;
  std::map<std::string, int> before;
  for (const ConfigKey& key : config_key_table) before[key.key] = *key.target;
  std::string driver = prn_name;
  ASSERT_EQ(write_config("keys.cnf"), 1);

  reset_settings();
  ASSERT_EQ(read_config("keys.cnf"), 1);
  std::istringstream file(read_file("keys.cnf"));
  int lines = 0;
  for (std::string line; std::getline(file, line); ++lines) {
    std::string key = line.substr(0, line.find(" = "));
    if (key == "prn_name") {
      ASSERT_NE(prn_name, nullptr);
      EXPECT_EQ(prn_name, driver);
      continue;
    }
    const ConfigKey* entry = find_config_key(key.c_str());
    ASSERT_NE(entry, nullptr) << "written: " << line;
    EXPECT_EQ(*entry->target, before[key]) << "written: " << line;
  }
  EXPECT_EQ(lines, 21) << "the fixed lines, epson_type and the listed keys";
  EXPECT_EQ(printer_port, 2);
  EXPECT_EQ(errors(), "");
}

}  // namespace
