// blocks.h: the memory-manager requests shared by the database and the
// reader. Internal to drawing/.
#pragma once

#include <cstddef>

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
