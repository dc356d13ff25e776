// drawing_test_support.h: message capture and a clean database for the
// drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "tools/drawing_writer/drawing_writer.h"

// Every message handed to a hook, in order, with its hook's initial:
// "E:" error, "I:" info, "N:" note, "F:" fatal.
inline std::vector<std::string> captured_messages;

inline void capture_error(const char* m) { captured_messages.push_back(std::string("E:") + m); }
inline void capture_info(const char* m) { captured_messages.push_back(std::string("I:") + m); }
inline void capture_note(const char* m) { captured_messages.push_back(std::string("N:") + m); }
inline void capture_fatal(const char* m) { captured_messages.push_back(std::string("F:") + m); }

// The messages of the error hook only.
inline std::vector<std::string> captured_errors() {
  std::vector<std::string> errors;
  for (const std::string& m : captured_messages) {
    if (m.rfind("E:", 0) == 0) errors.push_back(m.substr(2));
  }
  return errors;
}

inline bool captured(const std::string& tagged) {
  for (const std::string& m : captured_messages) {
    if (m == tagged) return true;
  }
  return false;
}

inline std::string all_captured() {
  std::string text;
  for (const std::string& m : captured_messages) text += "  " + m + "\n";
  return text;
}

// Starts every test with an empty database, the hooks capturing, and the
// memory manager's counter noted so that a test can check that everything
// it loaded was given back.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool initialised = false;
    if (!initialised) {
      mem_init();
      initialised = true;
    }
    reset_message_hooks();
    msg_error_hook = capture_error;
    msg_info_hook = capture_info;
    msg_note_hook = capture_note;
    msg_fatal_hook = capture_fatal;
    // Progress lines go to standard output, as the program shows them.
    msg_progress_hook = show_progress_hook;
    reset_drawing();
    mx_stack_reset();
    captured_messages.clear();
    counter_at_start = free_counter;
  }
  void TearDown() override {
    reset_drawing();
    reset_message_hooks();
  }

  // Reads a whole drawing from memory as a load does after opening it.
  int load_bytes(const DrawingBytes& bytes) {
    DrawingFile* file = new DrawingFile;
    drawing_file_from_memory(file, bytes.bytes.data(), bytes.bytes.size());
    int result = read_logo_and_version(file);
    if (result) result = read_drawing_sections(file);
    delete file;
    return result;
  }

  int32_t counter_at_start = 0;
};

// The entities of a list in list order.
inline std::vector<const EntityNode*> nodes_of(const EntityNode* head) {
  std::vector<const EntityNode*> nodes;
  if (head == nullptr) return nodes;
  const EntityNode* node = head;
  do {
    node = node->next;
    nodes.push_back(node);
  } while (node != head && nodes.size() < 100000);
  return nodes;
}

template <typename Body>
const Body* body_of(const EntityNode* node) {
  return static_cast<const Body*>(node->data);
}

// ---------------------------------------------------------------------------
// A small drawing with every entity type, built in the database
// ---------------------------------------------------------------------------

