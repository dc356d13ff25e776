// The main menu and its loop.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Feeds scripted keys to the console, runs the menu loop until it returns, and checks the captured
// screen text and quit_requested. run() does the scripting and capture, and count() tells how
// often a title or prompt was drawn. The loop can end in two ways: E sets quit_requested, while
// keys running out leave it at 0. The application state is global, so the fixture resets it before
// and after a test, and the command table resets it again between runs.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_app_state();
    console_force_utf8(0);
  }
  void TearDown() override {
    reset_console();
    reset_app_state();
  }
  std::string run(const std::string& keys) {
    console_script_input("", keys);
    ::testing::internal::CaptureStdout();
    main_menu_loop();
    return ::testing::internal::GetCapturedStdout();
  }
};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character after a match starts, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(MainMenuTest, MenuEntries) {
  std::string screen = run("e");
  std::size_t title = screen.find("\nVNTDOT OPTIONS:\n\n");
  // Must stop here on failure, because substr with npos throws.
  ASSERT_NE(title, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(title),
            "\nVNTDOT OPTIONS:\n\n"
            "     L - Load drawing\n"
            "     P - Print drawing\n"
            "     M - Modify layout\n"
            "     S - Select printer\n"
            "     D - Directory search\n"
            "     E - End session\n"
            "\nEnter selection : E\n");
  EXPECT_EQ(quit_requested, 1);
}

TEST_F(MainMenuTest, EnterAloneAndOtherKeysDoNothingEscapeRedraws) {
  // The literal is split before E because a hex escape would take the E as another digit. Three
  // titles: the first drawing and one for each Escape.
  std::string screen = run("\rxz9\x1b\x1b" "E");
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 3);
  EXPECT_EQ(quit_requested, 1);
}

TEST_F(MainMenuTest, NoEntryIsMarkedAfterACommand) {
  std::string screen = run("D\x18\rE");
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 2);
  EXPECT_EQ(count(screen, "which directory would you like to search?"), 1);
  EXPECT_EQ(count(screen, "*"), 1) << "only the search text has a star";
  EXPECT_EQ(main_menu.selected, -1);
}

TEST_F(MainMenuTest, EndOfInputEndsTheSession) {
  std::string screen = run("");
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 1);
  // Input that ends inside the directory prompt ends the loop without drawing the menu again.
  screen = run("Dabc");
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 1);
}

TEST_F(MainMenuTest, EndSessionSetsTheFlag) {
  EXPECT_EQ(end_session(), 1);
  EXPECT_EQ(quit_requested, 1);
}

// Each entry's key runs its own command; the input then ends, which ends the
// loop.
TEST_F(MainMenuTest, EachKeyRunsItsCommand) {
  struct Case {
    const char* keys;
    const char* shown;  // what only that command writes
  };
  const Case cases[] = {
      {"L", "Enter file name - "},
      {"M", "LAYOUT OPTIONS:"},
      {"S", "SELECT PRINTER"},
      {"D", "which directory would you like to search?"},
  };
  for (const Case& c : cases) {
    reset_app_state();
    std::string screen = run(c.keys);
    EXPECT_EQ(count(screen, c.shown), 1) << "key " << c.keys << "\n" << screen;
    EXPECT_EQ(quit_requested, 0) << "key " << c.keys;
  }
  reset_app_state();
  std::string screen = run("P");
  // Print drawing does nothing yet: the menu comes back at once.
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 2) << screen;
  for (const Case& c : cases) EXPECT_EQ(count(screen, c.shown), 0) << "key P showed " << c.shown;
  EXPECT_EQ(quit_requested, 0);
}

}  // namespace
