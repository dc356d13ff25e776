// The memory manager's accounting, notes, recovery and pointer validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"

namespace {

// Host allocations still to succeed before the host runs dry; -1 never.
int host_allocations_left = -1;
// Allocations the recovery hook makes succeed again.
int recoveries_granted = 0;
std::vector<int> recover_requests;

}  // namespace

namespace {

// The refusal hook: the host runs dry after host_allocations_left blocks.
int host_runs_dry(uint16_t) {
  if (host_allocations_left == 0) return 1;
  if (host_allocations_left > 0) --host_allocations_left;
  return 0;
}

std::string messages;

void record(const char* kind, const char* message) {
  messages += kind;
  messages += message;
  messages += "\n";
}
void record_error(const char* m) { record("error: ", m); }
void record_info(const char* m) { record("info: ", m); }
void record_note(const char* m) { record("note: ", m); }
void record_fatal(const char* m) { record("fatal: ", m); }

int recover(uint16_t wanted) {
  recover_requests.push_back(wanted);
  if (recoveries_granted == 0) return 0;
  --recoveries_granted;
  host_allocations_left = -1;
  return 1;
}

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_error_hook = record_error;
    msg_info_hook = record_info;
    msg_note_hook = record_note;
    msg_fatal_hook = record_fatal;
    mem_recover_hook = recover;
    mem_refuse_hook = host_runs_dry;
    messages.clear();
    recover_requests.clear();
    host_allocations_left = -1;
    recoveries_granted = 0;
    free_counter = 100000;
  }
  void TearDown() override {
    for (void* block : blocks_) mem_free(block);
    reset_message_hooks();
    host_allocations_left = -1;
  }
  void* keep(void* block) {
    if (block != nullptr) blocks_.push_back(block);
    return block;
  }
  std::vector<void*> blocks_;
};

TEST_F(MemoryTest, EveryBlockCostsItsSizeAHeaderAndAlignment) {
  struct Case {
    uint16_t size;
    int32_t cost;
  };
  const Case cases[] = {{1, 4}, {2, 4}, {3, 6}, {4, 6}, {99, 102}, {100, 102}, {65535, 65538}};
  for (const Case& c : cases) {
    free_counter = 100000;
    void* block = mem_alloc(c.size);
    ASSERT_NE(block, nullptr) << "size " << c.size;
    EXPECT_EQ(mem_free_bytes(), 100000 - c.cost) << "size " << c.size;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    int nonzero = 0;
    for (int i = 0; i < c.size; ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0) << "size " << c.size;
    EXPECT_EQ(mem_free(block), 1);
    EXPECT_EQ(mem_free_bytes(), 100000) << "size " << c.size;
  }
  EXPECT_EQ(messages, "");
}

TEST_F(MemoryTest, ZeroBytesAreRefusedWithANote) {
  std::size_t live = mem_live_blocks();
  EXPECT_EQ(mem_alloc(0), nullptr);
  EXPECT_EQ(messages, "info: >>>> Allocating 0 bytes of memory.\n");
  EXPECT_EQ(mem_free_bytes(), 100000);
  EXPECT_EQ(mem_live_blocks(), live);
}

TEST_F(MemoryTest, LowMemoryNotes) {
  free_counter = 1500;
  ASSERT_NE(keep(mem_alloc(600)), nullptr);
  EXPECT_EQ(mem_free_bytes(), 898);
  EXPECT_EQ(messages, "note: >>>> Free memory getting low.\n");
  messages.clear();
  ASSERT_NE(keep(mem_alloc(1000)), nullptr);
  EXPECT_EQ(mem_free_bytes(), 0);
  EXPECT_EQ(messages, "note: >>>> No free memory available.\n");
  messages.clear();
  free_counter = 1024 + 6;
  ASSERT_NE(keep(mem_alloc(4)), nullptr);
  EXPECT_EQ(mem_free_bytes(), 1024);
  EXPECT_EQ(messages, "");
}

TEST_F(MemoryTest, PointersThatAreNotLiveBlocksAreRefusedUntouched) {
  char* block = static_cast<char*>(mem_alloc(16));
  ASSERT_NE(block, nullptr);
  int on_stack = 0;
  int32_t counter = mem_free_bytes();
  std::size_t live = mem_live_blocks();
  struct Case {
    const char* what;
    void* pointer;
  };
  const Case cases[] = {
      {"a stack variable", &on_stack},
      {"the inside of a block", block + 4},
      {"an address nothing owns", reinterpret_cast<void*>(uintptr_t{0x10})},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(mem_free(c.pointer), 0) << c.what;
    EXPECT_EQ(messages, "error: !!!! Bad pointer into memory.\n") << c.what;
    EXPECT_EQ(mem_free_bytes(), counter) << c.what;
    EXPECT_EQ(mem_live_blocks(), live) << c.what;
  }
  EXPECT_EQ(mem_free(block), 1);
  messages.clear();
  EXPECT_EQ(mem_free(block), 0) << "a block freed twice";
  EXPECT_EQ(messages, "error: !!!! Bad pointer into memory.\n");
  EXPECT_EQ(mem_free_bytes(), counter + 18);
}

