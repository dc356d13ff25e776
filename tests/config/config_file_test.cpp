// Reading and writing the configuration file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "config_test_util.h"
#include "support/support.h"

namespace {

using ConfigFileTest = ConfigTest;

// One line of a file, what it must leave in one setting, and the message.
struct LineCase {
  const char* line;
  // Points at a global setting and is read after the parse, so a refused line is expected to leave
  // the built-in value there, such as 960 for xmax.
  int16_t* target;
  int expected;
  const char* message;  // "" for none; otherwise the first line of it
};

// The rows fix the grammar: case and leading blanks don't matter, and text after the number is
// ignored. A blank must follow the key, so "Xmax   =1000" is taken while "xmax=1000" is
// incomplete. Keys without an upper limit of their own stop at 32767. An unknown key and a blank
// line pass silently. "lpt# = 2" has two rows because it concerns both lpt_number and
// printer_port.
TEST_F(ConfigFileTest, LinesSetTheirTargetOrAreRefused) {
  const LineCase cases[] = {
      {"xmax = 1000", &prt.xmax, 1000, ""},
      {"XMAX = 1000", &prt.xmax, 1000, ""},
      {"  Xmax   =1000   trailing words", &prt.xmax, 1000, ""},
      {"xmax = 12abc", &prt.xmax, 12, ""},
      {"xmax=1000", &prt.xmax, 960, "Incomplete line:"},
      {"xmax =", &prt.xmax, 960, "Incomplete line:"},
      {"xmax", &prt.xmax, 960, "Incomplete line:"},
      {"xmax = abc", &prt.xmax, 960, "Improper integer:"},
      {"xmax = -", &prt.xmax, 960, "Improper integer:"},
      {"xmax = 0", &prt.xmax, 960, "Range error:"},
      {"xmax = 32768", &prt.xmax, 960, "Range error:"},
      {"xmax = 99999999999999999999999", &prt.xmax, 960, "Range error:"},
      {"ncolors = 1", &prt.ncolors, 2, "Range error:"},
      {"ncolors = 16", &prt.ncolors, 16, ""},
      {"ncopies = 100", &prt.ncopies, 1, "Range error:"},
      {"ncopies = 99", &prt.ncopies, 99, ""},
      {"dpi_setting = 5000", &prt.dpi_setting, 5000, ""},
      {"dpi_setting = -1", &prt.dpi_setting, -1, ""},
      {"dpi_setting = -2", &prt.dpi_setting, 1, "Range error:"},
      {"view = 12", &view, -2, "Range error:"},
      {"view = 7", &view, 7, ""},
      {"view = -1", &view, -1, ""},
      {"x_offset = -1050", &prt.x_offset, -1050, ""},
      {"y_offset = 1051", &prt.y_offset, -1, "Range error:"},
      {"ticks = +3", &ticks, 3, ""},
      {"ticks = 4", &ticks, 1, "Range error:"},
      {"swap_b&w = 1", &prt.swap_bw, 1, ""},
      {"lpt# = 2", &lpt_number, 2, ""},
      {"lpt# = 2", &printer_port, 3, ""},
      {"comport = 2", &printer_port, 2, ""},
      {"strip_height = 73", &prt.strip_height, 8, "Range error:"},
      {"bold = 1", &prt.bold, 1, ""},
      {"vri = 5", &prt.vri, 0, "Range error:"},
      {"colour = 5", &prt.xmax, 960, ""},
      {"", &prt.xmax, 960, ""},
      {"   \t ", &prt.xmax, 960, ""},
  };
  for (const LineCase& c : cases) {
    // Without a reset, a value stored by one row could hide a failure in the next, since many rows
    // share xmax.
    reset_settings();
    parse_config_line(c.line);
    EXPECT_EQ(*c.target, c.expected) << "line \"" << c.line << "\"";
    // A message is its title, then a tab and the line exactly as given: "xmax = 0" yields "Range
    // error:\n\txmax = 0\n".
    std::string expected_message =
        c.message[0] == '\0' ? "" : std::string(c.message) + "\n\t" + c.line + "\n";
    EXPECT_EQ(errors(), expected_message) << "line \"" << c.line << "\"";
  }
}

// An even width is stored one higher, so 4 becomes 5, 0 becomes 1 and 32766 becomes 32767, while 5
// stays. A colour must lie between 0 and ncolors - 1. Values out of range are dropped without a
// message; a missing or unreadable part gives "Incomplete line:".
TEST_F(ConfigFileTest, PenLines) {
  struct PenCase {
    int16_t ncolors;
    const char* line;
    // Colour 0 with width 1 is the built-in state of a pen, so a row expecting both says that the
    // line changed nothing.
    int pen, colour, width;
    const char* message;
  } cases[] = {
      {8, "pen3 = 2 4", 3, 2, 5, ""},
      {8, "PEN3 = 2 5", 3, 2, 5, ""},
      {8, "pen3 = 2 0", 3, 2, 1, ""},
      {8, "pen3 = 2 32767", 3, 2, 32767, ""},
      {8, "pen3 = 2 32766", 3, 2, 32767, ""},
      {8, "pen3 = 2 32768", 3, 0, 1, ""},  // beyond 16 bits: out of range
      {8, "pen15 = 7 3", 15, 7, 3, ""},
      {8, "pen3 = 8 1", 3, 0, 1, ""},   // colour not below ncolors
      {8, "pen3 = -1 1", 3, 0, 1, ""},
      {8, "pen16 = 1 1", 3, 0, 1, ""},  // no pen 16: nothing changes
      {2, "pen3 = 2 4", 3, 0, 1, ""},
      {2, "pen3 = 1 4", 3, 1, 5, ""},
      {8, "pen3 = 2", 3, 0, 1, "Incomplete line:\n\tpen3 = 2\n"},
      {8, "pen3 2 4", 3, 0, 1, "Incomplete line:\n\tpen3 2 4\n"},
      {8, "pen3 = 2 x", 3, 0, 1, "Incomplete line:\n\tpen3 = 2 x\n"},
  };
  for (const PenCase& c : cases) {
    reset_settings();
    // Set after the reset, which puts ncolors back to 2, and before the parse, which checks the
    // colour against it: "pen3 = 2 4" is taken with 8 colours and refused with 2.
    prt.ncolors = c.ncolors;
    parse_config_line(c.line);
    EXPECT_EQ(pen_colour[c.pen], c.colour) << c.line << " with ncolors " << c.ncolors;
    EXPECT_EQ(pen_width[c.pen], c.width) << c.line << " with ncolors " << c.ncolors;
    EXPECT_EQ(errors(), c.message) << c.line;
  }
}

TEST_F(ConfigFileTest, EmptyFileKeepsBuiltInValues) {
  write_file("empty.cnf", "");
  // A file without lines is still a successful read; 0 is the result for a file that can't be
  // opened.
  EXPECT_EQ(read_config("empty.cnf"), 1);
  // A default-constructed object supplies the expected values, so this test needs no numbers of
  // its own for them.
  PrinterSettings built_in;
  EXPECT_EQ(prt.xmax, built_in.xmax);
  EXPECT_EQ(prt.orientation, built_in.orientation);
  EXPECT_EQ(view, -2);
  EXPECT_EQ(prn_name, nullptr);
  EXPECT_EQ(errors(), "");
}

TEST_F(ConfigFileTest, MissingFileIsReported) {
  std::remove("absent.cnf");
  // The name is given without an extension, and the message must show that ".cnf" was added.
  EXPECT_EQ(read_config("absent"), 0);
  std::string message = errors();
  EXPECT_EQ(message.rfind("Unable to open config file: ", 0), 0u) << message;
  EXPECT_NE(message.find("absent.cnf"), std::string::npos) << message;
}

// A line is cut after 80 characters and the rest is parsed as a line of its own.
TEST_F(ConfigFileTest, LongLinesAreReadInPiecesOf80) {
  std::string first = "ydpi = 100";
  // Pads the 10 characters of "ydpi = 100" to exactly 80, so that the next piece begins at "xmax"
  // and both settings take effect.
  first.resize(80, ' ');
  // The 80 x's fill a piece completely. The newline left behind them must cause no second message
  // and must not disturb the ticks line.
  write_file("long.cnf", first + "xmax = 1234\n" + std::string(80, 'x') + "\nticks = 2\n");
  EXPECT_EQ(read_config("long.cnf"), 1);
  EXPECT_EQ(prt.ydpi, 100);
  EXPECT_EQ(prt.xmax, 1234);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(errors(), "Incomplete line:\n\t" + std::string(80, 'x') + "\n");
}

TEST_F(ConfigFileTest, LastLineWithoutNewlineIsReadOnce) {
  // The last line is wrong on purpose: handling it twice would show as a second range error. The
  // first line also shows that a carriage return before the newline does no harm.
  write_file("last.cnf", "xdpi = 90\r\nxmax = 0");
  EXPECT_EQ(read_config("last.cnf"), 1);
  EXPECT_EQ(prt.xdpi, 90);
  EXPECT_EQ(errors(), "Range error:\n\txmax = 0\n");
}

// A printer# line brings its own colours, dither and pens, which replace what earlier lines set
// and are replaced by later ones. With printer 4 last, ncolors 4 and dither 0 turn into 8 and 1;
// with printer 8 last, pen 3 goes from colour 5 back to 1.
TEST_F(ConfigFileTest, LinesActInFileOrder) {
  struct OrderCase {
    const char* text;
    int ncolors, dither, pen3;
  } cases[] = {
      {"printer# = 4\nncolors = 4\ndither = 0\n", 4, 0, 2},
      {"ncolors = 4\ndither = 0\nprinter# = 4\n", 8, 1, 2},
      {"ncolors = 8\npen3 = 5 1\nprinter# = 8\n", 2, 0, 1},
      {"printer# = 8\nncolors = 8\npen3 = 5 1\n", 8, 0, 5},
  };
  for (const OrderCase& c : cases) {
    reset_settings();
    write_file("order.cnf", c.text);
    EXPECT_EQ(read_config("order.cnf"), 1);
    EXPECT_EQ(prt.ncolors, c.ncolors) << c.text;
    EXPECT_EQ(prt.dither, c.dither) << c.text;
    EXPECT_EQ(pen_colour[3], c.pen3) << c.text;
  }
}

TEST_F(ConfigFileTest, DriverNameTakesEffectAfterPrinter19) {
  write_file("user.cnf", "printer# = 19\nprn_name = MyDriver.prn\n");
  EXPECT_EQ(read_config("user.cnf"), 1);
  ASSERT_NE(prn_name, nullptr);
  EXPECT_STREQ(prn_name, "MyDriver.prn");
  EXPECT_EQ(prt.printer, 19);
  // set_printer ran for it: the file is not there.
  EXPECT_EQ(errors(), "!!!! Can't find file (MyDriver.prn).\nLocate printer drivers and retry.\n");

  // With the order reversed, the name is stored while another printer is still selected, and the
  // read gives no message about the absent driver file.
  reset_settings();
  write_file("user.cnf", "prn_name = MyDriver.prn\nprinter# = 19\n");
  EXPECT_EQ(read_config("user.cnf"), 1);
  EXPECT_STREQ(prn_name, "MyDriver.prn");
  EXPECT_EQ(errors(), "");

  reset_settings();
  // Number 20 takes a driver name too, but the name line doesn't look for the file, so an absent
  // x.prn goes unreported.
  write_file("user.cnf", "printer# = 20\nprn_name = x.prn\n");
  EXPECT_EQ(read_config("user.cnf"), 1);
  EXPECT_EQ(prt.printer, 20);
  EXPECT_EQ(errors(), "");
}

TEST_F(ConfigFileTest, WriterLinesAndOrder) {
  // Assigned directly, not through set_printer, so the resolution and colours in the expected text
  // remain the built-in ones.
  prt.printer = 12;
  parse_config_line("prn_name = gkepsn.prn");
  prt.epson_type = 2;
  EXPECT_EQ(write_config("written.cnf"), 1);
  EXPECT_EQ(read_file("written.cnf"),
            "printer# = 12\nprn_name = gkepsn.prn\nvri = 0\ndpi_setting = 1\nposition = 0\n"
            "strip_height = 8\ndither = 0\nepson_type = 2\nncolors = 2\nxmax = 960\nymax = 720\n"
            "xdpi = 120\nydpi = 72\norientation = 1\nto_scale = 0\nview = -2\nxpages = 1\n"
            "ypages = 1\ngrids = 0\nticks = 1\n");

  reset_settings();
  prt.printer = 8;
  parse_config_line("prn_name = gklasr.prn");
  // Port 2 adds a comport line after vri, which the first file, with port 3, doesn't have. The
  // epson_type line goes the other way: it is written for printer 12 and left out for printer 8,
  // although the field is 2 both times.
  printer_port = 2;
  prt.comport = 2;
  prt.dpi_setting = -1;
  prt.epson_type = 2;
  EXPECT_EQ(write_config("written.cnf"), 1);
  EXPECT_EQ(read_file("written.cnf"),
            "printer# = 8\nprn_name = gklasr.prn\nvri = 0\ncomport = 2\ndpi_setting = -1\nposition = 0\n"
            "strip_height = 8\ndither = 0\nncolors = 2\nxmax = 960\nymax = 720\n"
            "xdpi = 120\nydpi = 72\norientation = 1\nto_scale = 0\nview = -2\nxpages = 1\n"
            "ypages = 1\ngrids = 0\nticks = 1\n");
  EXPECT_EQ(errors(), "");
}

TEST_F(ConfigFileTest, EveryPrinterReadsBackAsWritten) {
  // Stops before the user's driver, number 19, which has a test of its own together with 20.
  for (int p = 0; p < PRINTER_OTHER; ++p) {
    reset_settings();
    set_printer(p);
    const ResolutionMenu& menu = resolution_menu_of(p);
    // Takes the last resolution row of this printer's menu, which requires at least one row.
    apply_resolution_row(menu.rows[menu.count - 1]);
    printer_port = p == 2 ? 0 : (p == 7 || p == 8) ? 2 : 3;
    // comport is changed just for a serial port, because with port 3 the file has no comport line.
    // A 2 set there would read back as the built-in 1 and fail the comparison.
    if (printer_port == 2) prt.comport = 2;
    // epson_type gets a value just for printer 12 for the same reason: the writer leaves it out
    // for a printer such as 8.
    if (p == 12) prt.epson_type = 3;
    // These values through ticks differ from the built-in ones, so a line missing from the file
    // shows up after the reset.
    prt.orientation = 0;
    prt.to_scale = 1;
    view = 5;
    prt.xpages = 3;
    prt.ypages = 2;
    grids = 1;
    ticks = 2;
    PrinterSettings written = prt;
    int16_t written_port = printer_port;
    int16_t written_pens[PEN_COUNT];
    // The file holds no pen lines. The colours have to come back through the printer# line, which
    // sets them again on reading.
    for (int k = 0; k < PEN_COUNT; ++k) written_pens[k] = pen_colour[k];
    // Copies the text, because the reset below sets prn_name to null. set_printer must have
    // supplied a name by now, since a string can't be built from null.
    std::string written_name = prn_name;
    ASSERT_EQ(write_config("round.cnf"), 1) << "printer " << p;

    reset_settings();
    ASSERT_EQ(read_config("round.cnf"), 1) << "printer " << p;
    // Lists the fields that must survive the round trip. A failure prints the index into this
    // table: 0 is printer and 16 is strip_height.
    const int16_t PrinterSettings::*fields[] = {
        &PrinterSettings::printer,  &PrinterSettings::ncolors,     &PrinterSettings::xmax,
        &PrinterSettings::ymax,     &PrinterSettings::xpages,      &PrinterSettings::ypages,
        &PrinterSettings::to_scale, &PrinterSettings::orientation, &PrinterSettings::epson_type,
        &PrinterSettings::comport,  &PrinterSettings::dpi_setting, &PrinterSettings::dither,
        &PrinterSettings::position, &PrinterSettings::xdpi,        &PrinterSettings::ydpi,
        &PrinterSettings::vri,      &PrinterSettings::strip_height,
    };
    for (std::size_t f = 0; f < sizeof fields / sizeof fields[0]; ++f) {
      EXPECT_EQ(prt.*fields[f], written.*fields[f]) << "printer " << p << ", field " << f;
    }
    EXPECT_EQ(printer_port, written_port) << "printer " << p;
    EXPECT_EQ(view, 5);
    EXPECT_EQ(grids, 1);
    EXPECT_EQ(ticks, 2);
    ASSERT_NE(prn_name, nullptr);
    EXPECT_EQ(prn_name, written_name) << "printer " << p;
    for (int k = 0; k < PEN_COUNT; ++k) EXPECT_EQ(pen_colour[k], written_pens[k]) << "printer " << p;
  }
  // Takes and drops the messages gathered while drivers were set, which this test doesn't judge.
  errors();
}

TEST_F(ConfigFileTest, SaveKeepsTheOldFileAsBackup) {
  write_file("vntdot.cnf", "xmax = 1111\n");
  write_file("vntdot.bak", "older\n");
  prt.xmax = 2222;
  parse_config_line("prn_name = gkact2.prn");
  // The x is no valid answer and is passed over without an echo; the capital Y is accepted and
  // shown as "y".
  feed_keys("xY");
  int saved = 0;
  std::string shown = output_of([&] { saved = offer_config_save(); });
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(shown, "Do you want this saved as your default configuration (y/n) ? y\n");
  // The previous default file has become the backup, replacing the older backup.
  EXPECT_EQ(read_file("vntdot.bak"), "xmax = 1111\n");
  EXPECT_NE(read_file("vntdot.cnf").find("xmax = 2222\n"), std::string::npos);

  reset_settings();
  // A null name stands for the default file, so this reads back what was just saved.
  EXPECT_EQ(read_config(nullptr), 1);
  EXPECT_EQ(prt.xmax, 2222);
}

TEST_F(ConfigFileTest, DecliningOrADryRunLeavesTheDefaultFile) {
  write_file("vntdot.cnf", "xmax = 1111\n");
  write_file("vntdot.bak", "older\n");
  feed_keys("n");
  // Starts at 1 so that the 0 checked below must come from the call.
  int saved = 1;
  std::string shown = output_of([&] { saved = offer_config_save(); });
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(shown, "Do you want this saved as your default configuration (y/n) ? n\n");

  // In a dry run, answering yes leads to a question for a file name instead of replacing the
  // default file.
  dry_run = 1;
  // Removes a leftover from an earlier run, which could otherwise pass for the file written here.
  std::remove("mine.cnf");
  // The first y answers the question; the rest, up to the carriage return, is the file name.
  feed_keys("ymine.cnf\r");
  shown = output_of([&] { saved = offer_config_save(); });
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(shown.rfind("Do you want this saved as your default configuration (y/n) ? y\n"
                                "Enter name of configuration file to write to:", 0),
            0u);
  // 960 is the built-in xmax: vntdot.cnf with its 1111 was written to disk but not read in this
  // test.
  EXPECT_NE(read_file("mine.cnf").find("xmax = 960\n"), std::string::npos);
  EXPECT_EQ(read_file("vntdot.cnf"), "xmax = 1111\n");
  EXPECT_EQ(read_file("vntdot.bak"), "older\n");
  EXPECT_EQ(errors(), "");
}

TEST_F(ConfigFileTest, FailedWriteSaysSo) {
  // Needed to reach the file name prompt, where a directory that doesn't exist can be entered.
  dry_run = 1;
  feed_keys("yno-such-dir\\mine.cnf\r");
  EXPECT_EQ(quietly([] { return offer_config_save(); }), 0);
  std::string message = errors();
  EXPECT_EQ(message.rfind("Unable to open config file: ", 0), 0u) << message;
}

TEST_F(ConfigFileTest, ReloadReadsTheDefaultFileAndRecomputesThePage) {
  write_file("vntdot.cnf", "xmax = 1000\nymax = 500\norientation = 0\n");
  // The file doesn't mention this setting, so finding it 0 afterwards shows that a reload returns
  // to built-in values before it reads.
  prt.suppress_ff = 1;
  reload_settings();
  EXPECT_EQ(prt.suppress_ff, 0);
  EXPECT_EQ(prt.xmax, 1000);
  // In portrait the page takes xmax as width and ymax as height, here 1000 by 500. Stale values
  // would mean that the page wasn't computed again.
  EXPECT_EQ(viewdep.width, 1000);
  EXPECT_EQ(viewdep.height, 500);
}

TEST_F(ConfigFileTest, DebugListing) {
  prt.printer = 8;
  parse_config_line("prn_name = gklasr.prn");
  printer_port = 1;
  prt.swap_bw = 1;
  prt.epson_type = 3;
  std::string shown = output_of([] { dump_settings(); });
  // Compares the listing up to and including the swap_b&w line, whose length is 13 with its
  // newline. Were the line absent, npos + 13 would wrap to 12 and the short text would fail the
  // comparison. The part before it has the layout of a written file, so epson_type is again left
  // out for printer 8.
  EXPECT_EQ(shown.substr(0, shown.find("swap_b&w = 1\n") + 13),
            "printer# = 8\nprn_name = gklasr.prn\nvri = 0\ncomport = 1\ndpi_setting = 1\n"
            "position = 0\nstrip_height = 8\ndither = 0\nncolors = 2\nxmax = 960\nymax = 720\n"
            "xdpi = 120\nydpi = 72\norientation = 1\nto_scale = 0\nview = -2\nxpages = 1\n"
            "ypages = 1\ngrids = 0\nticks = 1\nswap_b&w = 1\n");
}

}  // namespace

