// The entity lists, the constructors and destructors, symbol counting and
// lookup, and the extents.
#include <cmath>
#include <cstring>

#include "tests/drawing/drawing_test_support.h"

namespace {

class DatabaseTest : public DrawingTest {};

LineData line_of(float x1, float y1, float x2, float y2) {
  LineData line;
  line.x1 = x1;
  line.y1 = y1;
  line.x2 = x2;
  line.y2 = y2;
  return line;
}

// A symbol named `name` holding one line, linked into the symbol list.
EntityNode* add_symbol(const char* name, EntityNode* entities = nullptr) {
  SymbolData symbol;
  symbol.name = const_cast<char*>(name);
  if (entities == nullptr) {
    LineData line = line_of(0, 0, 1, 1);
    EXPECT_EQ(ent_new_line(&entities, &line), 1);
  }
  symbol.entities = entities;
  symbol.box = Box{0, 0, 1, 1};
  EXPECT_EQ(ent_new_symbol(&cell.symbols, &symbol), 1);
  return cell.symbols;
}

int add_instance(EntityNode** list, EntityNode* symbol) {
  GroupData group;
  group.header.style = GROUP_SYMBOL;
  group.placement = Placement{0, 0, 1, 1, 0, 0};
  group.name = static_cast<SymbolData*>(symbol->data)->name;
  group.target = symbol;
  return ent_new_group(list, &group);
}

int use_count(EntityNode* symbol) { return static_cast<SymbolData*>(symbol->data)->use_count; }

TEST_F(DatabaseTest, LinkingKeepsTheOrderOfAdditionBothWays) {
  EntityNode n1, n2, n3;
  EntityNode* head = nullptr;
  ent_link(&head, &n1);
  ent_link(&head, &n2);
  ent_link(&head, &n3);
  EXPECT_EQ(head, &n3);
  EXPECT_EQ(head->next, &n1);
  EXPECT_EQ(n1.next, &n2);
  EXPECT_EQ(n2.next, &n3);
  EXPECT_EQ(n3.prev, &n2);
  EXPECT_EQ(n2.prev, &n1);
  EXPECT_EQ(n1.prev, &n3);

  ent_unlink(&head, &n3);
  EXPECT_EQ(head, &n2) << "unlinking the head makes the next older node the head";
  EXPECT_EQ(n2.next, &n1);
  EXPECT_EQ(n1.prev, &n2);
  ent_unlink(&head, &n1);
  ent_unlink(&head, &n2);
  EXPECT_EQ(head, nullptr) << "unlinking the only node empties the list";
  ent_unlink(&head, &n2);  // an empty list is left alone
  EXPECT_EQ(head, nullptr);
}

TEST_F(DatabaseTest, ZeroLengthLineIsSkippedWithOneWarning) {
  LineData same = line_of(2, 3, 2, 3);
  EXPECT_EQ(ent_new_line(&cell.visible, &same), 1);
  EXPECT_EQ(cell.visible, nullptr);
  EXPECT_EQ(captured_messages, std::vector<std::string>{"I:>>>> Ignoring zero length line."});

  LineData close = line_of(2, 3, 2, 3.0001f);
  EXPECT_EQ(ent_new_line(&cell.visible, &close), 1);
  ASSERT_NE(cell.visible, nullptr);
  EXPECT_EQ(cell.visible->type, ENT_LINE | ENT_DRAWN);
  EXPECT_NE(cell.visible->data, &close) << "the constructor keeps its own copy";
}

TEST_F(DatabaseTest, ConstructorsCopyWhatTheyOwn) {
  char text[] = "LXhello";
  TextData t;
  t.text = text;
  t.length = 5;
  ASSERT_EQ(ent_new_text(&cell.visible, &t), 1);
  Point points[3] = {{0, 0}, {1, 0}, {1, 1}};
  CurveData c;
  c.count = 3;
  c.points = points;
  ASSERT_EQ(ent_new_curve(&cell.visible, &c), 1);
  text[2] = 'J';
  points[1].x = 9;
  auto nodes = nodes_of(cell.visible);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_STREQ(body_of<TextData>(nodes[0])->text, "LXhello");
  EXPECT_EQ(body_of<CurveData>(nodes[1])->points[1].x, 1.0f);
  ent_free_list(&cell.visible);
  EXPECT_EQ(free_counter, counter_at_start) << "everything owned was freed";
}

TEST_F(DatabaseTest, LastInstanceFreesItsSymbol) {
  EntityNode* s = add_symbol("S");
  ASSERT_EQ(add_instance(&cell.visible, s), 1);
  ASSERT_EQ(add_instance(&cell.visible, s), 1);
  EXPECT_EQ(use_count(s), 2);
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, s);
  EXPECT_EQ(use_count(s), 1);
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, nullptr) << "the last release deletes the symbol";
  EXPECT_EQ(free_counter, counter_at_start);
}

