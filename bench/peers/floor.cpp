// floor.cpp: the peer benchmark's floor. Reads a segment list (see
// write_floor_input), draws every segment one pixel wide by Bresenham's walk
// into a one-bit page, and writes the page as a PBM file. Nothing else:
// what it takes is the least any program needs for the same pixels.
//
//   floor SEGMENTS OUTPUT.pbm
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Building the word from single bytes makes the least significant byte come first on any host and
// lets p be unaligned. The casts come before the shifts so that a top byte of 0x80 or more is not
// shifted into the sign of an int.
int32_t word_at(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int fail(const char* what, const char* path) {
  std::fprintf(stderr, "floor: %s %s\n", what, path);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor SEGMENTS OUTPUT.pbm\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return fail("cannot read", argv[1]);
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(in);
  // The length test comes first, so neither memcmp nor the three header words in bytes 8 to 19 can
  // read past the end of a short file.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "VNTFLOOR", 8) != 0) return fail("not a segment list:", argv[1]);
  const int32_t width = word_at(&bytes[8]);
  const int32_t height = word_at(&bytes[12]);
  const int32_t count = word_at(&bytes[16]);
  // The size must match exactly: 2 segments need 20 + 32 = 52 bytes. The loop below relies on this
  // and reads its words without further tests.
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || count < 0 ||
      bytes.size() != 20 + 16 * static_cast<std::size_t>(count)) {
    return fail("bad segment list", argv[1]);
  }

  const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<uint8_t> page(stride * static_cast<std::size_t>(height), 0);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = &bytes[20 + 16 * static_cast<std::size_t>(i)];
    int32_t x0 = word_at(p), y0 = word_at(p + 4), x1 = word_at(p + 8), y1 = word_at(p + 12);
    // The walk stays inside the box spanned by its two ends, so testing the ends is enough to keep
    // each page write in bounds.
    if (x0 < 0 || x1 < 0 || y0 < 0 || y1 < 0 || x0 >= width || x1 >= width || y0 >= height || y1 >= height) {
      return fail("segment off the page in", argv[1]);
    }
    // dy is kept negative so one error term serves both axes. From (0,0) to (3,1), dx = 3, dy = -1
    // and error starts at 2; the walk sets (0,0), (1,0), (2,1) and (3,1).
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
      page[static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0 >> 3)] |=
          static_cast<uint8_t>(0x80u >> (x0 & 7));
      if (x0 == x1 && y0 == y1) break;
      // Both tests must use the error from before either step; when both hold, the walk moves
      // diagonally.
      const int32_t twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  }

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return fail("cannot write", argv[2]);
  std::fprintf(out, "P4\n%d %d\n", width, height);
  std::fwrite(page.data(), 1, page.size(), out);
  if (std::fclose(out) != 0) return fail("cannot write", argv[2]);
  return 0;
}
