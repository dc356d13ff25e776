// The entity lists, the constructors and destructors, symbol counting and
// lookup, and the extents.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/drawing/drawing_test_support.h"

namespace {

// Exercises the entity lists behind a drawing: linking, copying constructors, deletion, counting
// of symbol uses, lookup by name and extents. Tests of symbols build them with add_symbol, place
// them with add_instance, then delete nodes and compare the use counts with expected numbers.
// Nests are built from the innermost symbol outward, because an instance needs its target to
// exist. Comparing free_counter with counter_at_start shows whether all memory was given back, so
// it is read only after the lists have been emptied. For random nests a small counting model goes
// through the same steps beside the real lists.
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
  // The symbol takes over the list it is given: callers do not free it, and deleting the symbol
  // releases the contents too.
  symbol.entities = entities;
  symbol.box = Box{0, 0, 1, 1};
  EXPECT_EQ(ent_new_symbol(&cell.symbols, &symbol), 1);
  // Linking makes the new node the head, so the list head is the symbol just added.
  return cell.symbols;
}

int add_instance(EntityNode** list, EntityNode* symbol) {
  GroupData group;
  group.header.style = GROUP_SYMBOL;
  // Position (0, 0) and scale 1 in both directions leave the symbol's coordinates as they are.
  group.placement = Placement{0, 0, 1, 1, 0, 0};
  // The name is taken from the target itself, so the instance cannot name one symbol and point to
  // another.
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
  // The list is a ring whose head is the newest node. head->next is therefore the oldest, and
  // following next from there gives the order of addition, while prev from the head runs from
  // newest to oldest.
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
  // The result is 1 although nothing is linked, so success from ent_new_line does not prove that a
  // node was added.
  EXPECT_EQ(ent_new_line(&cell.visible, &same), 1);
  EXPECT_EQ(cell.visible, nullptr);
  EXPECT_EQ(captured_messages, std::vector<std::string>{"I:>>>> Ignoring zero length line."});

  // A difference of 0.0001 in one coordinate is enough for the line to be kept; only the
  // coinciding end points above are skipped.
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
  // The length covers "hello" only, while the string holds 7 characters. The copy has to include
  // the two leading ones as well, as the comparison below shows.
  t.length = 5;
  ASSERT_EQ(ent_new_text(&cell.visible, &t), 1);
  Point points[3] = {{0, 0}, {1, 0}, {1, 1}};
  CurveData c;
  c.count = 3;
  c.points = points;
  ASSERT_EQ(ent_new_curve(&cell.visible, &c), 1);
  // Changing the caller's buffers after construction tells a real copy from a kept pointer; with a
  // shared buffer the text would now read "LXJello".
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
  // cell.visible is read again for each deletion, because deleting the head moves it to the next
  // older node.
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, s);
  EXPECT_EQ(use_count(s), 1);
  ent_delete(&cell.visible, cell.visible);
  EXPECT_EQ(cell.symbols, nullptr) << "the last release deletes the symbol";
  EXPECT_EQ(free_counter, counter_at_start);
}

TEST_F(DatabaseTest, SymbolPlacedMoreThan32767TimesStaysUntilTheLastRelease) {
  EntityNode* s = add_symbol("S");
  // More than a signed 16-bit count can hold: 40000 would wrap to 40000 - 65536 = -25536, and the
  // symbol could no longer be released at the right moment.
  const int instances = 40000;
  for (int i = 0; i < instances; ++i) ASSERT_EQ(add_instance(&cell.visible, s), 1);
  EXPECT_EQ(use_count(s), instances);
  // Starting at 1 gives 39999 deletions, which leaves exactly one instance in place.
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
    // A first placement raises only S, because the instance of E inside was counted when S was
    // built. Once S is in use, a further placement also raises what it holds, so the second one
    // takes both S and E from 1 to 2.
    EXPECT_EQ(use_count(s), 1);
    EXPECT_EQ(use_count(e), 1);
    ASSERT_EQ(add_instance(&cell.visible, s), 1);
    EXPECT_EQ(use_count(s), 2);
    EXPECT_EQ(use_count(e), 2);
    // Order 0 deletes the newer instance first, order 1 the older one; the counts must not depend
    // on which goes.
    EntityNode* first = order == 0 ? cell.visible : cell.visible->prev;
    ent_delete(&cell.visible, first);
    EXPECT_EQ(use_count(s), 1) << "order " << order;
    EXPECT_EQ(use_count(e), 1) << "order " << order;
    // S is at 1, so this release deletes it together with its contents, and that in turn releases
    // the last use of E.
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
  // Building S1 brings S0 to 2. The first S1 inside S2 raises only S1; the second finds S1 in use
  // and also raises S0 twice, giving S1 = 2 and S0 = 4. The first placed S2 raises S2 alone, and
  // the second goes down every path: S1 gains 2 and S0 gains 4, which makes 2, 4, 8.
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
  // Starting from a known node makes a write on failure visible: sym_find must set its result only
  // when it returns 1.
  EntityNode* untouched = older;
  EXPECT_EQ(sym_find(&cell.symbols, "bolt", &untouched), 0) << "names are case-sensitive";
  EXPECT_EQ(untouched, older);
  EntityNode* empty = nullptr;
  EXPECT_EQ(sym_find(&empty, "Bolt", &untouched), 0);
}

