// The shipped example drawing and the large drawing of the benchmarks load
// completely, and the example on disk is the one the writer builds.
#include <fstream>
#include <iterator>

#include "tests/drawing/drawing_test_support.h"
#include "tools/drawing_writer/example_drawing.h"

namespace {

// Loads two generated drawings through the reader and checks what ends up in the database. The
// first test compares the file on disk byte for byte with a freshly written one before loading it;
// the second loads a drawing of 1000 visible entities in each of three versions. Both rely on the
// DrawingTest set-up, which leaves the database empty and notes the memory counter.
class ExampleTest : public DrawingTest {};

TEST_F(ExampleTest, ShippedExampleIsTheOneTheWriterBuilds) {
  const std::string path = std::string(VNTDOT_SOURCE_DIR) + "/examples/flange.dwg";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  DrawingBytes shipped;
  shipped.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());

  // The build fills the global database that source_from_database then hands to the writer, so the
  // reset after writing is needed for the load below to start from an empty one.
  build_example_drawing();
  DrawingBytes built;
  DrawingSource source = source_from_database();
  write_drawing(&built, &source);
  reset_drawing();
  EXPECT_TRUE(shipped.bytes == built.bytes)
      << path << " is out of date: run drawing_writer example " << path;

  captured_messages.clear();
  ASSERT_EQ(load_bytes(shipped), 1) << all_captured();
  EXPECT_TRUE(captured_errors().empty()) << all_captured();
  EXPECT_STREQ(title_block.title, "FLANGE PLATE");
  EXPECT_STREQ(view_names[2], " Front view");
  auto symbols = nodes_of(cell.symbols);
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_EQ(body_of<SymbolData>(symbols[0])->use_count, 4) << "CMARK, once per hole";
  EXPECT_EQ(body_of<SymbolData>(symbols[1])->use_count, 4) << "HOLE";
  EXPECT_EQ(nodes_of(cell.groups).size(), 1u);
  EXPECT_EQ(nodes_of(cell.masked).size(), 1u);
  Box box;
  list_extents(cell.visible, &box);
  list_extents(cell.groups, &box);
  EXPECT_EQ(box.xmin, 0.0f);
  EXPECT_EQ(box.ymax, 7.5f);
}

TEST_F(ExampleTest, LargeDrawingLoadsEveryEntity) {
  for (int16_t version : {100, 200, 300}) {
    DrawingBytes out;
    out.version = version;
    write_large_drawing(&out, 1000);
    captured_messages.clear();
    ASSERT_EQ(load_bytes(out), 1) << "version " << version << "\n" << all_captured();
    EXPECT_TRUE(captured_errors().empty()) << all_captured();
    EXPECT_EQ(nodes_of(cell.visible).size(), 1000u) << "version " << version;
    auto symbols = nodes_of(cell.symbols);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(body_of<SymbolData>(symbols[0])->use_count, 125) << "version " << version;
    // Freed before the comparison, because the loaded entities hold their memory until then; this
    // also gives the next version an empty database.
    reset_drawing();
    EXPECT_EQ(free_counter, counter_at_start) << "version " << version;
  }
}

}  // namespace
