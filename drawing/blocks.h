// blocks.h: the memory-manager requests shared by the database and the
// reader. Internal to drawing/.
#pragma once

#include <cstddef>
#include <cstring>

#include "support/support.h"

// A zero-filled block of `size` bytes from the memory manager, or null. A
// size that does not fit its 16-bit request is refused as the manager
// refuses an exhausted heap ("!!!! Out of memory."), never truncated.
inline void* block_alloc(std::size_t size) {
  if (size > 0xFFFF) {
    report_error("!!!! Out of memory.");
    return nullptr;
  }
  return mem_alloc(static_cast<uint16_t>(size));
}

// Frees a block; null is ignored.
inline void block_release(void* block) {
  if (block != nullptr) mem_free(block);
}

// An allocated copy of `text` (null copies as ""), or null without memory.
// Made here rather than with mem_copy_string so that every block of a
// drawing is requested from this library, where a test can refuse it.
inline char* block_copy_string(const char* text) {
  if (text == nullptr) text = "";
  std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(block_alloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}
