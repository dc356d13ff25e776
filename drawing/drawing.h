// drawing.h: the drawing database, the drawing file reader and the loader.
//
// The database is the in-memory form of one loaded drawing: the drawing root
// (`cell`) with its four circular entity lists, the symbols that instances
// refer to, the drawing-wide records the file carries (header, title block,
// statistics, globals with the 16 views), the view names and the two keyed
// name tables. The reader fills it section by section; the renderer, the
// view computation and the information screen read it. Nothing edits it.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
// Nothing here writes to the screen except the loader's progress lines on
// standard output; every error goes through the message hooks of support/.
//
// Coordinates are single-precision floats in drawing units, angles radians,
// counter-clockwise positive. Every allocation goes through mem_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "geom/geom.h"
#include "support/support.h"

// ---------------------------------------------------------------------------
// Entity records
// ---------------------------------------------------------------------------

// Type codes, bits 0-6 of EntityNode::type. Code 0 ends a list in the file.
constexpr uint16_t ENT_LINE = 1;
constexpr uint16_t ENT_ARC = 2;
constexpr uint16_t ENT_MARKER = 4;
constexpr uint16_t ENT_TEXT = 8;
constexpr uint16_t ENT_CURVE = 16;
constexpr uint16_t ENT_GROUP = 32;
constexpr uint16_t ENT_SYMBOL = 64;
constexpr uint16_t ENT_TYPE_MASK = 0x7F;
// Set on every node when it is created; no further use in this program.
constexpr uint16_t ENT_DRAWN = 0x0800;

// The group kind (EntityHeader::style of a group) of a symbol instance; any
// other kind is a plain group with its own member list.
constexpr uint8_t GROUP_SYMBOL = 2;

// Curve flag bits, in memory order (files of versions 100 and 200 store the
// four flag bits reversed, see the reader).
constexpr uint16_t CURVE_FILLED = 0x0001;       // the area is filled
constexpr uint16_t CURVE_CLOSED = 0x0002;       // the outline returns to the first point
constexpr uint16_t CURVE_SMOOTH = 0x0004;       // the points are spline control points
constexpr uint16_t CURVE_MARK_POINTS = 0x0008;  // small marks at the points
constexpr uint16_t CURVE_SPLINE_KIND = 0x00F0;  // bits 4-7: the spline kind
constexpr int CURVE_SPLINE_SHIFT = 4;

// One entity in a circular doubly linked list. A list is held by a head
// pointer to its newest node (null when empty): head->next is the oldest, so
// walking next from head->next visits the entities in the order they were
// added and ends at the head.
struct EntityNode {
  EntityNode* prev = nullptr;  // the next older node; the oldest's prev is the newest
  EntityNode* next = nullptr;  // the next newer node; the newest's next is the oldest
  uint16_t type = 0;           // type code | ENT_DRAWN
  void* data = nullptr;        // the body of the type, owned by the node
};

// The first four bytes of every body of types 1 to 32.
struct EntityHeader {
  uint8_t layer = 0;     // 0-255; carried, not interpreted
  uint8_t pen = 0;       // 0-15: colour and line width
  uint8_t style = 0;     // line type 0-7, marker style, font number or group kind
  uint8_t reserved = 0;  // carried
};

// A rectangle xmin, ymin, xmax, ymax. The empty box has the minima at 1e38
// and the maxima at -1e38, so that adding any point makes it a proper box.
struct Box {
  float xmin = 1e38f;
  float ymin = 1e38f;
  float xmax = -1e38f;
  float ymax = -1e38f;
};
// A stored view is a window in drawing units.
using ViewRecord = Box;

