// The memory manager: an estimate of the free memory charged and credited
// with every block, low-memory notes, the recovery and refusal hooks, and
// the host memory behind the blocks: slabs of equal slots for small blocks,
// the host allocator for larger ones, both able to tell a live block from
// any other pointer.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "support/support.h"

// Under AddressSanitizer (VNTDOT_ASAN) every block comes from the host
// allocator.

namespace {

#ifdef VNTDOT_ASAN
constexpr bool USE_SLABS = false;
#else
constexpr bool USE_SLABS = true;
#endif

// ---------------------------------------------------------------------------
// Slabs: the blocks of up to LARGEST_SLAB_BLOCK bytes
// ---------------------------------------------------------------------------
//
// A drawing is hundreds of thousands of small blocks of a few sizes (entity
// nodes, line bodies, short names). Every size has slabs of its own: areas
// of 64 KiB, aligned to 64 KiB, whose slots follow each other at a stride of
// the size itself (at least 4 bytes, room for the link of a free slot), with
// a bit per slot. A slot is a live block when it was handed out (it lies
// below the slab's fresh mark) and its bit is set: the bits start set, so
// that a fresh slot is live without a store, and a freed slot's bit is
// cleared until the slot is handed out again. A block then
// costs no host header, blocks made one after another lie side by side, and
// a slot is aligned as anything of its size must be: slots start at a
// multiple of 64 bytes from the slab, so a slot's address is a multiple of
// the largest power of two that divides its size (up to 64).
//
// Whether a pointer is a live block is decided without reading the memory it
// points at unless that is a slab: the table of slabs says whether its
// 64 KiB is one, and the slab's header whether it is the start of a live
// slot.

constexpr unsigned SLAB_SHIFT = 16;
constexpr std::size_t SLAB_BYTES = std::size_t{1} << SLAB_SHIFT;
constexpr std::size_t SLABS_PER_MAPPING = 32;  // slabs asked of the host at a time: 2 MiB
constexpr uint16_t LARGEST_SLAB_BLOCK = 1024;
constexpr uint32_t SLOT_START_ALIGNMENT = 64;

// The header at the start of a slab; its live bits follow it, then the slots.
struct Slab {
  Slab* next = nullptr;   // in its size's list of slabs with room, or in the list of empty slabs
  Slab* prev = nullptr;   // in its size's list of slabs with room
  uint32_t size = 0;      // of its blocks; 0 while the slab is empty
  uint32_t stride = 0;    // bytes from one slot to the next
  uint32_t first = 0;     // offset of slot 0 from the slab's start
  uint32_t capacity = 0;  // slots
  uint32_t live = 0;      // live blocks
  uint32_t fresh = 0;     // slots from this one on were never handed out
  uint32_t freed = 0;     // 1 + the slot freed last, 0 when none; a freed slot holds the next such number
  uint32_t clean = 0;     // 1 while the slab's memory was never used: its fresh slots are zero
};

uint64_t* live_bits(Slab* slab) {
  return reinterpret_cast<uint64_t*>(slab + 1);
}

struct Slabs {
  // Open-addressing table of every slab ever made, by address; never shrinks.
  Slab** table = nullptr;
  std::size_t capacity = 0;  // a power of two, or 0 before the first slab
  std::size_t count = 0;
  Slab* with_room[LARGEST_SLAB_BLOCK + 1] = {};  // per size, the slabs that have a free slot
  Slab* empty = nullptr;                         // slabs of no size, to be shaped for one
  std::size_t live = 0;                          // live blocks in all slabs
};

Slabs slabs;

std::size_t slab_home(uintptr_t base, std::size_t capacity) {
  uint64_t number = static_cast<uint64_t>(base) >> SLAB_SHIFT;
  return static_cast<std::size_t>((number * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

void table_slab(Slab** table, std::size_t capacity, Slab* slab) {
  std::size_t at = slab_home(reinterpret_cast<uintptr_t>(slab), capacity);
  while (table[at] != nullptr) at = (at + 1) & (capacity - 1);
  table[at] = slab;
}

// The slab holding the address, or null when it lies in none.
Slab* slab_of(const void* pointer) {
  if (slabs.capacity == 0) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(pointer) & ~static_cast<uintptr_t>(SLAB_BYTES - 1);
  std::size_t mask = slabs.capacity - 1;
  for (std::size_t at = slab_home(base, slabs.capacity); slabs.table[at] != nullptr; at = (at + 1) & mask) {
    if (reinterpret_cast<uintptr_t>(slabs.table[at]) == base) return slabs.table[at];
  }
  return nullptr;
}

// Maps SLABS_PER_MAPPING new slabs into the empty list; 0 when the host or
// the table has no room.
int map_slabs() {
  if ((slabs.count + SLABS_PER_MAPPING) * 2 > slabs.capacity) {
    std::size_t capacity = slabs.capacity == 0 ? 256 : slabs.capacity;
    while ((slabs.count + SLABS_PER_MAPPING) * 2 > capacity) capacity *= 2;
    auto* table = static_cast<Slab**>(platform_alloc_zeroed(capacity * sizeof(Slab*)));
    if (table == nullptr) return 0;
    for (std::size_t i = 0; i < slabs.capacity; ++i) {
      if (slabs.table[i] != nullptr) table_slab(table, capacity, slabs.table[i]);
    }
    platform_release(slabs.table);
    slabs.table = table;
    slabs.capacity = capacity;
  }
  // Aligned to its own size, so that the host may back it with large pages.
  auto* pages = static_cast<unsigned char*>(
      platform_map_pages(SLABS_PER_MAPPING * SLAB_BYTES, SLABS_PER_MAPPING * SLAB_BYTES));
  if (pages == nullptr) return 0;
  // Into the empty list so that the lowest is taken first.
  for (std::size_t i = SLABS_PER_MAPPING; i-- > 0;) {
    unsigned char* base = pages + i * SLAB_BYTES;
    Slab* slab = new (base) Slab;
    slab->clean = 1;
    slab->next = slabs.empty;
    slabs.empty = slab;
    table_slab(slabs.table, slabs.capacity, slab);
    ++slabs.count;
  }
  return 1;
}

void link_with_room(Slab* slab) {
  Slab*& head = slabs.with_room[slab->size];
  slab->prev = nullptr;
  slab->next = head;
  if (head != nullptr) head->prev = slab;
  head = slab;
}

[[gnu::noinline]] void unlink_with_room(Slab* slab) {
  if (slab->prev != nullptr) slab->prev->next = slab->next;
  else slabs.with_room[slab->size] = slab->next;
  if (slab->next != nullptr) slab->next->prev = slab->prev;
  slab->next = slab->prev = nullptr;
}

// An empty slab shaped for blocks of `size` bytes and linked as having room;
// null when the host has no room for more slabs.
[[gnu::noinline]] Slab* new_slab(uint16_t size) {
  if (slabs.empty == nullptr && !map_slabs()) return nullptr;
  Slab* slab = slabs.empty;
  slabs.empty = slab->next;
  const uint32_t stride = size < 4 ? 4u : size;
  // The live bits take one bit of every slot the rest of the slab could
  // hold; the slots start after them, at the next multiple of 64 bytes.
  const uint32_t most = static_cast<uint32_t>((SLAB_BYTES - sizeof(Slab)) / stride);
  const uint32_t bit_bytes = (most + 63) / 64 * 8;
  const uint32_t first =
      (static_cast<uint32_t>(sizeof(Slab)) + bit_bytes + SLOT_START_ALIGNMENT - 1) & ~(SLOT_START_ALIGNMENT - 1);
  const uint32_t clean = slab->clean;
  *slab = Slab{};
  slab->clean = clean;
  slab->size = size;
  slab->stride = stride;
  slab->first = first;
  slab->capacity = static_cast<uint32_t>((SLAB_BYTES - first) / stride);
  // Every bit set, over whatever a slab emptied by another size left there.
  std::memset(live_bits(slab), 0xFF, bit_bytes);
  link_with_room(slab);
  return slab;
}

unsigned char* slot_address(Slab* slab, uint32_t slot) {
  return reinterpret_cast<unsigned char*>(slab) + slab->first + static_cast<std::size_t>(slot) * slab->stride;
}

// A zero-filled block taken from `slab`, a slab with room for blocks of
// `size` bytes: its slot freed last, else its first slot never handed out.
// A slab that this fills leaves the slabs with room.
[[gnu::always_inline]] inline void* slab_take(Slab* slab, uint16_t size) {
  uint32_t slot;
  unsigned char* block;
  if (slab->freed != 0) {
    slot = slab->freed - 1;
    block = slot_address(slab, slot);
    std::memcpy(&slab->freed, block, sizeof slab->freed);
    std::memset(block, 0, size);
    live_bits(slab)[slot / 64] |= uint64_t{1} << (slot % 64);
  } else {
    slot = slab->fresh++;
    block = slot_address(slab, slot);
    // A slot of memory never used is zero as the host gave it.
    if (!slab->clean) std::memset(block, 0, size);
  }
  ++slab->live;
  ++slabs.live;
  if (slab->live == slab->capacity) [[unlikely]] unlink_with_room(slab);
  return block;
}

// A zero-filled block of `size` bytes (1 to LARGEST_SLAB_BLOCK) from the
// slabs; null when the host has no room. Nearly every block of a load comes
// through here: the rare steps (a new slab, a slab filling up) are calls
// kept out of line, so that the common one stays a few loads and stores.
[[gnu::always_inline]] inline void* slab_alloc(uint16_t size) {
  Slab* slab = slabs.with_room[size];
  if (slab == nullptr) [[unlikely]] {
    slab = new_slab(size);
    if (slab == nullptr) return nullptr;
  }
  return slab_take(slab, size);
}

// The slot of `slab` that `block` is the live block of; -1 when it is none.
int64_t live_slot(Slab* slab, const void* block) {
  if (slab->size == 0) return -1;
  std::size_t offset = static_cast<std::size_t>(static_cast<const unsigned char*>(block) -
                                                reinterpret_cast<unsigned char*>(slab));
  if (offset < slab->first || (offset - slab->first) % slab->stride != 0) return -1;
  uint32_t slot = static_cast<uint32_t>((offset - slab->first) / slab->stride);
  if (slot >= slab->fresh || (live_bits(slab)[slot / 64] >> (slot % 64) & 1) == 0) return -1;
  return slot;
}

// Frees a live slot; an emptied slab goes back to the empty slabs.
void slab_release(Slab* slab, uint32_t slot) {
  live_bits(slab)[slot / 64] &= ~(uint64_t{1} << (slot % 64));
  unsigned char* block = slot_address(slab, slot);
  std::memcpy(block, &slab->freed, sizeof slab->freed);
  slab->freed = slot + 1;
  if (slab->live == slab->capacity) link_with_room(slab);
  --slab->live;
  --slabs.live;
  if (slab->live == 0) {
    unlink_with_room(slab);
    slab->size = 0;
    slab->clean = 0;
    slab->next = slabs.empty;
    slabs.empty = slab;
  }
}

// ---------------------------------------------------------------------------
// The registry of the larger blocks
// ---------------------------------------------------------------------------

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

// Blocks larger than the slabs' are few (long texts, curves of many
// points): the table starts small and doubles as it fills.
constexpr std::size_t FIRST_CAPACITY = std::size_t{1} << 10;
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

// A zero-filled block of the host allocator, registered; null when the
// host or the registry has no room.
[[gnu::noinline]] void* host_alloc(uint16_t size) {
  void* block = platform_alloc_zeroed(size);
  if (block == nullptr) return nullptr;
  if (!packable(block) || !register_block(block, size)) {
    platform_release(block);
    return nullptr;
  }
  return block;
}

// Allocates and registers; null when the refusal hook refuses, or when the
// host or the registry has no room.
[[gnu::always_inline]] inline void* allocate_block(uint16_t size) {
  if (mem_refuse_hook != nullptr && mem_refuse_hook(size) != 0) return nullptr;
  if (USE_SLABS && size <= LARGEST_SLAB_BLOCK) return slab_alloc(size);
  return host_alloc(size);
}

// What follows a failed attempt: the report, the recovery hook asked for
// the request with 1 KB to spare, and one more attempt; null when memory
// cannot be recovered or the attempt fails again.
[[gnu::noinline]] void* recover_and_allocate(uint16_t size) {
  report_error("!!!! Out of memory.");
  // Held at the 16-bit limit rather than wrapped round to a small number.
  uint16_t wanted = static_cast<uint16_t>(size > 65535u - 1024u ? 65535u : size + 1024u);
  if (mem_recover_hook == nullptr || mem_recover_hook(wanted) == 0) {
    report_fatal("!!!! Memory cannot be recovered.");
    return nullptr;
  }
  return allocate_block(size);
}

// The notes of an estimate below 1 KB; one below zero is held at zero.
[[gnu::noinline]] void note_low_memory() {
  if (free_counter < 0) {
    report_note(">>>> No free memory available.");
    free_counter = 0;
  } else {
    report_note(">>>> Free memory getting low.");
  }
}

// Allocates and charges the estimate, with the notes of a low estimate: a
// request of any kind. Null when the size is 0 or memory ran out.
[[gnu::noinline]] void* allocate_and_charge(uint16_t size) {
  if (size == 0) {
    std::snprintf(message_buffer, sizeof message_buffer, ">>>> Allocating %d bytes of memory.", 0);
    report_info(message_buffer);
    return nullptr;
  }
  void* block = allocate_block(size);
  if (block == nullptr) [[unlikely]] {
    block = recover_and_allocate(size);
    if (block == nullptr) return nullptr;
  }
  free_counter -= block_cost(size);
  if (free_counter < 1024) [[unlikely]] note_low_memory();
  return block;
}

// The request of nearly every block of a load, taken as allocate_and_charge
// would take it but with none of its calls: a slab slot never used, of a
// slab whose memory is as the host gave it and that keeps room after it,
// with no refusal hook installed and the estimate staying at 1 KB or more.
// Null, with nothing done, for any other request.
inline void* take_fresh_slot(uint16_t size) {
  if (!USE_SLABS || mem_refuse_hook != nullptr || size == 0 || size > LARGEST_SLAB_BLOCK) return nullptr;
  Slab* slab = slabs.with_room[size];
  // With no freed slot every slot below the fresh mark is live.
  if (slab == nullptr || slab->freed != 0 || !slab->clean || slab->live + 1 >= slab->capacity) return nullptr;
  const int32_t cost = block_cost(size);
  if (free_counter - cost < 1024) return nullptr;
  // After these checks slab_take hands out the fresh slot with none of its
  // branches; the estimate is charged after it, since a store to it could
  // change the slab's fields for all the compiler knows and make it test
  // them again.
  void* block = slab_take(slab, size);
  free_counter -= cost;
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
  if (void* block = take_fresh_slot(size); block != nullptr) return block;
  return allocate_and_charge(size);
}

int mem_free(void* block) {
  if (block == nullptr) {
    report_note(">>>> Freeing NULL memory pointer.");
    return 0;
  }
  uint16_t size = 0;
  if (Slab* slab = slab_of(block); slab != nullptr) {
    int64_t slot = live_slot(slab, block);
    if (slot < 0) {
      report_error("!!!! Bad pointer into memory.");
      return 0;
    }
    size = static_cast<uint16_t>(slab->size);
    slab_release(slab, static_cast<uint32_t>(slot));
  } else {
    std::size_t at = registry.capacity != 0 && packable(block) ? find_slot(address_key(block)) : 0;
    if (registry.capacity == 0 || !packable(block) || registry.slots[at] == 0) {
      report_error("!!!! Bad pointer into memory.");
      return 0;
    }
    size = static_cast<uint16_t>(registry.slots[at] & SIZE_MASK);
    unregister_slot(at);
    platform_release(block);
  }
  int64_t credited = static_cast<int64_t>(free_counter) + block_cost(size);
  free_counter = static_cast<int32_t>(credited > INT32_MAX ? INT32_MAX : credited);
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
  return registry.count + slabs.live;
}
