// Menu layouts in one and two columns, the selection keys, the banner.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ui/ui.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Checks the text that show_menu, show_banner and erase_char write, and the entry that
// enter_selection picks from scripted keys. menu_of takes the first entries of one shared list, so
// label i always goes with key letter i. A test then sets selected, a zero-based index with -1 for
// no mark, before it shows the menu or reads keys. Tests also set globals such as
// info_screen_hook, free_counter and debug_mode, and the fixture resets the run flags before a
// test and the console and UI after it.
constexpr const char* labels[] = {
    "Alpha",   "Bravo", "Charlie", "Delta",  "Echo",   "Foxtrot", "Golf",
    "Hotel",   "India", "Juliet",  "Kilo",   "Lima",   "Mike",    "November",
    "Oscar",   "Papa",  "Quebec",  "Romeo",  "Sierra", "Tango",
};
constexpr const char* keys = "ABCDEFGHIJKLMNOPQRST";

// The record points at the shared arrays, and count alone limits how much of them is used. No
// entry is marked until a test sets selected.
menu_record menu_of(int count) {
  return menu_record{static_cast<int16_t>(count), -1, labels, keys, "TEST MENU:", 1};
}

// getline drops the newline and gives no extra element for the last one, so the size of the result
// is the number of rows shown.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The menu as shown, without the banner line.
std::string shown(const menu_record& menu) {
  ::testing::internal::CaptureStdout();
  show_menu(&menu);
  std::string text = ::testing::internal::GetCapturedStdout();
  // Cuts after the first newline. If there is none, npos + 1 wraps to 0 and the whole text is
  // returned.
  return text.substr(text.find('\n') + 1);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_force_utf8(0);
    reset_run_flags();
  }
  void TearDown() override {
    reset_console();
    reset_ui();
  }
};

TEST_F(MenuTest, FifteenEntriesInOneColumn) {
  menu_record menu = menu_of(15);
  menu.selected = 2;
  std::vector<std::string> lines = lines_of(shown(menu));
  // Fifteen entries still fit one column. The three lines before them are a blank line, the title
  // and another blank line, so entry i is at lines[3 + i].
  ASSERT_EQ(lines.size(), 3u + 15u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "TEST MENU:");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "     A - Alpha");
  EXPECT_EQ(lines[5], "   * C - Charlie");
  EXPECT_EQ(lines[17], "     O - Oscar");
}

TEST_F(MenuTest, SixteenEntriesInTwoColumnsOfEight) {
  menu_record menu = menu_of(16);
  // Entries run across and then down, so index 5 is in row 2 on the right. The mark stands two
  // columns before the key letter and does not shift the text.
  menu.selected = 5;
  EXPECT_EQ(shown(menu),
            "\nTEST MENU:\n\n"
            "     A - Alpha                               B - Bravo\n"
            "     C - Charlie                             D - Delta\n"
            "     E - Echo                              * F - Foxtrot\n"
            "     G - Golf                                H - Hotel\n"
            "     I - India                               J - Juliet\n"
            "     K - Kilo                                L - Lima\n"
            "     M - Mike                                N - November\n"
            "     O - Oscar                               P - Papa\n");
}

TEST_F(MenuTest, SeventeenEntriesEndWithALoneRow) {
  menu_record menu = menu_of(17);
  menu.selected = 16;
  std::vector<std::string> lines = lines_of(shown(menu));
  // Seventeen entries need nine rows, half the count rounded up. The last entry stands alone on
  // the left, and its row has no blanks added after it.
  ASSERT_EQ(lines.size(), 3u + 9u);
  EXPECT_EQ(lines[10], "     O - Oscar                               P - Papa");
  EXPECT_EQ(lines[11], "   * Q - Quebec");
}

TEST_F(MenuTest, EighteenAndTwentyEntriesFillTheirRows) {
  struct Case {
    int count;
    std::size_t rows;
    const char* last;
  };
  const Case cases[] = {
      {18, 9, "     Q - Quebec                              R - Romeo"},
      {20, 10, "     S - Sierra                              T - Tango"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = lines_of(shown(menu_of(c.count)));
    ASSERT_EQ(lines.size(), 3u + c.rows) << c.count << " entries";
    EXPECT_EQ(lines.back(), c.last) << c.count << " entries";
    // Row 3 is the first row of entries, so the right-hand key of a row is at 2 * (row - 3) + 1;
    // row 4, for example, has D. The right half starts at column 40 with five blanks, which puts
    // the key at column 45.
    for (std::size_t row = 3; row < lines.size(); ++row) {
      EXPECT_EQ(lines[row].substr(40, 7), "     " + std::string(1, keys[2 * (row - 3) + 1]) + " ")
          << c.count << " entries, row " << row - 3;
    }
  }
}

TEST_F(MenuTest, LongLeftLabelPushesTheRightEntry) {
  const char* long_labels[16];
  for (int i = 0; i < 16; ++i) long_labels[i] = labels[i];
  // With the nine columns before it, this label of 39 characters ends at column 48, past the start
  // of the right half. The label is not cut: the right entry follows it directly with its own five
  // leading blanks.
  long_labels[0] = "A label that runs past column forty now";
  menu_record menu{16, -1, long_labels, keys, "T", 1};
  std::vector<std::string> lines = lines_of(shown(menu));
  EXPECT_EQ(lines[3], "     A - A label that runs past column forty now     B - Bravo");
}

TEST_F(MenuTest, FullHeaderShowsTheInformationBox) {
  // The hook writes a text that can be recognised. With banner_only at 0 it must appear after the
  // first line, which shown() removes, and before the title.
  info_screen_hook = [] { console_write("<info box>\n"); };
  menu_record menu = menu_of(2);
  menu.banner_only = 0;
  std::vector<std::string> lines = lines_of(shown(menu));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "<info box>");
  EXPECT_EQ(lines[2], "TEST MENU:");
}