// Symbols E (a line and an arc) and S (a filled curve, a text and an
// instance of E); in the visible list a line of each form, an arc, a
// marker, a text, a curve, an instance of S and a plain group holding a
// marker and a group with a line; an instance of S in the group list; a
// line in the masked list. Notes and slants only where the version keeps
// them, and symbol boxes equal to their extents, so that writing the loaded
// drawing again gives the same bytes.
inline void build_sample_drawing(int16_t version) {
  auto header = [](uint8_t layer, uint8_t pen, uint8_t style) {
    EntityHeader h;
    h.layer = layer;
    h.pen = pen;
    h.style = style;
    return h;
  };
  auto placement = [version](float x, float y, float s, float angle, float slant) {
    Placement p{x, y, s, s, angle, version == 100 ? 0.0f : slant};
    if (version != 100) p.sy = 2 * s;
    return p;
  };
  char note_s[] = "a note on S";
  char note_g[] = "group note";

  // Symbol E.
  EntityNode* e_list = nullptr;
  LineData e_line;
  e_line.header = header(1, 2, 3);
  e_line.x1 = 0, e_line.y1 = 0, e_line.x2 = 1, e_line.y2 = 0.5f;
  ent_new_line(&e_list, &e_line);
  ArcData e_arc;
  e_arc.header = header(1, 3, 0);
  e_arc.centre_x = 0.5f, e_arc.centre_y = 0.5f, e_arc.radius = 0.25f, e_arc.start = 0,
  e_arc.sweep = 6.2831853f;
  ent_new_arc(&e_list, &e_arc);
  SymbolData e;
  e.name = const_cast<char*>("E");
  e.entities = e_list;
  list_extents(e_list, &e.box);
  ent_new_symbol(&cell.symbols, &e);
  EntityNode* e_node = cell.symbols;

  // Symbol S.
  EntityNode* s_list = nullptr;
  Point tri[3] = {{0, 0}, {2, 0}, {1, 1.5f}};
  CurveData s_curve;
  s_curve.header = header(2, 4, 1);
  s_curve.carried[0] = 9;
  s_curve.flags = CURVE_FILLED | CURVE_CLOSED | (3 << CURVE_SPLINE_SHIFT);
  s_curve.count = 3;
  s_curve.points = tri;
  ent_new_curve(&s_list, &s_curve);
  TextData s_text;
  s_text.header = header(2, 5, 0);
  s_text.placement = placement(0.25f, 0.25f, 0.125f, 0, 0);
  s_text.text = const_cast<char*>("C S");
  ent_new_text(&s_list, &s_text);
  GroupData s_inst;
  s_inst.header = header(2, 1, GROUP_SYMBOL);
  s_inst.placement = placement(1, 1, 1, 0, 0);
  s_inst.name = const_cast<char*>("E");
  s_inst.target = e_node;
  ent_new_group(&s_list, &s_inst);
  SymbolData s;
  s.name = const_cast<char*>("S");
  s.note = version == 100 ? nullptr : note_s;
  s.entities = s_list;
  list_extents(s_list, &s.box);
  ent_new_symbol(&cell.symbols, &s);
  EntityNode* s_node = cell.symbols;

  // Visible list.
  LineData full;
  full.header = header(3, 1, 2);
  full.x1 = -1, full.y1 = -2, full.x2 = 3, full.y2 = 4;
  ent_new_line(&cell.visible, &full);
  LineData vertical;
  vertical.header = header(3, 1, 1);
  vertical.x1 = 5, vertical.y1 = 0, vertical.x2 = 5, vertical.y2 = 7;
  ent_new_line(&cell.visible, &vertical);
  LineData horizontal;
  horizontal.header = header(3, 1, 7);
  horizontal.x1 = 0, horizontal.y1 = 6, horizontal.x2 = 8, horizontal.y2 = 6;
  ent_new_line(&cell.visible, &horizontal);
  ArcData arc;
  arc.header = header(4, 2, 0);
  arc.centre_x = 4, arc.centre_y = 4, arc.radius = 1.5f, arc.start = 0.5f, arc.sweep = -2.0f;
  ent_new_arc(&cell.visible, &arc);
  MarkerData marker;
  marker.header = header(5, 6, 3);
  marker.placement = placement(7, 1, 0.1f, 0.3f, 0.2f);
  ent_new_marker(&cell.visible, &marker);
  TextData text;
  text.header = header(6, 7, 2);
  text.placement = placement(1, 8, 0.2f, 0.1f, 0.05f);
  text.text = const_cast<char*>("L PART 42\rSECOND LINE");
  text.length = static_cast<int16_t>(std::strlen(text.text));
  ent_new_text(&cell.visible, &text);
  Point zig[4] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  CurveData curve;
  curve.header = header(7, 8, 4);
  curve.flags = CURVE_SMOOTH | CURVE_MARK_POINTS;
  curve.count = 4;
  curve.points = zig;
  ent_new_curve(&cell.visible, &curve);
  GroupData inst;
  inst.header = header(8, 0, GROUP_SYMBOL);
  inst.placement = placement(10, 10, 2, 1.5707964f, 0);
  inst.name = const_cast<char*>("S");
  inst.note = version == 300 ? note_g : nullptr;
  inst.target = s_node;
  ent_new_group(&cell.visible, &inst);
  // A plain group holding a marker and a group with a line.
  EntityNode* inner = nullptr;
  LineData inner_line;
  inner_line.header = header(9, 1, 0);
  inner_line.x1 = 1, inner_line.y1 = 2, inner_line.x2 = 3, inner_line.y2 = 5;
  ent_new_line(&inner, &inner_line);
  EntityNode* outer = nullptr;
  MarkerData outer_marker;
  outer_marker.header = header(9, 2, 1);
  outer_marker.placement = placement(2, 2, 0.05f, 0, 0);
  ent_new_marker(&outer, &outer_marker);
  GroupData inner_group;
  inner_group.header = header(9, 0, 0);
  inner_group.name = const_cast<char*>("inner");
  inner_group.target = inner;
  ent_new_group(&outer, &inner_group);
  GroupData outer_group;
  outer_group.header = header(9, 0, 1);
  outer_group.name = const_cast<char*>("outer");
  outer_group.note = version == 300 ? note_g : nullptr;
  outer_group.target = outer;
  ent_new_group(&cell.visible, &outer_group);

  // Group list and masked list.
  GroupData inst2 = inst;
  inst2.placement = placement(-3, 2, 1, 0, 0);
  inst2.note = nullptr;
  ent_new_group(&cell.groups, &inst2);
  LineData masked;
  masked.header = header(10, 1, 0);
  masked.x1 = 0, masked.y1 = 0, masked.x2 = -1, masked.y2 = -1;
  ent_new_line(&cell.masked, &masked);
}

