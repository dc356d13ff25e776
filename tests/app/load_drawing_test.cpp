// "Load drawing": the typed name and the empty line.
#include <fstream>
#include <string>

#include "app/app.h"
#include "tests/drawing/load_test_support.h"

namespace {

TEST_F(LoadTest, EnterFileNameLoadsATypedNameAndIgnoresAnEmptyLine) {
  write_drawing_file("plan.dwg");
  console_script_input("", "\r");
  testing::internal::CaptureStdout();
  enter_file_name();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Enter file name - ", 0), 0u) << out;
  EXPECT_EQ(out.find("Loading"), std::string::npos) << out;
  EXPECT_EQ(drawing_loaded, 0);
  EXPECT_TRUE(captured_messages.empty()) << all_captured();

  console_script_input("", "plan\r");
  testing::internal::CaptureStdout();
  enter_file_name();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(drawing_loaded, 1);
}

// With plans/ mapped as D: and the start directory D:\WORK\, the name
// below means D:\outside\secret.dwg: ".." stops at the drive's root. Taken
// by the host as it stands, it would climb out of plans/ to the outside/
// beside it, where a file that is not a drawing waits.
TEST_F(LoadTest, NamesThatClimbStayInsideTheMappedDirectory) {
  const std::string name = "sub\\..\\..\\..\\outside\\secret";
  write_drawing_file("secret.dwg");
  fs::create_directories(root / "plans" / "work" / "sub");
  fs::create_directories(root / "plans" / "outside");
  fs::create_directories(root / "outside");
  fs::rename(root / "work" / "secret.dwg", root / "plans" / "outside" / "secret.dwg");
  std::ofstream(root / "outside" / "secret.dwg") << "not a drawing\n";
  ::setenv("VNTDOT_DRIVE_D", (root / "plans").c_str(), 1);
  const struct {
    const char* entry;
    void (*load)(const std::string& name);
  } entries[] = {
      {"the drawing argument", [](const std::string& typed) { dot_file_load(typed.c_str()); }},
      {"the \"Load drawing\" prompt",
       [](const std::string& typed) {
         console_script_input("", typed + "\r");
         enter_file_name();
       }},
  };
  for (const auto& e : entries) {
    reset_drawing();
    captured_messages.clear();
    testing::internal::CaptureStdout();
    e.load(name);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loading drawing file - d:\\work\\sub\\..\\..\\..\\outside\\secret.dwg\n"),
              std::string::npos)
        << e.entry << "\n" << out;
    EXPECT_EQ(drawing_loaded, 1) << e.entry;
    EXPECT_TRUE(captured_errors().empty()) << e.entry << "\n" << all_captured();
  }
}

}  // namespace
