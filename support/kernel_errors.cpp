// The graphics kernel's latched error turned into a message.
#include <cstdio>

#include "gfx/gfx.h"
#include "support/support.h"

namespace {

// Turns the graphics kernel's error number into text, either handed back to the caller or built
// into a sentence in the shared message_buffer and reported. The number is the index into the
// table, so the "Unknown" entries must stay to hold later texts in place: 11 gives "File not
// found".
constexpr const char* kernel_error_texts[] = {
    "No error",
    "Clipping. Coordinate out of range",
    "Parameter other than x,y coordinate out of range",
    "Function not initialized",
    "Display list capture buffer overflow",
    "Attempted change from world to device coord during display list capture",
    "Unknown",
    "Unknown",
    "Unknown",
    "Function not implemented on graphics device",
    "Unknown",
    "File not found",
    "Error closing file",
    "Error writing file",
    "Invalid filename",
    "Premature end of file during read",
    "Not a kernel file or wrong type",
    "Unknown",
    "Unknown",
    "Unknown",
    "Device timeout",
    "I/O Error",
    "Paper Out",
    "Unknown",
    "User abort",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Unknown",
    "Illegal width specified",
    "Illegal height specified",
    "Illegal DPI specified",
    "Illegal number of copies specified",
    "Illegal serial port specified",
    "Illegal parallel port specified",
    "Viewport exceeds maximum size",
};
constexpr int KERNEL_ERROR_COUNT = 38;
// Stops the build when a text is added or dropped without the count, which both bounds checks
// below rely on.
static_assert(sizeof kernel_error_texts / sizeof kernel_error_texts[0] == KERNEL_ERROR_COUNT);

}  // namespace

// Null for a number outside 0 to 37, so callers must test the result before printing it.
const char* kernel_error_text(int error) {
  if (error < 0 || error >= KERNEL_ERROR_COUNT) return nullptr;
  return kernel_error_texts[error];
}

// Returns 1 after reporting an error, 0 when there is none; `action` must read on from "while".
int report_kernel_error(const char* action) {
  int function = 0;
  int error = 0;
  gk_inq_error(&function, &error);
  if (error == 0) return 0;
  // Zero has already returned, so negatives and numbers from 38 up take the other branch.
  if (error > 0 && error < KERNEL_ERROR_COUNT) {
    std::snprintf(message_buffer, sizeof message_buffer, "Graphics error: %s while %s.",
                  kernel_error_texts[error], action);
  } else {
    std::snprintf(message_buffer, sizeof message_buffer,
                  "Unknown graphics error occured while %s.", action);
  }
  report_error(message_buffer);
  return 1;
}
