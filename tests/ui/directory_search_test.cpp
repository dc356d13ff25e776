// "Directory search": editing the text, the keys that beep, and the listing
// it makes itself, page by page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ui/ui.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/util/scratch_dir.h"

namespace {

// A start directory holding Plans/ with a.dwg, B.DWG, c.txt and Old/ with
// x.dwg; the start directory is Plans/.
class DirectorySearchTest : public ::testing::Test {
 protected:
  // The start directory is remembered after chdir, so that the search begins in Plans and not
  // where the test program was started. The old working directory is saved first for TearDown.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(scratch_.add_directory("Plans"));
    ASSERT_TRUE(scratch_.add_directory("Plans/Old"));
    for (const char* name : {"a.dwg", "B.DWG", "c.txt", "Old/x.dwg"}) {
      // Five bytes in each file make the totals easy to check: the two drawings add up to the 10
      // bytes expected in the listing's last line.
      ASSERT_TRUE(scratch_.add_file(std::string("Plans/") + name, "12345")) << name;
    }
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(scratch_.path("Plans").c_str()), 0);
    remember_start_directory();
    console_force_utf8(0);
  }
  // Leaves the scratch directory before the scratch_ member removes it, and remembers the start
  // directory again so that later tests do not work with a path that is gone.
  void TearDown() override {
    reset_console();
    ASSERT_EQ(chdir(saved_), 0);
    remember_start_directory();
  }
  // Runs the command on the keys; its screen output.
  std::string run(const std::string& keys) {
    console_script_input("", keys);
    ::testing::internal::CaptureStdout();
    // The command returns 1 however it ends: after a listing, after Ctrl-X and at the end of
    // input. This is checked for all tests here.
    EXPECT_EQ(directory_search(), 1);
    return ::testing::internal::GetCapturedStdout();
  }
  ScratchDir scratch_{"dir"};
  char saved_[PATH_BUFFER_SIZE] = {};
};

// A missing marker comes back as a text of its own, so the comparison fails and its message names
// what was not found.
std::string after(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  return at == std::string::npos ? "<no " + marker + ">" : text.substr(at + marker.size());
}

// The names of the listing lines (the host name after the fixed columns).
std::string listed_names(const std::string& screen) {
  std::string names;
  std::size_t at = 0;
  // Each newline found opens a line that runs to the next newline, which then opens the following
  // one. The first line of the screen, before any newline, is therefore never looked at; it is the
  // help line, which is long enough to pass for a listing line.
  while ((at = screen.find('\n', at)) != std::string::npos) {
    std::size_t end = screen.find('\n', at + 1);
    if (end == std::string::npos) break;
    std::string line = screen.substr(at + 1, end - at - 1);
    // A listing line has more than 43 characters, as the name starts at column 43. Longer lines
    // that end with a colon, give the totals or head the listing are left out.
    if (line.size() > 43 && line[line.size() - 1] != ':' && line.find("file(s)") == std::string::npos &&
        line.find("Directory of") == std::string::npos) {
      names += line.substr(43) + " ";
    }
    at = end;
  }
  return names;
}

TEST_F(DirectorySearchTest, EnterListsDrawingsOfTheStartDirectory) {
  // Enter accepts the *.dwg already in the text, and k answers the prompt that closes the listing.
  std::string screen = run("\rk");
  const std::string opening =
      "<ESC> to clear, <RET> to accept, <CTRL-X> to cancel.\n"
      "which directory would you like to search?\n*.dwg\n";
  EXPECT_EQ(screen.substr(0, opening.size()), opening);
  EXPECT_NE(screen.find(" Directory of " + std::string(start_directory) + "*.dwg\n"), std::string::npos)
      << screen;
  // B.DWG is found by *.dwg, so the match ignores case, while the name is shown as it is on the
  // host.
  EXPECT_EQ(listed_names(screen), "a.dwg B.DWG ");
  EXPECT_NE(screen.find("        2 file(s)             10 bytes\n"), std::string::npos) << screen;
  EXPECT_EQ(after(screen, "bytes\n"), ". . . Push any key to continue.\n");
}

TEST_F(DirectorySearchTest, ListingLineColumns) {
  std::string screen = run("\rk");
  // The newline in front ties the search to the start of a line. The name takes eight columns and
  // a blank, the extension three, and the size is right-aligned and ends at column 22.
  std::size_t at = screen.find("\na        dwg ");
  ASSERT_NE(at, std::string::npos) << screen;
  std::string line = screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
  EXPECT_EQ(line.substr(0, 24), "a        dwg          5 ");
  EXPECT_EQ(line.size(), 43u + 5u) << line;
  EXPECT_EQ(line.substr(43), "a.dwg");
}

