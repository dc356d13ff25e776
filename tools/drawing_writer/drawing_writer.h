// drawing_writer.h: writes drawing files of versions 100, 200 and 300 from
// the records of the drawing database, so that tests, examples and
// benchmarks build their drawings instead of editing bytes by hand.
//
// The writer appends to a byte buffer. The section writers emit exactly the
// layout the reader expects for the buffer's version; the put_ helpers let a
// test add a damaged or unusual record byte by byte between them. Nothing
// here allocates through the program's memory manager: the records are only
// read, so a test may build them on the stack and link them with ent_link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/drawing.h"

struct DrawingBytes {
  int16_t version = 300;  // the layout written: 100, 200 or 300
  std::vector<uint8_t> bytes;
};

// Little-endian fields, appended.
void put_u8(DrawingBytes* out, uint8_t value);
void put_i16(DrawingBytes* out, int16_t value);
void put_u16(DrawingBytes* out, uint16_t value);
void put_f32(DrawingBytes* out, float value);
void put_f64(DrawingBytes* out, double value);
void put_bytes(DrawingBytes* out, const void* bytes, std::size_t size);
// The string and its NUL.
void put_string(DrawingBytes* out, const char* text);
void put_zeros(DrawingBytes* out, std::size_t size);

// Sections 1-3: the logo of the buffer's version, `version_word` as the
// stored version number, 8 reserved bytes.
void write_logo(DrawingBytes* out, int16_t version_word);
void write_logo(DrawingBytes* out);
void write_headers(DrawingBytes* out, const DrawingHeader* header, const TitleBlock* title);
// Section 6; writes nothing for version 100.
void write_file_stats(DrawingBytes* out, const FileStats* stats);
void write_globals(DrawingBytes* out, const DrawingGlobals* globals);
// Section 8, the names of views 0-15 (null: empty); nothing for version 100.
void write_view_names(DrawingBytes* out, const char* const* names);
void write_name_table(DrawingBytes* out, const NameNode* list);

// Writes lines whose end points share an x or a y in the short form (the
// style byte's top bits say which coordinate is left out). On by default.
extern bool write_short_lines;

// One entity record: its type code and its body. A body of type ENT_GROUP
// or ENT_SYMBOL carries its member list; a symbol instance names its
// symbol by the group's name.
void write_entity_body(DrawingBytes* out, uint16_t type, const void* body);
void write_entity(DrawingBytes* out, const EntityNode* node);
// Every entity of the list in list order, then the end mark.
void write_entity_list(DrawingBytes* out, const EntityNode* head);
void write_end_mark(DrawingBytes* out);

// The sections before the symbol list of a drawing whose lists the caller
// streams: the logo, `header` and `title`, default statistics and globals,
// the generated view names, empty name tables and `cell_name`.
void write_drawing_start(DrawingBytes* out, const DrawingHeader* header, const TitleBlock* title,
                         const char* cell_name);

// A whole drawing. Absent records are written as their defaults.
struct DrawingSource {
  const DrawingHeader* header = nullptr;
  const TitleBlock* title = nullptr;
  const FileStats* stats = nullptr;
  const DrawingGlobals* globals = nullptr;
  const char* const* view_names = nullptr;  // 16 names, or null for " View #%2d"
  const NameNode* range_names = nullptr;
  const NameNode* layer_names = nullptr;
  const char* cell_name = "First";
  const EntityNode* symbols = nullptr;
  const EntityNode* visible = nullptr;
  const EntityNode* groups = nullptr;
  const EntityNode* masked = nullptr;
};
// With `section_starts`, the offset in out->bytes where each section after
// the logo begins is appended to it: headers, file statistics, globals,
// view names, range names, layer names, cell name, then the symbol,
// visible, group and masked lists (11 offsets).
void write_drawing(DrawingBytes* out, const DrawingSource* source,
                   std::vector<std::size_t>* section_starts = nullptr);
// The database as it is loaded now (cell, records, names), as a drawing.
DrawingSource source_from_database();

// 1 when the bytes were written to the host file `path`.
int save_drawing_bytes(const DrawingBytes* out, const std::string& path);
