// The information box, byte for byte: the expected pictures are written in
// UTF-8 here and the box's code page 437 bytes are translated to compare.
#include "app/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Fills the global drawing, layout and printer settings, formats the information box from them and
// compares its rows with pictures in UTF-8. Each fixture test starts from reset settings, changes
// some globals and calls box_lines, which formats the box anew and translates it through to_utf8.
// The tests also cover texts too long for their fields, a real drawing loaded from disk, and the
// scale text by itself.
std::string to_utf8(const char* cp437) {
  std::string out;
  for (const char* p = cp437; *p != '\0'; ++p) out += cp437_to_utf8(static_cast<uint8_t>(*p));
  return out;
}

// The box reflects the globals as they are at the moment of the call, so a test that changes a
// setting must call this again. Each row must end in a zero byte, where to_utf8 stops.
std::vector<std::string> box_lines() {
  char lines[INFO_LINE_COUNT][INFO_LINE_SIZE];
  format_info_screen(lines);
  std::vector<std::string> out;
  for (auto& line : lines) out.push_back(to_utf8(line));
  return out;
}

// Characters of a line as the console counts them (one per cp437 byte).
std::size_t width_of(const std::string& utf8) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have 10 as their top bits and are skipped, so a box-drawing character
  // of three bytes counts as one column.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Fields hold TITLE_TEXT_SIZE characters and a terminator; longer texts are
// cut.
void set_text(char* field, const char* text) { copy_bounded(field, text, TITLE_TEXT_SIZE + 1); }

// The box is built from globals that outlive a test, so they are reset both before and after each
// one. The view_names table is not reset explicitly here; a test that changes it puts the old
// entry back itself.
class InfoScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_drawing();
    reset_settings();
    init_misc();
    // A fixed date keeps the datestamp row predictable: hour 20 and minute 5 must show as 8:05pm.
    title_block.date = date_time{1988, 10, 1, 20, 5, 0};
  }
  void TearDown() override {
    reset_drawing();
    reset_settings();
  }
};

TEST_F(InfoScreenTest, NoDrawingShowsBuiltInSettings) {
  const std::vector<std::string> expected = {
      "┌───────────────────────────────────────────┬──────────────────────────────────┐",
      "│                 DRAWING INFO              │           LAYOUT INFO            │",
      "│ Title    -                                │ View to print  - Default view    │",
      "│ Project  -                                │ Output Scaling - Fitted          │",
      "│ Company  -                                │ No. of pages   - 1 x 1           │",
      "│ Drawing# -                                │ Orientation    - Landscape       │",
      "│ Revision -                                ├──────────────────────────────────┤",
      "│ Draftsman-                                │          PRINTER INFO            │",
      "│ Datestamp- 8:05pm   October 1, 1988       │ Current printer- ACT II          │",
      "│ Scale    - 1 D : 1 A                      │ Printer port   - LPT1:           │",
      "│ Filename -                                │ Resolution     - 120 x 72  dpi   │",
      "└───────────────────────────────────────────┴──────────────────────────────────┘",
  };
  std::vector<std::string> lines = box_lines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The borders take 3 columns and the two halves 43 and 34, which makes 80. In the left half a
    // 12-character label leaves 31 for the value; in the right half an 18-character label leaves
    // 16.
    EXPECT_EQ(width_of(lines[i]), 80u) << "line " << i + 1;
  }
}

