// The memory manager: an estimate of the free memory charged and credited
// with every block, low-memory notes, the recovery hook, and a registry of
// live blocks against which every release is checked.
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/platform.h"
#include "support/support.h"

namespace {

// Live blocks by address, with the size each was asked for. Looking a
// pointer up never touches the memory it points at.
std::unordered_map<void*, uint16_t>& live_blocks() {
  static std::unordered_map<void*, uint16_t> blocks;
  return blocks;
}

// What a block costs the estimate: its size, a 2-byte heap header, and one
// more byte to keep an odd size word-aligned.
int32_t block_cost(uint16_t size) {
  return static_cast<int32_t>(size) + 2 + (size & 1);
}

// Allocates and registers; null when the host or the registry has no room.
void* allocate_block(uint16_t size) {
  void* block = platform_alloc_zeroed(size);
  if (block == nullptr) return nullptr;
  try {
    live_blocks().emplace(block, size);
  } catch (const std::bad_alloc&) {
    platform_release(block);
    return nullptr;
  }
  return block;
}

}  // namespace

int mem_init() {
  int64_t available = platform_memory_estimate();
  free_counter = static_cast<int32_t>(available > INT32_MAX ? INT32_MAX : available);
  std::snprintf(message_buffer, sizeof message_buffer, ">>>> Available memory is %dK bytes.",
                static_cast<int>(free_counter / 1024));
  report_note(message_buffer);
  return free_counter > 0 ? 1 : 0;
}

void* mem_alloc(uint16_t size) {
  if (size == 0) {
    std::snprintf(message_buffer, sizeof message_buffer, ">>>> Allocating %d bytes of memory.", 0);
    report_info(message_buffer);
    return nullptr;
  }
  void* block = allocate_block(size);
  if (block == nullptr) {
    report_error("!!!! Out of memory.");
    // The request with 1 KB to spare, held at the 16-bit limit rather than
    // wrapped round to a small number.
    uint16_t wanted = static_cast<uint16_t>(size > 65535u - 1024u ? 65535u : size + 1024u);
    if (mem_recover_hook == nullptr || mem_recover_hook(wanted) == 0) {
      report_fatal("!!!! Memory cannot be recovered.");
      return nullptr;
    }
    block = allocate_block(size);
    if (block == nullptr) return nullptr;
  }
  free_counter -= block_cost(size);
  if (free_counter < 0) {
    report_note(">>>> No free memory available.");
    free_counter = 0;
  } else if (free_counter < 1024) {
    report_note(">>>> Free memory getting low.");
  }
  return block;
}

int mem_free(void* block) {
  if (block == nullptr) {
    report_note(">>>> Freeing NULL memory pointer.");
    return 0;
  }
  auto& blocks = live_blocks();
  auto found = blocks.find(block);
  if (found == blocks.end()) {
    report_error("!!!! Bad pointer into memory.");
    return 0;
  }
  uint16_t size = found->second;
  blocks.erase(found);
  int64_t credited = static_cast<int64_t>(free_counter) + block_cost(size);
  free_counter = static_cast<int32_t>(credited > INT32_MAX ? INT32_MAX : credited);
  platform_release(block);
  return 1;
}

char* mem_copy_string(const char* text) {
  if (text == nullptr) text = "";
  std::size_t length = std::strlen(text);
  if (length >= UINT16_MAX) {
    report_error("!!!! Out of memory.");
    return nullptr;
  }
  char* copy = static_cast<char*>(mem_alloc(static_cast<uint16_t>(length + 1)));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

int32_t mem_free_bytes() {
  return free_counter;
}

std::size_t mem_live_blocks() {
  return live_blocks().size();
}
