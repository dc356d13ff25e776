// example_drawing.cpp: the example flange plate and the large drawing.
#include "tools/drawing_writer/example_drawing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr float PI = 3.14159265f;
// Arrowhead instances are turned by this angle for vertical dimensions, and the plate's fillets
// use it as start and sweep, so angles throughout are in radians.
constexpr float HALF_PI = 1.57079633f;

// Layers of the example.
enum Layer : uint8_t { BORDER, OUTLINE, CENTRE, DIMENSION, NOTE, SECTION };

// The meaning of `style` depends on the entity it goes into: `line` passes its line type here,
// while `instance` passes GROUP_SYMBOL to mark the group as a use of a symbol.
EntityHeader header(uint8_t layer, uint8_t pen, uint8_t style = 0) {
  EntityHeader h;
  h.layer = layer;
  h.pen = pen;
  h.style = style;
  return h;
}

void line(EntityNode** list, uint8_t layer, uint8_t pen, uint8_t type, float x1, float y1,
          float x2, float y2) {
  LineData l;
  l.header = header(layer, pen, type);
  l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  ent_new_line(list, &l);
}

// `sweep` is the angle covered from `start`, not the end angle: a start of PI with a sweep of
// HALF_PI ends at one and a half PI, and a full circle is 0 with 2 * PI.
void arc(EntityNode** list, uint8_t layer, uint8_t pen, float cx, float cy, float r, float start,
         float sweep) {
  ArcData a;
  a.header = header(layer, pen);
  a.centre_x = cx, a.centre_y = cy, a.radius = r, a.start = start, a.sweep = sweep;
  ent_new_arc(list, &a);
}

// `text` begins with its justification code and one unused byte. A text's
// first line always starts at its position; "C" and "R" only centre or
// right-align the lines after it on the first. So that a centred or
// right-aligned label sits where (x, y) asks, the position is moved back
// along the text's direction by half or all of the first line's width,
// estimated at 0.89 of the height a character (the simplex face's mean
// advance).
void text(EntityNode** list, uint8_t layer, float x, float y, float height, float angle,
          const char* text) {
  // Skipping two bytes means `text` must hold at least its code and the unused byte. Without a
  // line break the count runs to the NUL, so "C 5.00" gives 4.
  const std::size_t first = std::strcspn(text + 2, "\r\n");
  const float share = text[0] == 'C' ? 0.5f : text[0] == 'R' ? 1.0f : 0.0f;
  // For "C 5.00" at height 0.125 this is 0.5 * 0.89 * 0.125 * 4 = 0.2225, so a label asked for at
  // x = 3.5 with angle 0 starts at 3.2775. A code other than C or R moves nothing.
  const float back = share * 0.89f * height * static_cast<float>(first);
  x -= back * std::cos(angle);
  y -= back * std::sin(angle);
  TextData t;
  t.header = header(layer, 1, 0);
  t.placement = Placement{x, y, height, height, angle, 0};
  t.text = const_cast<char*>(text);
  // The length counts the justification code and the unused byte but not the NUL: 6 for "C 5.00".
  t.length = static_cast<int16_t>(std::strlen(text));
  ent_new_text(list, &t);
}

void curve(EntityNode** list, uint8_t layer, uint8_t pen, uint16_t flags,
           std::initializer_list<Point> points) {
  // The local array bounds a curve at 32 points. The longest list passed here has five.
  Point copy[32];
  int16_t count = 0;
  for (Point p : points) copy[count++] = p;
  CurveData c;
  c.header = header(layer, pen);
  c.flags = flags;
  c.count = count;
  c.points = copy;
  ent_new_curve(list, &c);
}