TEST_F(MemoryTest, FreeingNullChangesNothing) {
  EXPECT_EQ(mem_free(nullptr), 0);
  EXPECT_EQ(messages, "note: >>>> Freeing NULL memory pointer.\n");
  EXPECT_EQ(mem_free_bytes(), 100000);
}

// `count` blocks of size_of(i) bytes, released in a scrambled order: every
// live block is released once, and a block already released, or a pointer
// into a live one, is refused at every stage.
void release_in_any_order(int count, uint16_t (*size_of)(int)) {
  const std::size_t live_before = mem_live_blocks();
  std::vector<char*> blocks;
  int32_t cost = 0;
  for (int i = 0; i < count; ++i) {
    uint16_t size = size_of(i);
    char* block = static_cast<char*>(mem_alloc(size));
    ASSERT_NE(block, nullptr) << "block " << i;
    blocks.push_back(block);
    cost += size + 2 + (size & 1);
  }
  EXPECT_EQ(mem_live_blocks(), live_before + count);
  EXPECT_EQ(mem_free_bytes(), 100000 - cost < 0 ? 0 : 100000 - cost);
  free_counter = 0;
  messages.clear();
  // Every third block in a scrambled order (7 is prime to the count / 3),
  // then the rest from the newest.
  std::vector<bool> released(count, false);
  for (int k = 0; k < count / 3; ++k) {
    int i = 3 * ((k * 7) % (count / 3));
    ASSERT_EQ(mem_free(blocks[i]), 1) << "block " << i;
    released[i] = true;
    if (k % 1000 == 0) {
      EXPECT_EQ(mem_free(blocks[i]), 0) << "block " << i << " released twice";
      EXPECT_EQ(mem_free(blocks[i + 1] + 1), 0) << "inside block " << i + 1;
    }
  }
  EXPECT_EQ(mem_live_blocks(), live_before + count - count / 3);
  for (int i = count - 1; i >= 0; --i) {
    if (!released[i]) {
      ASSERT_EQ(mem_free(blocks[i]), 1) << "block " << i;
    }
  }
  EXPECT_EQ(mem_live_blocks(), live_before);
  EXPECT_EQ(mem_free_bytes(), cost);
  std::string refusals;
  for (int k = 0; k < count / 3; k += 1000) refusals += "error: !!!! Bad pointer into memory.\n";
  refusals += refusals;
  EXPECT_EQ(messages, refusals);
}

// Small blocks, more than three million of them.
TEST_F(MemoryTest, ManyBlocksReleasedInAnyOrder) {
  release_in_any_order(3300000, [](int i) { return static_cast<uint16_t>(1 + (i * 37) % 24); });
}

// The same with no refusal hook, as a load runs: nodes and line bodies by
// the hundred thousand, taken from fresh slots until the estimate runs low
// and then the general way.
TEST_F(MemoryTest, ManyBlocksWithoutARefusalHook) {
  mem_refuse_hook = nullptr;
  release_in_any_order(300000, [](int i) { return static_cast<uint16_t>(i % 2 == 0 ? 20 : 32); });
}

// The slot after the last one handed out is no block, with or without a
// refusal hook, and neither is a freed one.
TEST_F(MemoryTest, SlotsNotHandedOutAreNotBlocks) {
  for (bool hooked : {true, false}) {
    mem_refuse_hook = hooked ? host_runs_dry : nullptr;
    constexpr uint16_t size = 1021;  // no other test keeps a block of it
    char* block = static_cast<char*>(mem_alloc(size));
    ASSERT_NE(block, nullptr) << (hooked ? "hooked" : "no hook");
    messages.clear();
    EXPECT_EQ(mem_free(block + size), 0) << (hooked ? "hooked" : "no hook");
    EXPECT_EQ(mem_free(block), 1) << (hooked ? "hooked" : "no hook");
    EXPECT_EQ(mem_free(block), 0) << (hooked ? "hooked" : "no hook");
    EXPECT_EQ(messages, "error: !!!! Bad pointer into memory.\nerror: !!!! Bad pointer into memory.\n")
        << (hooked ? "hooked" : "no hook");
  }
}

// Blocks from 900 bytes to 5 KB, more than the table of the larger blocks
// first has room for.
TEST_F(MemoryTest, ManyLargerBlocksReleasedInAnyOrder) {
  release_in_any_order(6000, [](int i) { return static_cast<uint16_t>(900 + (i * 37) % 4100); });
}