TEST_F(DatabaseTest, SymbolPlacedMoreThan32767TimesStaysUntilTheLastRelease) {
  EntityNode* s = add_symbol("S");
  const int instances = 40000;
  for (int i = 0; i < instances; ++i) ASSERT_EQ(add_instance(&cell.visible, s), 1);
  EXPECT_EQ(use_count(s), instances);
  for (int i = 1; i < instances; ++i) ent_delete(&cell.visible, cell.visible);
  ASSERT_EQ(cell.symbols, s) << "still used by one instance";
  EXPECT_EQ(use_count(s), 1);
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, nullptr);
  EXPECT_EQ(free_counter, counter_at_start);
}

TEST_F(DatabaseTest, NestedSymbolsAreCountedAndFreedInEitherOrder) {
  for (int order = 0; order < 2; ++order) {
    EntityNode* e = add_symbol("E");
    EntityNode* inside = nullptr;
    ASSERT_EQ(add_instance(&inside, e), 1);
    EntityNode* s = add_symbol("S", inside);
    EXPECT_EQ(use_count(e), 1) << "the instance inside S counts once";
    ASSERT_EQ(add_instance(&cell.visible, s), 1);
    EXPECT_EQ(use_count(s), 1);
    EXPECT_EQ(use_count(e), 1);
    ASSERT_EQ(add_instance(&cell.visible, s), 1);
    EXPECT_EQ(use_count(s), 2);
    EXPECT_EQ(use_count(e), 2);
    EntityNode* first = order == 0 ? cell.visible : cell.visible->prev;
    ent_delete(&cell.visible, first);
    EXPECT_EQ(use_count(s), 1) << "order " << order;
    EXPECT_EQ(use_count(e), 1) << "order " << order;
    ent_delete(&cell.visible, cell.visible);
    EXPECT_EQ(cell.symbols, nullptr) << "S and then E are freed, order " << order;
    EXPECT_EQ(free_counter, counter_at_start) << "order " << order;
  }
}

TEST_F(DatabaseTest, SymbolsSharedAtEveryLevelAreCountedOncePerPath) {
  // S1 holds two instances of S0, S2 two of S1, and two instances of S2 are
  // placed: S0 is reached along eight paths.
  EntityNode* s0 = add_symbol("S0");
  EntityNode* in_s1 = nullptr;
  ASSERT_EQ(add_instance(&in_s1, s0), 1);
  ASSERT_EQ(add_instance(&in_s1, s0), 1);
  EntityNode* s1 = add_symbol("S1", in_s1);
  EntityNode* in_s2 = nullptr;
  ASSERT_EQ(add_instance(&in_s2, s1), 1);
  ASSERT_EQ(add_instance(&in_s2, s1), 1);
  EntityNode* s2 = add_symbol("S2", in_s2);
  const struct {
    const char* step;
    int s2, s1, s0;
  } expected[] = {{"symbols built", 0, 2, 4},
                  {"first instance", 1, 2, 4},
                  {"second instance", 2, 4, 8},
                  {"one instance deleted", 1, 2, 4}};
  auto check = [&](int i) {
    EXPECT_EQ(use_count(s2), expected[i].s2) << expected[i].step;
    EXPECT_EQ(use_count(s1), expected[i].s1) << expected[i].step;
    EXPECT_EQ(use_count(s0), expected[i].s0) << expected[i].step;
  };
  check(0);
  ASSERT_EQ(add_instance(&cell.visible, s2), 1);
  check(1);
  ASSERT_EQ(add_instance(&cell.visible, s2), 1);
  check(2);
  ent_delete(&cell.visible, cell.visible);
  check(3);
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, nullptr) << "the last instance frees S2, S1 and S0";
  EXPECT_EQ(free_counter, counter_at_start);
}

TEST_F(DatabaseTest, FailedInstanceLeavesTheCountsAlone) {
  EntityNode* s = add_symbol("S");
  GroupData group;
  group.header.style = GROUP_SYMBOL;
  group.name = nullptr;
  group.target = nullptr;
  EXPECT_EQ(ent_new_group(&cell.visible, &group), 0) << "an instance needs its symbol";
  EXPECT_EQ(use_count(s), 0);
  EXPECT_EQ(cell.visible, nullptr);
}

