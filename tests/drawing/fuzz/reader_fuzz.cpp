// libFuzzer target for the drawing file reader: any bytes load what they
// can, measure, and give back every byte of memory they took.
#include <cstdint>
#include <cstdlib>

#include "drawing/drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool initialised = mem_init();
  static DrawingFile* file = new DrawingFile;
  (void)initialised;
  int32_t counter = free_counter;
  drawing_file_from_memory(file, data, size);
  if (read_logo_and_version(file)) {
    read_drawing_sections(file);
    Box box;
    list_extents(cell.visible, &box);
    list_extents(cell.groups, &box);
  }
  reset_drawing();
  mx_stack_reset();
  // The database starts and ends empty, so every byte must be back.
  if (free_counter != counter) std::abort();
  return 0;
}
