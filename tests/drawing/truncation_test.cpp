// Every prefix of a small drawing of each version loads without harm: the
// reader stops where the bytes stop, reports, and gives back every byte it
// took once the drawing is cleared. In the sanitized build (VNTDOT_SANITIZE)
// a read or write out of bounds fails the test.
#include <algorithm>
#include <cstring>

#include "tests/drawing/drawing_test_support.h"

namespace {

class TruncationTest : public DrawingTest {};

// The file as a host would hand it over: `chunk` bytes per read.
const std::vector<uint8_t>* chunked_bytes = nullptr;
std::size_t chunked_position = 0;
std::size_t chunk = 1;

long read_chunk(void*, void* buffer, std::size_t size) {
  std::size_t left = chunked_bytes->size() - chunked_position;
  std::size_t n = std::min({size, chunk, left});
  if (n == 0) return 0;
  std::memcpy(buffer, chunked_bytes->data() + chunked_position, n);
  chunked_position += n;
  return static_cast<long>(n);
}

// Loads `bytes` through a chunked file cursor; the entity count loaded.
std::size_t load_chunked(const std::vector<uint8_t>& bytes, std::size_t chunk_size) {
  chunked_bytes = &bytes;
  chunked_position = 0;
  chunk = chunk_size;
  DrawingFile* file = new DrawingFile;
  drawing_file_from_source(file, nullptr, read_chunk);
  if (read_logo_and_version(file)) read_drawing_sections(file);
  delete file;
  return nodes_of(cell.symbols).size() + nodes_of(cell.visible).size() +
         nodes_of(cell.groups).size() + nodes_of(cell.masked).size();
}

TEST_F(TruncationTest, EveryPrefixOfEveryVersionLoadsWithoutHarm) {
  for (int16_t version : {100, 200, 300}) {
    DrawingBytes whole = sample_drawing_bytes(version);
    int32_t empty_counter = free_counter;
    std::size_t previous = 0;
    for (std::size_t length = 0; length <= whole.bytes.size(); ++length) {
      std::vector<uint8_t> prefix(whole.bytes.begin(), whole.bytes.begin() + length);
      captured_messages.clear();
      std::size_t loaded = load_chunked(prefix, 1 + length % 7);
      bool complete = length == whole.bytes.size();
      EXPECT_EQ(captured_errors().empty(), complete)
          << "version " << version << " cut at " << length << "\n" << all_captured();
      previous = loaded;
      reset_drawing();
      ASSERT_EQ(free_counter, empty_counter) << "version " << version << " cut at " << length;
      ASSERT_EQ(matrix_stack, nullptr) << "version " << version << " cut at " << length;
    }
    EXPECT_EQ(previous, 13u) << "version " << version << ": the whole file loads every entity";
  }
}

// Records lie within the bytes at hand or straddle the end of a read at
// every offset; either way the loaded drawing writes back the same bytes.
TEST_F(TruncationTest, BlockBoundariesDoNotMatter) {
  for (int16_t version : {100, 200, 300}) {
    DrawingBytes whole = sample_drawing_bytes(version);
    std::size_t expected = load_chunked(whole.bytes, whole.bytes.size());
    reset_drawing();
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{19},
                             std::size_t{23}, std::size_t{61}, DRAWING_FILE_BLOCK}) {
      captured_messages.clear();
      EXPECT_EQ(load_chunked(whole.bytes, size), expected) << "version " << version << ", chunks of " << size;
      EXPECT_TRUE(captured_errors().empty())
          << "version " << version << ", chunks of " << size << "\n" << all_captured();
      DrawingBytes again;
      again.version = version;
      DrawingSource source = source_from_database();
      write_drawing(&again, &source);
      EXPECT_TRUE(again.bytes == whole.bytes)
          << "version " << version << ", chunks of " << size
          << ": the loaded drawing does not write back the " << whole.bytes.size()
          << " bytes it came from";
      reset_drawing();
    }
  }
}

}  // namespace