TEST_F(InfoScreenTest, LoadedDrawingAndChangedSettings) {
  set_text(title_block.title, "Site plan of the new north wing X");  // 33: cut at 31
  set_text(title_block.project, "North wing");
  set_text(title_block.company, "Acme Drafting");
  set_text(title_block.drawing_number, "NW-0042");
  set_text(title_block.revision, "C");
  set_text(title_block.draftsman, "A. Smith");
  title_block.date = date_time{1991, 3, 4, 11, 30, 0};
  // The ratio is drawing units to one unit on paper in the scale row, so 48 shows as 48 D : 1 A.
  drawing_globals.drawing_ratio = 48.0f;
  std::strcpy(drawing_globals.file_name, "c:\\plans\\wing.dwg");
  view = 3;
  prt.to_scale = 1;
  prt.xpages = 2;
  prt.ypages = 3;
  // Orientation 0 shows as Portrait; the settings after a reset show Landscape.
  prt.orientation = 0;
  prt.printer = 8;
  printer_port = 2;
  prt.xdpi = 300;
  prt.ydpi = 300;

  const std::vector<std::string> expected = {
      "┌───────────────────────────────────────────┬──────────────────────────────────┐",
      "│                 DRAWING INFO              │           LAYOUT INFO            │",
      "│ Title    - Site plan of the new north wing│ View to print  - View # 3        │",
      "│ Project  - North wing                     │ Output Scaling - Scaled          │",
      "│ Company  - Acme Drafting                  │ No. of pages   - 2 x 3           │",
      "│ Drawing# - NW-0042                        │ Orientation    - Portrait        │",
      "│ Revision - C                              ├──────────────────────────────────┤",
      "│ Draftsman- A. Smith                       │          PRINTER INFO            │",
      "│ Datestamp- 11:30am   March 4, 1991        │ Current printer- HP LaserJet     │",
      "│ Scale    - 48 D : 1 A                     │ Printer port   - COM2:           │",
      "│ Filename - c:\\plans\\wing.dwg              │ Resolution     - 300 x 300 dpi   │",
      "└───────────────────────────────────────────┴──────────────────────────────────┘",
  };
  std::vector<std::string> lines = box_lines();
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(InfoScreenTest, FileNameOf32HidesTheResolution) {
  // A name of 31 characters exactly fills the left half. One more and the name takes over the
  // whole row: the middle border and the resolution give way, leaving 66 columns after the label.
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"c:\\a23456789\\b23456789\\c234.dwg",  // 31
       "│ Filename - c:\\a23456789\\b23456789\\c234.dwg│ Resolution     - 120 x 72  dpi   │"},
      {"c:\\a23456789\\b23456789\\c2345.dwg",  // 32
       "│ Filename - c:\\a23456789\\b23456789\\c2345.dwg                                  │"},
  };
  for (const Case& c : cases) {
    std::strcpy(drawing_globals.file_name, c.name);
    EXPECT_EQ(box_lines()[10], c.line) << c.name;
  }
  // 90 characters exceed even the full row, so only the first 66 show and the right border keeps
  // its place.
  std::string long_name(90, 'x');
  std::strcpy(drawing_globals.file_name, long_name.c_str());
  EXPECT_EQ(box_lines()[10], "│ Filename - " + std::string(66, 'x') + "│");
}

TEST_F(InfoScreenTest, WideResolutionPushesPastColumn80) {
  prt.xdpi = 1200;
  prt.ydpi = 1200;
  // Each number is one digit longer than the three places the layout allows for it, so the row
  // grows from 80 to 82 columns and is not cut.
  std::string line = box_lines()[10];
  EXPECT_EQ(line, "│ Filename -                                │ Resolution     - 1200 x 1200 dpi   │");
  EXPECT_EQ(width_of(line), 82u);
}

TEST_F(InfoScreenTest, ViewNamesAndPortsAndPrinters) {
  view = -1;
  printer_port = 0;
  prt.printer = 20;
  std::vector<std::string> lines = box_lines();
  EXPECT_EQ(lines[2], "│ Title    -                                │ View to print  - Extent view     │");
  EXPECT_EQ(lines[8], "│ Datestamp- 8:05pm   October 1, 1988       │ Current printer- Special         │");
  EXPECT_EQ(lines[9], "│ Scale    - 1 D : 1 A                      │ Printer port   - Special         │");

  // View 15 takes its name from entry 17 of view_names, an offset of two that leaves room for the
  // negative view numbers.
  view = 15;
  printer_port = 4;
  // The table is shared by the whole program, so the old pointer is kept and put back as soon as
  // the box is formatted, before any check.
  const char* owned = view_names[17];
  view_names[17] = " A view name longer than sixteen";
  lines = box_lines();
  view_names[17] = owned;
  // Of the long name, the sixteen characters after its leading space are shown, which fills the
  // right half exactly.
  EXPECT_EQ(lines[2], "│ Title    -                                │ View to print  - A view name long│");
  EXPECT_EQ(lines[9], "│ Scale    - 1 D : 1 A                      │ Printer port   - LPT2:           │");
}

