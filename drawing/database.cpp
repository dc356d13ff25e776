// database.cpp: the drawing root and records, the entity lists, the
// constructors and destructors, symbol reference counting and lookup.
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "drawing/blocks.h"
#include "drawing/drawing.h"

namespace {

template <typename Body>
Body* copy_body(const Body* body) {
  Body* copy = static_cast<Body*>(block_alloc(sizeof(Body)));
  if (copy != nullptr) *copy = *body;
  return copy;
}

// Gives a copied group or symbol body its own name and note (the note only
// when the template has one) and links it; on any failure frees what it
// made, the body included.
template <typename Body>
int add_named_body(EntityNode** head, uint16_t type, Body* copy, const Body* from) {
  copy->note = nullptr;
  copy->name = mem_copy_string(from->name);
  if (copy->name != nullptr && from->note != nullptr) copy->note = mem_copy_string(from->note);
  if (copy->name == nullptr || (from->note != nullptr && copy->note == nullptr) ||
      !ent_add(head, type, copy)) {
    block_release(copy->note);
    block_release(copy->name);
    block_release(copy);
    return 0;
  }
  return 1;
}

// Links a copied body; frees it when the node cannot be made.
template <typename Body>
int add_body(EntityNode** head, uint16_t type, Body* body) {
  if (body == nullptr) return 0;
  if (ent_add(head, type, body)) return 1;
  block_release(body);
  return 0;
}

// ---------------------------------------------------------------------------
// The name index of the root's symbol list
// ---------------------------------------------------------------------------

// The newest symbol of each name in cell.symbols, keyed by that symbol's
// own name; older symbols of a name hang from it by older_namesake, newest
// first. When the index cannot grow it is given up, and lookups search
// the list, until the list is empty again.
struct SymbolIndex {
  std::unordered_map<std::string_view, EntityNode*> newest;
  bool given_up = false;
};

SymbolIndex& symbol_index() {
  static SymbolIndex index;
  return index;
}

SymbolData* indexed_symbol(EntityNode** head, const EntityNode* node) {
  if (head != &cell.symbols || (node->type & ENT_TYPE_MASK) != ENT_SYMBOL) return nullptr;
  SymbolData* symbol = static_cast<SymbolData*>(node->data);
  return symbol != nullptr && symbol->name != nullptr ? symbol : nullptr;
}

// Drops the index when it cannot grow; lookups search the list from then on.
void give_up(SymbolIndex& index) {
  index.newest.clear();
  index.given_up = true;
}

void index_symbol(EntityNode** head, EntityNode* node) {
  SymbolData* symbol = indexed_symbol(head, node);
  if (symbol == nullptr) return;
  SymbolIndex& index = symbol_index();
  if (index.given_up) return;
  try {
    // The key is always the newest symbol's own name, which lives as long
    // as its entry: it is taken over from the symbol it now stands before.
    symbol->older_namesake = nullptr;
    auto found = index.newest.find(symbol->name);
    if (found != index.newest.end()) {
      symbol->older_namesake = found->second;
      index.newest.erase(found);
    }
    index.newest.emplace(symbol->name, node);
  } catch (const std::bad_alloc&) {
    give_up(index);
  }
}

void unindex_symbol(EntityNode** head, EntityNode* node) {
  SymbolData* symbol = indexed_symbol(head, node);
  SymbolIndex& index = symbol_index();
  if (symbol != nullptr && !index.given_up) {
    auto found = index.newest.find(symbol->name);
    if (found != index.newest.end()) {
      if (found->second == node) {
        index.newest.erase(found);
        EntityNode* older = symbol->older_namesake;
        if (older != nullptr) {
          try {
            index.newest.emplace(static_cast<SymbolData*>(older->data)->name, older);
          } catch (const std::bad_alloc&) {
            give_up(index);
          }
        }
      } else {
        EntityNode* newer = found->second;
        while (newer != nullptr) {
          SymbolData* body = static_cast<SymbolData*>(newer->data);
          if (body->older_namesake == node) {
            body->older_namesake = symbol->older_namesake;
            break;
          }
          newer = body->older_namesake;
        }
      }
    }
    symbol->older_namesake = nullptr;
  }
  if (head == &cell.symbols && *head == nullptr) {
    index.newest.clear();
    index.given_up = false;
  }
}

// ---------------------------------------------------------------------------
// The uses of a symbol's list
// ---------------------------------------------------------------------------

// Advances on every walk of the symbols (making uses, counting), so that a
// symbol's walk_mark tells whether this walk has reached it.
uint64_t walk_epoch = 0;

// Calls `visit` with the target of every symbol instance in the list.
template <typename Visit>
void for_each_instance_target(EntityNode* head, Visit visit) {
  if (head == nullptr) return;
  EntityNode* node = head;
  do {
    node = node->next;
    if ((node->type & ENT_TYPE_MASK) == ENT_GROUP) {
      GroupData* group = static_cast<GroupData*>(node->data);
      if (group->header.style == GROUP_SYMBOL && group->target != nullptr) {
        visit(static_cast<SymbolData*>(group->target->data));
      }
    }
  } while (node != head);
}

// Calls `visit` (target, instances) for every use of the symbol.
template <typename Visit>
void for_each_use(const SymbolData* symbol, Visit visit) {
  for (SymbolUses* block = symbol->uses; block != nullptr; block = block->next) {
    SymbolUse* use = uses_in(block);
    for (int32_t i = 0; i < block->count; ++i) visit(use[i].target, use[i].instances);
  }
}

void free_uses(SymbolData* symbol) {
  while (symbol->uses != nullptr) {
    SymbolUses* block = symbol->uses;
    symbol->uses = block->next;
    block_release(block);
  }
}

// Frees a symbol's entity list and the uses made from it.
void free_symbol_entities(SymbolData* symbol) {
  ent_free_list(&symbol->entities);
  free_uses(symbol);
}

// Makes the uses of the symbol's list, targets in the order of their first
// instance; 0, with none made, when memory ran out.
int make_uses(SymbolData* symbol) {
  symbol->uses = nullptr;
  ++walk_epoch;
  int64_t distinct = 0;
  for_each_instance_target(symbol->entities, [&distinct](SymbolData* target) {
    if (target->walk_mark != walk_epoch) {
      target->walk_mark = walk_epoch;
      target->walk_calls = 0;
      ++distinct;
    }
    ++target->walk_calls;
  });
  SymbolUses** tail = &symbol->uses;
  for (int64_t left = distinct; left > 0; left -= USES_PER_BLOCK) {
    int32_t count = static_cast<int32_t>(left < USES_PER_BLOCK ? left : USES_PER_BLOCK);
    auto* block = static_cast<SymbolUses*>(
        block_alloc(sizeof(SymbolUses) + static_cast<std::size_t>(count) * sizeof(SymbolUse)));
    if (block == nullptr) {
      free_uses(symbol);
      return 0;
    }
    *tail = block;
    tail = &block->next;
  }
  SymbolUses* block = symbol->uses;
  for_each_instance_target(symbol->entities, [&block](SymbolData* target) {
    if (target->walk_calls == 0) return;  // already taken
    if (block->count == USES_PER_BLOCK) block = block->next;
    uses_in(block)[block->count++] = SymbolUse{target, target->walk_calls};
    target->walk_calls = 0;
  });
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

void ent_link(EntityNode** head, EntityNode* node) {
  EntityNode* newest = *head;
  if (newest == nullptr) {
    node->prev = node;
    node->next = node;
  } else {
    // The oldest is kept at hand rather than read back through the node
    // just written, which would wait for that store.
    EntityNode* oldest = newest->next;
    node->prev = newest;
    node->next = oldest;
    newest->next = node;
    oldest->prev = node;
  }
  *head = node;
  index_symbol(head, node);
}

void ent_unlink(EntityNode** head, EntityNode* node) {
  EntityNode* newest = *head;
  if (newest == nullptr) return;
  if (newest->prev == newest) {
    *head = nullptr;
  } else {
    if (node == newest) *head = node->prev;
    node->next->prev = node->prev;
    node->prev->next = node->next;
  }
  unindex_symbol(head, node);
}

int ent_add(EntityNode** head, uint16_t type, void* body) {
  EntityNode* node = static_cast<EntityNode*>(block_alloc(sizeof(EntityNode)));
  if (node == nullptr) return 0;
  node->type = static_cast<uint16_t>(type | ENT_DRAWN);
  node->data = body;
  ent_link(head, node);
  return 1;
}

// ---------------------------------------------------------------------------
// Constructors
// ---------------------------------------------------------------------------

int ent_new_line(EntityNode** head, const LineData* line) {
  if (points_equal(Point{line->x1, line->y1}, Point{line->x2, line->y2})) {
    report_info(">>>> Ignoring zero length line.");
    return 1;
  }
  return add_body(head, ENT_LINE, copy_body(line));
}

int ent_new_arc(EntityNode** head, const ArcData* arc) {
  return add_body(head, ENT_ARC, copy_body(arc));
}

int ent_new_marker(EntityNode** head, const MarkerData* marker) {
  return add_body(head, ENT_MARKER, copy_body(marker));
}

int ent_new_text(EntityNode** head, const TextData* text) {
  TextData* copy = copy_body(text);
  if (copy == nullptr) return 0;
  copy->text = mem_copy_string(text->text);
  if (copy->text == nullptr) {
    block_release(copy);
    return 0;
  }
  if (ent_add(head, ENT_TEXT, copy)) return 1;
  block_release(copy->text);
  block_release(copy);
  return 0;
}

int ent_new_curve(EntityNode** head, const CurveData* curve) {
  if (curve->count < 0) return 0;
  CurveData* copy = copy_body(curve);
  if (copy == nullptr) return 0;
  std::size_t bytes = static_cast<std::size_t>(curve->count) * sizeof(Point);
  copy->points = static_cast<Point*>(block_alloc(bytes));
  if (copy->points == nullptr) {
    block_release(copy);
    return 0;
  }
  if (bytes != 0) std::memcpy(copy->points, curve->points, bytes);
  if (ent_add(head, ENT_CURVE, copy)) return 1;
  block_release(copy->points);
  block_release(copy);
  return 0;
}

int ent_new_group(EntityNode** head, const GroupData* group) {
  bool instance = group->header.style == GROUP_SYMBOL;
  // An instance must refer to a symbol node: the reader drops one whose
  // symbol is missing, and nothing else may create one.
  if (instance && (group->target == nullptr ||
                   (group->target->type & ENT_TYPE_MASK) != ENT_SYMBOL)) {
    return 0;
  }
  GroupData* copy = copy_body(group);
  if (copy == nullptr || !add_named_body(head, ENT_GROUP, copy, group)) return 0;
  // Counted only once the node exists, so that a failure above leaves the
  // counts as they were (lowering is not the exact inverse of raising).
  if (instance) sym_count_ref(static_cast<SymbolData*>(group->target->data), 1);
  return 1;
}

int ent_new_symbol(EntityNode** head, const SymbolData* symbol) {
  SymbolData* copy = copy_body(symbol);
  if (copy == nullptr) return 0;
  copy->older_namesake = nullptr;
  if (!make_uses(copy)) {
    block_release(copy);
    return 0;
  }
  SymbolUses* uses = copy->uses;
  if (add_named_body(head, ENT_SYMBOL, copy, symbol)) return 1;
  // add_named_body freed the body but not the uses made for it.
  SymbolData orphan;
  orphan.uses = uses;
  free_uses(&orphan);
  return 0;
}

// ---------------------------------------------------------------------------
// Destructors and reference counting
// ---------------------------------------------------------------------------

void ent_delete(EntityNode** head, EntityNode* node) {
  if (*head == nullptr || node == nullptr) return;
  ent_unlink(head, node);
  switch (node->type & ENT_TYPE_MASK) {
    case ENT_TEXT:
      block_release(static_cast<TextData*>(node->data)->text);
      break;
    case ENT_CURVE:
      block_release(static_cast<CurveData*>(node->data)->points);
      break;
    case ENT_SYMBOL: {
      // group_release frees the entity list of a symbol before deleting it;
      // a symbol deleted any other way (one that no instance uses, or one a
      // damaged file put in another list) still takes its entities along.
      SymbolData* symbol = static_cast<SymbolData*>(node->data);
      free_symbol_entities(symbol);
      block_release(symbol->name);
      block_release(symbol->note);
      break;
    }
    case ENT_GROUP: {
      GroupData* group = static_cast<GroupData*>(node->data);
      block_release(group->name);
      block_release(group->note);
      group->name = nullptr;
      group->note = nullptr;
      group_release(node);
      break;
    }
    default:
      break;
  }
  block_release(node->data);
  block_release(node);
}

void ent_free_list(EntityNode** head) {
  while (*head != nullptr) ent_delete(head, *head);
}

void group_release(EntityNode* node) {
  GroupData* group = static_cast<GroupData*>(node->data);
  if (group->header.style != GROUP_SYMBOL) {
    ent_free_list(&group->target);
    return;
  }
  EntityNode* target = group->target;
  if (target == nullptr) return;
  SymbolData* symbol = static_cast<SymbolData*>(target->data);
  if (symbol->use_count > 1 || symbol->second_count > 0) {
    sym_count_ref(symbol, 0);
    return;
  }
  free_symbol_entities(symbol);
  ent_delete(&cell.symbols, target);
}

namespace {

// Counting a symbol in follows every path of instances below it: a symbol
// holding two instances of one that holds two instances of a third changes
// the third four times. Done call by call, a chain of such symbols costs
// two to the power of its length. The walk below gets the same counts by
// visiting each symbol once and applying all the calls that reach it in one
// step, which is exact because whether a call on a symbol descends into its
// list depends only on that symbol's own counts. The n instances of one
// target in a list are one use carrying n, so the walk costs the distinct
// symbols it reaches, not the instances.

// Marks every symbol reachable from `symbol` and links them, from
// `*order` on, so that each symbol comes before every symbol it holds an
// instance of (a reverse post-order of the instances).
void order_symbols(SymbolData* symbol, SymbolData** order) {
  symbol->walk_mark = walk_epoch;
  symbol->walk_calls = 0;
  for_each_use(symbol, [order](SymbolData* target, int64_t) {
    if (target->walk_mark != walk_epoch) order_symbols(target, order);
  });
  symbol->walk_next = *order;
  *order = symbol;
}

// Where use counts stop.
constexpr int64_t COUNT_LIMIT = INT32_MAX;

int64_t saturated(int64_t value) {
  return value > COUNT_LIMIT ? COUNT_LIMIT : (value < -COUNT_LIMIT ? -COUNT_LIMIT : value);
}

// Of `calls` successive calls on the symbol, how many find a count above
// zero and so descend into its list. Raising, call k sees use + k - 1;
// lowering, use - k + 1.
int64_t descending_calls(const SymbolData* symbol, int64_t calls, int raise) {
  if (symbol->second_count > 0) return calls;
  int64_t use = symbol->use_count;
  if (!raise) return use <= 0 ? 0 : (use < calls ? use : calls);
  int64_t first = use >= 1 ? 1 : 2 - use;
  return calls >= first ? calls - first + 1 : 0;
}

}  // namespace

// One call on a symbol: if its use count or second count is above zero,
// each instance in its list makes the same call on its own symbol; then the
// use count moves by one.
void sym_count_ref(SymbolData* symbol, int raise) {
  if (symbol->uses == nullptr || descending_calls(symbol, 1, raise) == 0) {
    if (symbol->use_count != COUNT_LIMIT) {
      symbol->use_count = static_cast<int32_t>(saturated(int64_t{symbol->use_count} + (raise ? 1 : -1)));
    }
    return;
  }
  ++walk_epoch;
  SymbolData* order = nullptr;
  order_symbols(symbol, &order);
  symbol->walk_calls = 1;
  for (SymbolData* at = order; at != nullptr; at = at->walk_next) {
    int64_t calls = at->walk_calls;
    // A count that reached the limit no longer knows how far to come down,
    // so it stays there and its symbol is never released. Every symbol it
    // holds an instance of is reached along at least as many paths, so it
    // is held at the limit as well.
    if (calls == 0 || at->use_count == COUNT_LIMIT) continue;
    int64_t descending = descending_calls(at, calls, raise);
    at->use_count = static_cast<int32_t>(saturated(at->use_count + (raise ? calls : -calls)));
    if (descending == 0) continue;
    for_each_use(at, [descending](SymbolData* target, int64_t instances) {
      // Both factors are at most the count limit, so the product fits.
      target->walk_calls = saturated(target->walk_calls + descending * instances);
    });
  }
}

int sym_find(EntityNode* const* head, const char* name, EntityNode** result) {
  EntityNode* newest = *head;
  if (newest == nullptr || name == nullptr) return 0;
  const SymbolIndex& index = symbol_index();
  if (head == &cell.symbols && !index.given_up) {
    auto found = index.newest.find(name);
    if (found == index.newest.end()) return 0;
    *result = found->second;
    return 1;
  }
  EntityNode* node = newest;
  do {
    if ((node->type & ENT_TYPE_MASK) == ENT_SYMBOL) {
      const SymbolData* symbol = static_cast<const SymbolData*>(node->data);
      if (symbol->name != nullptr && std::strcmp(symbol->name, name) == 0) {
        *result = node;
        return 1;
      }
    }
    node = node->prev;
  } while (node != newest);
  return 0;
}

// ---------------------------------------------------------------------------
// Keyed name lists
// ---------------------------------------------------------------------------

void name_list_insert(NameNode** list, uint8_t key, char* text) {
  NameNode** place = list;
  for (; *place != nullptr; place = &(*place)->next) {
    if ((*place)->key == key) {
      block_release((*place)->text);
      (*place)->text = text;
      return;
    }
  }
  NameNode* node = static_cast<NameNode*>(block_alloc(sizeof(NameNode)));
  if (node == nullptr) {
    block_release(text);
    return;
  }
  node->text = text;
  node->key = key;
  *place = node;
}

void name_list_free(NameNode** list) {
  while (*list != nullptr) {
    NameNode* node = *list;
    *list = node->next;
    block_release(node->text);
    block_release(node);
  }
}

// ---------------------------------------------------------------------------
// Reset
// ---------------------------------------------------------------------------

void reset_drawing() {
  ent_free_list(&cell.visible);
  ent_free_list(&cell.groups);
  ent_free_list(&cell.masked);
  // What is left of the symbol list is referred to only by newer symbols
  // (an instance finds only the symbols complete before it), so deleting
  // newest first never frees a symbol that is still claimed.
  ent_free_list(&cell.symbols);
  block_release(cell.name);
  name_list_free(&range_names);
  name_list_free(&layer_names);
  for (int i = 2; i < VIEW_NAME_COUNT; ++i) block_release(const_cast<char*>(view_names[i]));
  drawing_state = DrawingState{};
}
