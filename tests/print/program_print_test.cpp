// The program prints: a batch print to page files and its exit codes, and a
// cancel by a key during the second page on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/util/pty_session.h"
#include "tests/util/scratch_dir.h"
#include "tools/drawing_writer/example_drawing.h"

namespace {

// A netpbm printer writing one file a page beside the drawing, and a
// configuration for it: 800 x 1000 dots at 100 dpi, two pages across.
const char* const TEST_DRIVER =
    "type = printer driver\nname = Test printer\nformat = pnm\noutput = %n-%p.pbm\n"
    "colors = 2\ncolor 0 = 255 255 255\ncolor 1 = 0 0 0\ndpi 1 = 100 x 100\n";
// With to_scale off, the page counts are taken from here, which is why the tests look for two
// pages. prn_name has no directory, so the program has to run inside the scratch directory. One
// test compares the file with this whole text after its runs.
const char* const TEST_CONFIG =
    "printer# = 19\nprn_name = test.prn\nvri = 0\ndpi_setting = 1\nstrip_height = 8\n"
    "ncolors = 2\nxmax = 800\nymax = 1000\nxdpi = 100\nydpi = 100\norientation = 0\n"
    "to_scale = 0\nview = -2\nxpages = 2\nypages = 1\ngrids = 0\nticks = 1\n";

// Each test gets its own scratch directory, which holds the driver, the settings, the drawings and
// the printed pages together.
class ProgramPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_TRUE(dir_.add_file("test.prn", TEST_DRIVER));
    ASSERT_TRUE(dir_.add_file("vntdot.cnf", TEST_CONFIG));
  }
  // A count of 0 saves the small example, built in the test process's own database; a positive
  // count writes a generated drawing of that size. A failed ASSERT in here leaves just this
  // helper, and the test goes on.
  void save_test_drawing(const std::string& name, long entities) {
    DrawingBytes bytes;
    if (entities > 0) {
      write_large_drawing(&bytes, entities);
    } else {
      build_example_drawing();
      DrawingSource source = source_from_database();
      write_drawing(&bytes, &source);
    }
    ASSERT_EQ(save_drawing_bytes(&bytes, dir_.path(name)), 1);
  }
  // Runs the program with its input closed; its exit code.
  int run(const std::string& arguments, const std::string& memory = "64M") {
    // Both output streams go to out.txt, which is overwritten by each run, so output() shows the
    // latest run alone.
    const std::string command = "cd '" + dir_.path() + "' && VNTDOT_MEMORY=" + memory + " '" +
                                VNTDOT_BINARY + "' " + arguments + " </dev/null >out.txt 2>&1";
    const int status = std::system(command.c_str());
    // Without a normal exit there is no exit code; -1 lies outside the range of real ones and so
    // fails any comparison with them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() { return read_file(dir_.path("out.txt")); }

  ScratchDir dir_{"program-print"};
};

TEST_F(ProgramPrintTest, BatchPrintWritesEveryPage) {
  save_test_drawing("flange.dwg", 0);
  EXPECT_EQ(run("flange.dwg -b"), 0) << output();
  const std::string screen = output();
  EXPECT_NE(screen.find("PAGE 1 of 2:\n    Formatting... Printing...\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("PAGE 2 of 2:\n"), std::string::npos) << screen;
  EXPECT_EQ(read_file(dir_.path("flange-1.pbm")).substr(0, 12), "P4\n800 1000\n");
  EXPECT_EQ(read_file(dir_.path("flange-2.pbm")).substr(0, 12), "P4\n800 1000\n");
}

TEST_F(ProgramPrintTest, BatchPrintInPassesWhenMemoryIsShort) {
  save_test_drawing("flange.dwg", 0);
  ASSERT_EQ(run("flange.dwg -b"), 0) << output();
  // The page is read now because the second run writes to the same file name. One page needs 100
  // bytes x 1000 rows = 100000 bytes, so a 100K budget leaves almost nothing for the rest and
  // forces passes, which must not change a byte of the output.
  const std::string whole = read_file(dir_.path("flange-1.pbm"));
  ASSERT_EQ(run("flange.dwg -b", "100K"), 0) << output();
  EXPECT_NE(output().find("passes per page)"), std::string::npos) << output();
  EXPECT_EQ(read_file(dir_.path("flange-1.pbm")), whole) << "the same page in passes";
}

TEST_F(ProgramPrintTest, BatchRunThatPrintsNothingEndsWithOne) {
  save_test_drawing("flange.dwg", 0);
  EXPECT_EQ(run("missing.dwg -b"), 1) << output();
  EXPECT_EQ(run("flange.dwg -b -v7"), 1) << output();  // view 7 is not stored
  EXPECT_NE(output().find(" is not valid."), std::string::npos) << output();
  // Neither failed run before this point may have left a page file behind.
  EXPECT_EQ(read_file(dir_.path("flange-1.pbm")), "<missing>");
  EXPECT_EQ(run("flange.dwg -b", "2K"), 1) << output();
  EXPECT_NE(output().find("!!!! not enough memory..."), std::string::npos) << output();
  EXPECT_EQ(read_file(dir_.path("vntdot.cnf")), TEST_CONFIG) << "a print never writes the settings";
}

TEST_F(ProgramPrintTest, KeyDuringTheSecondPageCancels) {
  // Large enough that a redraw takes a while after the page's line appears.
  save_test_drawing("big.dwg", 200000);
  PtySession pty;
  ASSERT_TRUE(pty.open());
  ASSERT_TRUE(pty.launch(VNTDOT_BINARY, dir_.path(), {{"VNTDOT_MEMORY", "256M"}}));
  ASSERT_TRUE(pty.saw("Enter selection : ")) << pty.screen();
  pty.type("L");
  ASSERT_TRUE(pty.saw("Enter file name - ")) << pty.screen();
  pty.type("big.dwg\r");
  ASSERT_TRUE(pty.saw("Enter selection : ")) << pty.screen();
  pty.type("P");
  // The key is typed after this line appears, so that it arrives while the second page is being
  // worked on and the first is already done.
  ASSERT_TRUE(pty.saw("PAGE 2 of 2:")) << pty.screen();
  pty.type("x");
  // Reading up to the menu prompt shows that the cancel ends the job and not the program, which
  // then still exits with 0.
  const std::string rest = pty.read_until("Enter selection : ");
  EXPECT_NE(rest.find("** Print cancelled by operator **"), std::string::npos) << rest;
  EXPECT_EQ(rest.find("PAGE 3"), std::string::npos) << rest;
  pty.type("E");
  EXPECT_EQ(pty.wait_status(), 0);
  EXPECT_EQ(read_file(dir_.path("big-1.pbm")).substr(0, 12), "P4\n800 1000\n");
  EXPECT_EQ(read_file(dir_.path("big-2.pbm")), "<missing>") << "a cancelled page never prints";
}

}  // namespace
