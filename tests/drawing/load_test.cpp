// The drawing load and the file-access helpers, on files in a scratch
// directory that the drive letter D: is mapped onto.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "tests/drawing/drawing_test_support.h"

namespace {

namespace fs = std::filesystem;

class LoadTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    root = fs::temp_directory_path() / ("vntdot-load-" + std::to_string(::getpid()));
    fs::create_directories(root / "work");
    ::setenv("VNTDOT_DRIVE_D", root.c_str(), 1);
    std::strcpy(start, "D:\\WORK\\");
    saved_start = start_directory;
    start_directory = start;
    drawing_loaded = 0;
  }
  void TearDown() override {
    start_directory = saved_start;
    console_script_end();
    fs::remove_all(root);
    DrawingTest::TearDown();
  }

  // Writes the sample drawing, or only a masked line, as work/<name>.
  void write_drawing_file(const std::string& name, bool masked_only = false) {
    if (masked_only) {
      LineData line;
      line.x2 = 1;
      ent_new_line(&cell.masked, &line);
    } else {
      build_sample_drawing(300);
      fill_sample_records(300);
    }
    DrawingBytes out;
    DrawingSource source = source_from_database();
    write_drawing(&out, &source);
    ASSERT_EQ(save_drawing_bytes(&out, (root / "work" / name).string()), 1);
    reset_drawing();
  }

  fs::path root;
  char start[32] = {};
  char* saved_start = nullptr;
};

std::size_t entity_count() {
  return nodes_of(cell.visible).size() + nodes_of(cell.groups).size() +
         nodes_of(cell.masked).size();
}

TEST_F(LoadTest, LoadsTheCompletedLowerCasePath) {
  write_drawing_file("plan.dwg");
  testing::internal::CaptureStdout();
  EXPECT_EQ(_dot_file_load("PLAN"), 1) << all_captured();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(full_path, "d:\\work\\plan.dwg");
  EXPECT_EQ(out, "Loading drawing file - d:\\work\\plan.dwg\n");
  EXPECT_STREQ(drawing_globals.file_name, "d:\\work\\plan.dwg");
  EXPECT_EQ(drawing_globals.text_mode, 2);
  EXPECT_EQ(drawing_loaded, 1);
  EXPECT_EQ(entity_count(), 11u);
}

TEST_F(LoadTest, LoadingAgainClearsFirstAndEndsTheSame) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(_dot_file_load("plan.dwg"), 1);
  std::size_t first = entity_count();
  int32_t counter = free_counter;
  testing::internal::CaptureStdout();
  ASSERT_EQ(_dot_file_load("plan.dwg"), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Clearing drawing memory...\n", 0), 0u) << out;
  EXPECT_EQ(entity_count(), first);
  EXPECT_EQ(nodes_of(cell.symbols).size(), 2u) << "used symbols went with their instances";
  EXPECT_EQ(free_counter, counter) << "the second load took what the first gave back";
}

TEST_F(LoadTest, MissingFileKeepsThePreviousDrawing) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(_dot_file_load("plan"), 1);
  std::size_t before = entity_count();
  captured_messages.clear();
  EXPECT_EQ(_dot_file_load("NOTHERE"), 0);
  EXPECT_EQ(captured_errors(),
            std::vector<std::string>{"!!!! Unable to open file (d:\\work\\nothere.dwg)."});
  EXPECT_EQ(entity_count(), before);
  EXPECT_EQ(drawing_loaded, 1);
}

TEST_F(LoadTest, NamesThatCannotBeCompletedAreRefusedSilently) {
  for (const char* name : {"", ".hidden", "dir\\"}) {
    captured_messages.clear();
    EXPECT_EQ(_dot_file_load(name), 0) << "'" << name << "'";
    EXPECT_TRUE(captured_messages.empty()) << "'" << name << "'\n" << all_captured();
  }
}

TEST_F(LoadTest, TextFileLeavesNoDrawing) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(_dot_file_load("plan"), 1);
  { std::ofstream(root / "work" / "notes.dwg") << "Call the client on Monday.\n"; }
  console_script_input("", "  ");
  captured_messages.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(_dot_file_load("notes"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(captured_errors(), std::vector<std::string>{"!!!! Invalid VantelCAD drawing file."});
  EXPECT_NE(err.find("Improper file format: d:\\work\\notes.dwg\n"), std::string::npos) << err;
  EXPECT_EQ(entity_count(), 0u);
  EXPECT_EQ(drawing_loaded, 0);
}

TEST_F(LoadTest, MaskedEntitiesAloneCountAsLoaded) {
  write_drawing_file("masked.dwg", true);
  ASSERT_EQ(_dot_file_load("masked"), 1);
  EXPECT_EQ(drawing_loaded, 1);
}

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

TEST_F(LoadTest, FileHelpers) {
  write_drawing_file("plan.dwg");
  EXPECT_EQ(file_exists("D:\\WORK\\PLAN.DWG"), 1);
  EXPECT_EQ(file_must_exist("D:\\WORK\\PLAN.DWG"), 1);
  EXPECT_TRUE(captured_messages.empty()) << all_captured();
  EXPECT_EQ(file_exists("D:\\WORK\\GONE.PRN"), 0);
  EXPECT_TRUE(captured_messages.empty()) << "file_exists reports nothing";
  EXPECT_EQ(file_must_exist("D:\\WORK\\GONE.PRN"), 0);
  EXPECT_EQ(captured_errors(), std::vector<std::string>{"!!!! Can't find file (D:\\WORK\\GONE.PRN)."});
  std::FILE* handle = reinterpret_cast<std::FILE*>(1);
  EXPECT_EQ(open_path(&handle, "rb", "D:\\WORK\\GONE.PRN"), 0);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
