// reader.cpp: the drawing file reader. Every byte, and all the reader's
// state, goes through the DrawingFile cursor; a read that comes up short
// raises the cursor's read_failed and never touches memory past what it was
// given. Lengths and counts from the
// file are checked before they size an allocation, a read or a skip.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "drawing/blocks.h"
#include "drawing/drawing.h"

namespace {

// Groups and symbols nest their member lists, and symbol instances reach
// into the lists of their symbols; a damaged file could nest either deep
// enough (a chain of symbols each holding an instance of the one before) to
// exhaust the stack of the recursive reader, the reference counting, the
// destructors and the extents. No real drawing comes near this depth.
constexpr int NESTING_LIMIT = 100;

// Levels of lists below `head`: plain groups add their members, instances
// the depth of their symbol. Bounded by the limit, as the reader only
// builds lists within it.
int list_depth(const EntityNode* head) {
  if (head == nullptr) return 0;
  int deepest = 0;
  const EntityNode* node = head;
  do {
    node = node->next;
    if ((node->type & ENT_TYPE_MASK) == ENT_GROUP) {
      const auto* group = static_cast<const GroupData*>(node->data);
      int below = 0;
      if (group->header.style == GROUP_SYMBOL) {
        below = 1 + static_cast<const SymbolData*>(group->target->data)->depth;
      } else {
        below = 1 + list_depth(group->target);
      }
      if (below > deepest) deepest = below;
    }
  } while (node != head);
  return deepest;
}

// A curve count whose points do not fit one 16-bit allocation.
constexpr int CURVE_ALLOCATION_LIMIT = 0xFFFF / static_cast<int>(sizeof(Point));

// ---------------------------------------------------------------------------
// The cursor
// ---------------------------------------------------------------------------

// Makes at least one byte available; 0 at the end of the input.
int fill(DrawingFile* file) {
  if (file->available != 0) return 1;
  if (file->read_block == nullptr) return 0;
  long got = file->read_block(file->source, file->block, sizeof file->block);
  if (got <= 0) return 0;
  if (static_cast<std::size_t>(got) > sizeof file->block) got = sizeof file->block;
  file->bytes = file->block;
  file->available = static_cast<std::size_t>(got);
  return 1;
}

// Copies up to `size` bytes into `out` and returns how many came; a short
// read raises file->read_failed. `out` may be null to skip.
std::size_t take(DrawingFile* file, void* out, std::size_t size) {
  // Most fields lie wholly within the bytes at hand.
  if (size <= file->available) {
    if (out != nullptr) std::memcpy(out, file->bytes, size);
    file->bytes += size;
    file->available -= size;
    return size;
  }
  std::size_t done = 0;
  uint8_t* to = static_cast<uint8_t*>(out);
  while (done < size && fill(file)) {
    std::size_t n = size - done;
    if (n > file->available) n = file->available;
    if (to != nullptr) std::memcpy(to + done, file->bytes, n);
    file->bytes += n;
    file->available -= n;
    done += n;
  }
  if (done < size) file->read_failed = 1;
  return done;
}

void skip(DrawingFile* file, std::size_t size) { take(file, nullptr, size); }

// Consumes a NUL-terminated string and keeps its first STRING_LIMIT
// characters, terminated, in `kept` (a string's later characters are
// dropped); null keeps nothing. 0 when the input ends before the NUL.
int consume_string(DrawingFile* file, char* kept) {
  std::size_t stored = 0;
  for (;;) {
    if (!fill(file)) return 0;
    const void* nul = std::memchr(file->bytes, 0, file->available);
    std::size_t run = nul != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - file->bytes)
                                     : file->available;
    if (kept != nullptr && stored < STRING_LIMIT) {
      std::size_t room = STRING_LIMIT - stored;
      std::size_t n = run < room ? run : room;
      std::memcpy(kept + stored, file->bytes, n);
      stored += n;
    }
    std::size_t used = nul != nullptr ? run + 1 : run;
    file->bytes += used;
    file->available -= used;
    if (nul != nullptr) {
      if (kept != nullptr) kept[stored] = '\0';
      return 1;
    }
  }
}