TEST_F(DatabaseTest, ArcExtentsTakeTheQuadrantPointsInsideTheSweep) {
  struct Case {
    // Angles are in radians, and the top of the circle lies at pi / 2, about 1.571. The sweep from
    // 0.1 to 1.5 stops short of it, 1.5 to 1.7 crosses it, and 1.7 back to 1.5 crosses it with a
    // negative sweep.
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
    // With a negative sweep the end angle is below the start, so the expected values take the
    // larger or smaller of both ends instead of assuming an order.
    double end = c.start + c.sweep;
    float expected_ymax = c.has_top ? 1.0f
                                    : static_cast<float>(std::fmax(std::sin(c.start), std::sin(end)));
    EXPECT_FLOAT_EQ(box.ymax, expected_ymax) << "start " << c.start << " sweep " << c.sweep;
    // None of the sweeps reaches pi, so the leftmost point is always one of the two ends.
    EXPECT_FLOAT_EQ(box.xmin, static_cast<float>(std::fmin(std::cos(c.start), std::cos(end))))
        << "start " << c.start << " sweep " << c.sweep;
  }
}

TEST_F(DatabaseTest, ExtentsOfEachKindOfEntity) {
  Box empty;
  // The box starts inverted, with huge minimum and hugely negative maximum values, so that the
  // first real entity replaces every side.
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
  // The instance covers x 10 to 12 and y 20 to 22, the line in the group x -5 to -4 and y 1 to 2,
  // the curve x 3 to 4 and y -7 to 30. The left side thus comes from the line, the right side from
  // the instance, and bottom and top from the curve.
  EXPECT_EQ(box.xmin, -5.0f);
  EXPECT_EQ(box.ymin, -7.0f);
  EXPECT_EQ(box.xmax, 12.0f);
  EXPECT_EQ(box.ymax, 30.0f);
  EXPECT_EQ(matrix_stack, nullptr) << "every push was popped";
}

TEST_F(DatabaseTest, NameListsReplaceAPresentKeyAndAppendANewOne) {
  // The list takes over the text and frees it later, so each string needs a block of its own from
  // mem_alloc; a literal must not be passed.
  auto copy = [](const char* text) {
    char* block = static_cast<char*>(mem_alloc(static_cast<uint16_t>(std::strlen(text) + 1)));
    std::strcpy(block, text);
    return block;
  };
  name_list_insert(&layer_names, 7, copy("walls"));
  name_list_insert(&layer_names, 3, copy("doors"));
  name_list_insert(&layer_names, 7, copy("WALLS"));
  ASSERT_NE(layer_names, nullptr);
  // A replaced entry keeps its place: key 7 stays ahead of key 3 although it was set last.
  EXPECT_EQ(layer_names->key, 7);
  EXPECT_STREQ(layer_names->text, "WALLS");
  ASSERT_NE(layer_names->next, nullptr);
  EXPECT_EQ(layer_names->next->key, 3);
  EXPECT_EQ(layer_names->next->next, nullptr);
  // The counter returns to its start only if the replaced "walls" was freed too, not just the
  // texts still in the list.
  name_list_free(&layer_names);
  EXPECT_EQ(free_counter, counter_at_start);
}

}  // namespace

namespace {

// Counting by the rule itself, one call at a time, on a model of the
// symbols: what every symbol's count must be after each step.
struct CountModel {
  std::vector<std::vector<int>> holds;  // per symbol: targets of its instances, list order
  std::vector<int> count;
  std::vector<bool> freed;

  // The members are visited before the count of s changes, and only if s is already in use; a
  // count of 0 stops the descent. A nonzero raise adds one along each path, zero takes one away.
  // If s holds t twice and both were counted when s was built, the first use of s leaves t at 2
  // and the second makes it 4.
  void refer(int s, int raise) {
    if (count[s] > 0) {
      for (int t : holds[s]) refer(t, raise);
    }
    count[s] += raise ? 1 : -1;
  }
  // A released instance of s, as group_release does it; members go newest first.
  void release(int s) {
    // While other uses remain, one is taken off along every path. At the last use the members are
    // released one by one instead, since the symbol itself goes.
    if (count[s] > 1) {
      refer(s, 0);
      return;
    }
    for (auto t = holds[s].rbegin(); t != holds[s].rend(); ++t) release(*t);
    // The count is not lowered for a freed symbol, so this flag has to be tested before the count
    // is read.
    freed[s] = true;
  }
};

}  // namespace