void rectangle(EntityNode** list, uint8_t layer, uint8_t pen, uint16_t flags, float x0, float y0,
               float x1, float y1) {
  // Four corners are enough because CURVE_CLOSED supplies the side back to the first one. `flags`
  // adds to that, so 0 gives a plain outline and CURVE_FILLED a filled one.
  curve(list, layer, pen, flags | CURVE_CLOSED, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

EntityNode* symbol(const char* name, EntityNode* entities) {
  SymbolData s;
  s.name = const_cast<char*>(name);
  s.entities = entities;
  // The box is measured from the members as they are now, so the list must be complete before
  // `symbol` is called; an entity added later would not be counted in the box.
  list_extents(entities, &s.box);
  ent_new_symbol(&cell.symbols, &s);
  // The caller gets whatever cell.symbols points at after the insertion. The handles used by
  // `instance` therefore depend on ent_new_symbol leaving the new symbol there.
  return cell.symbols;
}

void instance(EntityNode** list, uint8_t layer, EntityNode* of, float x, float y, float scale,
              float angle) {
  GroupData g;
  g.header = header(layer, 0, GROUP_SYMBOL);
  g.placement = Placement{x, y, scale, scale, angle, 0};
  // `of` must be a node whose data is a SymbolData, such as `symbol` returns. The instance takes
  // both the symbol's name and its node, and shares the name's storage with the symbol.
  g.name = static_cast<SymbolData*>(of->data)->name;
  g.target = of;
  ent_new_group(list, &g);
}

char* copy(const char* text) {
  // The size includes the NUL and must fit 16 bits, so "FLANGE" asks for 7 bytes. When the
  // allocation fails the result is null, and it is passed on unchecked by the callers.
  char* block = static_cast<char*>(mem_alloc(static_cast<uint16_t>(std::strlen(text) + 1)));
  if (block != nullptr) std::strcpy(block, text);
  return block;
}

// A horizontal dimension from x0 to x1 at height y, measured from the
// feature at height `from`.
void horizontal_dimension(EntityNode** list, EntityNode* arrow, float x0, float x1, float from,
                          float y, const char* label) {
  // This expects y to lie below `from`. For the plate, with `from` 2.4 and y 1.8, the extension
  // lines run from 2.3 to 1.7: a gap of 0.1 at the feature and 0.1 past the dimension line.
  line(list, DIMENSION, 2, 0, x0, from - 0.1f, x0, y - 0.1f);
  line(list, DIMENSION, 2, 0, x1, from - 0.1f, x1, y - 0.1f);
  line(list, DIMENSION, 2, 0, x0, y, x1, y);
  // The arrow symbol has its tip at the origin and its body towards positive x. Unturned at x0 the
  // body lies inside the dimension; at x1 it needs half a turn to do the same.
  instance(list, DIMENSION, arrow, x0, y, 1, 0);
  instance(list, DIMENSION, arrow, x1, y, 1, PI);
  text(list, DIMENSION, (x0 + x1) / 2, y + 0.06f, 0.125f, 0, label);
}

void vertical_dimension(EntityNode** list, EntityNode* arrow, float y0, float y1, float from,
                        float x, const char* label) {
  // The upright counterpart of horizontal_dimension, with x to the left of `from`. The label is
  // turned a quarter turn to read upwards, just left of the dimension line.
  line(list, DIMENSION, 2, 0, from - 0.1f, y0, x - 0.1f, y0);
  line(list, DIMENSION, 2, 0, from - 0.1f, y1, x - 0.1f, y1);
  line(list, DIMENSION, 2, 0, x, y0, x, y1);
  instance(list, DIMENSION, arrow, x, y0, 1, HALF_PI);
  instance(list, DIMENSION, arrow, x, y1, 1, -HALF_PI);
  text(list, DIMENSION, x - 0.06f, (y0 + y1) / 2, 0.125f, HALF_PI, label);
}

}  // namespace

// Fills the shared drawing records in place instead of returning a drawing. reset_drawing comes
// first so that it cannot undo what follows, and symbols are made before the entities that use
// them, because `instance` needs the symbol's node.
void build_example_drawing() {
  reset_drawing();
  cell.name = copy("FLANGE");

  // Sheet: 11 x 8.5 inches at full size.
  drawing_header.sheet_width = 11;
  drawing_header.sheet_height = 8.5f;
  drawing_header.margin_left = 0.5f;
  drawing_header.margin_bottom = 0.5f;
  drawing_header.drawing_scale = 1;
  // The limits are the sheet less half an inch on all four sides: 11 - 1 = 10 and 8.5 - 1 = 7.5.
  // The border rectangle below repeats these numbers, so change them together.
  drawing_header.drawing_limits = Box{0, 0, 10, 7.5f};
  std::strcpy(title_block.title, "FLANGE PLATE");
  std::strcpy(title_block.project, "PUMP HOUSING P-7");
  std::strcpy(title_block.company, "VANTEL WORKS");
  std::strcpy(title_block.drawing_number, "FP-1042");
  std::strcpy(title_block.revision, "B");
  std::strcpy(title_block.draftsman, "K. MARSH");
  title_block.date = date_time{1989, 3, 14, 10, 25, 0};
  drawing_globals.text_mode = 2;
  drawing_globals.grid_dot_spacing = 0.25f;
  drawing_globals.grid_major_spacing = 1;
  drawing_globals.grid_y_ratio = 1;
  drawing_globals.views[0] = Box{0.4f, 1.4f, 6.6f, 7.0f};   // the plate
  drawing_globals.views[1] = Box{6.6f, 1.6f, 9.4f, 6.8f};   // the section
  drawing_globals.views[2] = Box{6.0f, 0.0f, 10.0f, 1.5f};  // the title block
  const char* names[3] = {" Front view", " Section A-A", " Title block"};
  for (int i = 0; i < VIEW_COUNT; ++i) {
    char generated[16];
    std::snprintf(generated, sizeof generated, " View #%2d", i);
    // Names sit two places after their views: views[0] is named by view_names[2]. The text is
    // copied because `generated` ends with each pass of the loop; for i = 3 it is " View # 3".
    view_names[i + 2] = copy(i < 3 ? names[i] : generated);
  }
  // The index becomes the layer number, so this order must match the Layer enum: DIMENSION is 3
  // and so is its name's place. A new layer also needs the loop's bound of 6 raised.
  const char* layers[] = {"BORDER", "OUTLINE", "CENTRE", "DIMENSION", "NOTE", "SECTION"};
  for (uint8_t i = 0; i < 6; ++i) name_list_insert(&layer_names, i, copy(layers[i]));
  name_list_insert(&range_names, 0, copy("DRAFTING"));

  // Symbols: a centre mark, a bolt hole holding one, an arrowhead.
  EntityNode* mark = nullptr;
  // The arms reach 0.3 from the origin, so they stand 0.1 clear of the bolt hole's circle of
  // radius 0.2.
  line(&mark, CENTRE, 3, 3, -0.3f, 0, 0.3f, 0);
  line(&mark, CENTRE, 3, 3, 0, -0.3f, 0, 0.3f);
  EntityNode* centre_mark = symbol("CMARK", mark);
  EntityNode* hole = nullptr;
  arc(&hole, OUTLINE, 1, 0, 0, 0.2f, 0, 2 * PI);
  instance(&hole, CENTRE, centre_mark, 0, 0, 1, 0);
  EntityNode* bolt_hole = symbol("HOLE", hole);
  EntityNode* head = nullptr;
  // The tip must stay at the origin: the dimension helpers place the instance exactly where the
  // arrow should touch.
  curve(&head, DIMENSION, 2, CURVE_FILLED | CURVE_CLOSED, {{0, 0}, {0.15f, 0.04f}, {0.15f, -0.04f}});
  EntityNode* arrow = symbol("ARROW", head);

  // The plate: 5 x 3.6 with corners filleted at 0.4, centred on (3.5, 4.2).
  EntityNode** v = &cell.visible;
  const float cx = 3.5f, cy = 4.2f, hw = 2.5f, hh = 1.8f, r = 0.4f;
  // The straight edges stop one fillet radius short of the corners. The bottom edge runs from x =
  // 1.4 to 5.6 at y = 2.4, leaving the rest to the arcs.
  line(v, OUTLINE, 1, 0, cx - hw + r, cy - hh, cx + hw - r, cy - hh);
  line(v, OUTLINE, 1, 0, cx + hw, cy - hh + r, cx + hw, cy + hh - r);
  line(v, OUTLINE, 1, 0, cx + hw - r, cy + hh, cx - hw + r, cy + hh);
  line(v, OUTLINE, 1, 0, cx - hw, cy + hh - r, cx - hw, cy - hh + r);
  // Fillet centres lie r inside the corner both ways. The lower right one, at (5.6, 2.8), sweeps
  // from (5.6, 2.4) to (6.0, 2.8) and so joins the ends of the bottom and right edges.
  arc(v, OUTLINE, 1, cx + hw - r, cy - hh + r, r, -HALF_PI, HALF_PI);
  arc(v, OUTLINE, 1, cx + hw - r, cy + hh - r, r, 0, HALF_PI);
  arc(v, OUTLINE, 1, cx - hw + r, cy + hh - r, r, HALF_PI, HALF_PI);
  arc(v, OUTLINE, 1, cx - hw + r, cy - hh + r, r, PI, HALF_PI);
  arc(v, OUTLINE, 1, cx, cy, 0.8f, 0, 2 * PI);
  line(v, CENTRE, 3, 3, cx - 1.1f, cy, cx + 1.1f, cy);
  line(v, CENTRE, 3, 3, cx, cy - 1.1f, cx, cy + 1.1f);
  for (float sx : {-1.0f, 1.0f}) {
    // The centres fall at x = 1.6 and 5.4, y = 2.9 and 5.5, which is the 3.80 x 2.60 spacing the
    // note below states.
    for (float sy : {-1.0f, 1.0f}) instance(v, OUTLINE, bolt_hole, cx + sx * 1.9f, cy + sy * 1.3f, 1, 0);
  }
  MarkerData datum;
  datum.header = header(CENTRE, 3, 1);
  datum.placement = Placement{cx - hw, cy - hh, 0.1f, 0.1f, 0, 0};
  ent_new_marker(v, &datum);

  // Dimensions and notes.
  horizontal_dimension(v, arrow, cx - hw, cx + hw, cy - hh, cy - hh - 0.6f, "C 5.00");
  vertical_dimension(v, arrow, cy - hh, cy + hh, cx - hw, cx - hw - 0.6f, "C 3.60");
  // The leader starts about 0.806 from the centre, just outside the bore's radius of 0.8. The
  // arrow's angle on the next line roughly follows the leader's slope, a rise of 0.78 over 0.63.
  line(v, DIMENSION, 2, 0, cx + 0.57f, cy + 0.57f, cx + 1.2f, cy + 1.35f);
  instance(v, DIMENSION, arrow, cx + 0.57f, cy + 0.57f, 1, 0.8885f);
  // The literal is split after \xED because a hex escape takes in all hex digits that follow;
  // joined up, the 1 of "1.60" would become part of the escape.
  text(v, DIMENSION, cx + 1.25f, cy + 1.35f, 0.125f, 0, "L \xED" "1.60 BORE");
  text(v, NOTE, cx - hw, cy - hh - 1.1f, 0.125f, 0,
       "L 4X \xED" "0.40 THRU ON 3.80 X 2.60\rBREAK ALL EDGES 0.02\rMATERIAL: 6061-T6, \xF1" "0.005");

  // Section A-A: the plate cut through the bore, filled, with a break line.
  const float sx0 = 7.4f, sx1 = 7.9f;
  // The two filled pieces cover y = 5.0 to 6.0 and 2.4 to 3.4. The gap between them is the bore,
  // and the two lines after them close its sides.
  rectangle(v, SECTION, 4, CURVE_FILLED, sx0, cy + 0.8f, sx1, cy + hh);
  rectangle(v, SECTION, 4, CURVE_FILLED, sx0, cy - hh, sx1, cy - 0.8f);
  line(v, OUTLINE, 1, 0, sx0, cy - 0.8f, sx0, cy + 0.8f);
  line(v, OUTLINE, 1, 0, sx1, cy - 0.8f, sx1, cy + 0.8f);
  curve(v, OUTLINE, 1, CURVE_SMOOTH,
        {{sx1 + 0.3f, cy - hh - 0.2f}, {sx1 + 0.45f, cy - 0.9f}, {sx1 + 0.2f, cy}, {sx1 + 0.45f, cy + 0.9f},
         {sx1 + 0.3f, cy + hh + 0.2f}});
  text(v, NOTE, (sx0 + sx1) / 2, cy - hh - 0.45f, 0.1875f, 0, "C SECTION A-A");
  horizontal_dimension(v, arrow, sx0, sx1, cy - hh, cy - hh - 0.2f, "C 0.50");

  // The border and the title block, kept in the group list as one group.
  EntityNode* frame = nullptr;
  rectangle(&frame, BORDER, 1, 0, 0, 0, 10, 7.5f);
  rectangle(&frame, BORDER, 1, 0, 6, 0, 10, 1.5f);
  line(&frame, BORDER, 1, 0, 6, 0.9f, 10, 0.9f);
  line(&frame, BORDER, 1, 0, 6, 0.45f, 10, 0.45f);
  line(&frame, BORDER, 1, 0, 8.6f, 0, 8.6f, 0.9f);
  text(&frame, NOTE, 8, 1.1f, 0.25f, 0, "C FLANGE PLATE");
  text(&frame, NOTE, 6.1f, 0.72f, 0.1f, 0, "L VANTEL WORKS\rPUMP HOUSING P-7");
  text(&frame, NOTE, 6.1f, 0.15f, 0.1f, 0, "L DRAWN K. MARSH  3/14/89");
  text(&frame, NOTE, 8.7f, 0.6f, 0.1f, 0, "L DWG FP-1042");
  text(&frame, NOTE, 8.7f, 0.15f, 0.09f, 0, "L REV B  SCALE 1:1");
  GroupData title;
  title.header = header(BORDER, 0, 0);
  title.name = const_cast<char*>("TITLE");
  // A plain group targets its member list directly, whereas a symbol instance targets the symbol's
  // node.
  title.target = frame;
  ent_new_group(&cell.groups, &title);

  // Construction lines, kept but never drawn.
  line(&cell.masked, CENTRE, 5, 0, 0, cy, 10, cy);
}

namespace {

// Sections 1 to 11 of a version-`out->version` drawing of 34 x 22 inches
// with limits 0..1000, its title and cell name `name`: what comes before
// the symbol list.
void write_prelude(DrawingBytes* out, const char* name) {
  DrawingHeader header_record;
  header_record.sheet_width = 34;
  header_record.sheet_height = 22;
  header_record.drawing_limits = Box{0, 0, 1000, 1000};
  TitleBlock title;
  std::strncpy(title.title, name, TITLE_TEXT_SIZE);
  // The next bytes belong to the symbol list. The caller must go on with symbols, visible
  // entities, groups and masked entities in that order, closing all four lists with an end mark.
  write_drawing_start(out, &header_record, &title, name);
}

// A symbol `name` of one unit line.
void write_line_symbol(DrawingBytes* out, const char* name) {
  LineData stroke;
  stroke.x2 = 1;
  EntityNode node;
  node.type = ENT_LINE;
  node.data = &stroke;
  EntityNode* list = nullptr;
  ent_link(&list, &node);
  SymbolData symbol;
  symbol.name = const_cast<char*>(name);
  symbol.box = Box{0, 0, 1, 0};
  symbol.entities = list;
  // The node and the line live on this function's stack, so the body has to be written before it
  // returns.
  write_entity_body(out, ENT_SYMBOL, &symbol);
}

// An instance of the symbol `name` at the i-th place of a 1000-wide grid.
void write_instance(DrawingBytes* out, const char* name, long i) {
  GroupData g;
  g.header = header(6, 6, GROUP_SYMBOL);
  // i = 12345 lands at (345, 12). After a million instances the grid starts again from the origin,
  // which keeps positions within the drawing's limits of 0..1000.
  g.placement = Placement{static_cast<float>(i % 1000), static_cast<float>((i / 1000) % 1000),
                          0.5f, 0.5f, 0, 0};
  // Only the name ties the instance to its symbol; `target` is not set. It must match a name
  // written to the symbol list.
  g.name = const_cast<char*>(name);
  write_entity_body(out, ENT_GROUP, &g);
}

void write_empty_lists(DrawingBytes* out, int lists) {
  for (int i = 0; i < lists; ++i) write_end_mark(out);
}

}  // namespace

void write_symbol_drawing(DrawingBytes* out, long count) {
  write_prelude(out, "SYMBOLS");
  char name[24];
  for (long i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "S%07ld", i);
    write_line_symbol(out, name);
  }
  write_end_mark(out);
  for (long i = 0; i < count; ++i) {
    // The stride scatters the references instead of following the symbols' order: with a count of
    // 1000 they go 0, 919, 838. As 7919 is prime, every symbol is used once unless count is a
    // multiple of it. The product must fit a long.
    std::snprintf(name, sizeof name, "S%07ld", (i * 7919) % count);
    write_instance(out, name, i);
  }
  // The first of the three marks closes the visible list just streamed; the other two are the
  // empty group and masked lists.
  write_empty_lists(out, 3);
}

