// The main menu and its loop.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_app_state();
    console_force_utf8(0);
  }
  void TearDown() override {
    console_script_end();
    console_force_utf8(-1);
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
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(MainMenuTest, MenuEntries) {
  std::string screen = run("e");
  std::size_t title = screen.find("\nVNTDOT OPTIONS:\n\n");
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
  screen = run("Dabc");
  EXPECT_EQ(count(screen, "VNTDOT OPTIONS:"), 1);
}

TEST_F(MainMenuTest, EndSessionSetsTheFlag) {
  EXPECT_EQ(end_session(), 1);
  EXPECT_EQ(quit_requested, 1);
  EXPECT_EQ(main_menu_handlers[5], &end_session);
  EXPECT_EQ(main_menu_handlers[4], &directory_search);
}

}  // namespace
