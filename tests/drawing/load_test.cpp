// The drawing load and the file-access helpers, on files in a scratch
// directory that the drive letter D: is mapped onto.
#include <fstream>

#include "platform/platform.h"
#include "tests/drawing/load_test_support.h"

namespace {

// Runs dot_file_load and the small file helpers against drawings in a scratch directory, checking
// results, messages, global state and entity counts. Tests that need a file write it first with
// write_drawing_file, which goes through the shared database and clears it again, so the load
// under test is what fills it. The tests of a missing file and of a text file load a good drawing
// beforehand to see whether it survives.
TEST_F(LoadTest, LoadsTheCompletedLowerCasePath) {
  write_drawing_file("plan.dwg");
  testing::internal::CaptureStdout();
  EXPECT_EQ(dot_file_load("PLAN"), 1) << all_captured();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(full_path, "d:\\work\\plan.dwg");
  EXPECT_EQ(out, "Loading drawing file - d:\\work\\plan.dwg\n");
  EXPECT_STREQ(drawing_globals.file_name, "d:\\work\\plan.dwg");
  EXPECT_EQ(drawing_globals.text_mode, 2);
  EXPECT_EQ(drawing_loaded, 1);
  // Nine entities in the visible list, one in the group list and one in the masked list; members
  // inside groups and symbols are not counted.
  EXPECT_EQ(entity_count(), 11u);
}

TEST_F(LoadTest, LoadingAgainClearsFirstAndEndsTheSame) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(dot_file_load("plan.dwg"), 1);
  std::size_t first = entity_count();
  // Taken with the first drawing still loaded, so an equal counter later means that the second
  // load holds exactly as much, not that everything was freed.
  int32_t counter = free_counter;
  testing::internal::CaptureStdout();
  ASSERT_EQ(dot_file_load("plan.dwg"), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Clearing drawing memory...\n", 0), 0u) << out;
  EXPECT_EQ(entity_count(), first);
  EXPECT_EQ(nodes_of(cell.symbols).size(), 2u) << "used symbols went with their instances";
  EXPECT_EQ(free_counter, counter) << "the second load took what the first gave back";
}

TEST_F(LoadTest, MissingFileKeepsThePreviousDrawing) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(dot_file_load("plan"), 1);
  std::size_t before = entity_count();
  captured_messages.clear();
  EXPECT_EQ(dot_file_load("NOTHERE"), 0);
  EXPECT_EQ(captured_errors(),
            std::vector<std::string>{"!!!! Unable to open file (d:\\work\\nothere.dwg)."});
  EXPECT_EQ(entity_count(), before);
  EXPECT_EQ(drawing_loaded, 1);
}

TEST_F(LoadTest, NamesThatCannotBeCompletedAreRefusedSilently) {
  for (const char* name : {"", ".hidden", "dir\\"}) {
    captured_messages.clear();
    EXPECT_EQ(dot_file_load(name), 0) << "'" << name << "'";
    EXPECT_TRUE(captured_messages.empty()) << "'" << name << "'\n" << all_captured();
  }
}

TEST_F(LoadTest, TextFileLeavesNoDrawing) {
  write_drawing_file("plan.dwg");
  ASSERT_EQ(dot_file_load("plan"), 1);
  { std::ofstream(root / "work" / "notes.dwg") << "Call the client on Monday.\n"; }
  console_script_input("", "  ");
  captured_messages.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(dot_file_load("notes"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(captured_errors(), std::vector<std::string>{"!!!! Invalid VantelCAD drawing file."});
  EXPECT_NE(err.find("Improper file format: d:\\work\\notes.dwg\n"), std::string::npos) << err;
  // Unlike a file that cannot be opened, one that opens but is refused has already cost the
  // previous drawing: the entities of plan.dwg are gone.
  EXPECT_EQ(entity_count(), 0u);
  EXPECT_EQ(drawing_loaded, 0);
}

TEST_F(LoadTest, MaskedEntitiesAloneCountAsLoaded) {
  write_drawing_file("masked.dwg", true);
  ASSERT_EQ(dot_file_load("masked"), 1);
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
  // A non-null start value, so that the null found below must have been stored by open_path.
  std::FILE* handle = reinterpret_cast<std::FILE*>(1);
  EXPECT_EQ(open_path(&handle, "rb", "D:\\WORK\\GONE.PRN"), 0);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