// Stored size grows with inner + uses but drawn lines with inner * uses: 100 and 50 store 150
// instance records and stand for 5000 lines. LEAF is written ahead of HOLDER, which refers to it
// by name.
void write_nested_symbol_drawing(DrawingBytes* out, long inner, long uses) {
  write_prelude(out, "NESTED");
  write_line_symbol(out, "LEAF");
  // HOLDER's list: `inner` instances of LEAF, all sharing one body.
  GroupData leaf;
  leaf.header = header(6, 6, GROUP_SYMBOL);
  leaf.placement = Placement{0, 0, 1, 1, 0, 0};
  leaf.name = const_cast<char*>("LEAF");
  // The vector gets its full size at once because the list links the addresses of its nodes;
  // growing it later would leave those links dangling.
  std::vector<EntityNode> nodes(static_cast<std::size_t>(inner));
  EntityNode* list = nullptr;
  for (EntityNode& node : nodes) {
    node.type = ENT_GROUP;
    node.data = &leaf;
    ent_link(&list, &node);
  }
  SymbolData holder;
  holder.name = const_cast<char*>("HOLDER");
  holder.box = Box{0, 0, 1, 0};
  holder.entities = list;
  write_entity_body(out, ENT_SYMBOL, &holder);
  write_end_mark(out);
  for (long i = 0; i < uses; ++i) write_instance(out, "HOLDER", i);
  write_empty_lists(out, 3);
}