TEST_F(MenuTest, BannerIsEightyColumns) {
  // The counter is in bytes and the banner shows it divided by 1024, so this gives 654321K. The
  // product is about 670 million and fits a 32-bit int.
  free_counter = 654321 * 1024;
  ::testing::internal::CaptureStdout();
  show_banner();
  std::string text = ::testing::internal::GetCapturedStdout();
  // Eighty columns and the newline make 81.
  ASSERT_EQ(text.size(), 81u) << text;
  EXPECT_EQ(text.back(), '\n');
  // The time of day is not fixed, so a pattern takes its place: the hour has a blank or a 1 in
  // front, and am or pm follows as one letter and m.
  std::regex form("[ 1][0-9]:[0-5][0-9][ap]m {15} VNTDOT: The VantelCAD Dot Plotter    Ver 3.01 "
                  "    654321K\n");
  EXPECT_TRUE(std::regex_match(text, form)) << text;

  debug_mode = 1;
  // 5000 / 1024 is 4.88, shown as 4K, so the fraction is dropped. In debug mode a line with the
  // plain byte count comes before the banner.
  free_counter = 5000;
  ::testing::internal::CaptureStdout();
  show_banner();
  text = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(text.substr(0, 14), "memory = 5000\n");
  EXPECT_EQ(text.substr(text.size() - 12), "         4K\n");
}

TEST_F(MenuTest, SelectionKeys) {
  struct Case {
    std::string keys;
    int16_t selected_before;
    int result;
    std::string echo;
    int16_t selected_after;
  };
  // The menu has five entries, A to E, so z, y, 9 and the blank choose nothing. In the arrow key
  // case the A belongs to the key sequence and must not choose Alpha; the d after it does the
  // choosing. Escape and the end of input both give -1 and leave the mark where it was.
  const Case cases[] = {
      {"c", -1, 2, "C\n", 2},
      {"C", -1, 2, "C\n", 2},
      {"\r\rb", -1, 1, "B\n", 1},          // Enter with nothing marked does nothing
      {"\r", 3, 3, "D\n", 3},              // Enter takes the marked entry
      {"zy9 \x1b[Ad", -1, 3, "D\n", 3},    // keys of no entry are ignored
      {"\x1b", 2, -1, "\n", 2},
      {"", 2, -1, "\n", 2},                // end of input
  };
  for (const Case& c : cases) {
    // The menu is made anew for each case because enter_selection moves the mark.
    menu_record menu = menu_of(5);
    menu.selected = c.selected_before;
    console_script_input("", c.keys);
    ::testing::internal::CaptureStdout();
    int result = enter_selection(&menu);
    std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result) << "keys " << c.keys;
    EXPECT_EQ(menu.selected, c.selected_after) << "keys " << c.keys;
    const std::string prompt = "\nEnter selection : ";
    // Guards the subtraction below, which would wrap around on a shorter text.
    ASSERT_GE(text.size(), prompt.size() + c.echo.size());
    // Only the end of the output is compared, so what is written before the last prompt does not
    // matter here.
    EXPECT_EQ(text.substr(text.size() - prompt.size() - c.echo.size()), prompt + c.echo)
        << "keys " << c.keys;
  }
}

// The second byte of an arrow or Delete key is a letter's code (Down is 80,
// "P"); it must not choose that letter's entry.
TEST_F(MenuTest, ExtendedKeysChooseNothing) {
  menu_record menu = menu_of(20);
  // The length is given for the last key because its text begins with a zero byte, at which a
  // plain string would end. All twenty entries are present, so the letters B, C, O, P and K inside
  // these sequences would each choose an entry if they were read as typed keys.
  const std::string typed = std::string("\x1b[B\x1b[C\x1b[3~\x1bOP") + std::string("\0K", 2) + "b";
  console_script_input("", typed);
  ::testing::internal::CaptureStdout();
  int result = enter_selection(&menu);
  std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 1) << "Down, Right, Delete, F1 and Left, then b";
  EXPECT_EQ(text.substr(text.size() - 2), "B\n");
}

TEST_F(MenuTest, EraseCharRemovesTheLastCharacterShown) {
  ::testing::internal::CaptureStdout();
  erase_char();
  // Back, blank, back: the blank overwrites the character, and the second step leaves the cursor
  // in its place.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\b \b");
}

}  // namespace