TEST_F(DirectorySearchTest, EditedTextNamesTheListing) {
  struct Case {
    std::string keys;
    std::string names;
  };
  // Escape clears the text first. In the case with three backspaces, *.dwg shrinks to "*." and the
  // typed t?t makes *.t?t, which finds c.txt. A directory name alone, or an empty text, lists all
  // that is in that directory, and letter case does not matter on the way.
  const Case cases[] = {
      {"\x1b*.txt\r", "c.txt "},
      {"\x1b" "old\r", "x.dwg "},
      {"\x1boLD\\*.DWG\r", "x.dwg "},  // (ESC then O would read as a key sequence)
      {"\x1bold/\r", "x.dwg "},
      {"\x1b" "..\\plans\\b.dwg\r", "B.DWG "},
      {"\x1b*.*\r", "a.dwg B.DWG c.txt Old "},
      {"\b\b\bt?t\r", "c.txt "},
      {"\x1b\r", "a.dwg B.DWG c.txt Old "},
  };
  for (const Case& c : cases) {
    // The added k answers the closing prompt, as in the other listing tests.
    EXPECT_EQ(listed_names(run(c.keys + "k")), c.names) << "keys " << c.keys;
  }
  EXPECT_NE(run("\x1bnone.dwg\rk").find("File not found\n"), std::string::npos);
}

TEST_F(DirectorySearchTest, CtrlXReturnsWithoutAListing) {
  std::string screen = run("\x1b*.*\x18");
  EXPECT_EQ(screen.find("Directory of"), std::string::npos);
  EXPECT_EQ(screen.find("Push any key"), std::string::npos);
}

TEST_F(DirectorySearchTest, RefusedKeysBeepAndLeaveTheText) {
  struct Case {
    std::string keys;
    std::string echo;  // what the editing shows after "*.dwg"
  };
  // An arrow key arrives as three bytes but beeps once, so it is read as one key. Erasing a
  // character shows as back, blank, back; Escape does this five times for the five characters of
  // *.dwg. A backspace on the empty text that follows only beeps.
  const Case cases[] = {
      {"|", "\a"},
      {"<>", "\a\a"},
      {"\x1b[A", "\a"},
      {"\x01", "\a"},
      {"\b", "\b \b"},
      {"\x1bq", "\b \b\b \b\b \b\b \b\b \bq"},
      {"\x1b\b", "\b \b\b \b\b \b\b \b\b \b\a"},
  };
  for (const Case& c : cases) {
    // Ctrl-X ends the editing. The comparison takes the whole rest of the screen, so it also shows
    // that Ctrl-X echoes nothing.
    std::string screen = run(c.keys + "\x18");
    EXPECT_EQ(after(screen, "search?\n*.dwg"), c.echo) << "keys " << c.keys;
  }
  // The pipe left the text alone: Enter lists *.dwg.
  EXPECT_EQ(listed_names(run("|>\rk")), "a.dwg B.DWG ");
}

TEST_F(DirectorySearchTest, TextStopsAtSixtyFiveCharacters) {
  std::string screen = run("\x1b" + std::string(70, 'a') + "\x18");
  // Of the 70 letters typed, 65 are echoed and the other five beep. The five erasures in front
  // come from Escape clearing *.dwg.
  EXPECT_EQ(after(screen, "search?\n*.dwg"),
            "\b \b\b \b\b \b\b \b\b \b" + std::string(65, 'a') + "\a\a\a\a\a");
}

TEST_F(DirectorySearchTest, LongListingsPause) {
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(scratch_.add_file("Plans/f" + std::to_string(100 + i) + ".dwg", ""));
  }
  // The first k after Enter answers the pause in the middle of the listing, the second the closing
  // prompt.
  std::string screen = run("\rkk");
  std::string listing = after(screen, "*.dwg\n\n");
  std::size_t prompt = listing.find("Press any key to continue . . .");
  ASSERT_NE(prompt, std::string::npos) << screen;
  std::size_t lines_before = 2;  // the heading and its blank line
  for (std::size_t i = 0; i < prompt; ++i) lines_before += listing[i] == '\n';
  // The count starts at 2 for the lines that after() cut off, so 21 more line ends come before the
  // pause. The 30 new files and the two old drawings make the 32 of the total, and what remains
  // after one pause fits without another.
  EXPECT_EQ(lines_before, 23u);
  EXPECT_NE(listing.find("       32 file(s)"), std::string::npos);
  EXPECT_EQ(listing.find("Press any key to continue . . .", prompt + 1), std::string::npos);
}

TEST_F(DirectorySearchTest, EndOfInputLeavesQuietly) {
  // The keys run out before Enter or Ctrl-X, so the command must end by itself without a listing.
  std::string screen = run("abc");
  EXPECT_EQ(screen.find("Directory of"), std::string::npos);
}

}  // namespace
