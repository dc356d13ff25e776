// The program as a whole with its input closed: the exit codes and messages
// of the command line, the batch/interactive choice, and the command-line
// orientation over the configuration's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/util/program_run.h"
#include "tests/util/scratch_dir.h"

namespace {

// Upper bound for one run, so that a program waiting on its closed input
// fails the test instead of hanging it; a run normally ends at once.
constexpr int RUN_LIMIT_MS = 20000;

using Outcome = ProgramOutcome;

// The shipped example configuration with its orientation set to portrait.
std::string portrait_configuration() {
  std::string text = read_file(std::string(VNTDOT_SOURCE_DIR) + "/examples/vntdot.cnf");
  std::size_t at = text.find("orientation = 1");
  if (at != std::string::npos) text.replace(at, 15, "orientation = 0");
  return text;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  void write_file(const std::string& name, const std::string& text) {
    ASSERT_TRUE(scratch_.add_file(name, text)) << name;
  }

  // Runs the program in the directory with standard input on /dev/null, or
  // closed, and VNTDOT_MEMORY set to `memory`.
  Outcome run(const std::vector<std::string>& arguments, const char* memory = "512K",
              ProgramInput input = ProgramInput::null_device) {
    return run_program(VNTDOT_BINARY, arguments, scratch_.path(), {{"VNTDOT_MEMORY", memory}},
                       RUN_LIMIT_MS, input);
  }

  ScratchDir scratch_{"program"};
};

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += (text.empty() ? "" : " ") + a;
  return text.empty() ? "(no arguments)" : text;
}

constexpr const char* START_NOTE = ">>>> Available memory is 512K bytes.\n";

TEST_F(ProgramTest, RejectedCommandLinesEndWithCodeZeroHavingDoneNothing) {
  write_file("vntdot.cnf", portrait_configuration());
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"-x"}, "Unknown option: -x\n"},
      {{"-c"}, "Option usage: -cfilename\n"},
      {{"-v16"}, "Invalid view specified\n"},
      {{"-vq", "-b"}, "Invalid view specified\n"},
      {{"one.dwg", "two.dwg"}, "Only one drawing file is allowed on the command line\n"},
      {{"-x", "-c", "-v", "a", "b", "-b"},
       "Unknown option: -x\nOption usage: -cfilename\nInvalid view specified\n"
       "Only one drawing file is allowed on the command line\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.arguments);
    EXPECT_EQ(r.exit_code, 0) << joined(c.arguments);
    EXPECT_EQ(r.errors, START_NOTE + c.errors) << joined(c.arguments);
    EXPECT_EQ(r.out, "") << joined(c.arguments) << ": no menu, no prompt";
  }
}

TEST_F(ProgramTest, ClosedInputEndsTheSession) {
  write_file("vntdot.cnf", portrait_configuration());
  Outcome r = run({}, "512K", ProgramInput::closed);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.errors, START_NOTE);
  EXPECT_NE(r.out.find("VNTDOT OPTIONS:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 20), "\nEnter selection : \n") << r.out;
}

TEST_F(ProgramTest, NoMemoryEndsWithCodeOne) {
  Outcome r = run({}, "0");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.errors, ">>>> Available memory is 0K bytes.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(ProgramTest, MissingConfigurationEndsABatchRunWithCodeOne) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    bool menu;
  };
  const Case cases[] = {
      {{}, 0, true},
      {{"-b"}, 1, false},
      {{"-b", "site.dwg"}, 1, false},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.arguments);
    EXPECT_EQ(r.exit_code, c.exit_code) << joined(c.arguments);
    EXPECT_NE(r.errors.find("Unable to open config file: "), std::string::npos)
        << joined(c.arguments) << "\n" << r.errors;
    EXPECT_EQ(r.out.find("VNTDOT OPTIONS:") != std::string::npos, c.menu)
        << joined(c.arguments) << "\n" << r.out;
  }
}

TEST_F(ProgramTest, BatchRunWithADrawingNameShowsNoMenu) {
  write_file("vntdot.cnf", portrait_configuration());
  struct Case {
    std::vector<std::string> arguments;
    bool menu;
  };
  const Case cases[] = {
      {{}, true},
      {{"-b"}, true},  // no drawing name: an interactive run
      {{"-B"}, true},
      {{"-b", "absent.dwg"}, false},
      {{"absent.dwg", "-Bxyz"}, false},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.arguments);
    // A batch print that printed nothing (the drawing is absent) says so.
    EXPECT_EQ(r.exit_code, c.menu ? 0 : 1) << joined(c.arguments);
    EXPECT_EQ(r.errors.find("Unable to open config file"), std::string::npos)
        << joined(c.arguments) << "\n" << r.errors;
    EXPECT_EQ(r.out.find("VNTDOT OPTIONS:") != std::string::npos, c.menu)
        << joined(c.arguments) << "\n" << r.out;
  }
}

