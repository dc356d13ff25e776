// A driven session of the real program on a pseudo-terminal: choose the HP
// LaserJet at 300 dpi on COM2:, save, and look at the files and the box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/util/pty_session.h"
#include "tests/util/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Drives the built program through a pseudo-terminal as a user would: it seeds a configuration
// file in an emptied directory, launches the binary there and sends each key only after the
// expected prompt has been seen. It then checks the last information box drawn, the exit status
// and the files left on disk. The order matters, because the box is looked up only once the main
// menu is back, and the files are read only after the program has ended.
TEST(Session, LaserJetAt300DpiOnCom2IsSaved) {
  fs::path directory = fs::current_path() / "session";
  fs::remove_all(directory);
  fs::create_directories(directory);
  const std::string original = "printer# = 5\nprn_name = gkepjx.prn\nxdpi = 120\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program starts.
  std::ofstream(directory / "vntdot.cnf") << original;

  PtySession session;
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.launch(VNTDOT_BINARY, directory.string()));
  ASSERT_TRUE(session.saw("VNTDOT OPTIONS:")) << session.screen();
  ASSERT_TRUE(session.saw("Enter selection : ")) << session.screen();
  session.type("S");
  ASSERT_TRUE(session.saw("SELECT PRINTER")) << session.screen();
  ASSERT_TRUE(session.saw("Enter selection : ")) << session.screen();
  session.type("E");
  ASSERT_TRUE(session.saw("SELECT RESOLUTION")) << session.screen();
  ASSERT_TRUE(session.saw("Enter selection : ")) << session.screen();
  session.type("3");
  ASSERT_TRUE(session.saw("Type '1' for COM1: or '2' for COM2: - ")) << session.screen();
  session.type("2");
  ASSERT_TRUE(session.saw("(y/n) ? ")) << session.screen();
  session.type("y");
  ASSERT_TRUE(session.saw("VNTDOT OPTIONS:")) << session.screen();
  ASSERT_TRUE(session.saw("Enter selection : ")) << session.screen();

  const std::string& shown = session.screen();
  // Searching from the end picks the box drawn last, so one drawn earlier with the old settings
  // cannot satisfy the checks.
  std::size_t last_box = shown.rfind("PRINTER INFO");
  ASSERT_NE(last_box, std::string::npos) << shown;
  std::string box = shown.substr(last_box);
  EXPECT_NE(box.find("\xB3 Current printer- HP LaserJet     \xB3"), std::string::npos) << box;
  EXPECT_NE(box.find("\xB3 Printer port   - COM2:           \xB3"), std::string::npos) << box;
  EXPECT_NE(box.find("\xB3 Resolution     - 300 x 300 dpi   \xB3"), std::string::npos) << box;

  session.type("E");
  int status = session.wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  std::string saved = read_file(directory / "vntdot.cnf");
  // With position 0, rfind can match only at the very start, so a result of 0 means the file
  // begins with these lines in this order.
  EXPECT_EQ(saved.rfind("printer# = 8\nprn_name = gklasr.prn\nvri = 0\ncomport = 2\n"
                        "dpi_setting = 3\nposition = 1\nstrip_height = 8\n",
                        0),
            0u)
      << saved;
  EXPECT_NE(saved.find("xmax = 2400\nymax = 3000\nxdpi = 300\nydpi = 300\n"), std::string::npos)
      << saved;
  EXPECT_EQ(read_file(directory / "vntdot.bak"), original);
}

}  // namespace
