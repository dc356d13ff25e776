// The printer catalogue, the resolution menus, the palette and the printer
// attribute table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "config_test_util.h"
#include "support/support.h"

namespace {

using PrinterTest = ConfigTest;

// A printer's number is its position in these lists, in the catalogue and in the menu. The tests
// below use the same numbers, for example 8 for the HP LaserJet and 18 for the NEC P Series.
TEST(PrinterCatalogue, NamesDriversAndMenuKeys) {
  const char* names[] = {"ACT II", "Calc. Clrmaster", "Cordata LP-300X", "Diablo C150",
                         "Epson EX-1000", "Epson JX-80", "Epson LQ 2500", "Genicom 3184",
                         "HP LaserJet", "HP LaserJet+ / 2", "HP PaintJet", "HP ThinkJet",
                         "IBM/Epson/Oki", "IBM Color JetPr", "IDS Prism", "Mitsubishi G500",
                         "Quadram Quadjet", "Toshiba P1351", "NEC P Series",
                         "Other kernel driver", "Special"};
  const char* drivers[] = {"gkact2.prn", "gkcolm.prn", "gkclsr.prn", "gkdblo.prn", "gkepex.prn",
                           "gkepjx.prn", "gkfusu.prn", "gkgncm.prn", "gklasr.prn", "gkljtp.prn",
                           "gkpjet.prn", "gktjet.prn", "gkepsn.prn", "gkcljt.prn", "gkprsm.prn",
                           "gkmits.prn", "gkquad.prn", "gktosh.prn", "gkfusu.prn"};
  // The drivers list ends before PRINTER_OTHER, so the test on p also keeps the index inside it.
  // The entries from there on have no driver of their own and must hold a null pointer.
  for (int p = 0; p < PRINTER_COUNT; ++p) {
    EXPECT_STREQ(printer_catalogue[p].name, names[p]) << "printer " << p;
    if (p < PRINTER_OTHER) {
      EXPECT_STREQ(printer_catalogue[p].driver, drivers[p]) << "printer " << p;
    } else {
      EXPECT_EQ(printer_catalogue[p].driver, nullptr) << "printer " << p;
    }
  }
  // One entry fewer than the names above: "Special" comes last and is not offered. The key string
  // is indexed by printer number, so E at position 8 picks the HP LaserJet, M at 5 the Epson JX-80
  // and X at 19 the other driver.
  EXPECT_EQ(printer_menu.count, 20);
  EXPECT_STREQ(printer_menu.keys, "AKBLCMDNEOFPGQHRISJX");
  EXPECT_STREQ(printer_menu.title, "SELECT PRINTER");
  EXPECT_EQ(printer_menu.banner_only, 1);
  for (int p = 0; p < printer_menu.count; ++p) EXPECT_STREQ(printer_menu.labels[p], names[p]);
  EXPECT_STREQ(vri_driver_table[0], "gkvint.dev");
  EXPECT_STREQ(vri_driver_table[4], "gkvjrm.dev");
}

// Every row of every resolution menu and what it sets.
struct RowCase {
  // The printer's number in the catalogue and the row's index in that printer's resolution menu,
  // both counted from 0.
  int printer, row;
  const char* label;
  // dpi_setting follows no single rule: it is the resolution itself for printer 2 (300), the row
  // number for printer 8 (3 at 300 dpi) and -1 for printer 17.
  int dpi_setting, xdpi, ydpi, xmax, ymax, strip;
};
// The sizes are written out because they can't be derived from the resolution. At 300 dpi printer
// 8 has 2400 x 3000 dots, which is 8 by 10 inches, while printer 2 has 2376 x 3400.
constexpr RowCase rows[] = {
    {0, 0, "100 x 100 dpi", 100, 100, 100, 1024, 1000, 8},
    {1, 0, "200 x 200 dpi", 200, 200, 200, 1600, 1850, 24},
    {2, 0, "300 x 300 dpi", 300, 300, 300, 2376, 3400, 8},
    {3, 0, "120 x 120 dpi", 120, 120, 120, 1016, 1200, 8},
    {4, 0, " 60 x 72 dpi", 0, 60, 72, 480, 720, 8},
    {4, 1, " 60 x 72 dpi wide", 1, 60, 72, 816, 720, 8},
    {4, 2, "120 x 72 dpi", 2, 120, 72, 960, 720, 8},
    {4, 3, "120 x 72 dpi wide", 3, 120, 72, 1632, 720, 8},
    {5, 0, " 72 x 72 dpi", 0, 72, 72, 576, 720, 8},
    {5, 1, "120 x 72 dpi", 1, 120, 72, 960, 720, 8},
    {5, 2, "240 x 72 dpi", 2, 240, 72, 1920, 720, 8},
    {6, 0, " 60 x 180 dpi", 0, 60, 180, 480, 1800, 24},
    {6, 1, " 60 x 180 dpi wide", 1, 60, 180, 816, 1800, 24},
    {6, 2, " 90 x 180 dpi", 2, 90, 180, 720, 1800, 24},
    {6, 3, " 90 x 180 dpi wide", 3, 90, 180, 1224, 1800, 24},
    {6, 4, "120 x 180 dpi", 4, 120, 180, 960, 1800, 24},
    {6, 5, "120 x 180 dpi wide", 5, 120, 180, 1632, 1800, 24},
    {6, 6, "180 x 180 dpi", 6, 180, 180, 1440, 1800, 24},
    {6, 7, "180 x 180 dpi wide", 7, 180, 180, 2448, 1800, 24},
    {7, 0, " 72 x 72 dpi", 0, 72, 72, 576, 720, 24},
    {7, 1, " 72 x 72 dpi wide", 1, 72, 72, 875, 720, 24},
    {7, 2, "144 x 72 dpi", 2, 144, 72, 1152, 720, 24},
    {7, 3, "144 x 72 dpi wide", 3, 144, 72, 1750, 720, 24},
    {7, 4, "288 x 72 dpi", 4, 288, 72, 2304, 720, 24},
    {7, 5, "288 x 72 dpi wide", 5, 288, 72, 3500, 720, 24},
    {8, 0, " 75 x  75 dpi", 0, 75, 75, 600, 750, 8},
    {8, 1, "100 x 100 dpi", 1, 100, 100, 800, 1000, 8},
    {8, 2, "150 x 150 dpi", 2, 150, 150, 1200, 1504, 8},
    {8, 3, "300 x 300 dpi", 3, 300, 300, 2400, 3000, 8},
    {9, 0, " 75 x  75 dpi", 0, 75, 75, 600, 750, 8},
    {9, 1, "100 x 100 dpi", 1, 100, 100, 800, 1000, 8},
    {9, 2, "150 x 150 dpi", 2, 150, 150, 1200, 1504, 8},
    {9, 3, "300 x 300 dpi", 3, 300, 300, 2400, 3000, 8},
    {10, 0, " 90 x  90 dpi", 0, 90, 90, 720, 900, 8},
    {10, 1, "180 x 180 dpi", 1, 180, 180, 1440, 1800, 8},
    {11, 0, "192 x 92 dpi", 0, 192, 96, 1536, 1008, 8},
    {12, 0, "120 x 72 dpi", 0, 120, 72, 960, 720, 8},
    {12, 1, "120 x 72 dpi wide", 1, 120, 72, 1632, 720, 8},
    {12, 2, "240 x 206 dpi", 2, 240, 206, 1920, 2064, 24},
    {12, 3, "240 x 206 dpi wide", 3, 240, 206, 3264, 2064, 24},
    {13, 0, "100 x 96 dpi", 0, 100, 96, 800, 960, 8},
    {14, 0, "84 x 84 dpi", 0, 84, 84, 692, 840, 24},
    {14, 1, "84 x 84 dpi wide", 1, 84, 84, 1100, 840, 24},
    {15, 0, "240 x 240 dpi", 240, 240, 240, 2048, 2160, 24},
    {16, 0, "80 x 80 dpi", 80, 80, 80, 640, 800, 8},
    {17, 0, "180 x 180 dpi", -1, 180, 180, 1488, 1800, 72},
    {18, 0, " 60 x 180 dpi", 0, 60, 180, 480, 1800, 24},
    {18, 1, " 60 x 180 dpi wide", 1, 60, 180, 816, 1800, 24},
    {18, 2, " 90 x 180 dpi", 2, 90, 180, 720, 1800, 24},
    {18, 3, " 90 x 180 dpi wide", 3, 90, 180, 1224, 1800, 24},
    {18, 4, "120 x 180 dpi", 4, 120, 180, 960, 1800, 24},
    {18, 5, "120 x 180 dpi wide", 5, 120, 180, 1632, 1800, 24},
    {18, 6, "180 x 180 dpi", 6, 180, 180, 1440, 1800, 24},
    {18, 7, "180 x 180 dpi wide", 7, 180, 180, 2448, 1800, 24},
    {18, 8, "360 x 180 dpi", 8, 360, 180, 2880, 1800, 48},
    {18, 9, "360 x 180 dpi wide", 9, 360, 180, 4896, 1800, 48},
    {18, 10, "360 x 360 dpi", 10, 360, 360, 2880, 3600, 48},
    {18, 11, "360 x 360 dpi wide", 11, 360, 360, 4896, 3600, 48},
};

TEST_F(PrinterTest, EveryResolutionRowSetsItsValues) {
  // Counts the cases of each printer, so that the loop at the end can compare them with the real
  // menu sizes. A row added to a menu without a case here then fails the test.
  int counted[PRINTER_COUNT] = {};
  for (const RowCase& c : rows) {
    ++counted[c.printer];
    const ResolutionMenu& menu = resolution_menu_of(c.printer);
    // Stops before the row is indexed, since a case beyond the end of the menu would read outside
    // its rows.
    ASSERT_LT(c.row, menu.count) << "printer " << c.printer;
    const ResolutionRow& row = menu.rows[c.row];
    EXPECT_STREQ(row.label, c.label) << "printer " << c.printer << " row " << c.row;
    // Starts each row from the built-in settings, so a value left by the row before can't pass for
    // one this row sets. The 8 colours are there to show which rows lower them to 2 and which
    // leave them alone.
    reset_settings();
    prt.ncolors = 8;
    apply_resolution_row(row);
    EXPECT_EQ(prt.dpi_setting, c.dpi_setting) << "printer " << c.printer << " row " << c.row;
    EXPECT_EQ(prt.xdpi, c.xdpi) << "printer " << c.printer << " row " << c.row;
    EXPECT_EQ(prt.ydpi, c.ydpi) << "printer " << c.printer << " row " << c.row;
    EXPECT_EQ(prt.xmax, c.xmax) << "printer " << c.printer << " row " << c.row;
    EXPECT_EQ(prt.ymax, c.ymax) << "printer " << c.printer << " row " << c.row;
    EXPECT_EQ(prt.strip_height, c.strip) << "printer " << c.printer << " row " << c.row;
    // Only the LaserJets set the position, only printer 12's high rows the colours.
    EXPECT_EQ(prt.position, c.printer == 8 || c.printer == 9 ? 1 : 0) << "printer " << c.printer;
    EXPECT_EQ(prt.ncolors, c.printer == 12 && c.row >= 2 ? 2 : 8) << "printer " << c.printer;
  }
  // Printers without a case, the other driver and "Special", have a count of 0 and must have an
  // empty menu.
  for (int p = 0; p < PRINTER_COUNT; ++p) {
    EXPECT_EQ(resolution_menu_of(p).count, counted[p]) << "printer " << p;
  }
}

TEST(ResolutionMenus, DefaultRowsAndKeys) {
  // These are row indexes, not keys: the 7 of printer 18 is the row with key H. That menu has
  // twelve rows, more than the ten digits can name, so its keys are letters.
  const int defaults[] = {0, 0, 0, 0, 3, 1, 7, 3, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 7};
  for (int p = 0; p < PRINTER_OTHER; ++p) {
    EXPECT_EQ(resolution_menu_of(p).default_row, defaults[p]) << "printer " << p;
    EXPECT_STREQ(resolution_menu_of(p).keys, p == 18 ? "ABCDEFGHIJKL" : "0123456789")
        << "printer " << p;
  }
  EXPECT_EQ(resolution_menu_of(PRINTER_OTHER).count, 0);
  EXPECT_EQ(resolution_menu_of(PRINTER_SPECIAL).count, 0);
}

TEST_F(PrinterTest, ChoosingARowSetsItAndResetsThePasses) {
  struct ChoiceCase {
    int printer;
    const char* keys;
    // The expected return value, followed by the settings after the call. 120 x 72 is the built-in
    // resolution, so it stands for "no row was applied".
    int result, xdpi, ydpi, epson_type, npasses;
  } cases[] = {
      {18, "b", 1, 60, 180, 0, 1},     // the NEC's keys are letters
      {18, "\r", 1, 180, 180, 0, 1},   // Enter takes the default row, H
      {18, "k", 1, 360, 360, 0, 1},
      {8, "3", 1, 300, 300, 0, 1},
      {12, "21", 1, 240, 206, 1, 1},   // then the printer type
      {12, "2\x1b", 0, 240, 206, 0, 5},  // Escape at the type: npasses stays
      {8, "\x1b", 0, 120, 72, 0, 5},   // Escape: nothing changes
      {19, "", 1, 120, 72, 0, 1},      // no menu
  };
  // The keys "21" for printer 12 take row 2, which is 240 x 206 dpi, and then type 1. With Escape
  // in place of the 1 the call returns 0, yet the resolution of row 2 stays set, because the row
  // is applied before the type is asked for.
  for (const ChoiceCase& c : cases) {
    reset_settings();
    prt.printer = static_cast<int16_t>(c.printer);
    // A value other than the 1 that a completed choice sets, so the cases that end in Escape can
    // show that it was left alone.
    prt.npasses = 5;
    feed_keys(c.keys);
    EXPECT_EQ(quietly([] { return choose_resolution(); }), c.result) << "printer " << c.printer << " keys " << c.keys;
    EXPECT_EQ(prt.xdpi, c.xdpi) << "printer " << c.printer << " keys " << c.keys;
    EXPECT_EQ(prt.ydpi, c.ydpi) << "printer " << c.printer << " keys " << c.keys;
    EXPECT_EQ(prt.epson_type, c.epson_type) << "printer " << c.printer << " keys " << c.keys;
    EXPECT_EQ(prt.npasses, c.npasses) << "printer " << c.printer << " keys " << c.keys;
  }
}

TEST_F(PrinterTest, MenusKeepTheirLastRow) {
  prt.printer = 5;
  feed_keys("2");
  quietly([] { return choose_resolution(); });
  // Spoils the value so that the row has to be applied again. Enter must bring back 240 from row
  // 2, the last choice, and not 120 from row 1, the menu's default.
  prt.xdpi = 1;
  feed_keys("\r");
  quietly([] { return choose_resolution(); });
  EXPECT_EQ(prt.xdpi, 240);
}

TEST_F(PrinterTest, SetPrinterTakesColoursAndPensFromTheCatalogue) {
  struct PaletteCase {
    int printer, ncolors, dither;
    // The first eight pen colours; the pattern repeats over the rest, so pen 8 is expected to have
    // the colour of pen 0.
    int pens[8];
  } cases[] = {
      {0, 8, 1, {7, 1, 2, 3, 4, 5, 6, 7}},
      {4, 8, 1, {1, 5, 6, 2, 3, 3, 1, 1}},
      {10, 8, 1, {0, 1, 3, 2, 6, 4, 5, 7}},
      {8, 2, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
      {18, 2, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const PaletteCase& c : cases) {
    reset_settings();
    // Fills the pens and the dither setting with values that no case expects, so an entry that
    // set_printer skips is noticed.
    for (int16_t& colour : pen_colour) colour = 9;
    prt.dither = 7;
    set_printer(c.printer);
    EXPECT_EQ(prt.printer, c.printer);
    EXPECT_EQ(prt.ncolors, c.ncolors) << "printer " << c.printer;
    EXPECT_EQ(prt.dither, c.dither) << "printer " << c.printer;
    ASSERT_NE(prn_name, nullptr);
    EXPECT_STREQ(prn_name, printer_catalogue[c.printer].driver);
    for (int k = 0; k < PEN_COUNT; ++k) {
      EXPECT_EQ(pen_colour[k], c.pens[k % 8]) << "printer " << c.printer << " pen " << k;
    }
    ASSERT_NE(palette, nullptr);
    // The palette starts out as the identity, and only as many entries as the printer has colours
    // are looked at.
    for (int i = 0; i < c.ncolors; ++i) EXPECT_EQ(palette[i], i);
    EXPECT_EQ(fg_index, 1);
    EXPECT_EQ(bg_index, 0);
  }
  errors();
}

TEST_F(PrinterTest, UserDriverKeepsColoursAndAMissingFileIsReported) {
  // Four colours match neither the 8 nor the 2 of the catalogue cases above, so keeping them shows
  // that the catalogue was not consulted.
  prt.ncolors = 4;
  // Has to come before set_printer: the catalogue has no driver for PRINTER_OTHER, so the name set
  // here is the one it tries to load.
  parse_config_line("prn_name = nosuch.prn");
  set_printer(PRINTER_OTHER);
  EXPECT_EQ(prt.ncolors, 4);
  EXPECT_EQ(prt.dither, 1);
  EXPECT_STREQ(prn_name, "nosuch.prn");
  EXPECT_EQ(errors(), "!!!! Can't find file (nosuch.prn).\nLocate printer drivers and retry.\n");
  // A driver that can't be found does not end the work: the name is kept, and the palette and the
  // pens are still set up for the four colours.
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette[3], 3);
  EXPECT_EQ(pen_colour[0], 1);
}

// The first two entries are the page size. Landscape swaps it, so xmax 800 and ymax 1000 appear as
// 1000, 800, while portrait keeps 800, 1000. Entry 12 is the printer number, except that printer
// 12 puts its epson_type there, here 3.
TEST_F(PrinterTest, AttributeTableInBothOrientations) {
  prt.xmax = 800;
  prt.ymax = 1000;
  prt.swap_bw = 1;
  prt.dither = 1;
  prt.suppress_ff = 1;
  prt.use_dos = 1;
  prt.dpi_setting = 3;
  prt.ncopies = 2;
  prt.position = 1;
  prt.x_offset = -5;
  prt.y_offset = 7;
  prt.comport = 2;
  prt.bold = 1;
  prt.parallel_port = 2;
  prt.printer = 8;
  prt.epson_type = 3;
  struct Case {
    int orientation, printer;
    int16_t expected[ATTR_COUNT];
  } cases[] = {
      {1, 8, {1000, 800, 1, 1, 1, 1, 1, 3, 2, 1, -5, 7, 8, 1, -1, 1, 2}},
      {0, 8, {800, 1000, 0, 1, 1, 1, 1, 3, 2, 1, -5, 7, 8, 1, -1, 1, 2}},
      {0, 12, {800, 1000, 0, 1, 1, 1, 1, 3, 2, 1, -5, 7, 3, 1, -1, 1, 2}},
  };
  for (const Case& c : cases) {
    prt.orientation = static_cast<int16_t>(c.orientation);
    prt.printer = static_cast<int16_t>(c.printer);
    EXPECT_EQ(fill_attr_table(), 1);
    for (int i = 0; i < ATTR_COUNT; ++i) {
      EXPECT_EQ(attr_table[i], c.expected[i]) << "entry " << i << ", orientation " << c.orientation
                                              << ", printer " << c.printer;
    }
  }
}

TEST_F(PrinterTest, SelectingTheLaserJetAsksForThePortAndSaves) {
  dry_run = 1;
  // Removes a file left by an earlier run, so the text read back below must have been written by
  // this one.
  std::remove("laser.cnf");
  // E: HP LaserJet, 3: 300 dpi, x ignored, 2: COM2:, y: save, the file name.
  feed_keys("E3x2ylaser.cnf\r");
  int saved = 0;
  std::string shown = output_of([&] { saved = select_printer(); });
  EXPECT_EQ(saved, 1);
  EXPECT_NE(shown.find("Type '1' for COM1: or '2' for COM2: - 2\n"), std::string::npos) << shown;
  EXPECT_EQ(prt.printer, 8);
  EXPECT_EQ(printer_port, 2);
  EXPECT_EQ(prt.comport, 2);
  EXPECT_EQ(prt.position, 1);
  // Landscape takes the width from ymax, which is 3000 in the 300 dpi row.
  EXPECT_EQ(viewdep.width, 3000);  // landscape
  std::string file = read_file("laser.cnf");
  // Searched for as one block, so the order of these lines in the saved file is checked along with
  // their values.
  EXPECT_NE(file.find("printer# = 8\nprn_name = gklasr.prn\nvri = 0\ncomport = 2\ndpi_setting = 3\n"),
            std::string::npos)
      << file;
  errors();
}

TEST_F(PrinterTest, PortRules) {
  struct PortCase {
    const char* keys;
    int printer, port;
  } cases[] = {
      {"Bn", 2, 0},    // Cordata: "Special"
      {"M\rn", 5, 3},  // Epson JX-80: LPT1:
      {"N\r1n", 7, 1},
  };
  // M and N both take the preselected resolution with Enter. No port key is fed for the JX-80,
  // whose port 3 has to come without a question, while printer 7 reads the 1 as COM1:. The final n
  // declines to save, hence the result 0.
  for (const PortCase& c : cases) {
    reset_settings();
    feed_keys(c.keys);
    EXPECT_EQ(quietly([] { return select_printer(); }), 0) << c.keys;
    EXPECT_EQ(prt.printer, c.printer) << c.keys;
    EXPECT_EQ(printer_port, c.port) << c.keys;
  }
  errors();
}

TEST_F(PrinterTest, ChoosingTheCurrentPrinterAgain) {
  set_printer(5);
  std::string before = prn_name;
  feed_keys("\r0n");  // Enter takes the marked current printer, row 0, no save
  int saved = 1;
  std::string shown = output_of([&] { saved = select_printer(); });
  EXPECT_EQ(saved, 0);
  EXPECT_NE(shown.find("SELECT RESOLUTION"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(y/n) ? n\n"), std::string::npos) << shown;
  // Row 0 of printer 5 is 72 x 72 dpi with 576 x 720 dots. In landscape xmax becomes the height,
  // hence 576 below.
  EXPECT_EQ(prt.xdpi, 72);
  EXPECT_EQ(viewdep.height, 576);

  // The user's driver again: no menu, no prompt, one pass.
  reset_settings();
  prt.printer = PRINTER_OTHER;
  prt.npasses = 4;
  feed_keys("X");
  shown = output_of([&] { saved = select_printer(); });
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(prt.npasses, 1);
  EXPECT_EQ(shown.find("(y/n)"), std::string::npos);
  errors();
}

TEST_F(PrinterTest, OtherDriverDialog) {
  // The file names a driver and a size of its own, so that the second half can tell which of its
  // lines take effect.
  write_file("mine.cnf", "prn_name = fromfile.prn\nxmax = 1500\n");
  char buffer[64] = {};
  feed_keys("n");
  int went_on = 1;
  std::string shown = output_of([&] { went_on = other_driver_dialog(buffer); });
  EXPECT_EQ(went_on, 0);
  EXPECT_EQ(shown, "\nFor instructions, see file readme.dot\n\nDo you wish to continue (y/n) ? n\n");
  // Declining leaves the printer at its built-in number; the dialog must not select the other
  // driver before the answer is yes.
  EXPECT_EQ(prt.printer, 0);

  prt.ncolors = 4;
  // X picks the other driver and y goes on. Then come the driver's name and the configuration
  // file's name, each ended by Enter, and n declines to save. "mine" is typed without its
  // extension and still has to reach mine.cnf.
  feed_keys("Xymydrv.prn\rmine\rn");
  EXPECT_EQ(quietly([] { return select_printer(); }), 0);
  // The typed driver wins over the file's prn_name line; the rest of the file is read.
  EXPECT_EQ(prt.printer, PRINTER_OTHER);
  EXPECT_STREQ(prn_name, "mydrv.prn");
  EXPECT_EQ(prt.xmax, 1500);
  EXPECT_EQ(prt.ncolors, 4);
  errors();
}


// The screens of the resolution menus: printer 12 with its second menu, and
// the NEC's twelve rows in one column keyed A..L.
TEST_F(PrinterTest, ResolutionScreens) {
  struct ScreenCase {
    int printer;
    const char* keys;
    std::vector<std::string> lines;  // whole screen lines, in the order shown
  } cases[] = {
      {12, "2\x1b",
       {"SELECT RESOLUTION", "     0 - 120 x 72 dpi", "   * 1 - 120 x 72 dpi wide",
        "     2 - 240 x 206 dpi", "     3 - 240 x 206 dpi wide", "SELECT PRINTER TYPE",
        "   * 0 - Epson", "     1 - Okidata", "     2 - Gemini", "     3 - IBM"}},
      {18, "\x1b",
       {"SELECT RESOLUTION", "     A -  60 x 180 dpi", "     G - 180 x 180 dpi",
        "   * H - 180 x 180 dpi wide", "     I - 360 x 180 dpi", "     L - 360 x 360 dpi wide"}},
  };
  // Printer 12 takes row 2 and gets Escape in the type menu, so both menus are in the output. The
  // NEC has no second menu, and its Escape ends the first.
  for (const ScreenCase& c : cases) {
    reset_settings();
    prt.printer = static_cast<int16_t>(c.printer);
    feed_keys(c.keys);
    std::string shown = output_of([] { choose_resolution(); });
    std::vector<std::string> screen;
    std::size_t start = 0;
    // Cuts the output into whole lines without their trailing blanks. A plain search would not do
    // here, since "120 x 72 dpi" is also found inside "120 x 72 dpi wide".
    for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = shown.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      screen.push_back(line);
    }
    // The expected lines must appear in this order, but others may stand between them, as rows B
    // to F do for the NEC. A missing line does not move the position, so the rest are still
    // checked.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      std::size_t found = at;
      while (found < screen.size() && screen[found] != line) ++found;
      EXPECT_LT(found, screen.size()) << "printer " << c.printer << ": \"" << line << "\" in\n" << shown;
      if (found < screen.size()) at = found + 1;
    }
  }
}

// The debug trace of set_printer: the driver line only when the driver was
// loaded, the palette line always, each followed by a key wait.
TEST_F(PrinterTest, DebugTraceOfSetPrinter) {
  debug_mode = 1;
  // One key for each of the two waits. The exact comparison below also requires the driver of
  // printer 0 to load, since its line would be absent otherwise.
  feed_keys("  ");
  std::string shown = output_of([] { set_printer(0); });
  EXPECT_EQ(shown,
            "setting printer....\n. . . Push any key to continue.\n"
            "setting pallette...\n. . . Push any key to continue.\n");

  parse_config_line("prn_name = nosuch.prn");
  // A single key, because the missing driver leaves out the first line together with its wait.
  feed_keys(" ");
  shown = output_of([] { set_printer(PRINTER_OTHER); });
  EXPECT_EQ(shown.find("setting printer"), std::string::npos) << shown;
  EXPECT_NE(shown.find("setting pallette...\n. . . Push any key to continue.\n"), std::string::npos)
      << shown;
  // The flag is global, so it is cleared again before the test ends.
  debug_mode = 0;
  errors();
}

}  // namespace