TEST_F(ProgramTest, CommandLineOrientationWinsOverTheConfiguration) {
  write_file("vntdot.cnf", portrait_configuration());
  write_file("mycfg.cnf", read_file(std::string(VNTDOT_SOURCE_DIR) + "/examples/vntdot.cnf"));
  struct Case {
    std::vector<std::string> arguments;
    const char* orientation;
  };
  const Case cases[] = {
      {{}, "Orientation    - Portrait"},
      {{"-l"}, "Orientation    - Landscape"},
      {{"-L", "-p"}, "Orientation    - Portrait"},
      {{"-cMYCFG"}, "Orientation    - Landscape"},  // read from mycfg.cnf
      {{"-cMYCFG", "-p"}, "Orientation    - Portrait"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.arguments);
    EXPECT_EQ(r.exit_code, 0) << joined(c.arguments);
    EXPECT_EQ(r.errors.find("Unable to open config file"), std::string::npos)
        << joined(c.arguments) << "\n" << r.errors;
    EXPECT_NE(r.out.find(c.orientation), std::string::npos) << joined(c.arguments) << "\n" << r.out;
  }
}

TEST_F(ProgramTest, DebugTraceBeginsWithTheConfiguration) {
  write_file("vntdot.cnf", portrait_configuration());
  Outcome r = run({"-d"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("reading config file...\n", 0), 0u) << r.out;
}

// With plans/ mapped as D:, "..\" stops at the root of D:, so these names
// mean D:\outside\secret.*; taken by the host as they stand they would
// climb out of plans/ to the outside/ beside it, where a file that is not a
// drawing and a portrait configuration wait.
TEST_F(ProgramTest, NamesOnTheCommandLineStayInsideTheirDrive) {
  const std::string example = std::string(VNTDOT_SOURCE_DIR) + "/examples/";
  for (const char* directory : {"plans", "plans/sub", "plans/outside", "outside"}) {
    ASSERT_TRUE(scratch_.add_directory(directory)) << directory;
  }
  write_file("vntdot.cnf", portrait_configuration());
  write_file("plans/outside/secret.dwg", read_file(example + "flange.dwg"));
  write_file("plans/outside/secret.cnf", read_file(example + "vntdot.cnf"));  // landscape
  write_file("outside/secret.dwg", "not a drawing\n");
  write_file("outside/secret.cnf", portrait_configuration());
  setenv("VNTDOT_DRIVE_D", scratch_.path("plans").c_str(), 1);
  const std::string name = "D:sub\\..\\..\\outside\\secret";
  Outcome drawing = run({name});
  Outcome configuration = run({"-c" + name});
  unsetenv("VNTDOT_DRIVE_D");

  EXPECT_EQ(drawing.exit_code, 0);
  EXPECT_NE(drawing.out.find("Loading drawing file - d:\\sub\\..\\..\\outside\\secret.dwg\n"),
            std::string::npos)
      << drawing.out;
  EXPECT_EQ(drawing.errors.find("Improper file format"), std::string::npos) << drawing.errors;
  EXPECT_EQ(configuration.exit_code, 0);
  EXPECT_EQ(configuration.errors.find("Unable to open config file"), std::string::npos)
      << configuration.errors;
  EXPECT_NE(configuration.out.find("Orientation    - Landscape"), std::string::npos)
      << "read from plans/outside\n" << configuration.out;
}

// The README's first command: the example drawing with the example PDF
// configuration gives one landscape letter-sized page (3200 x 2400 dots at
// 300 dpi) in flange.pdf.
TEST_F(ProgramTest, TheExamplePdfConfigurationPrintsOnePdfPage) {
  const std::string examples = std::string(VNTDOT_SOURCE_DIR) + "/examples/";
  write_file("pdf.cnf", read_file(examples + "pdf.cnf"));
  write_file("flange.dwg", read_file(examples + "flange.dwg"));
  Outcome r = run({"flange.dwg", "-b", "-cpdf.cnf"}, "2M");
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  const std::string pdf = read_file(scratch_.path("flange.pdf"));
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u) << r.out << r.errors;
  EXPECT_NE(pdf.find("/MediaBox [0 0 768.0000 576.0000]"), std::string::npos);
  EXPECT_NE(pdf.find("/Count 1 "), std::string::npos);
  EXPECT_NE(pdf.find("/Width 3200 /Height 2400 /BitsPerComponent 4"), std::string::npos);
}

}  // namespace
