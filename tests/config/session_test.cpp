// A driven session of the real program on a pseudo-terminal: choose the HP
// LaserJet at 300 dpi on COM2:, save, and look at the files and the box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program on the slave side of a pseudo-terminal, in its own directory.
class Session {
 public:
  explicit Session(const fs::path& directory) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("LC_ALL", "C", 1);  // raw code page 437 bytes
      setenv("TERM", "dumb", 1);
      execl(VNTDOT_BINARY, VNTDOT_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Session() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }

  // Reads until `text` has appeared after the last mark; false when the
  // program stopped or stayed silent for ten seconds without showing it.
  bool wait_for(const std::string& text) {
    for (;;) {
      if (output_.find(text, mark_) != std::string::npos) {
        mark_ = output_.find(text, mark_) + text.size();
        return true;
      }
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0) return false;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  void send(const std::string& keys) {
    ssize_t written = write(master_, keys.data(), keys.size());
    (void)written;
  }
  int exit_code() {
    char buffer[4096];
    while (read(master_, buffer, sizeof buffer) > 0) output_.append(buffer);
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The output since the mark before the last wait.
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool finished_ = false;
  std::string output_;
  std::size_t mark_ = 0;
};

TEST(Session, LaserJetAt300DpiOnCom2IsSaved) {
  fs::path directory = fs::current_path() / "session";
  fs::remove_all(directory);
  fs::create_directories(directory);
  const std::string original = "printer# = 5\nprn_name = gkepjx.prn\nxdpi = 120\n";
  std::ofstream(directory / "vntdot.cnf") << original;

  Session session(directory);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for("VNTDOT OPTIONS:")) << session.output();
  ASSERT_TRUE(session.wait_for("Enter selection : ")) << session.output();
  session.send("S");
  ASSERT_TRUE(session.wait_for("SELECT PRINTER")) << session.output();
  ASSERT_TRUE(session.wait_for("Enter selection : ")) << session.output();
  session.send("E");
  ASSERT_TRUE(session.wait_for("SELECT RESOLUTION")) << session.output();
  ASSERT_TRUE(session.wait_for("Enter selection : ")) << session.output();
  session.send("3");
  ASSERT_TRUE(session.wait_for("Type '1' for COM1: or '2' for COM2: - ")) << session.output();
  session.send("2");
  ASSERT_TRUE(session.wait_for("(y/n) ? ")) << session.output();
  session.send("y");
  ASSERT_TRUE(session.wait_for("VNTDOT OPTIONS:")) << session.output();
  ASSERT_TRUE(session.wait_for("Enter selection : ")) << session.output();

  const std::string& shown = session.output();
  std::size_t last_box = shown.rfind("PRINTER INFO");
  ASSERT_NE(last_box, std::string::npos) << shown;
  std::string box = shown.substr(last_box);
  EXPECT_NE(box.find("\xB3 Current printer- HP LaserJet     \xB3"), std::string::npos) << box;
  EXPECT_NE(box.find("\xB3 Printer port   - COM2:           \xB3"), std::string::npos) << box;
  EXPECT_NE(box.find("\xB3 Resolution     - 300 x 300 dpi   \xB3"), std::string::npos) << box;

  session.send("E");
  EXPECT_EQ(session.exit_code(), 0) << session.output();

  std::string saved = slurp(directory / "vntdot.cnf");
  EXPECT_EQ(saved.rfind("printer# = 8\nprn_name = gklasr.prn\nvri = 0\ncomport = 2\n"
                        "dpi_setting = 3\nposition = 1\nstrip_height = 8\n",
                        0),
            0u)
      << saved;
  EXPECT_NE(saved.find("xmax = 2400\nymax = 3000\nxdpi = 300\nydpi = 300\n"), std::string::npos)
      << saved;
  EXPECT_EQ(slurp(directory / "vntdot.bak"), original);
}

}  // namespace
