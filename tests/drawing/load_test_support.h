// load_test_support.h: a scratch directory mapped onto drive D: with the
// start directory D:\WORK\, and drawings written into it, for the tests of
// the drawing load and of the "Load drawing" command.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tests/drawing/drawing_test_support.h"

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

// Entities of the three lists of the drawing root.
inline std::size_t entity_count() {
  return nodes_of(cell.visible).size() + nodes_of(cell.groups).size() +
         nodes_of(cell.masked).size();
}
