// The reader when the memory manager refuses a block: the note, the points
// or the entity's own copy is lost, the list ends, and nothing leaks.
#include "tests/drawing/drawing_test_support.h"

namespace {

// The memory manager's refusal hook: a request of exactly `refused_size`
// bytes finds the host without memory, every other one goes through.
uint16_t refused_size = 0;
int refuse_one_size(uint16_t size) { return refused_size != 0 && size == refused_size; }

class LowMemoryTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    mem_refuse_hook = refuse_one_size;
  }
  void TearDown() override {
    refused_size = 0;
    mem_refuse_hook = nullptr;
    DrawingTest::TearDown();
  }
};

// Sections 1 to 11 of an empty version-300 drawing and an empty symbol
// list, ready for the visible list.
DrawingBytes prelude() {
  DrawingBytes out;
  DrawingSource source;
  write_drawing(&out, &source);
  out.bytes.resize(out.bytes.size() - 6);  // the end marks of the last three lists
  return out;
}

TEST_F(LowMemoryTest, RefusedBlocksEndTheListAndLeakNothing) {
  const std::string list_failed = "!!!! Fatal error reading visible list.";
  // The memory manager reports the refusal first (no recovery hook is
  // installed, so it gives up at once).
  const std::string out_of_memory = "!!!! Out of memory.";
  const struct {
    const char* what;
    uint16_t refused;
    void (*record)(DrawingBytes*);
    std::size_t entities;
    std::vector<std::string> errors;
  } cases[] = {
      {"note of a group", 1000,
       [](DrawingBytes* out) {
         put_i16(out, ENT_GROUP);
         put_zeros(out, 28);
         put_string(out, "G");
         put_i16(out, 999);
         put_zeros(out, 999);
         put_i16(out, 0);  // its empty member list
       },
       1, {out_of_memory, "!!!! No room for symbol note...ignoring it.", list_failed}},
      {"points of a curve", 13 * sizeof(Point),
       [](DrawingBytes* out) {
         put_i16(out, ENT_CURVE);
         put_zeros(out, 8);
         put_u16(out, 0);
         put_i16(out, 13);
         put_zeros(out, 4 + 13 * sizeof(Point));
       },
       0, {out_of_memory, "!!!! Not enough memory for polygon coords...ignoring them.", list_failed}},
      {"copy of a text", 300,
       [](DrawingBytes* out) {
         put_i16(out, ENT_TEXT);
         put_zeros(out, 28);
         put_i16(out, 299);
         put_string(out, ("L " + std::string(297, 't')).c_str());
       },
       0, {out_of_memory, list_failed}},
  };
  for (const auto& c : cases) {
    reset_drawing();
    captured_messages.clear();
    DrawingBytes out = prelude();
    c.record(&out);
    put_i16(&out, ENT_LINE);  // not read: the list has ended
    put_zeros(&out, 4);
    put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
    for (int i = 0; i < 3; ++i) put_i16(&out, 0);
    refused_size = c.refused;
    EXPECT_EQ(load_bytes(out), 0) << c.what;
    refused_size = 0;
    EXPECT_EQ(captured_errors(), c.errors) << c.what << "\n" << all_captured();
    auto visible = nodes_of(cell.visible);
    ASSERT_EQ(visible.size(), c.entities) << c.what;
    if (c.entities == 1) {
      EXPECT_EQ(body_of<GroupData>(visible[0])->note, nullptr) << "the group stays without its note";
    }
    reset_drawing();
    EXPECT_EQ(free_counter, counter_at_start) << c.what;
  }
}

// A symbol whose list uses two other symbols needs a 48-byte block for
// those uses (no other block of this drawing has that size). Refused, the
// symbol is not created and its list ends; the two it used go with the
// instances in its list, their only ones, and nothing leaks.
TEST_F(LowMemoryTest, SymbolWithoutRoomForItsUsesIsNotCreated) {
  static_assert(sizeof(SymbolUses) + 2 * sizeof(SymbolUse) == 48);
  EntityNode* used[2] = {};
  const char* names[2] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    EntityNode* list = nullptr;
    LineData line;
    line.x2 = 1;
    ASSERT_EQ(ent_new_line(&list, &line), 1);
    SymbolData symbol;
    symbol.name = const_cast<char*>(names[i]);
    symbol.entities = list;
    ASSERT_EQ(ent_new_symbol(&cell.symbols, &symbol), 1);
    used[i] = cell.symbols;
  }
  EntityNode* holding = nullptr;
  for (EntityNode* target : used) {
    GroupData instance;
    instance.header.style = GROUP_SYMBOL;
    instance.name = static_cast<SymbolData*>(target->data)->name;
    instance.target = target;
    ASSERT_EQ(ent_new_group(&holding, &instance), 1);
  }
  SymbolData holder;
  holder.name = const_cast<char*>("C");
  holder.entities = holding;
  ASSERT_EQ(ent_new_symbol(&cell.symbols, &holder), 1);
  DrawingBytes out;
  DrawingSource source = source_from_database();
  write_drawing(&out, &source);
  reset_drawing();
  captured_messages.clear();

  refused_size = 48;
  EXPECT_EQ(load_bytes(out), 0);
  refused_size = 0;
  EXPECT_EQ(captured_errors(),
            (std::vector<std::string>{"!!!! Out of memory.", "!!!! Fatal error reading symbol list."}))
      << all_captured();
  EXPECT_EQ(cell.symbols, nullptr);
  reset_drawing();
  EXPECT_EQ(free_counter, counter_at_start);
}

}  // namespace