// The records of the sample drawing's header, title block and globals.
inline void fill_sample_records(int16_t version) {
  cell.name = static_cast<char*>(mem_alloc(5));
  std::strcpy(cell.name, "PLAN");
  drawing_header.sheet_width = 11;
  drawing_header.sheet_height = 8.5f;
  drawing_header.margin_left = 0.5f;
  drawing_header.margin_bottom = 0.75f;
  drawing_header.drawing_scale = 0.25f;
  drawing_header.drawing_limits = Box{0, 0, 40, 28};
  drawing_header.carried_16[3] = 0x5A;
  std::strcpy(title_block.title, "SAMPLE");
  std::strcpy(title_block.draftsman, "A. N. Other");
  std::memset(title_block.company, 'C', TITLE_TEXT_SIZE);  // fills its field
  title_block.date = date_time{1988, 10, 1, 14, 30, 5};
  file_stats.bytes[0] = 1;
  file_stats.bytes[83] = 2;
  drawing_globals.current_font = 3;
  std::strcpy(drawing_globals.file_name, "C:\\PLANS\\SAMPLE.DWG");
  drawing_globals.text_mode = 2;  // what every load leaves
  drawing_globals.words[19] = -7;
  drawing_globals.drawing_ratio = 48;
  drawing_globals.grid_dot_spacing = 0.5f;
  drawing_globals.grid_major_spacing = 2;
  drawing_globals.grid_y_ratio = 1;
  drawing_globals.doubles_303[10] = 3.25;
  drawing_globals.double_399 = -1.5;
  drawing_globals.carried_407[15] = 0xEE;
  int views = version == 100 ? 8 : VIEW_COUNT;
  for (int i = 0; i < views; ++i) {
    drawing_globals.views[i] = Box{float(i), float(-i), float(10 + i), float(20 + i)};
  }
}

// The sample drawing of `version` (build_sample_drawing and
// fill_sample_records) as file bytes, with the database cleared again;
// `section_starts` as write_drawing fills it.
inline DrawingBytes sample_drawing_bytes(int16_t version,
                                         std::vector<std::size_t>* section_starts = nullptr) {
  reset_drawing();
  build_sample_drawing(version);
  fill_sample_records(version);
  DrawingBytes out;
  out.version = version;
  DrawingSource source = source_from_database();
  write_drawing(&out, &source, section_starts);
  reset_drawing();
  return out;
}