// The box after the example drawing was loaded: its title block, date and
// scale, and its full path in the long file-name form.
TEST_F(InfoScreenTest, LoadedExampleDrawing) {
  {
    // The example is copied into the current directory to be loaded by its bare name. The inner
    // block closes both streams, so the copy is written out before the loader opens it.
    std::ifstream in(std::string(VNTDOT_SOURCE_DIR) + "/examples/flange.dwg", std::ios::binary);
    std::ofstream out("flange.dwg", std::ios::binary);
    out << in.rdbuf();
  }
  // A name without a drive can be completed only against a default directory, and an earlier test
  // may already have set one.
  if (start_directory == nullptr) remember_start_directory();
  ::testing::internal::CaptureStdout();
  // The loader's output is captured to keep the test log short, and is shown only if the load
  // fails.
  int loaded = dot_file_load("flange");
  std::string shown = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(loaded, 1) << shown;

  // Only the first ten rows are fixed. The file-name row depends on where the test runs, so it is
  // worked out below, and the bottom border is checked separately.
  const std::vector<std::string> expected = {
      "┌───────────────────────────────────────────┬──────────────────────────────────┐",
      "│                 DRAWING INFO              │           LAYOUT INFO            │",
      "│ Title    - FLANGE PLATE                   │ View to print  - Default view    │",
      "│ Project  - PUMP HOUSING P-7               │ Output Scaling - Fitted          │",
      "│ Company  - VANTEL WORKS                   │ No. of pages   - 1 x 1           │",
      "│ Drawing# - FP-1042                        │ Orientation    - Landscape       │",
      "│ Revision - B                              ├──────────────────────────────────┤",
      "│ Draftsman- K. MARSH                       │          PRINTER INFO            │",
      "│ Datestamp- 10:25am   March 14, 1989       │ Current printer- ACT II          │",
      "│ Scale    - 1 D : 1 A                      │ Printer port   - LPT1:           │",
  };
  std::vector<std::string> lines = box_lines();
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  // The loader keeps the full path, lower case, which names the file in the
  // test's own directory.
  std::string path = drawing_globals.file_name;
  // The shortest full path is the file in the root of a drive, 13 characters. Checking this first
  // keeps the subtraction of 11 below from wrapping around on a short path.
  ASSERT_GE(path.size(), std::string("c:\\flange.dwg").size()) << path;
  EXPECT_EQ(path.substr(path.size() - 11), "\\flange.dwg") << path;
  // This follows the rule for long names: from 32 characters on, the path is padded or cut to 66
  // columns. A shorter one is padded to 31 and keeps the resolution, so a 20-character path gets
  // 11 spaces.
  std::string filename_line =
      path.size() >= 32
          ? "│ Filename - " + (path + std::string(66, ' ')).substr(0, 66) + "│"
          : "│ Filename - " + (path + std::string(31, ' ')).substr(0, 31) +
                "│ Resolution     - 120 x 72  dpi   │";
  EXPECT_EQ(lines[10], filename_line);
  EXPECT_EQ(lines[11], "└───────────────────────────────────────────┴──────────────────────────────────┘");
}

TEST(ScaleText, Ratios) {
  // Ratios below 1 are turned over, so 0.25 reads 1 D : 4 A. Numbers keep four significant digits,
  // which sends 12345 into exponent form. Zero, negative, infinite and not-a-number ratios have no
  // scale and read None.
  struct Case {
    double ratio;
    const char* text;
  } cases[] = {
      {48.0, "48 D : 1 A"}, {0.25, "1 D : 4 A"}, {1.0, "1 D : 1 A"}, {1.5, "1.5 D : 1 A"},
      {12345.0, "1.234e+04 D : 1 A"}, {0.0, "None"}, {-2.0, "None"},
      {std::nan(""), "None"}, {INFINITY, "None"},
  };
  for (const Case& c : cases) {
    char text[40];
    format_scale_text(text, sizeof text, c.ratio);
    EXPECT_STREQ(text, c.text) << "ratio " << c.ratio;
  }
}

}  // namespace
