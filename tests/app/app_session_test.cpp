// The program on a pseudo-terminal, as a user meets it: the banner and the
// main menu, "Directory search", "End session", and the terminal left as it
// was found, also after Ctrl-C.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Upper bound for the program to answer, so that a broken build fails
// instead of hanging; the program normally answers at once.
constexpr int ANSWER_LIMIT_MS = 20000;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vntdot-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::ofstream(directory_ + "/Site.dwg") << "not really a drawing";

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    ASSERT_TRUE(before_.c_lflag & ICANON);
    ASSERT_TRUE(before_.c_lflag & ECHO);
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }

  // Starts the program in the empty directory. It has no configuration file
  // there, says so and waits for a key; the key is given.
  void start() {
    launch();
    std::string opening = read_until("Push any key to continue.");
    EXPECT_NE(opening.find(">>>> Available memory is 512K bytes."), std::string::npos) << opening;
    type("k");
  }

  void launch() {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      setsid();
      rlimit no_core = {0, 0};  // SIGQUIT would leave a core file
      setrlimit(RLIMIT_CORE, &no_core);
      int terminal = open(slave_name_.c_str(), O_RDWR);
      if (terminal < 0) _exit(120);
      dup2(terminal, 0);
      dup2(terminal, 1);
      dup2(terminal, 2);
      if (chdir(directory_.c_str()) != 0) _exit(121);
      setenv("LC_ALL", "C", 1);
      setenv("VNTDOT_MEMORY", "512K", 1);
      execl(VNTDOT_BINARY, "vntdot", static_cast<char*>(nullptr));
      _exit(122);
    }
  }

  // Reads the screen until `text` appears; everything read so far.
  std::string read_until(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_LIMIT_MS);
    while (screen_.find(text, consumed_) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd ready = {master_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = screen_.find(text, consumed_);
    if (at == std::string::npos) return "<never saw " + text + ">" + screen_.substr(consumed_);
    std::string part = screen_.substr(consumed_, at + text.size() - consumed_);
    consumed_ = at + text.size();
    return part;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int wait_status() {
    int status = -1;
    for (int i = 0; i < ANSWER_LIMIT_MS / 10; ++i) {
      pid_t done = waitpid(child_, &status, WNOHANG);
      if (done == child_) {
        child_ = -1;
        return status;
      }
      usleep(10000);
    }
    return -1;
  }

  void expect_terminal_restored() {
    termios after = {};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], before_.c_cc[VMIN]);
  }

  std::string directory_;
  std::string slave_name_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios before_ = {};
  std::string screen_;
  std::size_t consumed_ = 0;
};

TEST_F(SessionTest, MenuDirectorySearchEndSession) {
  start();
  std::string first = read_until("Enter selection : ");
  EXPECT_NE(first.find("VNTDOT: The VantelCAD Dot Plotter    Ver 3.01        51"), std::string::npos)
      << first;
  EXPECT_NE(first.find("VNTDOT OPTIONS:"), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the screen is cleared";

  termios running = {};
  ASSERT_EQ(tcgetattr(slave_, &running), 0);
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
    screen_.clear();
    consumed_ = 0;
    start();
    read_until("Enter selection : ");
    ASSERT_EQ(kill(child_, signal_number), 0);
    int status = wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal_number << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    expect_terminal_restored();
  }
}

}  // namespace