namespace {

using ConfigKeysTest = ConfigTest;

// Every key of the table in its order, with its target and its limits: the
// lowest and highest value are taken (the key written in upper case for the
// highest), one beyond either end is a range error and changes nothing.
TEST_F(ConfigKeysTest, EveryKeyInOrderWithItsTargetAndLimits) {
  // Marks a key without an upper limit of its own; the loop then uses 32767, the largest int16_t.
  // It is compared with max alone, so the minimum of -1 for dpi_setting doesn't clash with it.
  constexpr int NONE = -1;
  const struct {
    const char* key;
    int16_t* target;
    int min, max;
  } keys[] = {
      {"printer#", &prt.printer, 0, 20},
      {"lpt#", &lpt_number, 1, 2},
      {"comport", &prt.comport, 1, 2},
      {"dpi_setting", &prt.dpi_setting, -1, NONE},
      {"ncolors", &prt.ncolors, 2, 16},
      {"xmax", &prt.xmax, 1, NONE},
      {"ymax", &prt.ymax, 1, NONE},
      {"xdpi", &prt.xdpi, 1, NONE},
      {"ydpi", &prt.ydpi, 1, NONE},
      {"orientation", &prt.orientation, 0, 1},
      {"to_scale", &prt.to_scale, 0, 1},
      {"view", &view, -2, 7},
      {"xpages", &prt.xpages, 1, NONE},
      {"ypages", &prt.ypages, 1, NONE},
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
  // The loop below runs to CONFIG_KEY_COUNT, so a shorter table here would be read past its end. A
  // key added to the program stops the build until it gets a row.
  static_assert(sizeof keys / sizeof keys[0] == CONFIG_KEY_COUNT);
  auto upper = [](std::string text) {
    // The cast to unsigned char is required because toupper is undefined for negative values other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  // Runs the line inside output_of, which keeps what it prints out of the test's own output.
  auto parse = [](const std::string& line) { output_of([&] { parse_config_line(line.c_str()); }); };
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) {
    const auto& k = keys[i];
    EXPECT_STREQ(config_key_table[i].key, k.key) << "entry " << i;
    const int highest = k.max == NONE ? 32767 : k.max;
    const std::string low = std::string(k.key) + " = " + std::to_string(k.min);
    const std::string high = upper(k.key) + " = " + std::to_string(highest);
    const std::string below = std::string(k.key) + " = " + std::to_string(k.min - 1);
    // The sum is an int, so 32767 + 1 gives 32768 and not an int16_t overflow.
    const std::string above = std::string(k.key) + " = " + std::to_string(highest + 1);

    // For vri, with limits 0 and 4, the lines are "vri = 0", "VRI = 4", "vri = -1" and "vri = 5".
    // After the last two the setting must still be 4.
    reset_settings();
    parse(low);
    EXPECT_EQ(*k.target, k.min) << low;
    // For a key whose minimum is also its built-in value, such as xpages with 1, this is the line
    // that proves the value is stored.
    parse(high);
    EXPECT_EQ(*k.target, highest) << high;
    errors();  // printer# loads a driver; its messages are not at issue here
    parse(below);
    EXPECT_EQ(*k.target, highest) << below;
    EXPECT_EQ(errors(), "Range error:\n\t" + below + "\n");
    parse(above);
    EXPECT_EQ(*k.target, highest) << above;
    EXPECT_EQ(errors(), "Range error:\n\t" + above + "\n");
  }
}

TEST_F(ConfigKeysTest, BuiltInValues) {
  reset_settings();
  // The values are copied when the table is built, so it has to come after the reset.
  const struct {
    const char* name;
    int16_t value;
    int expected;
  } fields[] = {
      {"printer", prt.printer, 0},         {"ncolors", prt.ncolors, 2},
      {"xmax", prt.xmax, 960},             {"ymax", prt.ymax, 720},
      {"xpages", prt.xpages, 1},           {"ypages", prt.ypages, 1},
      {"npasses", prt.npasses, 1},         {"to_scale", prt.to_scale, 0},
      {"orientation", prt.orientation, 1}, {"swap_bw", prt.swap_bw, 0},
      {"use_dos", prt.use_dos, 0},         {"suppress_ff", prt.suppress_ff, 0},
      {"epson_type", prt.epson_type, 0},   {"comport", prt.comport, 1},
      {"dpi_setting", prt.dpi_setting, 1}, {"dither", prt.dither, 0},
      {"jx80_mode", prt.jx80_mode, 1},     {"ncopies", prt.ncopies, 1},
      {"position", prt.position, 0},       {"x_offset", prt.x_offset, -1},
      {"y_offset", prt.y_offset, -1},      {"prism_ribbon", prt.prism_ribbon, 0},
      {"bold", prt.bold, -1},              {"parallel_port", prt.parallel_port, 0},
      {"xdpi", prt.xdpi, 120},             {"ydpi", prt.ydpi, 72},
      {"vri", prt.vri, 0},                 {"strip_height", prt.strip_height, 8},
      {"view", view, -2},                  {"ticks", ticks, 1},
      {"grids", grids, 0},                 {"lpt_number", lpt_number, 1},
      {"printer_port", printer_port, 3},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
  // Agrees with ydpi / xdpi, 72 / 120; the page aspect below agrees with ymax / xmax, 720 / 960.
  EXPECT_DOUBLE_EQ(prt.dot_aspect, 0.6);
  EXPECT_DOUBLE_EQ(prt.page_aspect, 0.75);
  EXPECT_EQ(prn_name, nullptr);
  for (int k = 0; k < PEN_COUNT; ++k) {
    EXPECT_EQ(pen_colour[k], 0) << "pen " << k;
    EXPECT_EQ(pen_width[k], 1) << "pen " << k;
  }
}

// The user's driver (19) and "Special" (20) read back with their driver
// name, colours and port.
TEST_F(ConfigKeysTest, UserDriverAndSpecialReadBackAsWritten) {
  for (int p : {PRINTER_OTHER, PRINTER_SPECIAL}) {
    reset_settings();
    prt.ncolors = 4;
    // Comes before set_printer, while printer 0 is selected, so the name is in place when the
    // driver is set.
    parse_config_line("prn_name = MyDrv.prn");
    set_printer(p);
    // Set after set_printer because selecting a printer can change dither, as number 4 does.
    prt.dither = 0;
    // Differs from the built-in port 3, so it has to be restored from the comport line.
    printer_port = 1;
    prt.xdpi = 150;
    ASSERT_EQ(write_config("round.cnf"), 1) << "printer " << p;

    reset_settings();
    ASSERT_EQ(read_config("round.cnf"), 1) << "printer " << p;
    EXPECT_EQ(prt.printer, p);
    ASSERT_NE(prn_name, nullptr) << "printer " << p;
    EXPECT_STREQ(prn_name, "MyDrv.prn") << "printer " << p;
    EXPECT_EQ(prt.ncolors, 4) << "printer " << p;
    EXPECT_EQ(prt.dither, 0) << "printer " << p;
    EXPECT_EQ(printer_port, 1) << "printer " << p;
    EXPECT_EQ(prt.xdpi, 150) << "printer " << p;
  }
  // The file has printer# before prn_name, so reading it back for 19 looks for the driver file and
  // can report it absent. Those messages are dropped.
  errors();
}

// A file with bad lines among good ones: every good line takes effect and
// every bad one is reported in file order, changing nothing.
TEST_F(ConfigKeysTest, BadLinesAmongGoodOnesAreEachReported) {
  // The good lines follow bad ones for the same key, so ymax ends at 900 and xdpi at 100. "unknown
  // = 5" is skipped without a message, and the view line at the end shows that reading went on to
  // the last line.
  write_file("mixed.cnf",
             "xmax = 1000\n"
             "ymax=800\n"
             "ymax = 900\n"
             "xdpi = many\n"
             "xdpi = 100\n"
             "ticks = 9\n"
             "grids = 1\n"
             "pen2 = 1\n"
             "pen2 = 1 3\n"
             "unknown = 5\n"
             "view = 3\n");
  int read = 0;
  output_of([&] { read = read_config("mixed.cnf"); });
  EXPECT_EQ(read, 1);
  EXPECT_EQ(prt.xmax, 1000);
  EXPECT_EQ(prt.ymax, 900);
  EXPECT_EQ(prt.xdpi, 100);
  // Still the built-in value, since "ticks = 9" lies above the limit of 3.
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(grids, 1);
  EXPECT_EQ(pen_colour[2], 1);
  // The width is already odd and is stored as given; colour 1 is allowed because ncolors is still
  // 2.
  EXPECT_EQ(pen_width[2], 3);
  EXPECT_EQ(view, 3);
  EXPECT_EQ(errors(),
            "Incomplete line:\n\tymax=800\n"
            "Improper integer:\n\txdpi = many\n"
            "Range error:\n\tticks = 9\n"
            "Incomplete line:\n\tpen2 = 1\n");
}

}  // namespace

namespace {

// A name that climbs out of its directory. In DOS terms "..\" stops at the
// root of the drive, so from D:\ it names D:\outside\secret.cnf; handed to
// the host as it stands, plans/sub/../../outside would leave plans/.
constexpr const char* CLIMBING_NAME = "sub\\..\\..\\outside\\secret";

// A scratch tree: plans/ (drive D: when mapped) with sub/ and outside/ in
// it, and outside/ beside it; and
// the start directory put on D:\ (mapped) or on the scratch directory of
// the unmapped root drive.
class ClimbingNameTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(scratch_.add_directory("plans"));
    ASSERT_TRUE(scratch_.add_directory("plans/outside"));
    ASSERT_TRUE(scratch_.add_directory("plans/sub"));
    ASSERT_TRUE(scratch_.add_directory("outside"));
    // Kept because start_on points this global into a string owned by the fixture.
    saved_start_ = start_directory;
  }
  void TearDown() override {
    // Must happen before start_ is destroyed, or the global would point into freed memory.
    start_directory = saved_start_;
    // The environment belongs to the whole process, so a mapping left set would reach later tests.
    unsetenv("VNTDOT_DRIVE_D");
    ConfigTest::TearDown();
  }
  // Puts the start directory at D:\ with plans/ mapped as D:, or, on the
  // unmapped root drive, at the scratch directory.
  void start_on(bool mapped) {
    if (mapped) {
      setenv("VNTDOT_DRIVE_D", scratch_.path("plans").c_str(), 1);
      start_ = "D:\\";
    } else {
      unsetenv("VNTDOT_DRIVE_D");
      // Builds a DOS name from the host path: with drive letter C and scratch path /tmp/t, the
      // loop turns it into C:\tmp\t\, ending in a backslash.
      start_ = std::string(1, platform_root_drive()) + ":" + scratch_.path() + "/";
      for (char& c : start_) {
        if (c == '/') c = '\\';
      }
    }
    // Shares the buffer of start_, which therefore mustn't be changed or destroyed while the start
    // directory is in use.
    start_directory = start_.data();
  }
  ScratchDir scratch_{"climb"};
  std::string start_;
  char* saved_start_ = nullptr;
};

TEST_F(ClimbingNameTest, ReadAndWriteStayInsideTheMappedDirectory) {
  start_on(true);
  const std::string inside = scratch_.path("plans/outside");
  // Both files are valid and differ in xmax, so the value read tells which of the two was opened.
  write_file(inside + "/secret.cnf", "xmax = 1234\n");
  write_file(scratch_.path("outside/secret.cnf"), "xmax = 4321\n");
  EXPECT_EQ(read_config(CLIMBING_NAME), 1);
  EXPECT_EQ(prt.xmax, 1234) << "read from plans/outside";

  dry_run = 1;
  // With both files gone, the one found after the save must have been written by it, and its place
  // shows where the name led.
  std::remove((inside + "/secret.cnf").c_str());
  std::remove(scratch_.path("outside/secret.cnf").c_str());
  feed_keys(std::string("y") + CLIMBING_NAME + "\r");
  EXPECT_EQ(quietly([] { return offer_config_save(); }), 1);
  // The 1234 is still in the settings from the read above, so it marks the contents as theirs.
  EXPECT_NE(read_file(inside + "/secret.cnf").find("xmax = 1234\n"), std::string::npos);
  // read_file returns this text for a file that doesn't exist, so nothing was written beside
  // plans/.
  EXPECT_EQ(read_file(scratch_.path("outside/secret.cnf")), "<missing>");
  EXPECT_EQ(errors(), "");
}

TEST_F(ClimbingNameTest, UnmappedDriveResolvesDotsBeforeTheHostSeesThem) {
  // A name through a directory that does not exist, and back out of it:
  // DOS never looks at "missing", so the file is found.
  start_on(false);
  write_file(scratch_.path("outside/secret.cnf"), "xmax = 2345\n");
  EXPECT_EQ(read_config("missing\\..\\outside\\secret"), 1);
  EXPECT_EQ(prt.xmax, 2345);
  dry_run = 1;
  // The "." drops out and ".." cancels "missing", leaving outside\written, to which .cnf is added.
  // The host would refuse the unresolved path because "missing" doesn't exist.
  feed_keys("ymissing\\.\\..\\outside\\written\r");
  EXPECT_EQ(quietly([] { return offer_config_save(); }), 1);
  EXPECT_NE(read_file(scratch_.path("outside/written.cnf")).find("xmax = 2345\n"), std::string::npos);
  EXPECT_EQ(errors(), "");
}

}  // namespace