struct LineData {
  EntityHeader header;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A circular arc: the end point lies at start + sweep; a positive sweep runs
// counter-clockwise, a sweep of a full turn is a circle.
struct ArcData {
  EntityHeader header;
  float centre_x = 0, centre_y = 0, radius = 0;
  float start = 0;  // start angle
  float sweep = 0;  // signed
};

struct MarkerData {
  EntityHeader header;
  Placement placement;
};

// The text's first byte is the justification code ("L", "C", "R"); its lines
// start at the third byte, separated by CR or LF.
struct TextData {
  EntityHeader header;
  Placement placement;  // sx: character width, sy: height
  int16_t length = 0;   // as stored in the file
  char* text = nullptr; // owned, NUL-terminated
};

struct CurveData {
  EntityHeader header;
  uint8_t carried[4] = {};  // carried, not interpreted
  uint16_t flags = 0;       // CURVE_...
  int16_t count = 0;        // number of points
  Point* points = nullptr;  // owned: count points
};

struct GroupData {
  EntityHeader header;       // style: GROUP_SYMBOL or a plain group
  Placement placement;       // of a symbol instance
  // GROUP_SYMBOL: the symbol's node in the symbol list (not owned);
  // otherwise the head of the group's own member list (owned, maybe null).
  EntityNode* target = nullptr;
  char* name = nullptr;      // owned
  char* note = nullptr;      // owned, or null
};

struct SymbolData;

// One distinct symbol that instances in a symbol's list refer to, and how
// many instances there refer to it.
struct SymbolUse {
  SymbolData* target = nullptr;
  int64_t instances = 0;
};

// The uses of a symbol's list, in blocks that each hold `count` SymbolUse
// records right after this header, so that any number of them fits in
// 16-bit requests. Made once, when the symbol is created, because a
// symbol's list never changes: counting a symbol then costs its distinct
// targets, not the length of its list.
struct SymbolUses {
  SymbolUses* next = nullptr;
  int32_t count = 0;
};
constexpr int32_t USES_PER_BLOCK = static_cast<int32_t>((0xFFFF - sizeof(SymbolUses)) / sizeof(SymbolUse));
inline SymbolUse* uses_in(SymbolUses* block) { return reinterpret_cast<SymbolUse*>(block + 1); }

struct SymbolData {
  int16_t reserved = 0;
  // Instances that refer to the symbol. 32 bits: a drawing may place one
  // symbol more than 32767 times, and a wrapped count would free the symbol
  // under its instances.
  int32_t use_count = 0;
  Box box;                        // extents of the entities, symbol coordinates
  EntityNode* entities = nullptr; // owned entity list
  char* name = nullptr;           // owned
  char* note = nullptr;           // owned, or null
  int16_t second_count = 0;       // zero when read, never raised
  // Levels of member lists below the symbol's own list, counting plain
  // groups and the lists of the symbols its instances refer to. Set by the
  // reader; it bounds the recursion of counting, freeing and measuring.
  int16_t depth = 0;
  // Scratch of sym_count_ref: the walk that last reached the symbol, the
  // calls on it still to be applied, and the next symbol of the walk.
  uint64_t walk_mark = 0;
  int64_t walk_calls = 0;
  SymbolData* walk_next = nullptr;
  // Owned: the symbols the instances of `entities` refer to, made by
  // ent_new_symbol; null when the list holds no instance. Counting follows
  // these, so a symbol built other than by ent_new_symbol counts as holding
  // no instance.
  SymbolUses* uses = nullptr;
  // In the symbol list of the drawing root: the next older symbol of the
  // same name, which the name index falls back to when this one goes.
  EntityNode* older_namesake = nullptr;
};

// The drawing root. Visible and group lists are drawn and measured; the
// masked list is loaded and freed but never drawn; the symbol list holds
// only ENT_SYMBOL entities, reached through symbol instances.
struct Cell {
  void* reserved = nullptr;
  EntityNode* visible = nullptr;
  EntityNode* masked = nullptr;
  EntityNode* groups = nullptr;
  EntityNode* symbols = nullptr;
  char* name = nullptr;  // owned; "First" after start-up
};

// ---------------------------------------------------------------------------
// Drawing-wide records
// ---------------------------------------------------------------------------

// Section 4 of the file (52 bytes).
struct DrawingHeader {
  float sheet_width = 0;     // paper inches
  float sheet_height = 0;
  float margin_left = 0;     // paper inches
  float margin_bottom = 0;
  uint8_t carried_16[8] = {};
  float drawing_scale = 1;   // paper inches per drawing unit
  uint8_t carried_28[8] = {};
  Box drawing_limits{0, 0, 0, 0};  // inside the margins, drawing units
};

// Section 5 of the file (216 bytes). Each text is 32 bytes in the file and
// is kept with one more byte that is always NUL, so that a text that fills
// its field is still terminated.
constexpr std::size_t TITLE_TEXT_SIZE = 32;
struct TitleBlock {
  char title[TITLE_TEXT_SIZE + 1] = {};
  char project[TITLE_TEXT_SIZE + 1] = {};
  char company[TITLE_TEXT_SIZE + 1] = {};
  char drawing_number[TITLE_TEXT_SIZE + 1] = {};
  char revision[TITLE_TEXT_SIZE + 1] = {};
  char draftsman[TITLE_TEXT_SIZE + 1] = {};
  uint8_t carried[12] = {};
  date_time date;  // always year, month, day, hour, minute, second in memory
};

// Section 6 (versions 200 and 300), kept and not interpreted.
struct FileStats {
  uint8_t bytes[84] = {};
};

// Section 7: the drawing's settings and its 16 views. Fields are listed in
// file order; the reader reads them one by one.
constexpr std::size_t GLOBALS_NAME_SIZE = 64;  // the file-name field in the file
constexpr int VIEW_COUNT = 16;
struct DrawingGlobals {
  uint8_t settings_0[4] = {};
  uint8_t current_font = 0;
  uint8_t settings_5[8] = {};
  // The file's 64 characters; after a load the full path of the loaded file.
  char file_name[PATH_BUFFER_SIZE] = {};
  char carried_77[64] = {};
  uint8_t carried_141[16] = {};
  int16_t text_mode = 0;  // 2 after every load
  int16_t words[20] = {};
  // The 26 floats, by index: 1, 11, 18-21, 23-25 are named.
  float float_0 = 0;
  float text_default_height = 0.1875f;
  float floats_2[9] = {};
  float drawing_ratio = 1.0f;
  float floats_12[6] = {};
  float text_box_offset = 0.125f;
  float text_min_height = 0.5f;  // multiples of 1/16 paper inch
  float grid_origin_x = 0;
  float grid_origin_y = 0;
  float float_22 = 0;
  float grid_dot_spacing = 0;
  float grid_major_spacing = 0;
  float grid_y_ratio = 0;
  double doubles_303[11] = {};
  uint8_t extra_byte = 0;  // versions 100 and 200 only
  double double_391 = 0;
  double double_399 = 0;
  uint8_t carried_407[16] = {};
  ViewRecord views[VIEW_COUNT] = {};
};

// View indices besides 0-15.
constexpr int VIEW_DEFAULT = -2;  // the drawing limits
constexpr int VIEW_EXTENT = -1;   // the extents of the visible and group lists

// A keyed name list: range_names by range number, layer_names by layer.
struct NameNode {
  char* text = nullptr;  // owned
  uint8_t key = 0;
  NameNode* next = nullptr;
};

// ---------------------------------------------------------------------------
// The database
// ---------------------------------------------------------------------------

// Menu items: 0 " Default view", 1 " Extent view", 2-17 the names of views
// 0-15 (owned), 18 null. Entry view index + 2 names a view index.
constexpr int VIEW_NAME_COUNT = 19;

// The drawing subsystem's run-time state: the loaded drawing and what the
// last load left.
struct DrawingState {
  Cell cell;
  DrawingHeader drawing_header;
  TitleBlock title_block;
  FileStats file_stats;
  DrawingGlobals drawing_globals;
  const char* view_names[VIEW_NAME_COUNT] = {};
  NameNode* range_names = nullptr;
  NameNode* layer_names = nullptr;
  // 1 when the last completed load left an entity in the visible, masked
  // or group list.
  int16_t drawing_loaded = 0;
  // The completed, lower-cased path of the drawing being loaded.
  char full_path[PATH_BUFFER_SIZE] = {};
  // The base name of the host file loaded when the name given named it as
  // written (a long name is not cut to 8 characters); empty otherwise.
  char host_base_name[256] = {};
  // The version of the last file whose logo was accepted.
  int16_t drawing_version = 100;
};
inline DrawingState drawing_state;

// The names the program uses for the fields of drawing_state.
inline Cell& cell = drawing_state.cell;
inline DrawingHeader& drawing_header = drawing_state.drawing_header;
inline TitleBlock& title_block = drawing_state.title_block;
inline FileStats& file_stats = drawing_state.file_stats;
inline DrawingGlobals& drawing_globals = drawing_state.drawing_globals;
inline const char* (&view_names)[VIEW_NAME_COUNT] = drawing_state.view_names;
inline NameNode*& range_names = drawing_state.range_names;
inline NameNode*& layer_names = drawing_state.layer_names;
inline int16_t& drawing_loaded = drawing_state.drawing_loaded;
inline char (&full_path)[PATH_BUFFER_SIZE] = drawing_state.full_path;
inline char (&host_base_name)[256] = drawing_state.host_base_name;
inline int16_t& drawing_version = drawing_state.drawing_version;

// Frees every list, name and view name and puts drawing_state back as it
// was before start-up (cell name null, view names null).
void reset_drawing();

// ---------------------------------------------------------------------------
// Lists, constructors, destructors (a list is passed as its head's address)
// ---------------------------------------------------------------------------

// Links node behind the newest node and makes it the head.
void ent_link(EntityNode** head, EntityNode* node);
// Removes node from the list; its own links are left, it is not freed.
void ent_unlink(EntityNode** head, EntityNode* node);
// Allocates a node of `type` (ENT_DRAWN added) for `body` and links it. On
// failure the caller still owns the body.
int ent_add(EntityNode** head, uint16_t type, void* body);

// Each builds an owned copy of the template (the caller keeps its own) and
// links it; 0 when memory ran out, and then nothing it allocated remains.
// A line whose end points are equal is not created (a warning, result 1).
int ent_new_line(EntityNode** head, const LineData* line);
int ent_new_arc(EntityNode** head, const ArcData* arc);
int ent_new_marker(EntityNode** head, const MarkerData* marker);
int ent_new_text(EntityNode** head, const TextData* text);
int ent_new_curve(EntityNode** head, const CurveData* curve);
// A symbol instance raises its symbol's use count.
int ent_new_group(EntityNode** head, const GroupData* group);
// The template's entity list is taken over, not copied (on failure it
// stays the caller's); the symbol's uses are made from it.
int ent_new_symbol(EntityNode** head, const SymbolData* symbol);

// Unlinks node and frees it with everything it owns.
void ent_delete(EntityNode** head, EntityNode* node);
// Deletes the head node until the list is empty.
void ent_free_list(EntityNode** head);
// Ends a group's claim on its members or its symbol.
void group_release(EntityNode* node);
// Raises (raise 1) or lowers the use count of a symbol and of the symbols
// nested in it. A nested symbol changes once for every path of instances
// that leads to it, but each symbol is visited once, so symbols shared at
// every level cost their number, not their number of paths. A count that
// reaches the limit of int32_t stays there: its symbol is never released
// and stays in the symbol list.
void sym_count_ref(SymbolData* symbol, int raise);
// The newest symbol of the list named exactly `name`; 0 when none. The
// symbol list of the drawing root is looked up through an index by name
// that ent_link and ent_unlink keep; any other list is searched.
int sym_find(EntityNode* const* head, const char* name, EntityNode** result);

// ---------------------------------------------------------------------------
// Extents (they only ever enlarge the box)
// ---------------------------------------------------------------------------

// Measures a text entity: the corners of the rectangle it covers,
// untransformed, c1 of the smallest x and the largest y, c2 of the largest x
// and the smallest y. The renderer installs its text_box here; a program
// without the renderer measures a text as its insertion point.
using TextBoxHook = void (*)(const TextData* text, Point* c1, Point* c2);
inline TextBoxHook text_box_hook = nullptr;

void box_empty(Box* box);
void box_add_point(Box* box, Point point);
void ent_extents(const EntityNode* node, Box* box);
void list_extents(const EntityNode* head, Box* box);

// ---------------------------------------------------------------------------
// Keyed name lists
// ---------------------------------------------------------------------------

// Stores `text` (owned from then on) under key: a present key's old text is
// freed, a new key is appended.
void name_list_insert(NameNode** list, uint8_t key, char* text);
void name_list_free(NameNode** list);

// ---------------------------------------------------------------------------
// The drawing file reader
// ---------------------------------------------------------------------------

// Logos of the three versions (31 characters and the NUL fill 32 bytes).
inline constexpr char logo_v100[] = "Vantel-II kmwt/rhb 555-017-3390";
inline constexpr char logo_v200[] = "vantel CAD drawing\r\nkmwt/rhb\r\n\x1a";
inline constexpr char logo_v300[] = "Vantel 1 Solo-3 (555) 014-2763\n";
static_assert(sizeof logo_v100 == 32 && sizeof logo_v200 == 32 && sizeof logo_v300 == 32);

constexpr int STRING_LIMIT = 4096;  // characters kept of a string or a text
constexpr int CURVE_POINT_LIMIT = 320;

// A read cursor over the drawing file: every read goes through it and none
// can read past the end. A cursor is either over bytes in memory or over an
// open file that it reads in blocks through `read_block` (128 KiB: a
// drawing of 100,000 lines, 2.2 MB, is 17 reads).
constexpr std::size_t DRAWING_FILE_BLOCK = 131072;
// Reads up to `size` bytes of `source` into `buffer`: the count read, 0 at
// the end, negative on an error.
using ReadBlock = long (*)(void* source, void* buffer, std::size_t size);
struct DrawingFile {
  const uint8_t* bytes = nullptr;  // the bytes not yet consumed start here
  std::size_t available = 0;       // how many there are
  void* source = nullptr;          // what read_block reads; null for memory
  ReadBlock read_block = nullptr;
  uint8_t block[DRAWING_FILE_BLOCK];