// The next `size` bytes of a field: where they lie in the bytes at hand, or
// copied into `spare` when they straddle a block; null after a short read.
const uint8_t* field_bytes(DrawingFile* file, uint8_t* spare, std::size_t size) {
  if (size <= file->available) {
    const uint8_t* at = file->bytes;
    file->bytes += size;
    file->available -= size;
    return at;
  }
  return take(file, spare, size) == size ? spare : nullptr;
}

uint16_t u16_at(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

uint32_t u32_at(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Little-endian fields; a short read yields 0 (and raises file->read_failed).
uint8_t read_u8(DrawingFile* file) {
  uint8_t spare[1];
  const uint8_t* b = field_bytes(file, spare, 1);
  return b != nullptr ? b[0] : 0;
}

uint16_t read_u16(DrawingFile* file) {
  uint8_t spare[2];
  const uint8_t* b = field_bytes(file, spare, 2);
  return b != nullptr ? u16_at(b) : 0;
}

int16_t read_i16(DrawingFile* file) { return static_cast<int16_t>(read_u16(file)); }

uint32_t read_u32(DrawingFile* file) {
  uint8_t spare[4];
  const uint8_t* b = field_bytes(file, spare, 4);
  return b != nullptr ? u32_at(b) : 0;
}

// A record that lies wholly within the bytes at hand, read field by field
// with no check each: the caller made sure of its longest length once.
struct HeldRecord {
  const uint8_t* at = nullptr;  // its next field
};

uint32_t read_u32(HeldRecord* record) {
  uint32_t value = u32_at(record->at);
  record->at += 4;
  return value;
}

// Reads a record of at most `longest` bytes with `decode`, which takes the
// cursor or a HeldRecord: in one step from the bytes at hand when they
// hold the longest form, else field by field through the cursor, where a
// short read yields what each field read yields.
template <typename Decode>
void read_record(DrawingFile* file, std::size_t longest, Decode decode) {
  if (file->available >= longest) {
    HeldRecord record{file->bytes};
    decode(&record);
    std::size_t used = static_cast<std::size_t>(record.at - file->bytes);
    file->bytes += used;
    file->available -= used;
    return;
  }
  decode(file);
}

template <typename Source>
float read_f32(Source* source) {
  uint32_t bits = read_u32(source);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double read_f64(DrawingFile* file) {
  uint64_t low = read_u32(file);
  uint64_t high = read_u32(file);
  uint64_t bits = low | (high << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void read_header(DrawingFile* file, EntityHeader* header) {
  header->layer = read_u8(file);
  header->pen = read_u8(file);
  header->style = read_u8(file);
  header->reserved = read_u8(file);
}

// The four bytes in their order in the file.
static_assert(sizeof(EntityHeader) == 4 && offsetof(EntityHeader, layer) == 0 &&
              offsetof(EntityHeader, pen) == 1 && offsetof(EntityHeader, style) == 2);
void read_header(HeldRecord* record, EntityHeader* header) {
  std::memcpy(header, record->at, sizeof *header);
  record->at += sizeof *header;
}

void read_box(DrawingFile* file, Box* box) {
  box->xmin = read_f32(file);
  box->ymin = read_f32(file);
  box->xmax = read_f32(file);
  box->ymax = read_f32(file);
}

// Ends the current list over a record that cannot be read safely.
int refuse_record(DrawingFile* file) {
  report_error("!!!! Drawing load read error.");
  file->read_failed = 1;
  return READ_ENTITY_DONE;
}

// Reports `message` and skips a curve's `bytes` of points; the curve is
// dropped and its list ends.
int drop_points(DrawingFile* file, const char* message, std::size_t bytes) {
  report_error(message);
  file->read_failed = 1;
  skip(file, bytes);
  return READ_ENTITY_DONE;
}

// Files of versions 100 and 200 store the four flag bits reversed in the
// high byte (bit 15 is CURVE_FILLED) and the spline kind in bits 8-11.
uint16_t curve_flags_from_file(uint16_t stored) {
  uint16_t flags = 0;
  for (int bit = 0; bit < 4; ++bit) {
    if (stored & (0x8000u >> bit)) flags |= static_cast<uint16_t>(1u << bit);
  }
  flags |= static_cast<uint16_t>(((stored >> 8) & 0x0F) << CURVE_SPLINE_SHIFT);
  return flags;
}

// The note of a group (version 300) or a symbol (200, 300): an int16
// length and that many bytes, kept NUL-terminated. Returns 0 when the
// length is negative (nothing read past it).
int read_note(DrawingFile* file, char** note) {
  *note = nullptr;
  int16_t length = read_i16(file);
  if (length < 0) return 0;
  if (length == 0) return 1;
  *note = static_cast<char*>(block_alloc(static_cast<std::size_t>(length) + 1));
  if (*note == nullptr) {
    report_error("!!!! No room for symbol note...ignoring it.");
    file->read_failed = 1;
    skip(file, static_cast<std::size_t>(length));
    return 1;
  }
  take(file, *note, static_cast<std::size_t>(length));
  return 1;
}

// The name of a group or symbol and, when the version stores one, its note;
// the caller frees both. A name the file ends inside is null and stands as
// no_name(). 0, with nothing left allocated, when the note's length is
// negative.
// The empty name of a record whose name could not be read; only ever copied.
char* no_name() { return const_cast<char*>(""); }

int read_name_and_note(DrawingFile* file, bool has_note, char** name, char** note) {
  *name = read_string_copy(file);
  *note = nullptr;
  if (has_note && !read_note(file, note)) {
    block_release(*name);
    *name = nullptr;
    return 0;
  }
  return 1;
}

// A nested member list, within the nesting limit.
int read_nested_list(DrawingFile* file, EntityNode** list) {
  if (file->nesting_depth >= NESTING_LIMIT) {
    refuse_record(file);
    return 0;
  }
  ++file->nesting_depth;
  int result = read_entity_list(file, list);
  --file->nesting_depth;
  return result;
}

// ---------------------------------------------------------------------------
// Entity bodies
// ---------------------------------------------------------------------------

// A line record: the header and x1, y1, then x2 and y2 of a general line,
// only y2 of a vertical one (form 0x40) or only x2 of a horizontal one.
constexpr std::size_t LINE_RECORD_LONGEST = 4 + 4 * 4;

template <typename Source>
void decode_line(Source* source, LineData* line) {
  read_header(source, &line->header);
  line->x1 = read_f32(source);
  line->y1 = read_f32(source);
  uint8_t form = line->header.style & 0xC0;
  line->header.style &= 0x3F;
  if (form == 0x00) {
    line->x2 = read_f32(source);
    line->y2 = read_f32(source);
  } else if (form == 0x40) {
    line->x2 = line->x1;
    line->y2 = read_f32(source);
  } else {
    line->x2 = read_f32(source);
    line->y2 = line->y1;
  }
}

int read_line(DrawingFile* file, EntityNode** list) {
  LineData line;
  read_record(file, LINE_RECORD_LONGEST, [&line](auto* source) { decode_line(source, &line); });
  if (!ent_new_line(list, &line)) file->read_failed = 1;
  return READ_ENTITY_DONE;
}

// An arc record: the header, the centre, the radius, the start and the sweep.
constexpr std::size_t ARC_RECORD_LENGTH = 4 + 5 * 4;

template <typename Source>
void decode_arc(Source* source, ArcData* arc) {
  read_header(source, &arc->header);
  arc->centre_x = read_f32(source);
  arc->centre_y = read_f32(source);
  arc->radius = read_f32(source);
  arc->start = read_f32(source);
  arc->sweep = read_f32(source);
}

int read_arc(DrawingFile* file, EntityNode** list) {
  ArcData arc;
  read_record(file, ARC_RECORD_LENGTH, [&arc](auto* source) { decode_arc(source, &arc); });
  if (!ent_new_arc(list, &arc)) file->read_failed = 1;
  return READ_ENTITY_DONE;
}

// The readers below are kept out of read_entity, which then sets up no
// room for their records and strings on the way to a line or an arc, the
// records a large drawing is made of.
[[gnu::noinline]] int read_marker(DrawingFile* file, EntityNode** list) {
  MarkerData marker;
  read_header(file, &marker.header);
  read_placement(file, &marker.placement);
  if (!ent_new_marker(list, &marker)) file->read_failed = 1;
  return READ_ENTITY_DONE;
}

[[gnu::noinline]] int read_text(DrawingFile* file, EntityNode** list) {
  TextData text;
  read_header(file, &text.header);
  read_placement(file, &text.placement);
  text.length = read_i16(file);
  if (file->drawing_version == 100) {
    text.placement.sx *= 0.6f;
    skip(file, 4);
  }
  if (text.length < 0) return refuse_record(file);
  std::size_t kept;
  if (text.length > STRING_LIMIT) {
    kept = take(file, file->string_buffer, STRING_LIMIT);
    skip(file, static_cast<std::size_t>(text.length - (STRING_LIMIT - 1)));
  } else {
    kept = take(file, file->string_buffer, static_cast<std::size_t>(text.length) + 1);
  }
  // The text ends at its length even when the file's NUL is missing or the
  // file ends early.
  if (kept > static_cast<std::size_t>(STRING_LIMIT)) kept = STRING_LIMIT;
  if (kept > static_cast<std::size_t>(text.length)) kept = static_cast<std::size_t>(text.length);
  file->string_buffer[kept] = '\0';
  text.text = file->string_buffer;
  if (!ent_new_text(list, &text)) file->read_failed = 1;
  return READ_ENTITY_DONE;
}

[[gnu::noinline]] int read_curve(DrawingFile* file, EntityNode** list) {
  CurveData curve;
  read_header(file, &curve.header);
  take(file, curve.carried, sizeof curve.carried);
  uint16_t stored = read_u16(file);
  curve.flags = file->drawing_version == 300 ? stored : curve_flags_from_file(stored);
  curve.count = read_i16(file);
  skip(file, 4);
  if (curve.count < 0) return refuse_record(file);
  std::size_t bytes = static_cast<std::size_t>(curve.count) * sizeof(Point);
  constexpr const char* too_many = "!!!! Polygon has to many coords...ignoring them.";
  // Far beyond the point limit: not worth a request it cannot satisfy.
  if (curve.count > CURVE_ALLOCATION_LIMIT) return drop_points(file, too_many, bytes);
  Point* points = static_cast<Point*>(mem_alloc(static_cast<uint16_t>(bytes)));
  if (points == nullptr) {
    return drop_points(file, "!!!! Not enough memory for polygon coords...ignoring them.", bytes);
  }
  if (curve.count > CURVE_POINT_LIMIT) {
    block_release(points);
    return drop_points(file, too_many, bytes);
  }
  read_record(file, bytes, [&curve, points](auto* source) {
    for (int i = 0; i < curve.count; ++i) {
      points[i].x = read_f32(source);
      points[i].y = read_f32(source);
    }
  });
  curve.points = points;
  if (!ent_new_curve(list, &curve)) file->read_failed = 1;
  block_release(points);
  return READ_ENTITY_DONE;
}

// A symbol instance after its header and placement. Its name is used where
// the string buffer holds it: nothing read after it goes through the buffer.
int read_instance(DrawingFile* file, EntityNode** list, GroupData* group) {
  read_string(file);
  char* note = nullptr;
  if (file->drawing_version == 300 && !read_note(file, &note)) return refuse_record(file);
  consume_string(file, nullptr);  // not interpreted
  group->name = file->string_buffer;
  group->note = note;
  // An instance of a symbol that is not there is read and dropped; one
  // that would reach deeper than the limit ends the list.
  if (sym_find(&cell.symbols, group->name, &group->target)) {
    int reach = file->nesting_depth + 1 + static_cast<const SymbolData*>(group->target->data)->depth;
    if (reach > NESTING_LIMIT) {
      refuse_record(file);
    } else if (!ent_new_group(list, group)) {
      file->read_failed = 1;
    }
  }
  block_release(note);
  return READ_ENTITY_DONE;
}

[[gnu::noinline]] int read_group(DrawingFile* file, EntityNode** list) {
  GroupData group;
  read_header(file, &group.header);
  read_placement(file, &group.placement);
  if (file->drawing_version == 100) skip(file, 12);
  if (group.header.style == GROUP_SYMBOL) return read_instance(file, list, &group);
  // A plain group's members are read after its name, so the name is copied
  // out of the string buffer first.
  char* name;
  char* note;
  if (!read_name_and_note(file, file->drawing_version == 300, &name, &note)) return refuse_record(file);
  group.name = name != nullptr ? name : no_name();
  group.note = note;
  read_nested_list(file, &group.target);
  if (!ent_new_group(list, &group)) {
    file->read_failed = 1;
    ent_free_list(&group.target);
  }
  block_release(name);
  block_release(note);
  return READ_ENTITY_DONE;
}

[[gnu::noinline]] int read_symbol(DrawingFile* file, EntityNode** list) {
  SymbolData symbol;
  if (file->drawing_version == 100) skip(file, 4);
  read_box(file, &symbol.box);
  if (file->drawing_version == 100) skip(file, 12);
  char* name;
  char* note;
  if (!read_name_and_note(file, file->drawing_version != 100, &name, &note)) return refuse_record(file);
  symbol.name = name != nullptr ? name : no_name();
  symbol.note = note;
  read_nested_list(file, &symbol.entities);
  symbol.depth = static_cast<int16_t>(list_depth(symbol.entities));
  if (file->drawing_version != 300) {
    box_empty(&symbol.box);
    list_extents(symbol.entities, &symbol.box);
  }
  if (!ent_new_symbol(list, &symbol)) {
    file->read_failed = 1;
    ent_free_list(&symbol.entities);
  }
  block_release(name);
  block_release(note);
  return READ_ENTITY_DONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cursor set-up
// ---------------------------------------------------------------------------

namespace {

void start_reading(DrawingFile* file) {
  file->drawing_version = drawing_version;
  file->read_failed = 0;
  file->nesting_depth = 0;
  file->string_buffer[0] = '\0';
}

}  // namespace

void drawing_file_from_memory(DrawingFile* file, const uint8_t* bytes, std::size_t size) {
  start_reading(file);
  file->bytes = bytes;
  file->available = bytes != nullptr ? size : 0;
  file->source = nullptr;
  file->read_block = nullptr;
}

void drawing_file_from_source(DrawingFile* file, void* source, ReadBlock read_block) {
  start_reading(file);
  file->bytes = nullptr;
  file->available = 0;
  file->source = source;
  file->read_block = read_block;
}

namespace {

long read_stream(void* source, void* buffer, std::size_t size) {
  std::size_t got = std::fread(buffer, 1, size, static_cast<std::FILE*>(source));
  return got == 0 && std::ferror(static_cast<std::FILE*>(source)) ? -1 : static_cast<long>(got);
}

}  // namespace

void drawing_file_from_stream(DrawingFile* file, std::FILE* stream) {
  drawing_file_from_source(file, stream, read_stream);
}

// ---------------------------------------------------------------------------
// Strings and placements
// ---------------------------------------------------------------------------

void read_placement(DrawingFile* file, Placement* placement) {
  if (file->drawing_version == 100) {
    placement->x = read_f32(file);
    placement->y = read_f32(file);
    placement->sx = placement->sy = read_f32(file);
    placement->angle = read_f32(file);
    placement->slant = 0.0f;
    return;
  }
  placement->x = read_f32(file);
  placement->y = read_f32(file);
  placement->sx = read_f32(file);
  placement->sy = read_f32(file);
  placement->angle = read_f32(file);
  placement->slant = read_f32(file);
}

int read_string(DrawingFile* file) {
  if (consume_string(file, file->string_buffer)) return 1;
  file->string_buffer[0] = '\0';
  return 0;
}

char* read_string_copy(DrawingFile* file) {
  if (!read_string(file)) return nullptr;
  return mem_copy_string(file->string_buffer);
}

// ---------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------

int read_entity(DrawingFile* file, EntityNode** list) {
  if (file->read_failed) return READ_ENTITY_FAILED;
  int16_t type = read_i16(file);
  if (file->read_failed) return READ_ENTITY_FAILED;
  switch (type) {
    case 0:
      return READ_ENTITY_END;
    case ENT_LINE:
      return read_line(file, list);
    case ENT_ARC:
      return read_arc(file, list);
    case ENT_MARKER:
      return read_marker(file, list);
    case ENT_TEXT:
      return read_text(file, list);
    case ENT_CURVE:
      return read_curve(file, list);
    case ENT_GROUP:
      return read_group(file, list);
    case ENT_SYMBOL:
      return read_symbol(file, list);
    default:
      report_error("!!!! Drawing load read error.");
      file->read_failed = 1;
      return READ_ENTITY_UNKNOWN;
  }
}

int read_entity_list(DrawingFile* file, EntityNode** list) {
  if (file->read_failed) return 0;
  int result;
  do {
    result = read_entity(file, list);
  } while (result > 0);
  return result;
}

// ---------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------

int read_logo_and_version(DrawingFile* file) {
  file->read_failed = 0;
  char logo[32] = {};
  take(file, logo, sizeof logo);
  int16_t logo_version;
  if (std::memcmp(logo, logo_v100, sizeof logo) == 0) {
    logo_version = 100;
  } else if (std::memcmp(logo, logo_v200, sizeof logo) == 0) {
    logo_version = 200;
  } else if (std::memcmp(logo, logo_v300, sizeof logo) == 0) {
    logo_version = 300;
  } else {
    report_error("!!!! Invalid VantelCAD drawing file.");
    return 0;
  }
  uint8_t word[2];
  if (take(file, word, 2) == 2) {
    file->drawing_version = static_cast<int16_t>(word[0] | (word[1] << 8));
    if (file->drawing_version != 100 && file->drawing_version != 200 && file->drawing_version != 300) {
      std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, "!!!! Invalid file version number (%d).",
                    file->drawing_version);
      report_info(message_buffer);
      file->drawing_version = 100;
    }
    if (file->drawing_version != logo_version) {
      report_error("!!!! Logo does not match file version number.");
    }
  } else {
    // The file ends inside the version word: the logo's version stands.
    file->drawing_version = logo_version;
  }
  std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, ">>>> File version number is %d.",
                file->drawing_version);
  report_note(message_buffer);
  drawing_version = file->drawing_version;
  skip(file, 4);
  skip(file, 4);
  if (file->read_failed) {
    report_error("!!!! Fatal error reading file header.");
    return 0;
  }
  return 1;
}

int read_headers(DrawingFile* file, DrawingHeader* header, TitleBlock* title) {
  file->read_failed = 0;
  header->sheet_width = read_f32(file);
  header->sheet_height = read_f32(file);
  header->margin_left = read_f32(file);
  header->margin_bottom = read_f32(file);
  take(file, header->carried_16, sizeof header->carried_16);
  header->drawing_scale = read_f32(file);
  take(file, header->carried_28, sizeof header->carried_28);
  read_box(file, &header->drawing_limits);

  char* texts[6] = {title->title,    title->project,  title->company,
                    title->drawing_number, title->revision, title->draftsman};
  for (char* text : texts) {
    std::memset(text, 0, TITLE_TEXT_SIZE + 1);
    take(file, text, TITLE_TEXT_SIZE);
  }
  take(file, title->carried, sizeof title->carried);
  title->date.year = read_i16(file);
  title->date.month = read_i16(file);
  title->date.day = read_i16(file);
  title->date.hour = read_i16(file);
  title->date.minute = read_i16(file);
  title->date.second = read_i16(file);
  if (file->read_failed) {
    report_error("!!!! Fatal error reading file header (2).");
    return 0;
  }
  if (file->drawing_version == 200) {
    int16_t day = title->date.month;
    title->date.month = title->date.day;
    title->date.day = day;
  }
  return 1;
}

int read_file_stats(DrawingFile* file, FileStats* stats) {
  file->read_failed = 0;
  if (file->drawing_version == 100) return 1;
  take(file, stats->bytes, sizeof stats->bytes);
  if (file->read_failed) {
    report_error("!!!! Fatal error reading file stats.");
    return 0;
  }
  return 1;
}

int read_globals(DrawingFile* file, DrawingGlobals* globals) {
  file->read_failed = 0;
  take(file, globals->settings_0, sizeof globals->settings_0);
  globals->current_font = read_u8(file);
  take(file, globals->settings_5, sizeof globals->settings_5);
  std::memset(globals->file_name, 0, sizeof globals->file_name);
  take(file, globals->file_name, GLOBALS_NAME_SIZE);
  take(file, globals->carried_77, sizeof globals->carried_77);
  take(file, globals->carried_141, sizeof globals->carried_141);
  globals->text_mode = read_i16(file);
  for (int16_t& word : globals->words) word = read_i16(file);

  float* floats[26] = {};
  floats[0] = &globals->float_0;
  floats[1] = &globals->text_default_height;
  for (int i = 0; i < 9; ++i) floats[2 + i] = &globals->floats_2[i];
  floats[11] = &globals->drawing_ratio;
  for (int i = 0; i < 6; ++i) floats[12 + i] = &globals->floats_12[i];
  floats[18] = &globals->text_box_offset;
  floats[19] = &globals->text_min_height;
  floats[20] = &globals->grid_origin_x;
  floats[21] = &globals->grid_origin_y;
  floats[22] = &globals->float_22;
  floats[23] = &globals->grid_dot_spacing;
  floats[24] = &globals->grid_major_spacing;
  floats[25] = &globals->grid_y_ratio;
  for (float* value : floats) *value = read_f32(file);

  for (double& value : globals->doubles_303) value = read_f64(file);
  if (file->drawing_version != 300) globals->extra_byte = read_u8(file);
  globals->double_391 = read_f64(file);
  globals->double_399 = read_f64(file);
  take(file, globals->carried_407, sizeof globals->carried_407);
  int stored_views = file->drawing_version == 100 ? 8 : VIEW_COUNT;
  for (int i = 0; i < stored_views; ++i) read_box(file, &globals->views[i]);
  for (int i = stored_views; i < VIEW_COUNT; ++i) globals->views[i] = ViewRecord{0, 0, 0, 0};
  if (file->read_failed) {
    report_error("!!!! Fatal error reading file globals.");
    return 0;
  }
  return 1;
}

void read_view_names(DrawingFile* file, const char** names) {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    const char*& name = names[i + 2];
    block_release(const_cast<char*>(name));
    name = nullptr;
    char* copy;
    if (file->drawing_version == 100) {
      char text[16];
      std::snprintf(text, sizeof text, " View #%2d", i);
      copy = mem_copy_string(text);
    } else {
      copy = read_string_copy(file);
    }
    // An empty name keeps the 16 entries in front of the end mark.
    name = copy != nullptr ? copy : mem_copy_string("");
  }
}

int read_name_table(DrawingFile* file, NameNode** list) {
  file->read_failed = 0;
  for (;;) {
    int16_t marker = read_i16(file);
    if (file->read_failed || marker == 0) break;
    uint8_t key = read_u8(file);
    int16_t length = read_i16(file);
    if (file->read_failed) break;
    // A zero length asks the memory manager for nothing, which it refuses;
    // a negative one is never used.
    char* name = length > 0 ? static_cast<char*>(block_alloc(static_cast<std::size_t>(length) + 1))
                            : (length == 0 ? static_cast<char*>(mem_alloc(0)) : nullptr);
    if (name == nullptr) {
      file->read_failed = 1;
      break;
    }
    if (take(file, name, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) {
      block_release(name);
      break;
    }
    name_list_insert(list, key, name);
  }
  if (file->read_failed) {
    report_error("!!!! Fatal error reading layers/ranges.");
    return 0;
  }
  return 1;
}

int read_cell_lists(DrawingFile* file, Cell* root) {
  file->read_failed = 0;
  file->nesting_depth = 0;
  block_release(root->name);
  root->name = read_string_copy(file);
  if (root->name == nullptr) root->name = mem_copy_string("");
  struct ListToRead {
    EntityNode** list;
    const char* failure;
  };
  const ListToRead lists[4] = {
      {&root->symbols, "!!!! Fatal error reading symbol list."},
      {&root->visible, "!!!! Fatal error reading visible list."},
      {&root->groups, "!!!! Fatal error reading group list."},
      {&root->masked, "!!!! Fatal error reading masked list."},
  };
  for (const ListToRead& entry : lists) {
    read_entity_list(file, entry.list);
    if (file->read_failed) {
      report_error(entry.failure);
      return 0;
    }
  }
  return 1;
}

int read_drawing_sections(DrawingFile* file) {
  read_headers(file, &drawing_header, &title_block);
  read_file_stats(file, &file_stats);
  read_globals(file, &drawing_globals);
  drawing_globals.text_mode = 2;
  read_view_names(file, view_names);
  read_name_table(file, &range_names);
  read_name_table(file, &layer_names);
  return read_cell_lists(file, &cell);
}
