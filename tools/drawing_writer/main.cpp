// The drawing writer tool.
//
//   drawing_writer example FILE [VERSION]      the example flange plate
//   drawing_writer large FILE COUNT [VERSION]  a drawing of COUNT entities
//
// VERSION is 100, 200 or 300 (the default).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/drawing_writer/example_drawing.h"

namespace {

// Dispatches on the first argument, builds one drawing in a DrawingBytes buffer in memory and
// saves it to the path in the second argument. The version is stored in the buffer before any
// drawing is written to it. A bad command line exits with 2 before the output file is touched, and
// a failed save exits with 1.
int usage() {
  std::fprintf(stderr,
               "usage: drawing_writer example FILE [VERSION]\n"
               "       drawing_writer large FILE COUNT [VERSION]\n");
  return 2;
}

int parse_version(const char* text, int16_t* version) {
  // Text that does not begin with a number gives 0 here, which the list of versions refuses.
  long value = std::strtol(text, nullptr, 10);
  if (value != 100 && value != 200 && value != 300) return 0;
  *version = static_cast<int16_t>(value);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  DrawingBytes out;
  if (command == "example" && argc <= 4) {
    if (argc == 4 && !parse_version(argv[3], &out.version)) return usage();
    mem_init();
    build_example_drawing();
    DrawingSource source = source_from_database();
    write_drawing(&out, &source);
    reset_drawing();
  } else if (command == "large" && (argc == 4 || argc == 5)) {
    long count = std::strtol(argv[3], nullptr, 10);
    if (count < 0) return usage();
    if (argc == 5 && !parse_version(argv[4], &out.version)) return usage();
    write_large_drawing(&out, count);
  } else {
    return usage();
  }
  if (!save_drawing_bytes(&out, argv[2])) {
    std::fprintf(stderr, "drawing_writer: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