TEST_F(DatabaseTest, SymbolLookupFindsTheNewestExactName) {
  EntityNode* older = add_symbol("Bolt");
  EntityNode* newer = add_symbol("Bolt");
  add_symbol("nut");
  EntityNode* found = nullptr;
  EXPECT_EQ(sym_find(&cell.symbols, "Bolt", &found), 1);
  EXPECT_EQ(found, newer);
  EXPECT_NE(found, older);
  EntityNode* untouched = older;
  EXPECT_EQ(sym_find(&cell.symbols, "bolt", &untouched), 0) << "names are case-sensitive";
  EXPECT_EQ(untouched, older);
  EntityNode* empty = nullptr;
  EXPECT_EQ(sym_find(&empty, "Bolt", &untouched), 0);
}

TEST_F(DatabaseTest, ArcExtentsTakeTheQuadrantPointsInsideTheSweep) {
  struct Case {
    float start, sweep;
    bool has_top;  // (0, 1)
  } cases[] = {{0.1f, 1.4f, false}, {1.5f, 0.2f, true}, {1.7f, -0.2f, true}};
  for (const Case& c : cases) {
    ArcData arc;
    arc.radius = 1;
    arc.start = c.start;
    arc.sweep = c.sweep;
    EntityNode node;
    node.type = ENT_ARC;
    node.data = &arc;
    Box box;
    ent_extents(&node, &box);
    double end = c.start + c.sweep;
    float expected_ymax = c.has_top ? 1.0f
                                    : static_cast<float>(std::fmax(std::sin(c.start), std::sin(end)));
    EXPECT_FLOAT_EQ(box.ymax, expected_ymax) << "start " << c.start << " sweep " << c.sweep;
    EXPECT_FLOAT_EQ(box.xmin, static_cast<float>(std::fmin(std::cos(c.start), std::cos(end))))
        << "start " << c.start << " sweep " << c.sweep;
  }
}

TEST_F(DatabaseTest, ExtentsOfEachKindOfEntity) {
  Box empty;
  list_extents(nullptr, &empty);
  EXPECT_EQ(empty.xmin, 1e38f) << "an empty list adds nothing";
  EXPECT_EQ(empty.ymax, -1e38f);

  // A symbol with the box (0, 0)-(1, 1) placed at (10, 20) twice as large,
  // a plain group with a line, and a curve.
  EntityNode* s = add_symbol("S");
  GroupData instance;
  instance.header.style = GROUP_SYMBOL;
  instance.placement = Placement{10, 20, 2, 2, 0, 0};
  instance.name = const_cast<char*>("S");
  instance.target = s;
  ASSERT_EQ(ent_new_group(&cell.visible, &instance), 1);
  GroupData plain;
  LineData line = line_of(-5, 1, -4, 2);
  ASSERT_EQ(ent_new_line(&plain.target, &line), 1);
  plain.name = const_cast<char*>("G");
  ASSERT_EQ(ent_new_group(&cell.visible, &plain), 1);
  Point points[2] = {{3, -7}, {4, 30}};
  CurveData curve;
  curve.count = 2;
  curve.points = points;
  ASSERT_EQ(ent_new_curve(&cell.visible, &curve), 1);

  Box box;
  list_extents(cell.visible, &box);
  EXPECT_EQ(box.xmin, -5.0f);
  EXPECT_EQ(box.ymin, -7.0f);
  EXPECT_EQ(box.xmax, 12.0f);
  EXPECT_EQ(box.ymax, 30.0f);
  EXPECT_EQ(matrix_stack, nullptr) << "every push was popped";
}

TEST_F(DatabaseTest, NameListsReplaceAPresentKeyAndAppendANewOne) {
  auto copy = [](const char* text) {
    char* block = static_cast<char*>(mem_alloc(static_cast<uint16_t>(std::strlen(text) + 1)));
    std::strcpy(block, text);
    return block;
  };
  name_list_insert(&layer_names, 7, copy("walls"));
  name_list_insert(&layer_names, 3, copy("doors"));
  name_list_insert(&layer_names, 7, copy("WALLS"));
  ASSERT_NE(layer_names, nullptr);
  EXPECT_EQ(layer_names->key, 7);
  EXPECT_STREQ(layer_names->text, "WALLS");
  ASSERT_NE(layer_names->next, nullptr);
  EXPECT_EQ(layer_names->next->key, 3);
  EXPECT_EQ(layer_names->next->next, nullptr);
  name_list_free(&layer_names);
  EXPECT_EQ(free_counter, counter_at_start);
}

}  // namespace
