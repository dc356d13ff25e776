// The command line: every option, every rejection message, and the flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "support/support.h"

namespace {

// Runs parse_command_line on lists of arguments and checks its result, its error text, the names
// it hands back and the options it sets. scan starts from a reset state and gathers the result,
// errors and names in a Scan. The options themselves stay in globals, so a test must read them
// before the next scan resets them.
struct Scan {
  int result = 0;
  std::string errors;
  std::string drawing = "<null>";
  std::string config = "<null>";
};

// Parses `arguments` (after the program name) from a clean state.
Scan scan(std::vector<std::string> arguments) {
  // Without this reset an option from one case would carry into the next; the tables count on -3
  // for the view and -1 for the orientation when neither is given.
  reset_app_state();
  std::vector<char*> argv;
  std::string program = "vntdot";
  argv.push_back(program.data());
  // The pointers lead into strings that live until scan returns, and data() gives the parser
  // writable characters.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  char* drawing = nullptr;
  char* config = nullptr;
  Scan out;
  ::testing::internal::CaptureStderr();
  out.result = parse_command_line(static_cast<int>(argv.size()), argv.data(), &drawing, &config);
  out.errors = ::testing::internal::GetCapturedStderr();
  // The names are copied because the argument strings end with this call. A null pointer leaves
  // "<null>" in place, which tells a missing name from an empty one.
  if (drawing != nullptr) out.drawing = drawing;
  if (config != nullptr) out.config = config;
  return out;
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += (text.empty() ? "" : " ") + a;
  return text.empty() ? "(no arguments)" : text;
}

TEST(CommandLine, OptionsSetTheRunFlags) {
  struct Case {
    std::vector<std::string> arguments;
    int16_t debug, dry, batch, view, orientation;
  };
  // A later option overrides an earlier one, as -P does after -l. View numbers take at most two
  // digits and stop at the first other character: -v123 gives 12 and -v1x gives 1. The letters d
  // and e give -2 and -1.
  const Case cases[] = {
      {{}, 0, 0, 0, -3, -1},
      {{"-b"}, 0, 0, 1, -3, -1},
      {{"-B"}, 0, 0, 1, -3, -1},
      {{"-Dxyz"}, 1, 0, 0, -3, -1},
      {{"-t"}, 0, 1, 0, -3, -1},
      {{"-l"}, 0, 0, 0, -3, 1},
      {{"-p"}, 0, 0, 0, -3, 0},
      {{"-l", "-P"}, 0, 0, 0, -3, 0},
      {{"-v7"}, 0, 0, 0, 7, -1},
      {{"-v0"}, 0, 0, 0, 0, -1},
      {{"-v15"}, 0, 0, 0, 15, -1},
      {{"-v123"}, 0, 0, 0, 12, -1},
      {{"-v1x"}, 0, 0, 0, 1, -1},
      {{"-vd"}, 0, 0, 0, -2, -1},
      {{"-VD"}, 0, 0, 0, -2, -1},
      {{"-ve"}, 0, 0, 0, -1, -1},
      {{"-vExtent"}, 0, 0, 0, -1, -1},
      {{"-v3", "-v4"}, 0, 0, 0, 4, -1},
      {{"-b", "-d", "-t", "-l"}, 1, 1, 1, -3, 1},
  };
  for (const Case& c : cases) {
    Scan s = scan(c.arguments);
    std::string what = joined(c.arguments);
    EXPECT_EQ(s.result, 1) << what;
    EXPECT_EQ(s.errors, "") << what;
    EXPECT_EQ(debug_mode, c.debug) << what;
    EXPECT_EQ(dry_run, c.dry) << what;
    EXPECT_EQ(batch_mode, c.batch) << what;
    EXPECT_EQ(view_option, c.view) << what;
    EXPECT_EQ(orientation_option, c.orientation) << what;
  }
}

TEST(CommandLine, DrawingAndConfigurationNames) {
  Scan s = scan({"Site.DWG", "-cMYCFG"});
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.drawing, "Site.DWG") << "the drawing name is kept as typed";
  EXPECT_EQ(s.config, "mycfg") << "the configuration name is lower-cased";
  s = scan({"-C..\\Other.CNF"});
  EXPECT_EQ(s.config, "..\\other.cnf");
  EXPECT_EQ(s.drawing, "<null>");
}

TEST(CommandLine, RejectionsArePrintedAndScanningGoesOn) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // Messages come in argument order, one for each rejection: a, b, c keeps a and complains twice.
  // Views end at 15, so -v16 is refused.
  const Case cases[] = {
      {{"-x"}, "Unknown option: -x\n"},
      {{"-"}, "Unknown option: -\n"},
      {{"-Xtra"}, "Unknown option: -Xtra\n"},
      {{"-c"}, "Option usage: -cfilename\n"},
      {{"-v"}, "Invalid view specified\n"},
      {{"-v16"}, "Invalid view specified\n"},
      {{"-vq"}, "Invalid view specified\n"},
      {{"-v-1"}, "Invalid view specified\n"},
      {{"one.dwg", "two.dwg"}, "Only one drawing file is allowed on the command line\n"},
      {{"a", "b", "c"},
       "Only one drawing file is allowed on the command line\n"
       "Only one drawing file is allowed on the command line\n"},
      {{"-x", "-c", "-v99", "a", "b", "-d"},
       "Unknown option: -x\nOption usage: -cfilename\nInvalid view specified\n"
       "Only one drawing file is allowed on the command line\n"},
  };
  for (const Case& c : cases) {
    Scan s = scan(c.arguments);
    EXPECT_EQ(s.result, 0) << joined(c.arguments);
    EXPECT_EQ(s.errors, c.errors) << joined(c.arguments);
  }
  // The last case is scanned again to look at what it left behind: the refused -v99 does not
  // change the view, and the first drawing name stays.
  Scan s = scan({"-x", "-c", "-v99", "a", "b", "-d"});
  EXPECT_EQ(debug_mode, 1) << "options after a rejection still count";
  EXPECT_EQ(view_option, -3);
  EXPECT_EQ(s.drawing, "a");
}

}  // namespace
