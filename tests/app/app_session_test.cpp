// The program on a pseudo-terminal, as a user meets it: the banner and the
// main menu, "Directory search", "End session", and the terminal left as it
// was found, also after Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <termios.h>

#include "tests/util/pty_session.h"
#include "tests/util/scratch_dir.h"

namespace {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(scratch_.add_file("Site.dwg", "not really a drawing"));
    ASSERT_TRUE(pty_.open());
    ASSERT_TRUE(pty_.modes_before().c_lflag & ICANON);
    ASSERT_TRUE(pty_.modes_before().c_lflag & ECHO);
  }

  // Starts the program in the empty directory. It has no configuration file
  // there, says so and waits for a key; the key is given.
  void start() {
    ASSERT_TRUE(pty_.launch(VNTDOT_BINARY, scratch_.path(), {{"VNTDOT_MEMORY", "512K"}}));
    std::string opening = read_until("Push any key to continue.");
    EXPECT_NE(opening.find(">>>> Available memory is 512K bytes."), std::string::npos) << opening;
    type("k");
  }

  std::string read_until(const std::string& text) { return pty_.read_until(text); }
  void type(const std::string& keys) { pty_.type(keys); }
  int wait_status() { return pty_.wait_status(); }

  void expect_terminal_restored() {
    termios after = {};
    ASSERT_TRUE(pty_.modes_now(&after));
    const termios& before = pty_.modes_before();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  }

  ScratchDir scratch_{"session"};
  PtySession pty_;
};

TEST_F(SessionTest, MenuDirectorySearchEndSession) {
  start();
  std::string first = read_until("Enter selection : ");
  EXPECT_NE(first.find("VNTDOT: The VantelCAD Dot Plotter    Ver 3.01        51"), std::string::npos)
      << first;
  EXPECT_NE(first.find("VNTDOT OPTIONS:"), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the screen is cleared";

  termios running = {};
  ASSERT_TRUE(pty_.modes_now(&running));
  EXPECT_FALSE(running.c_lflag & ICANON) << "raw mode while the program runs";
  EXPECT_FALSE(running.c_lflag & ECHO);

  type("d");
  std::string search = read_until("*.dwg");
  EXPECT_NE(search.find("which directory would you like to search?"), std::string::npos) << search;
  EXPECT_NE(search.find("\x1b[25;1H<ESC> to clear"), std::string::npos) << search;
  type("\r");
  std::string listing = read_until("Push any key to continue.");
  EXPECT_NE(listing.find("Site     dwg "), std::string::npos) << listing;
  EXPECT_NE(listing.find("1 file(s)"), std::string::npos) << listing;
  type("\x1b[B");  // an extended key answers the prompt whole
  read_until("Enter selection : ");
  type("E");
  read_until("E\r\n");
  int status = wait_status();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_terminal_restored();
}

TEST_F(SessionTest, CtrlCEndsTheProgramAndRestoresTheTerminal) {
  start();
  read_until("Enter selection : ");
  type("\x03");
  int status = wait_status();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  expect_terminal_restored();
}

// Each signal that ends the program, sent while it waits at the main menu.
TEST_F(SessionTest, HangUpEndsTheProgramAndRestoresTheTerminal) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    pty_.clear_screen();
    start();
    read_until("Enter selection : ");
    ASSERT_EQ(kill(pty_.child(), signal_number), 0);
    int status = wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal_number << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    expect_terminal_restored();
  }
}

}  // namespace