// Streams `count` visible entities through reused local records, so no entity list is built for
// them. Of every 8, two are lines, two are symbol instances, and there is one arc, marker, text
// and curve.
void write_large_drawing(DrawingBytes* out, long count) {
  write_prelude(out, "LARGE");

  // Two symbols: a square and a circle with a cross.
  EntityNode square_nodes[4];
  LineData square_lines[4];
  EntityNode* square = nullptr;
  // The first corner is repeated at the end so that the fourth side can read corners[i + 1] like
  // the others.
  const Point corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    square_lines[i].x1 = corners[i].x, square_lines[i].y1 = corners[i].y;
    square_lines[i].x2 = corners[i + 1].x, square_lines[i].y2 = corners[i + 1].y;
    square_nodes[i].type = ENT_LINE;
    square_nodes[i].data = &square_lines[i];
    ent_link(&square, &square_nodes[i]);
  }
  SymbolData square_symbol;
  square_symbol.name = const_cast<char*>("SQUARE");
  square_symbol.box = Box{0, 0, 1, 1};
  square_symbol.entities = square;
  write_entity_body(out, ENT_SYMBOL, &square_symbol);
  ArcData round;
  round.radius = 0.5f;
  round.sweep = 2 * PI;
  EntityNode round_node;
  round_node.type = ENT_ARC;
  round_node.data = &round;
  EntityNode* round_list = nullptr;
  ent_link(&round_list, &round_node);
  SymbolData round_symbol;
  round_symbol.name = const_cast<char*>("ROUND");
  round_symbol.box = Box{-0.5f, -0.5f, 0.5f, 0.5f};
  round_symbol.entities = round_list;
  write_entity_body(out, ENT_SYMBOL, &round_symbol);
  write_end_mark(out);

  char label[] = "L PART 000000";
  Point zig[6];
  for (long i = 0; i < count; ++i) {
    float x = static_cast<float>(i % 1000);
    float y = static_cast<float>((i / 1000) % 1000);
    switch (i % 8) {
      case 0:
      case 1: {
        LineData l;
        l.header = header(1, 1, static_cast<uint8_t>(i % 8));
        // When i is a multiple of 3 the line is level and qualifies for the short form that
        // write_short_lines controls; otherwise it rises by 0.25 or 0.5 and needs both end points
        // in full.
        l.x1 = x, l.y1 = y, l.x2 = x + 0.75f, l.y2 = y + (i % 3) * 0.25f;
        write_entity_body(out, ENT_LINE, &l);
        break;
      }
      case 2: {
        ArcData a;
        a.header = header(2, 2);
        a.centre_x = x, a.centre_y = y, a.radius = 0.3f, a.start = 0.5f, a.sweep = 2.5f;
        write_entity_body(out, ENT_ARC, &a);
        break;
      }
      case 3: {
        MarkerData m;
        m.header = header(3, 3, 1);
        m.placement = Placement{x, y, 0.1f, 0.1f, 0, 0};
        write_entity_body(out, ENT_MARKER, &m);
        break;
      }
      case 4: {
        // The digits start after the 7 characters of "L PART ", and the size of 7 leaves room for
        // six digits and the NUL. The remainder keeps larger indices to six digits: i = 12 gives
        // "L PART 000012".
        std::snprintf(label + 7, 7, "%06ld", i % 1000000);
        TextData t;
        t.header = header(4, 4);
        t.placement = Placement{x, y, 0.125f, 0.125f, 0, 0};
        t.text = label;
        write_entity_body(out, ENT_TEXT, &t);
        break;
      }
      case 5: {
        for (int k = 0; k < 6; ++k) zig[k] = Point{x + 0.15f * k, y + 0.2f * (k % 2)};
        CurveData c;
        c.header = header(5, 5);
        // In this case i % 16 is either 5 or 13, so filled closed curves alternate with open ones.
        c.flags = i % 16 == 5 ? CURVE_FILLED | CURVE_CLOSED : 0;
        c.count = 6;
        c.points = zig;
        write_entity_body(out, ENT_CURVE, &c);
        break;
      }
      default: {
        GroupData g;
        g.header = header(6, 6, GROUP_SYMBOL);
        // The angle steps from 0 to 0.6. Since 7 and 8 share no factor, both symbols come to be
        // drawn at all seven angles.
        g.placement = Placement{x, y, 0.5f, 0.5f, 0.1f * (i % 7), 0};
        g.name = const_cast<char*>(i % 8 == 6 ? "SQUARE" : "ROUND");
        write_entity_body(out, ENT_GROUP, &g);
        break;
      }
    }
  }
  // Closes the visible list; the next two marks are the empty group and masked lists.
  write_end_mark(out);
  write_end_mark(out);
  write_end_mark(out);
}
