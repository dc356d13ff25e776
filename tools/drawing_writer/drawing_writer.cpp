// drawing_writer.cpp: the section and entity writers.
#include "tools/drawing_writer/drawing_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>

// Builds a drawing file in memory, low byte first, in the layout that out->version selects. The
// put_ functions append single values, the write_ functions build entities and sections from them,
// and write_drawing sets the sections in file order. Groups and symbols hold entity lists of their
// own, so write_entity_list and the entity writers call each other. Nothing reaches the disk
// before save_drawing_bytes. This flag chooses whether vertical and horizontal lines take their
// short form or are written with all four coordinates.
bool write_short_lines = true;

void put_u8(DrawingBytes* out, uint8_t value) { out->bytes.push_back(value); }

// Low byte first whatever the machine's own order: 0x1234 is written as 34 12.
void put_u16(DrawingBytes* out, uint16_t value) {
  out->bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  out->bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// The cast keeps the bit pattern, so -1 is written as FF FF.
void put_i16(DrawingBytes* out, int16_t value) { put_u16(out, static_cast<uint16_t>(value)); }

namespace {

void put_u32(DrawingBytes* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out->bytes.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
  }
}

void put_header(DrawingBytes* out, const EntityHeader& header) {
  put_u8(out, header.layer);
  put_u8(out, header.pen);
  put_u8(out, header.style);
  put_u8(out, header.reserved);
}

void put_box(DrawingBytes* out, const Box& box) {
  put_f32(out, box.xmin);
  put_f32(out, box.ymin);
  put_f32(out, box.xmax);
  put_f32(out, box.ymax);
}

// Version 100 keeps one scale (the height); the reader sets sx = sy from it.
void put_placement(DrawingBytes* out, const Placement& placement) {
  put_f32(out, placement.x);
  put_f32(out, placement.y);
  if (out->version == 100) {
    put_f32(out, placement.sy);
    put_f32(out, placement.angle);
    return;
  }
  put_f32(out, placement.sx);
  put_f32(out, placement.sy);
  put_f32(out, placement.angle);
  put_f32(out, placement.slant);
}

// A length word and then the text without an ending zero. A null note and an empty one both give
// just the word 0.
void put_note(DrawingBytes* out, const char* note) {
  std::size_t length = note != nullptr ? std::strlen(note) : 0;
  put_i16(out, static_cast<int16_t>(length));
  if (length != 0) put_bytes(out, note, length);
}

// Versions 100 and 200 store the four flag bits reversed in the high byte
// and the spline kind in bits 8-11.
uint16_t curve_flags_to_file(uint16_t flags) {
  uint16_t stored = 0;
  for (int bit = 0; bit < 4; ++bit) {
    // Bit 0 goes to 0x8000, bit 1 to 0x4000, and so on down to 0x1000. Flags 0x0005, for example,
    // give 0x8000 + 0x2000 = 0xA000.
    if (flags & (1u << bit)) stored |= static_cast<uint16_t>(0x8000u >> bit);
  }
  // The kind is first shifted down to a plain number and then up to bit 8, so kind 2 is stored as
  // 0x0200.
  stored |= static_cast<uint16_t>(((flags & CURVE_SPLINE_KIND) >> CURVE_SPLINE_SHIFT) << 8);
  return stored;
}

// A version other than 100 or 200 gets the logo of version 300.
const char* logo_of(int16_t version) {
  if (version == 100) return logo_v100;
  if (version == 200) return logo_v200;
  return logo_v300;
}

void write_line(DrawingBytes* out, const LineData* line) {
  EntityHeader header = line->header;
  // The two high bits of the style tell which form of line follows, so what the caller left there
  // must go: 0xC5 becomes 0x05. The header is a copy, and the caller's line keeps its style.
  header.style &= 0x3F;
  // A vertical line stores its x once, which makes three floats instead of four. The comparison is
  // exact, so no coordinate is lost. A line of no length meets both tests and is written as a
  // vertical one.
  if (write_short_lines && line->x1 == line->x2) {
    header.style |= 0x40;
    put_header(out, header);
    put_f32(out, line->x1);
    put_f32(out, line->y1);
    put_f32(out, line->y2);
  } else if (write_short_lines && line->y1 == line->y2) {
    header.style |= 0x80;
    put_header(out, header);
    put_f32(out, line->x1);
    put_f32(out, line->y1);
    put_f32(out, line->x2);
  } else {
    put_header(out, header);
    put_f32(out, line->x1);
    put_f32(out, line->y1);
    put_f32(out, line->x2);
    put_f32(out, line->y2);
  }
}

void write_text(DrawingBytes* out, const TextData* text) {
  put_header(out, text->header);
  Placement placement = text->placement;
  put_placement(out, placement);
  const char* bytes = text->text != nullptr ? text->text : "";
  std::size_t length = std::strlen(bytes);
  // The length leaves out the ending zero, though put_string writes it: "AB" gives the word 2 and
  // then 41 42 00. A null text is written like an empty one.
  put_i16(out, static_cast<int16_t>(length));
  if (out->version == 100) put_zeros(out, 4);
  put_string(out, bytes);
}

void write_curve(DrawingBytes* out, const CurveData* curve) {
  put_header(out, curve->header);
  put_bytes(out, curve->carried, sizeof curve->carried);
  // Version 300 stores the flags as they are in memory; the two older versions need them
  // rearranged.
  put_u16(out, out->version == 300 ? curve->flags : curve_flags_to_file(curve->flags));
  put_i16(out, curve->count);
  put_zeros(out, 4);
  // The count already written decides how many points follow, so points must hold at least that
  // many. A count of zero or less writes none.
  for (int i = 0; i < curve->count; ++i) {
    put_f32(out, curve->points[i].x);
    put_f32(out, curve->points[i].y);
  }
}

void write_group(DrawingBytes* out, const GroupData* group) {
  put_header(out, group->header);
  put_placement(out, group->placement);
  if (out->version == 100) put_zeros(out, 12);
  put_string(out, group->name != nullptr ? group->name : "");
  if (out->version == 300) put_note(out, group->note);
  // A group of this style has an empty string in place of its entities. Other groups write their
  // whole target list here, nested, with an end mark of its own; a null target leaves just that
  // mark.
  if (group->header.style == GROUP_SYMBOL) {
    put_string(out, "");
  } else {
    write_entity_list(out, group->target);
  }
}

void write_symbol(DrawingBytes* out, const SymbolData* symbol) {
  if (out->version == 100) put_zeros(out, 4);
  put_box(out, symbol->box);
  if (out->version == 100) put_zeros(out, 12);
  put_string(out, symbol->name != nullptr ? symbol->name : "");
  // Symbols have a note from version 200 on, whereas groups have one only in version 300.
  if (out->version != 100) put_note(out, symbol->note);
  write_entity_list(out, symbol->entities);
}

}  // namespace