  // The reader's state for this file, set up with the cursor.
  int16_t drawing_version = 100;  // from the logo; every later step consults it
  // Raised by a read that comes up short or a record that is refused;
  // cleared at the start of each section.
  int16_t read_failed = 0;
  int nesting_depth = 0;  // member lists open around the record being read
  char string_buffer[STRING_LIMIT + 1] = {};  // the last string or text read
};

// Each sets the cursor up afresh: no failure, no string, and the version
// of the last accepted logo until read_logo_and_version reads its own.
//
// A cursor over `size` bytes at `bytes` (kept by the caller).
void drawing_file_from_memory(DrawingFile* file, const uint8_t* bytes, std::size_t size);
// A cursor over `source`, read block by block from where it stands.
void drawing_file_from_source(DrawingFile* file, void* source, ReadBlock read_block);
// A cursor over an open stdio stream.
void drawing_file_from_stream(DrawingFile* file, std::FILE* stream);

// The section readers, in file order. Each returns 1 when its section was
// read without a failure, 0 after its message.
int read_logo_and_version(DrawingFile* file);
int read_headers(DrawingFile* file, DrawingHeader* header, TitleBlock* title);
int read_file_stats(DrawingFile* file, FileStats* stats);
int read_globals(DrawingFile* file, DrawingGlobals* globals);
void read_view_names(DrawingFile* file, const char** names);
int read_name_table(DrawingFile* file, NameNode** list);
int read_cell_lists(DrawingFile* file, Cell* root);

// Entity records until the end mark or a failure; the last read_entity result.
int read_entity_list(DrawingFile* file, EntityNode** list);
// Results of read_entity.
constexpr int READ_ENTITY_DONE = 1;
constexpr int READ_ENTITY_END = -1;
constexpr int READ_ENTITY_UNKNOWN = -2;
constexpr int READ_ENTITY_FAILED = -3;
int read_entity(DrawingFile* file, EntityNode** list);

void read_placement(DrawingFile* file, Placement* placement);
// 1 and the string in file->string_buffer, or 0 at end of file (empty
// buffer).
int read_string(DrawingFile* file);
// An allocated copy of the next string; null at end of file or without memory.
char* read_string_copy(DrawingFile* file);

// Sections 4 to 15 into the database, after read_logo_and_version accepted
// the file: headers, statistics, globals (text_mode then set to 2), view
// names, range and layer names, cell name and lists. The result is that of
// read_cell_lists; each section has reported its own failure.
int read_drawing_sections(DrawingFile* file);

// ---------------------------------------------------------------------------
// File access and the load
// ---------------------------------------------------------------------------

// Completes, opens, clears the old drawing and reads `name`: 1 when the
// drawing was read, 0 when it was not found or is not a drawing file.
//
// Its progress lines ("Loading drawing file - ...") go through
// msg_progress_hook.
int dot_file_load(const char* name);

// Paths are DOS paths as platform_open_file takes them; `mode` is a stdio
// mode ("rb", "r", "wb").
//
// 1 and the open stream when `path` opened with `mode`, else 0 and null.
int open_path(std::FILE** handle, const char* mode, const char* path);
// As open_path; a failure is reported ("!!!! Unable to open file (%s).").
int open_file(std::FILE** handle, const char* mode, const char* path);
// 1 when `path` can be opened for binary reading (it is closed again at
// once); otherwise reported ("!!!! Can't find file (%s).").
int file_must_exist(const char* path);
// 1 when `path` can be opened for reading in text mode; reports nothing.
int file_exists(const char* path);