// Every block is zero-filled, also where a released block of its size lay,
// and aligned as anything of its size must be: to the largest power of two
// that divides the size, up to 16.
TEST_F(MemoryTest, BlocksAreZeroFilledAndAlignedForTheirSize) {
  for (int size = 1; size <= 1100; ++size) {
    auto* first = static_cast<unsigned char*>(mem_alloc(static_cast<uint16_t>(size)));
    ASSERT_NE(first, nullptr) << "size " << size;
    std::memset(first, 0xA5, static_cast<std::size_t>(size));
    ASSERT_EQ(mem_free(first), 1) << "size " << size;
    auto* again = static_cast<unsigned char*>(keep(mem_alloc(static_cast<uint16_t>(size))));
    ASSERT_NE(again, nullptr) << "size " << size;
    const uintptr_t alignment = std::min<uintptr_t>(16, static_cast<uintptr_t>(size & -size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % alignment, 0u) << "size " << size;
    int nonzero = 0;
    for (int i = 0; i < size; ++i) nonzero += again[i] != 0;
    EXPECT_EQ(nonzero, 0) << "size " << size;
  }
}

TEST_F(MemoryTest, ExhaustedHeapWithoutRecovery) {
  host_allocations_left = 0;
  EXPECT_EQ(mem_alloc(40), nullptr);
  EXPECT_EQ(messages, "error: !!!! Out of memory.\nfatal: !!!! Memory cannot be recovered.\n");
  EXPECT_EQ(recover_requests, std::vector<int>{40 + 1024});
  EXPECT_EQ(mem_free_bytes(), 100000);
  recover_requests.clear();
  EXPECT_EQ(mem_alloc(65000), nullptr);
  EXPECT_EQ(recover_requests, std::vector<int>{65535}) << "held at the 16-bit limit";
}

TEST_F(MemoryTest, ExhaustedHeapRecoveredOnce) {
  host_allocations_left = 0;
  recoveries_granted = 1;
  void* block = keep(mem_alloc(40));
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(messages, "error: !!!! Out of memory.\n");
  EXPECT_EQ(mem_free_bytes(), 100000 - 42);
}

TEST_F(MemoryTest, RecoveryThatFreesTooLittleGivesNullQuietly) {
  host_allocations_left = 0;
  recoveries_granted = 1;
  mem_recover_hook = [](uint16_t) { return 1; };  // claims to have freed memory, did not
  EXPECT_EQ(mem_alloc(40), nullptr);
  EXPECT_EQ(messages, "error: !!!! Out of memory.\n");
}

TEST_F(MemoryTest, StringCopiesAreBlocksOfTheirOwn) {
  const char* text = "gklasr.prn";
  char* copy = static_cast<char*>(keep(mem_copy_string(text)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  EXPECT_EQ(mem_free_bytes(), 100000 - 14) << "11 bytes, a header and alignment";
  for (const char* nothing : {"", static_cast<const char*>(nullptr)}) {
    char* empty = static_cast<char*>(keep(mem_copy_string(nothing)));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
  }
  EXPECT_EQ(messages, "");

  // 65534 characters and the terminator are the largest request; one more
  // is refused as an exhausted heap is, without asking for recovery.
  std::string longest(65534, 'x');
  char* fits = static_cast<char*>(keep(mem_copy_string(longest.c_str())));
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(std::strlen(fits), 65534u);
  std::string too_long(65535, 'x');
  int32_t before = mem_free_bytes();
  EXPECT_EQ(mem_copy_string(too_long.c_str()), nullptr);
  EXPECT_EQ(messages, "error: !!!! Out of memory.\n");
  EXPECT_TRUE(recover_requests.empty());
  EXPECT_EQ(mem_free_bytes(), before);
}

TEST_F(MemoryTest, InitTakesTheEstimateAndReportsIt) {
  struct Case {
    const char* setting;
    int result;
    int32_t counter;
    const char* note;
  };
  const Case cases[] = {
      {"64K", 1, 65536, "note: >>>> Available memory is 64K bytes.\n"},
      {"100000", 1, 100000, "note: >>>> Available memory is 97K bytes.\n"},
      {"3000M", 1, INT32_MAX, "note: >>>> Available memory is 2097151K bytes.\n"},
      {"0", 0, 0, "note: >>>> Available memory is 0K bytes.\n"},
  };
  for (const Case& c : cases) {
    setenv("VNTDOT_MEMORY", c.setting, 1);
    messages.clear();
    EXPECT_EQ(mem_init(), c.result) << "VNTDOT_MEMORY=" << c.setting;
    EXPECT_EQ(mem_free_bytes(), c.counter) << "VNTDOT_MEMORY=" << c.setting;
    EXPECT_EQ(messages, c.note) << "VNTDOT_MEMORY=" << c.setting;
  }
  unsetenv("VNTDOT_MEMORY");
}

}  // namespace
