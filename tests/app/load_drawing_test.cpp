// "Load drawing": the typed name and the empty line.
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

}  // namespace