void put_f32(DrawingBytes* out, float value) {
  uint32_t bits;
  // Copying the bytes gives the bit pattern without converting the value: 1.0 is 0x3F800000 and is
  // written as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  put_u32(out, bits);
}

void put_f64(DrawingBytes* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The low half goes first, which together with put_u32 puts all eight bytes in order from lowest
  // to highest.
  put_u32(out, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
  put_u32(out, static_cast<uint32_t>(bits >> 32));
}

void put_bytes(DrawingBytes* out, const void* bytes, std::size_t size) {
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  out->bytes.insert(out->bytes.end(), from, from + size);
}

// The ending zero is written too, so an empty text takes one byte. The text must not be null;
// callers put "" in its place.
void put_string(DrawingBytes* out, const char* text) {
  put_bytes(out, text, std::strlen(text) + 1);
}

void put_zeros(DrawingBytes* out, std::size_t size) { out->bytes.insert(out->bytes.end(), size, 0); }

// The logo follows out->version while the word after it is the caller's, so the two can be made to
// differ. The section is 32 + 2 + 8 = 42 bytes long.
void write_logo(DrawingBytes* out, int16_t version_word) {
  put_bytes(out, logo_of(out->version), 32);
  put_i16(out, version_word);
  put_zeros(out, 8);
}

void write_logo(DrawingBytes* out) { write_logo(out, out->version); }

void write_headers(DrawingBytes* out, const DrawingHeader* header, const TitleBlock* title) {
  put_f32(out, header->sheet_width);
  put_f32(out, header->sheet_height);
  put_f32(out, header->margin_left);
  put_f32(out, header->margin_bottom);
  put_bytes(out, header->carried_16, sizeof header->carried_16);
  put_f32(out, header->drawing_scale);
  put_bytes(out, header->carried_28, sizeof header->carried_28);
  put_box(out, header->drawing_limits);

  const char* texts[6] = {title->title,          title->project,  title->company,
                          title->drawing_number, title->revision, title->draftsman};
  // Each text is a field of fixed size, written whole with whatever stands after its ending zero,
  // so the later fields keep their positions.
  for (const char* text : texts) put_bytes(out, text, TITLE_TEXT_SIZE);
  put_bytes(out, title->carried, sizeof title->carried);
  put_i16(out, title->date.year);
  // Version 200 stores the day before the month.
  put_i16(out, out->version == 200 ? title->date.day : title->date.month);
  put_i16(out, out->version == 200 ? title->date.month : title->date.day);
  put_i16(out, title->date.hour);
  put_i16(out, title->date.minute);
  put_i16(out, title->date.second);
}

void write_file_stats(DrawingBytes* out, const FileStats* stats) {
  // Version 100 has no such section, and nothing is written in its place.
  if (out->version != 100) put_bytes(out, stats->bytes, sizeof stats->bytes);
}

void write_globals(DrawingBytes* out, const DrawingGlobals* globals) {
  put_bytes(out, globals->settings_0, sizeof globals->settings_0);
  put_u8(out, globals->current_font);
  put_bytes(out, globals->settings_5, sizeof globals->settings_5);
  char name[GLOBALS_NAME_SIZE] = {};
  // The field is filled with zeros first, so a short name is padded with them. A longer name is
  // cut, and one that fills the field has no ending zero.
  std::memcpy(name, globals->file_name, std::min(sizeof name, std::strlen(globals->file_name)));
  put_bytes(out, name, sizeof name);
  put_bytes(out, globals->carried_77, sizeof globals->carried_77);
  put_bytes(out, globals->carried_141, sizeof globals->carried_141);
  put_i16(out, globals->text_mode);
  for (int16_t word : globals->words) put_i16(out, word);
  put_f32(out, globals->float_0);
  put_f32(out, globals->text_default_height);
  for (float value : globals->floats_2) put_f32(out, value);
  put_f32(out, globals->drawing_ratio);
  for (float value : globals->floats_12) put_f32(out, value);
  put_f32(out, globals->text_box_offset);
  put_f32(out, globals->text_min_height);
  put_f32(out, globals->grid_origin_x);
  put_f32(out, globals->grid_origin_y);
  put_f32(out, globals->float_22);
  put_f32(out, globals->grid_dot_spacing);
  put_f32(out, globals->grid_major_spacing);
  put_f32(out, globals->grid_y_ratio);
  for (double value : globals->doubles_303) put_f64(out, value);
  // Versions 100 and 200 have one byte more here, which moves all that follows in the section by
  // one.
  if (out->version != 300) put_u8(out, globals->extra_byte);
  put_f64(out, globals->double_391);
  put_f64(out, globals->double_399);
  put_bytes(out, globals->carried_407, sizeof globals->carried_407);
  // Version 100 stores only the first eight views.
  int views = out->version == 100 ? 8 : VIEW_COUNT;
  for (int i = 0; i < views; ++i) put_box(out, globals->views[i]);
}

void write_view_names(DrawingBytes* out, const char* const* names) {
  if (out->version == 100) return;
  for (int i = 0; i < VIEW_COUNT; ++i) {
    // A missing name gets a numbered default, with the number two columns wide: index 3 gives "
    // View # 3". A null array gives defaults for all the views, so the number of strings is always
    // VIEW_COUNT.
    if (names != nullptr && names[i] != nullptr) {
      put_string(out, names[i]);
    } else {
      char text[16];
      std::snprintf(text, sizeof text, " View #%2d", i);
      put_string(out, text);
    }
  }
}

// The word 1 says that another entry follows and the word 0 ends the table, so a null list is
// written as the 0 alone. An entry is a key byte, a length word and the text without an ending
// zero; a null text has length 0.
void write_name_table(DrawingBytes* out, const NameNode* list) {
  for (const NameNode* node = list; node != nullptr; node = node->next) {
    std::size_t length = node->text != nullptr ? std::strlen(node->text) : 0;
    put_i16(out, 1);
    put_u8(out, node->key);
    put_i16(out, static_cast<int16_t>(length));
    put_bytes(out, node->text, length);
  }
  put_i16(out, 0);
}

void write_entity_body(DrawingBytes* out, uint16_t type, const void* body) {
  // Bits outside the mask are dropped first, so the word in the file and the case chosen below
  // always agree.
  type &= ENT_TYPE_MASK;
  put_i16(out, static_cast<int16_t>(type));
  switch (type) {
    case ENT_LINE:
      write_line(out, static_cast<const LineData*>(body));
      break;
    case ENT_ARC: {
      const ArcData* arc = static_cast<const ArcData*>(body);
      put_header(out, arc->header);
      put_f32(out, arc->centre_x);
      put_f32(out, arc->centre_y);
      put_f32(out, arc->radius);
      put_f32(out, arc->start);
      put_f32(out, arc->sweep);
      break;
    }
    case ENT_MARKER: {
      const MarkerData* marker = static_cast<const MarkerData*>(body);
      put_header(out, marker->header);
      put_placement(out, marker->placement);
      break;
    }
    case ENT_TEXT:
      write_text(out, static_cast<const TextData*>(body));
      break;
    case ENT_CURVE:
      write_curve(out, static_cast<const CurveData*>(body));
      break;
    case ENT_GROUP:
      write_group(out, static_cast<const GroupData*>(body));
      break;
    case ENT_SYMBOL:
      write_symbol(out, static_cast<const SymbolData*>(body));
      break;
    // A type with no case above is written as its type word alone.
    default:
      break;
  }
}

void write_entity(DrawingBytes* out, const EntityNode* node) {
  write_entity_body(out, node->type, node->data);
}

void write_entity_list(DrawingBytes* out, const EntityNode* head) {
  // The list is a ring, and head is its last node: writing starts at head->next and stops once
  // head itself is written. A single node that points to itself is written once. No next pointer
  // in the ring may be null. A null head writes only the end mark.
  if (head != nullptr) {
    const EntityNode* node = head;
    do {
      node = node->next;
      write_entity(out, node);
    } while (node != head);
  }
  write_end_mark(out);
}

void write_end_mark(DrawingBytes* out) { put_i16(out, 0); }

// Writes everything up to the cell name and stops there, so that a caller can append entities and
// end marks of its own. Statistics and globals take their default values, the views get numbered
// names, and both name tables are empty.
void write_drawing_start(DrawingBytes* out, const DrawingHeader* header, const TitleBlock* title,
                         const char* cell_name) {
  const FileStats stats;
  const DrawingGlobals globals;
  write_logo(out);
  write_headers(out, header, title);
  write_file_stats(out, &stats);
  write_globals(out, &globals);
  write_view_names(out, nullptr);
  write_name_table(out, nullptr);
  write_name_table(out, nullptr);
  put_string(out, cell_name);
}

void write_drawing(DrawingBytes* out, const DrawingSource* source,
                   std::vector<std::size_t>* section_starts) {
  const DrawingHeader default_header;
  const TitleBlock default_title;
  const FileStats default_stats;
  const DrawingGlobals default_globals;
  // Notes the offset at which the next section begins. The logo is not noted, so the first of the
  // eleven entries is the end of the logo, 42 when out was empty. In version 100 the statistics
  // and view names take no bytes, so the section after each begins at the same offset.
  auto section_begins = [out, section_starts] {
    if (section_starts != nullptr) section_starts->push_back(out->bytes.size());
  };
  write_logo(out);
  section_begins();
  write_headers(out, source->header != nullptr ? source->header : &default_header,
                source->title != nullptr ? source->title : &default_title);
  section_begins();
  write_file_stats(out, source->stats != nullptr ? source->stats : &default_stats);
  section_begins();
  write_globals(out, source->globals != nullptr ? source->globals : &default_globals);
  section_begins();
  write_view_names(out, source->view_names);
  section_begins();
  write_name_table(out, source->range_names);
  section_begins();
  write_name_table(out, source->layer_names);
  section_begins();
  put_string(out, source->cell_name != nullptr ? source->cell_name : "");
  // The order of the four lists is part of the format, as nothing in the bytes names them. A null
  // list still takes the two bytes of its end mark, which keeps the later lists in their places.
  for (const EntityNode* list : {source->symbols, source->visible, source->groups, source->masked}) {
    section_begins();
    write_entity_list(out, list);
  }
}

// The source points into the loaded database and copies no sections, so it must be written before
// the database changes or is freed.
DrawingSource source_from_database() {
  DrawingSource source;
  source.header = &drawing_header;
  source.title = &title_block;
  source.stats = &file_stats;
  source.globals = &drawing_globals;
  // The first two entries of the array are passed over; index 0 in the file is entry 2 here.
  source.view_names = view_names + 2;
  source.range_names = range_names;
  source.layer_names = layer_names;
  source.cell_name = cell.name;
  source.symbols = cell.symbols;
  source.visible = cell.visible;
  source.groups = cell.groups;
  source.masked = cell.masked;
  return source;
}

int save_drawing_bytes(const DrawingBytes* out, const std::string& path) {
  // An existing file is emptied when it is opened, so no old bytes remain after a shorter drawing.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return 0;
  file.write(reinterpret_cast<const char*>(out->bytes.data()),
             static_cast<std::streamsize>(out->bytes.size()));
  return file.good() ? 1 : 0;
}
