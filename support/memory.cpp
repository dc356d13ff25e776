// The memory manager: an estimate of the free memory charged and credited
// with every block, low-memory notes, the recovery and refusal hooks, and a
// registry of live blocks against which every release is checked.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/support.h"

namespace {

// The registry of live blocks: an open-addressing table of block addresses
// with linear probing, so that looking a pointer up never touches the memory
// it points at and costs a few probes whatever the pointer is. An entry
// packs the address, which the host aligns to 16 bytes, with the size the
// block was asked for: (address / 16) << 16 | size; 0 is a free slot.
//
// A slot's home keeps the address's place within its kilobyte of the heap
// and scatters the kilobytes: blocks allocated one after another land in
// neighbouring slots (a load and the free that follows it stay within a few
// cache lines), while blocks of different kilobytes spread evenly however
// the heap is laid out.
struct BlockRegistry {
  uint64_t* slots = nullptr;
  std::size_t capacity = 0;  // a power of two, or 0 before the first block
  std::size_t count = 0;
};

BlockRegistry registry;

// Reserved with the first block: room for three million blocks (a drawing
// of a million entities) before the table has to grow. The host maps the
// table's pages only as slots in them are used.
constexpr std::size_t FIRST_CAPACITY = std::size_t{1} << 22;
constexpr int SIZE_BITS = 16;
constexpr uint64_t SIZE_MASK = (uint64_t{1} << SIZE_BITS) - 1;
constexpr unsigned ALIGNMENT_SHIFT = 4;   // host blocks are 16-byte aligned
constexpr unsigned NEAR_SLOT_BITS = 6;    // the 64 places of 16 bytes in a kilobyte
constexpr uint64_t NEAR_SLOT_MASK = (uint64_t{1} << NEAR_SLOT_BITS) - 1;

// The address part of an entry, or of a pointer: the address / 16.
uint64_t address_key(const void* block) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block)) >> ALIGNMENT_SHIFT;
}

// Whether the host's block can be packed into an entry.
bool packable(const void* block) {
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  return (address & ((uintptr_t{1} << ALIGNMENT_SHIFT) - 1)) == 0 &&
         (static_cast<uint64_t>(address) >> (64 - SIZE_BITS + ALIGNMENT_SHIFT)) == 0;
}

std::size_t home_slot(uint64_t key, std::size_t capacity) {
  uint64_t stretch = (key >> NEAR_SLOT_BITS) * 0x9E3779B97F4A7C15ull;
  uint64_t home = ((stretch >> 24) << NEAR_SLOT_BITS) | (key & NEAR_SLOT_MASK);
  return static_cast<std::size_t>(home) & (capacity - 1);
}

// The slot holding `key`, or the free slot where it would go.
std::size_t find_slot(uint64_t key) {
  std::size_t mask = registry.capacity - 1;
  std::size_t at = home_slot(key, registry.capacity);
  while (registry.slots[at] != 0 && (registry.slots[at] >> SIZE_BITS) != key) {
    at = (at + 1) & mask;
  }
  return at;
}

// Doubles the table (or makes the first); 0 when the host has no room.
int grow_registry() {
  std::size_t capacity = registry.capacity == 0 ? FIRST_CAPACITY : registry.capacity * 2;
  auto* slots = static_cast<uint64_t*>(platform_alloc_zeroed(capacity * sizeof(uint64_t)));
  if (slots == nullptr) return 0;
  BlockRegistry old = registry;
  registry.slots = slots;
  registry.capacity = capacity;
  for (std::size_t i = 0; i < old.capacity; ++i) {
    if (old.slots[i] != 0) registry.slots[find_slot(old.slots[i] >> SIZE_BITS)] = old.slots[i];
  }
  platform_release(old.slots);
  return 1;
}

// Registers a block; 0 when the table cannot grow to hold it.
int register_block(void* block, uint16_t size) {
  // At most three quarters full: with neighbours kept by the kilobyte, runs
  // of occupied slots stay within a cache line or two, and the table stays
  // a small part of what the blocks themselves take.
  if ((registry.count + 1) * 4 > registry.capacity * 3 && !grow_registry()) return 0;
  uint64_t key = address_key(block);
  registry.slots[find_slot(key)] = (key << SIZE_BITS) | size;
  ++registry.count;
  return 1;
}

// Empties slot `at` and moves later entries of its probe run back, so that
// every entry stays reachable from its home slot.
void unregister_slot(std::size_t at) {
  std::size_t mask = registry.capacity - 1;
  std::size_t hole = at;
  for (std::size_t next = (hole + 1) & mask; registry.slots[next] != 0; next = (next + 1) & mask) {
    std::size_t home = home_slot(registry.slots[next] >> SIZE_BITS, registry.capacity);
    // The entry may fill the hole when its home does not lie in (hole, next].
    bool home_after_hole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (!home_after_hole) {
      registry.slots[hole] = registry.slots[next];
      hole = next;
    }
  }
  registry.slots[hole] = 0;
  --registry.count;
}

// What a block costs the estimate: its size, a 2-byte heap header, and one
// more byte to keep an odd size word-aligned.
int32_t block_cost(uint16_t size) {
  return static_cast<int32_t>(size) + 2 + (size & 1);
}

// Allocates and registers; null when the refusal hook refuses, or when the
// host or the registry has no room.
void* allocate_block(uint16_t size) {
  if (mem_refuse_hook != nullptr && mem_refuse_hook(size) != 0) return nullptr;
  void* block = platform_alloc_zeroed(size);
  if (block == nullptr) return nullptr;
  if (!packable(block) || !register_block(block, size)) {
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
  std::size_t at = registry.capacity != 0 && packable(block) ? find_slot(address_key(block)) : 0;
  if (registry.capacity == 0 || !packable(block) || registry.slots[at] == 0) {
    report_error("!!!! Bad pointer into memory.");
    return 0;
  }
  uint16_t size = static_cast<uint16_t>(registry.slots[at] & SIZE_MASK);
  unregister_slot(at);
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
  return registry.count;
}