// Random nests of symbols, placed and released in a random order: every
// count stays what calling the rule one instance at a time gives, and
// symbols go when their last instance does.
TEST_F(DatabaseTest, CountsAgreeWithTheRuleCalledInstanceByInstance) {
  // A fixed seed lets a failing round be repeated, and the trace text below names the round.
  uint32_t seed = 20261222u;
  std::mt19937 random(seed);
  // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1, which is why
  // symbol 0 asks for no members.
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
    reset_drawing();
    CountModel model;
    std::vector<EntityNode*> symbols;
    const int symbol_count = 2 + pick(6);
    for (int s = 0; s < symbol_count; ++s) {
      EntityNode* inside = nullptr;
      std::vector<int> holds;
      // Up to four instances of earlier symbols, often the same one twice.
      for (int k = s == 0 ? 0 : pick(5); k > 0; --k) {
        // Only earlier symbols are picked, so no nest can contain itself and the recursion in the
        // model ends.
        int t = pick(s);
        ASSERT_EQ(add_instance(&inside, symbols[static_cast<std::size_t>(t)]), 1);
        holds.push_back(t);
      }
      model.holds.push_back(holds);
      model.count.push_back(0);
      model.freed.push_back(false);
      // add_instance has already raised the real counts while the contents were built; the model
      // catches up here, before s itself is placed.
      for (int t : holds) model.refer(t, 1);
      symbols.push_back(add_symbol(("S" + std::to_string(s)).c_str(), inside));
    }
    // Place instances of random symbols, then release them in a random order.
    std::vector<std::pair<EntityNode*, int>> placed;
    for (int k = 0; k < 6; ++k) {
      int s = pick(symbol_count);
      if (model.freed[static_cast<std::size_t>(s)]) continue;
      ASSERT_EQ(add_instance(&cell.visible, symbols[static_cast<std::size_t>(s)]), 1);
      // The new instance is the head of the list. Its pointer stays usable while other instances
      // are deleted, so the releases can come in random order.
      placed.emplace_back(cell.visible, s);
      model.refer(s, 1);
    }
    auto check = [&](const char* step) {
      std::size_t kept = 0;
      for (int s = 0; s < symbol_count; ++s) {
        // The pointer of a freed symbol no longer refers to a live node, so it is skipped before
        // use_count reads through it.
        if (model.freed[static_cast<std::size_t>(s)]) continue;
        ++kept;
        EXPECT_EQ(use_count(symbols[static_cast<std::size_t>(s)]), model.count[static_cast<std::size_t>(s)])
            << "S" << s << " " << step;
      }
      // The length of the list shows both mistakes the counts cannot: a symbol that stayed too
      // long and one that went too early.
      EXPECT_EQ(nodes_of(cell.symbols).size(), kept) << step;
    };
    check("after placing");
    while (!placed.empty()) {
      std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(placed.size())));
      ent_delete(&cell.visible, placed[i].first);
      model.release(placed[i].second);
      placed.erase(placed.begin() + static_cast<std::ptrdiff_t>(i));
      check("after a release");
    }
  }
  // Symbols that were never placed have no release to free them, so the drawing is reset before
  // the memory balance is checked.
  reset_drawing();
  EXPECT_EQ(free_counter, counter_at_start);
}

// Deleting symbols of one name in any order: the newest that is left wins.
TEST_F(DatabaseTest, SymbolLookupFallsBackToTheNewestLeft) {
  const struct {
    const char* what;
    // The order within the list matters: each entry is deleted in turn, so {2, 1} and {1, 2} reach
    // the same end through different intermediate states.
    std::vector<int> deleted;  // of the three Bolts, 0 the oldest
    int found;                 // -1: none left
  } cases[] = {
      {"the newest goes", {2}, 1},
      {"the middle goes", {1}, 2},
      {"the oldest goes", {0}, 2},
      {"the newest two go", {2, 1}, 0},
      {"the middle, then the newest", {1, 2}, 0},
      {"all go", {0, 2, 1}, -1},
  };
  for (const auto& c : cases) {
    reset_drawing();
    EntityNode* bolts[3];
    bolts[0] = add_symbol("Bolt");
    EntityNode* nut = add_symbol("nut");
    bolts[1] = add_symbol("Bolt");
    bolts[2] = add_symbol("Bolt");
    // These symbols have no instances, so they are deleted straight from the symbol list.
    for (int d : c.deleted) ent_delete(&cell.symbols, bolts[d]);
    EntityNode* found = nullptr;
    EXPECT_EQ(sym_find(&cell.symbols, "Bolt", &found), c.found >= 0 ? 1 : 0) << c.what;
    if (c.found >= 0) {
      EXPECT_EQ(found, bolts[c.found]) << c.what;
    }
    // Removing entries of one name must leave the lookup of another intact, even for a symbol
    // added between them.
    EXPECT_EQ(sym_find(&cell.symbols, "nut", &found), 1) << c.what;
    EXPECT_EQ(found, nut) << c.what;
    // A new symbol of the name is the newest again.
    EntityNode* later = add_symbol("Bolt");
    EXPECT_EQ(sym_find(&cell.symbols, "Bolt", &found), 1) << c.what;
    EXPECT_EQ(found, later) << c.what;
  }
}
