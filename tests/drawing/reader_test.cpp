// The drawing file reader: round trips through the writer for every
// version, and byte-built records for the layouts, limits and faults.
#include <cstring>
#include <string>

#include "tests/drawing/drawing_test_support.h"

namespace {

// Exercises the reader entirely from memory, on bytes that come from writing a sample drawing or
// from put_ calls that lay out single records. Many tests start from prelude, which stops right
// before the symbol list, so what they append is read as the symbol, visible, group and masked
// lists in that order, each ended by a zero word. Checks then look at the global database and the
// captured messages, and often at free_counter after a reset. The database is emptied between
// loads, directly or by sample_drawing_bytes, because a load leaves its entities there.
class ReaderTest : public DrawingTest {};

constexpr int16_t VERSIONS[] = {100, 200, 300};

// Sections 1 to 11 of an empty drawing of `version`, ready for the lists.
DrawingBytes prelude(int16_t version, const char* cell_name = "CELL") {
  DrawingBytes out;
  // Set before the first write, because the section writers take the layout from it; with version
  // 100, for instance, the statistics take no bytes.
  out.version = version;
  DrawingHeader header;
  TitleBlock title;
  FileStats stats;
  DrawingGlobals globals;
  write_logo(&out);
  write_headers(&out, &header, &title);
  write_file_stats(&out, &stats);
  write_globals(&out, &globals);
  write_view_names(&out, nullptr);
  write_name_table(&out, nullptr);
  write_name_table(&out, nullptr);
  // The cell name is the last section before the lists, so the next word appended is the first
  // type code of the symbol list; a caller that wants no symbols appends a single zero.
  put_string(&out, cell_name);
  return out;
}

// The messages of a load that read everything.
bool clean_load() {
  // The version note is what an undamaged load still reports, so any other message, even an
  // informational one, makes this false. An empty capture passes too, which is why callers check
  // the result of the load first.
  for (const std::string& m : captured_messages) {
    if (m.rfind("N:>>>> File version number is ", 0) != 0) return false;
  }
  return true;
}

TEST_F(ReaderTest, EveryVersionRoundTripsThroughTheWriter) {
  for (int16_t version : VERSIONS) {
    DrawingBytes first = sample_drawing_bytes(version);
    captured_messages.clear();

    ASSERT_EQ(load_bytes(first), 1) << "version " << version << "\n" << all_captured();
    EXPECT_TRUE(clean_load()) << "version " << version << "\n" << all_captured();
    EXPECT_EQ(drawing_version, version);
    EXPECT_STREQ(cell.name, "PLAN");
    EXPECT_EQ(nodes_of(cell.symbols).size(), 2u) << "version " << version;
    EXPECT_EQ(nodes_of(cell.visible).size(), 9u) << "version " << version;
    EXPECT_EQ(nodes_of(cell.groups).size(), 1u) << "version " << version;
    EXPECT_EQ(nodes_of(cell.masked).size(), 1u) << "version " << version;
    const uint16_t types[] = {ENT_LINE, ENT_LINE, ENT_LINE,  ENT_ARC,  ENT_MARKER,
                              ENT_TEXT, ENT_CURVE, ENT_GROUP, ENT_GROUP};
    auto visible = nodes_of(cell.visible);
    for (std::size_t i = 0; i < visible.size() && i < 9; ++i) {
      // Loaded nodes carry ENT_DRAWN on top of the type code, so a comparison with the bare code
      // needs the flag added or ENT_TYPE_MASK applied.
      EXPECT_EQ(visible[i]->type, types[i] | ENT_DRAWN) << "version " << version << " entity " << i;
    }
    // S is used by two instances, E once inside S and once more for the
    // second instance of S.
    auto symbols = nodes_of(cell.symbols);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_STREQ(body_of<SymbolData>(symbols[0])->name, "E");
    EXPECT_EQ(body_of<SymbolData>(symbols[0])->use_count, 2) << "version " << version;
    EXPECT_EQ(body_of<SymbolData>(symbols[1])->use_count, 2) << "version " << version;
    // Index 7 is the instance of S. The file stores its symbol by name, and the reader must have
    // turned that name into the very node in the symbol list.
    EXPECT_EQ(body_of<GroupData>(visible[7])->target, symbols[1]);
    EXPECT_EQ(title_block.date.month, 10) << "version " << version;
    EXPECT_EQ(title_block.date.day, 1) << "version " << version;
    EXPECT_EQ(std::strlen(title_block.company), TITLE_TEXT_SIZE);
    EXPECT_EQ(drawing_globals.drawing_ratio, 48.0f);
    EXPECT_EQ(drawing_header.drawing_scale, 0.25f);

    DrawingBytes second;
    second.version = version;
    DrawingSource source = source_from_database();
    write_drawing(&second, &source);
    EXPECT_TRUE(first.bytes == second.bytes)
        << "version " << version << ": the loaded drawing writes the same " << first.bytes.size()
        << " bytes (got " << second.bytes.size() << ")";
  }
}

TEST_F(ReaderTest, SectionsLieAtTheirOffsets) {
  const struct {
    int16_t version;
    // The globals begin 394 - 310 = 84 bytes sooner in version 100, which stores no statistics.
    std::size_t globals_at, globals_size;
  } cases[] = {{100, 310, 552}, {200, 394, 680}, {300, 394, 679}};
  for (const auto& c : cases) {
    DrawingBytes out;
    out.version = c.version;
    DrawingHeader header;
    TitleBlock title;
    FileStats stats;
    DrawingGlobals globals;
    write_logo(&out);
    write_headers(&out, &header, &title);
    write_file_stats(&out, &stats);
    EXPECT_EQ(out.bytes.size(), c.globals_at) << "version " << c.version;
    write_globals(&out, &globals);
    EXPECT_EQ(out.bytes.size(), c.globals_at + c.globals_size) << "version " << c.version;

    // The reader consumes exactly as much: a marker right after the
    // globals in place of the view names reads as the first name.
    DrawingFile* file = new DrawingFile;
    put_string(&out, "NEXT");
    drawing_file_from_memory(file, out.bytes.data(), out.bytes.size());
    ASSERT_EQ(read_logo_and_version(file), 1);
    // The section readers run in file order, each going on where the cursor stopped. If the
    // globals took one byte too many, the string below would come out as EXT.
    EXPECT_EQ(read_headers(file, &drawing_header, &title_block), 1);
    EXPECT_EQ(read_file_stats(file, &file_stats), 1);
    EXPECT_EQ(read_globals(file, &drawing_globals), 1) << "version " << c.version;
    EXPECT_EQ(read_string(file), 1);
    EXPECT_STREQ(file->string_buffer, "NEXT") << "version " << c.version;
    delete file;
  }
}

// Two files read side by side, section by section: each cursor keeps its
// own version, so each reads as it does alone, and drawing_version tells the
// last logo accepted.
TEST_F(ReaderTest, CursorsKeepTheirOwnState) {
  DrawingBytes old_file = sample_drawing_bytes(100);
  DrawingBytes new_file = sample_drawing_bytes(300);
  struct Read {
    DrawingHeader header;
    TitleBlock title;
    FileStats stats;
    DrawingGlobals globals;
  };
  auto alone = [](const DrawingBytes& bytes, Read* read) {
    DrawingFile* file = new DrawingFile;
    drawing_file_from_memory(file, bytes.bytes.data(), bytes.bytes.size());
    EXPECT_EQ(read_logo_and_version(file), 1);
    EXPECT_EQ(read_headers(file, &read->header, &read->title), 1);
    EXPECT_EQ(read_file_stats(file, &read->stats), 1);
    EXPECT_EQ(read_globals(file, &read->globals), 1);
    delete file;
  };
  Read old_alone, new_alone, old_beside, new_beside;
  alone(old_file, &old_alone);
  alone(new_file, &new_alone);

  DrawingFile* old_cursor = new DrawingFile;
  DrawingFile* new_cursor = new DrawingFile;
  drawing_file_from_memory(old_cursor, old_file.bytes.data(), old_file.bytes.size());
  drawing_file_from_memory(new_cursor, new_file.bytes.data(), new_file.bytes.size());
  ASSERT_EQ(read_logo_and_version(old_cursor), 1);
  ASSERT_EQ(read_logo_and_version(new_cursor), 1);
  // The global follows the logo accepted last, so from here on a section reader that went by it
  // would misread the version 100 file. The calls below alternate between the cursors to bring
  // that out.
  EXPECT_EQ(drawing_version, 300);
  EXPECT_EQ(read_headers(old_cursor, &old_beside.header, &old_beside.title), 1);
  EXPECT_EQ(read_headers(new_cursor, &new_beside.header, &new_beside.title), 1);
  EXPECT_EQ(read_file_stats(old_cursor, &old_beside.stats), 1);
  EXPECT_EQ(read_file_stats(new_cursor, &new_beside.stats), 1);
  EXPECT_EQ(read_globals(old_cursor, &old_beside.globals), 1);
  EXPECT_EQ(read_globals(new_cursor, &new_beside.globals), 1);
  EXPECT_EQ(old_cursor->drawing_version, 100);
  EXPECT_EQ(new_cursor->drawing_version, 300);
  delete old_cursor;
  delete new_cursor;
  // Version 100 stores 8 views and no statistics; read as version 300 the
  // globals would come out of other bytes.
  EXPECT_EQ(std::memcmp(&old_beside.globals.views, &old_alone.globals.views,
                        sizeof old_alone.globals.views), 0);
  EXPECT_EQ(std::memcmp(&new_beside.globals.views, &new_alone.globals.views,
                        sizeof new_alone.globals.views), 0);
  EXPECT_EQ(old_beside.globals.drawing_ratio, old_alone.globals.drawing_ratio);
  EXPECT_EQ(new_beside.globals.drawing_ratio, 48.0f);
  EXPECT_EQ(std::memcmp(new_beside.stats.bytes, new_alone.stats.bytes, sizeof new_alone.stats.bytes), 0);
  EXPECT_STREQ(old_beside.title.title, "SAMPLE");
  EXPECT_STREQ(new_beside.title.title, "SAMPLE");
}

TEST_F(ReaderTest, LogoAndVersionNumberRules) {
  // logo is the version whose logo is written, word the number stored with it and version what the
  // reader must settle on. A known number wins over the logo (300 with 200 gives 200), and an
  // unknown one becomes 100. The mismatch is judged after that step: -5 under the logo of 100
  // becomes 100 and matches, so no error is reported.
  const struct {
    int16_t logo;
    int16_t word;
    int16_t version;
    std::vector<std::string> messages;
  } cases[] = {
      {300, 300, 300, {"N:>>>> File version number is 300."}},
      {300, 200, 200,
       {"E:!!!! Logo does not match file version number.", "N:>>>> File version number is 200."}},
      {300, 999, 100,
       {"I:!!!! Invalid file version number (999).",
        "E:!!!! Logo does not match file version number.", "N:>>>> File version number is 100."}},
      {100, -5, 100,
       {"I:!!!! Invalid file version number (-5).", "N:>>>> File version number is 100."}},
      {200, 200, 200, {"N:>>>> File version number is 200."}},
  };
  for (const auto& c : cases) {
    captured_messages.clear();
    DrawingBytes out;
    out.version = c.logo;
    write_logo(&out, c.word);
    DrawingFile* file = new DrawingFile;
    drawing_file_from_memory(file, out.bytes.data(), out.bytes.size());
    // A mismatch goes to the error hook but does not refuse the file, so the result is 1 in all of
    // these cases.
    EXPECT_EQ(read_logo_and_version(file), 1) << "logo " << c.logo << " word " << c.word;
    EXPECT_EQ(drawing_version, c.version) << "logo " << c.logo << " word " << c.word;
    EXPECT_EQ(captured_messages, c.messages) << "logo " << c.logo << " word " << c.word;
    delete file;
  }
}

TEST_F(ReaderTest, FilesThatAreNotDrawingsAreRefused) {
  std::string text = "This is a text file, not a drawing at all.\r\n";
  DrawingBytes truncated;
  truncated.version = 300;
  write_logo(&truncated);
  // The part before the headers is 42 bytes long, so 38 keeps the logo whole and cuts into what
  // follows it. The file is then recognised as a drawing and fails with the header message
  // instead.
  truncated.bytes.resize(38);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"text", std::vector<uint8_t>(text.begin(), text.end()),
       "E:!!!! Invalid VantelCAD drawing file."},
      {"empty", {}, "E:!!!! Invalid VantelCAD drawing file."},
      {"logo and part of the reserved bytes", truncated.bytes,
       "E:!!!! Fatal error reading file header."},
  };
  for (const auto& c : cases) {
    captured_messages.clear();
    DrawingFile* file = new DrawingFile;
    drawing_file_from_memory(file, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(read_logo_and_version(file), 0) << c.what;
    EXPECT_EQ(captured_messages.back(), c.message) << c.what;
    delete file;
  }
}

TEST_F(ReaderTest, Version200StoresTheDayBeforeTheMonth) {
  DrawingBytes out = prelude(200);
  // The title block's date words lie at 94 + 204: year, day, month.
  TitleBlock title;
  title.date = date_time{1988, 12, 25, 9, 0, 0};
  DrawingHeader header;
  out.bytes.resize(42);  // sections 1-3
  write_headers(&out, &header, &title);
  // The year's word lies at 298, the day's at 300 and the month's at 302. The low byte comes first
  // and both values fit in it, so one byte each is enough to compare.
  EXPECT_EQ(out.bytes[300], 25) << "day first";
  EXPECT_EQ(out.bytes[302], 12);
  DrawingFile* file = new DrawingFile;
  drawing_file_from_memory(file, out.bytes.data(), out.bytes.size());
  ASSERT_EQ(read_logo_and_version(file), 1);
  ASSERT_EQ(read_headers(file, &drawing_header, &title_block), 1);
  EXPECT_EQ(title_block.date.month, 12);
  EXPECT_EQ(title_block.date.day, 25);
  EXPECT_EQ(title_block.date.year, 1988);
  delete file;
}

TEST_F(ReaderTest, Version100PlacementsViewsAndNames) {
  DrawingBytes out;
  out.version = 100;
  DrawingGlobals globals;
  for (ViewRecord& view : globals.views) view = Box{1, 2, 3, 4};
  DrawingSource source;
  source.globals = &globals;
  write_drawing(&out, &source);
  // The writer ends each of the four lists with a zero word. Dropping the last 6 bytes leaves only
  // the symbol list's mark, so the records below fall into the visible list.
  out.bytes.resize(out.bytes.size() - 6);  // the end marks after the symbol list
  // A text with s = 5, then a marker.
  put_i16(&out, ENT_TEXT);
  put_bytes(&out, "\x01\x02\x00\x00", 4);
  // Version 100 stores x, y, one size and an angle: four floats where version 300 has six, with no
  // second size and no slant.
  put_f32(&out, 1), put_f32(&out, 2), put_f32(&out, 5), put_f32(&out, 0.5f);
  // The length of the text, followed in this version by four bytes that the version 300 record
  // does not have.
  put_i16(&out, 3);
  put_zeros(&out, 4);
  put_string(&out, "L A");
  put_i16(&out, ENT_MARKER);
  put_zeros(&out, 4);
  put_f32(&out, 7), put_f32(&out, 8), put_f32(&out, 2), put_f32(&out, 0.25f);
  for (int i = 0; i < 3; ++i) put_i16(&out, 0);
  // Some earlier drawing left stored names.
  view_names[2] = static_cast<char*>(mem_alloc(4));

  ASSERT_EQ(load_bytes(out), 1) << all_captured();
  EXPECT_TRUE(clean_load()) << all_captured();
  for (int i = 0; i < VIEW_COUNT; ++i) {
    float expected = i < 8 ? 1.0f : 0.0f;
    EXPECT_EQ(drawing_globals.views[i].xmin, expected) << "view " << i;
    EXPECT_EQ(drawing_globals.views[i].ymax, i < 8 ? 4.0f : 0.0f) << "view " << i;
    char name[16];
    // The width of 2 pads a single digit with a space, so view 3 is expected as " View # 3".
    std::snprintf(name, sizeof name, " View #%2d", i);
    ASSERT_NE(view_names[i + 2], nullptr);
    EXPECT_STREQ(view_names[i + 2], name);
  }
  auto visible = nodes_of(cell.visible);
  ASSERT_EQ(visible.size(), 2u);
  const TextData* text = body_of<TextData>(visible[0]);
  EXPECT_FLOAT_EQ(text->placement.sx, 3.0f) << "0.6 times as wide as high";
  EXPECT_EQ(text->placement.sy, 5.0f);
  EXPECT_EQ(text->placement.angle, 0.5f);
  EXPECT_EQ(text->placement.slant, 0.0f);
  EXPECT_STREQ(text->text, "L A");
  const MarkerData* marker = body_of<MarkerData>(visible[1]);
  // A marker's single size serves for both directions, unlike that of a text, whose width becomes
  // 0.6 * 5 = 3.
  EXPECT_EQ(marker->placement.sx, 2.0f);
  EXPECT_EQ(marker->placement.sy, 2.0f);
  EXPECT_EQ(marker->placement.slant, 0.0f);
}

TEST_F(ReaderTest, LineStyleBitsChooseTheStoredCoordinates) {
  const struct {
    uint8_t style;
    // How many coordinates the record stores. Style bit 0x40 leaves out x2 and bit 0x80 leaves out
    // y2, and the missing one is taken from the first point: the floats 1, 2, 3 give (1,2)-(1,3)
    // under 0x41 and (1,2)-(3,2) under 0x81. With both bits set, as in 0xC5, the line is read as
    // under 0x80. Neither bit stays in the loaded style, so 0xC5 becomes 5.
    int floats;
    LineData expected;
  } cases[] = {
      {0x01, 4, {{0, 0, 1, 0}, 1, 2, 3, 4}},
      {0x41, 3, {{0, 0, 1, 0}, 1, 2, 1, 3}},
      {0x81, 3, {{0, 0, 1, 0}, 1, 2, 3, 2}},
      {0xC5, 3, {{0, 0, 5, 0}, 1, 2, 3, 2}},
  };
  for (const auto& c : cases) {
    reset_drawing();
    DrawingBytes out = prelude(300);
    put_i16(&out, 0);  // no symbols
    put_i16(&out, ENT_LINE);
    put_u8(&out, 0), put_u8(&out, 0), put_u8(&out, c.style), put_u8(&out, 0);
    for (int i = 0; i < c.floats; ++i) put_f32(&out, float(i + 1));
    put_i16(&out, ENT_MARKER);  // must be read right after the line
    put_zeros(&out, 4 + 24);
    for (int i = 0; i < 3; ++i) put_i16(&out, 0);
    ASSERT_EQ(load_bytes(out), 1) << "style " << int(c.style) << "\n" << all_captured();
    auto visible = nodes_of(cell.visible);
    // Two entities appear only if the line took exactly its own floats; one too many or too few
    // would shift the marker's type code.
    ASSERT_EQ(visible.size(), 2u) << "style " << int(c.style);
    const LineData* line = body_of<LineData>(visible[0]);
    EXPECT_EQ(line->header.style, c.expected.header.style) << "style " << int(c.style);
    EXPECT_EQ(line->x1, c.expected.x1) << "style " << int(c.style);
    EXPECT_EQ(line->y1, c.expected.y1) << "style " << int(c.style);
    EXPECT_EQ(line->x2, c.expected.x2) << "style " << int(c.style);
    EXPECT_EQ(line->y2, c.expected.y2) << "style " << int(c.style);
  }
}

TEST_F(ReaderTest, LongTextsAndStringsKeepTheirFirst4096Characters) {
  std::string long_text = "L " + std::string(4998, 'x');
  long_text[4095] = 'K';  // the last character kept
  long_text[4096] = 'D';  // the first one dropped
  DrawingBytes out = prelude(300, (std::string(4095, 'n') + "Ktail").c_str());
  put_i16(&out, 0);
  put_i16(&out, ENT_TEXT);
  put_zeros(&out, 4 + 24);
  put_i16(&out, static_cast<int16_t>(long_text.size()));
  std::size_t length_field_end = out.bytes.size();
  put_string(&out, long_text.c_str());
  EXPECT_EQ(out.bytes.size(), length_field_end + 5001);
  put_i16(&out, ENT_MARKER);
  put_zeros(&out, 4);
  put_f32(&out, 11), put_zeros(&out, 20);
  for (int i = 0; i < 3; ++i) put_i16(&out, 0);

  ASSERT_EQ(load_bytes(out), 1) << all_captured();
  EXPECT_TRUE(clean_load()) << all_captured();
  ASSERT_NE(cell.name, nullptr);
  EXPECT_EQ(std::strlen(cell.name), 4096u);
  EXPECT_EQ(cell.name[4095], 'K') << "the characters after the 4096th are dropped";
  auto visible = nodes_of(cell.visible);
  ASSERT_EQ(visible.size(), 2u);
  const TextData* text = body_of<TextData>(visible[0]);
  EXPECT_EQ(std::strlen(text->text), 4096u);
  EXPECT_EQ(text->text[4095], 'K');
  // The length is the stored one, 2 + 4998 = 5000, not the 4096 characters kept, so it must not be
  // used as the extent of the loaded text.
  EXPECT_EQ(text->length, 5000);
  EXPECT_EQ(body_of<MarkerData>(visible[1])->placement.x, 11.0f) << "resumes after the NUL";
}

TEST_F(ReaderTest, FileEndingInEachSectionGivesThatSectionsMessages) {
  // The sample drawing of version 300, written with the offset where each
  // section begins, then cut one byte into each. Every later section is
  // read afresh and finds the end of the file too.
  std::vector<std::size_t> starts;
  const DrawingBytes whole = sample_drawing_bytes(300, &starts);

  const std::string header2 = "!!!! Fatal error reading file header (2).";
  const std::string stats = "!!!! Fatal error reading file stats.";
  const std::string globals = "!!!! Fatal error reading file globals.";
  const std::string names = "!!!! Fatal error reading layers/ranges.";
  const std::string symbols = "!!!! Fatal error reading symbol list.";
  // The errors shrink from row to row because the sections before the cut still read. The names
  // message stands once for the range names and once for the layer names. The view names and the
  // cell name have no message of their own, so their rows hold only those of later sections. A
  // failed symbol list ends the load, which is why no row goes on to the visible list after it.
  const struct {
    const char* section;
    std::vector<std::string> errors;
  } cases[] = {
      {"headers", {header2, stats, globals, names, names, symbols}},
      {"file stats", {stats, globals, names, names, symbols}},
      {"globals", {globals, names, names, symbols}},
      {"view names", {names, names, symbols}},
      {"range names", {names, names, symbols}},
      {"layer names", {names, symbols}},
      {"cell name", {symbols}},
      {"symbol list", {symbols}},
      {"visible list", {"!!!! Fatal error reading visible list."}},
      {"group list", {"!!!! Fatal error reading group list."}},
      {"masked list", {"!!!! Fatal error reading masked list."}},
  };
  static_assert(std::size(cases) == 11);
  // Offset i is paired with cases[i], so the table must stay in the order in which the sections
  // are written, from the headers to the masked list.
  ASSERT_EQ(starts.size(), std::size(cases));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    reset_drawing();
    captured_messages.clear();
    DrawingBytes cut = whole;
    cut.bytes.resize(starts[i] + 1);
    EXPECT_EQ(load_bytes(cut), 0) << cases[i].section;
    EXPECT_EQ(captured_errors(), cases[i].errors) << "cut one byte into the " << cases[i].section;
  }
  // Frees what the last cut left. One comparison serves all eleven loads, because a block lost in
  // any of them would still show in the counter.
  reset_drawing();
  EXPECT_EQ(free_counter, counter_at_start);
}

// A visible list with one curve of `count` points, then a line that is read
// only when the curve leaves the list going.
DrawingBytes curve_file(int16_t count, int16_t points_written) {
  DrawingBytes out = prelude(300);
  put_i16(&out, 0);
  put_i16(&out, ENT_CURVE);
  put_zeros(&out, 8);
  put_u16(&out, CURVE_CLOSED);
  // The stored count is independent of how many points follow, so that 20000 can be tested without
  // its points.
  put_i16(&out, count);
  put_zeros(&out, 4);
  // Point i is (i, -i), so the last of n points has y = 1 - n: for 320 points it is -319.
  for (int i = 0; i < points_written; ++i) put_f32(&out, float(i)), put_f32(&out, float(-i));
  put_i16(&out, ENT_LINE);
  put_zeros(&out, 4);
  put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
  for (int i = 0; i < 3; ++i) put_i16(&out, 0);
  return out;
}

TEST_F(ReaderTest, CurvePointLimits) {
  // 320 is the largest count accepted and 321 is refused as too many. 0 passes that limit but
  // fails at the allocation, and a negative count is a read error. Each refusal also ends the
  // visible list, so the line after the curve is not read and the entities drop from 2 to 0.
  const struct {
    int16_t count, written;
    std::size_t entities;
    std::vector<std::string> errors;
  } cases[] = {
      {320, 320, 2, {}},
      {1, 1, 2, {}},
      {321, 321, 0,
       {"!!!! Polygon has to many coords...ignoring them.",
        "!!!! Fatal error reading visible list."}},
      {0, 0, 0,
       {"!!!! Not enough memory for polygon coords...ignoring them.",
        "!!!! Fatal error reading visible list."}},
      {20000, 0, 0,
       {"!!!! Polygon has to many coords...ignoring them.",
        "!!!! Fatal error reading visible list."}},
      {-3, 0, 0,
       {"!!!! Drawing load read error.", "!!!! Fatal error reading visible list."}},
  };
  for (const auto& c : cases) {
    reset_drawing();
    captured_messages.clear();
    load_bytes(curve_file(c.count, c.written));
    EXPECT_EQ(nodes_of(cell.visible).size(), c.entities) << "count " << c.count;
    EXPECT_EQ(captured_errors(), c.errors) << "count " << c.count;
    if (c.entities != 0) {
      const CurveData* curve = body_of<CurveData>(nodes_of(cell.visible)[0]);
      EXPECT_EQ(curve->count, c.count);
      EXPECT_EQ(curve->points[c.count - 1].y, float(1 - c.count)) << "count " << c.count;
    }
    if (c.count == 0) {
      // A count of zero does get as far as the allocation, which reports its size before the curve
      // is given up.
      EXPECT_TRUE(captured("I:>>>> Allocating 0 bytes of memory.")) << all_captured();
    }
    reset_drawing();
    EXPECT_EQ(free_counter, counter_at_start) << "count " << c.count;
  }
}

TEST_F(ReaderTest, CurveFlagBitsAreReversedBeforeVersion300) {
  const struct {
    int16_t version;
    // Before version 300 the four single flags sit at the top of the word, from 0x8000 for filled
    // down to 0x1000 for marked points. The spline number lies lower and keeps its value: 0x0300
    // >> 8 = 3. The bit 0x0004 stored with it is dropped. A version 300 word is taken as it is, so
    // 0x0035 stays 0x0035.
    uint16_t stored, flags;
  } cases[] = {
      {200, 0x8000, CURVE_FILLED},
      {200, 0x4000, CURVE_CLOSED},
      {100, 0x2000, CURVE_SMOOTH},
      {100, 0x1000, CURVE_MARK_POINTS},
      {200, 0x0300 | 0x8000 | 0x0004, CURVE_FILLED | (3 << CURVE_SPLINE_SHIFT)},
      {300, 0x0035, 0x0035},
  };
  for (const auto& c : cases) {
    reset_drawing();
    DrawingBytes out = prelude(c.version);
    put_i16(&out, 0);
    put_i16(&out, ENT_CURVE);
    put_zeros(&out, 8);
    put_u16(&out, c.stored);
    put_i16(&out, 1);
    put_zeros(&out, 4 + 8);
    for (int i = 0; i < 4; ++i) put_i16(&out, 0);
    ASSERT_EQ(load_bytes(out), 1) << all_captured();
    ASSERT_EQ(nodes_of(cell.visible).size(), 1u);
    // The list head is its last node, and nodes_of starts at the one after it; with a single
    // entity the two are the same, so cell.visible can be used directly.
    EXPECT_EQ(body_of<CurveData>(cell.visible)->flags, c.flags)
        << "version " << c.version << " stored " << std::hex << c.stored;
  }
}

TEST_F(ReaderTest, NameTablesStopAtABadRecord) {
  const struct {
    int16_t length;
    std::size_t kept;
  } cases[] = {{0, 1}, {-2, 1}};
  for (const auto& c : cases) {
    reset_drawing();
    captured_messages.clear();
    DrawingBytes out;
    out.version = 300;
    // A record is a word of 1, a byte, a length and that many characters without a NUL; a word of
    // 0 ends the table.
    put_i16(&out, 1), put_u8(&out, 4), put_i16(&out, 5), put_bytes(&out, "WALLS", 5);
    put_i16(&out, 1), put_u8(&out, 5), put_i16(&out, c.length);
    // A sound record after the bad one. It must not be read: a reader that skipped the bad record
    // and went on would link this name behind WALLS.
    put_i16(&out, 1), put_u8(&out, 6), put_i16(&out, 3), put_bytes(&out, "NOT", 3);
    put_i16(&out, 0);
    DrawingFile* file = new DrawingFile;
    drawing_file_from_memory(file, out.bytes.data(), out.bytes.size());
    EXPECT_EQ(read_name_table(file, &layer_names), 0) << "length " << c.length;
    EXPECT_EQ(captured_errors(), std::vector<std::string>{"!!!! Fatal error reading layers/ranges."})
        << "length " << c.length;
    ASSERT_NE(layer_names, nullptr);
    EXPECT_STREQ(layer_names->text, "WALLS") << "names read so far stay";
    EXPECT_EQ(layer_names->next, nullptr) << "length " << c.length;
    delete file;
  }
}

TEST_F(ReaderTest, InstancesOfMissingSymbolsAreReadAndDropped) {
  // The symbol list: T holds an instance of U, which comes after T. The
  // visible list: an instance of "nope" (with its note), then a line.
  DrawingBytes out = prelude(300);
  put_i16(&out, ENT_SYMBOL);
  put_zeros(&out, 16);
  put_string(&out, "T");
  put_i16(&out, 0);
  put_i16(&out, ENT_GROUP);
  put_u8(&out, 0), put_u8(&out, 0), put_u8(&out, GROUP_SYMBOL), put_u8(&out, 0);
  put_zeros(&out, 24);
  // Names are looked up among the symbols already loaded. U is not there yet while T is read, so
  // this instance cannot be resolved although U follows later in the file.
  put_string(&out, "U");
  put_i16(&out, 0);
  // An instance has a string here where a plain group has its member list. It must be read past
  // even when the instance is dropped, or the next type code would come from its bytes.
  put_string(&out, "");
  put_i16(&out, 0);  // end of T
  put_i16(&out, ENT_SYMBOL);
  put_zeros(&out, 16);
  put_string(&out, "U");
  put_i16(&out, 0);
  put_i16(&out, 0);  // end of U
  put_i16(&out, 0);  // end of the symbol list
  put_i16(&out, ENT_GROUP);
  put_u8(&out, 0), put_u8(&out, 0), put_u8(&out, GROUP_SYMBOL), put_u8(&out, 0);
  put_zeros(&out, 24);
  put_string(&out, "nope");
  put_i16(&out, 4), put_bytes(&out, "note", 4);
  put_string(&out, "ignored");
  put_i16(&out, ENT_LINE);
  put_zeros(&out, 4);
  put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
  for (int i = 0; i < 3; ++i) put_i16(&out, 0);

  // An instance whose symbol is missing is not an error: the load returns 1 and reports nothing
  // about it.
  ASSERT_EQ(load_bytes(out), 1) << all_captured();
  EXPECT_TRUE(clean_load()) << all_captured();
  auto symbols = nodes_of(cell.symbols);
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(body_of<SymbolData>(symbols[0])->entities, nullptr) << "T's instance is dropped";
  EXPECT_EQ(body_of<SymbolData>(symbols[1])->use_count, 0);
  auto visible = nodes_of(cell.visible);
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0]->type & ENT_TYPE_MASK, ENT_LINE);
}

TEST_F(ReaderTest, SymbolChainsStopAtTheNestingLimit) {
  // Symbols S0, S1, ... where each holds one instance of the one before: the
  // file nests nothing, but every instance reaches one level deeper. A long
  // chain ends the symbol list once the reach passes the limit, instead of
  // recursing through thousands of levels when counting and freeing.
  struct Case {
    int chain;
    std::size_t symbols_kept;
    bool refused;
  };
  // S0 holds no instance, so the limit is met by S100, the last symbol in the chain of 101. The
  // error comes while S100 is read, yet S100 itself stays, so 101 symbols are kept whether the
  // chain stops there or runs on to 5000.
  const Case cases[] = {{50, 50, false}, {101, 101, true}, {5000, 101, true}};
  for (const Case& c : cases) {
    DrawingBytes out = prelude(300);
    for (int i = 0; i < c.chain; ++i) {
      std::string name = "S" + std::to_string(i);
      put_i16(&out, ENT_SYMBOL);
      put_zeros(&out, 16);
      put_string(&out, name.c_str());
      put_i16(&out, 0);  // no note
      if (i > 0) {
        std::string inner = "S" + std::to_string(i - 1);
        put_i16(&out, ENT_GROUP);
        put_u8(&out, 0), put_u8(&out, 0), put_u8(&out, GROUP_SYMBOL), put_u8(&out, 0);
        put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
        put_f32(&out, 0), put_f32(&out, 0);
        put_string(&out, inner.c_str());
        put_i16(&out, 0);
        put_string(&out, "");
      }
      put_i16(&out, 0);  // end of the symbol's list
    }
    for (int i = 0; i < 4; ++i) put_i16(&out, 0);

    load_bytes(out);
    EXPECT_EQ(nodes_of(cell.symbols).size(), c.symbols_kept) << "chain " << c.chain;
    EXPECT_EQ(captured("E:!!!! Drawing load read error."), c.refused) << all_captured();
    EXPECT_EQ(captured("E:!!!! Fatal error reading symbol list."), c.refused) << all_captured();
    reset_drawing();
    EXPECT_EQ(free_counter, counter_at_start) << "chain " << c.chain;
    captured_messages.clear();
  }
}

TEST_F(ReaderTest, SymbolsSharedAtEveryLevelLoadAndFree) {
  // S0 ... S89, each holding two instances of the one before, and two
  // instances of S89 in the visible list: 7 KB of file whose first symbol
  // is reached along 2^90 paths. Counting follows each path in number only;
  // a count that reaches the int32_t limit stays there, and its symbol
  // stays in the symbol list when the instances go.
  const int chain = 90;
  auto put_instance = [](DrawingBytes* out, int of) {
    put_i16(out, ENT_GROUP);
    put_u8(out, 0), put_u8(out, 0), put_u8(out, GROUP_SYMBOL), put_u8(out, 0);
    put_f32(out, 0), put_f32(out, 0), put_f32(out, 1), put_f32(out, 1);
    put_f32(out, 0), put_f32(out, 0);
    put_string(out, ("S" + std::to_string(of)).c_str());
    put_i16(out, 0);
    put_string(out, "");
  };
  DrawingBytes out = prelude(300);
  for (int i = 0; i < chain; ++i) {
    put_i16(&out, ENT_SYMBOL);
    put_zeros(&out, 16);
    put_string(&out, ("S" + std::to_string(i)).c_str());
    put_i16(&out, 0);
    // The condition fails at once for S0, which stays without instances; each later symbol gets
    // two of the one before, doubling the paths at every level.
    for (int k = 0; i > 0 && k < 2; ++k) put_instance(&out, i - 1);
    put_i16(&out, 0);
  }
  put_i16(&out, 0);
  put_instance(&out, chain - 1);
  put_instance(&out, chain - 1);
  for (int i = 0; i < 3; ++i) put_i16(&out, 0);

  ASSERT_EQ(load_bytes(out), 1) << all_captured();
  EXPECT_TRUE(clean_load()) << all_captured();
  auto symbols = nodes_of(cell.symbols);
  ASSERT_EQ(symbols.size(), std::size_t{chain});
  // The exponent at which a count sticks: 2^31 = 2147483648 is one above INT32_MAX. S89 has
  // exponent 1 and count 2, S60 has exponent 30 and an exact 2^30, and S59, with exponent 31, is
  // at the limit like all symbols before it.
  const int held = 31;  // S_i is reached along 2^(chain - i) paths
  for (int i = 0; i < chain; ++i) {
    int paths = chain - i;
    int64_t expected = paths < held ? int64_t{1} << paths : INT32_MAX;
    EXPECT_EQ(body_of<SymbolData>(symbols[i])->use_count, expected) << "S" << i;
  }

  ent_free_list(&cell.visible);
  // Collected again, because the earlier vector still points to symbols that were freed with the
  // instances.
  symbols = nodes_of(cell.symbols);
  // 90 - 31 + 1 = 60: S0 to S59, stuck at the limit, stay, while S60 to S89 have counted down to 0
  // and are gone.
  EXPECT_EQ(symbols.size(), std::size_t{chain - held + 1}) << "the counts below the limit came down";
  for (const EntityNode* symbol : symbols) {
    EXPECT_EQ(body_of<SymbolData>(symbol)->use_count, INT32_MAX) << body_of<SymbolData>(symbol)->name;
  }
  // A count stuck at the limit no longer falls when instances go, so only the reset frees these
  // symbols, and the counter must show that it does.
  reset_drawing();
  EXPECT_EQ(free_counter, counter_at_start);
}

TEST_F(ReaderTest, SymbolBoxesAreRecomputedBeforeVersion300) {
  for (int16_t version : VERSIONS) {
    reset_drawing();
    DrawingBytes out = prelude(version);
    put_i16(&out, ENT_SYMBOL);
    // Version 100 puts 4 bytes before the box and 12 after it where the later versions have none,
    // and it has no note length after the name.
    if (version == 100) put_zeros(&out, 4);
    // A box far larger than the symbol's line from (1,2) to (3,4), so the result tells its source:
    // xmin is -9 when the stored box is kept and 1 when it is computed.
    put_f32(&out, -9), put_f32(&out, -9), put_f32(&out, 9), put_f32(&out, 9);
    if (version == 100) put_zeros(&out, 12);
    put_string(&out, "B");
    if (version != 100) put_i16(&out, 0);
    put_i16(&out, ENT_LINE);
    put_zeros(&out, 4);
    put_f32(&out, 1), put_f32(&out, 2), put_f32(&out, 3), put_f32(&out, 4);
    put_i16(&out, 0);
    for (int i = 0; i < 4; ++i) put_i16(&out, 0);
    ASSERT_EQ(load_bytes(out), 1) << "version " << version << "\n" << all_captured();
    ASSERT_NE(cell.symbols, nullptr);
    const Box& box = body_of<SymbolData>(cell.symbols)->box;
    float expected_xmin = version == 300 ? -9.0f : 1.0f;
    float expected_ymax = version == 300 ? 9.0f : 4.0f;
    EXPECT_EQ(box.xmin, expected_xmin) << "version " << version;
    EXPECT_EQ(box.ymax, expected_ymax) << "version " << version;
  }
}

// One damaged record in the visible list, followed by a line that must not
// be read, and a group list that must not be read either.
struct Damage {
  // Names the case in failure messages. The test also compares it with the text of the one case
  // that must end the file, so the two must be changed together.
  const char* what;
  void (*record)(DrawingBytes*);
  std::vector<std::string> errors;
};

// The damage is reported first, then the list in which it was found. A file that merely ends gives
// only the second message, as the last case shows.
const std::vector<std::string> READ_ERROR = {"!!!! Drawing load read error.",
                                             "!!!! Fatal error reading visible list."};

// Must stay below READ_ERROR: objects in one source file are initialised in the order of their
// definitions, and these rows copy it.
const Damage DAMAGES[] = {
    {"unknown type code",
     [](DrawingBytes* out) { put_i16(out, 3); },
     READ_ERROR},
    {"negative text length",
     [](DrawingBytes* out) {
       put_i16(out, ENT_TEXT);
       put_zeros(out, 28);
       put_i16(out, -1);
       put_string(out, "L X");
     },
     READ_ERROR},
    {"negative group note length",
     [](DrawingBytes* out) {
       put_i16(out, ENT_GROUP);
       put_zeros(out, 28);
       put_string(out, "G");
       put_i16(out, -3);
     },
     READ_ERROR},
    {"negative curve count",
     [](DrawingBytes* out) {
       put_i16(out, ENT_CURVE);
       put_zeros(out, 8);
       put_u16(out, 0);
       // The lowest 16-bit value. Its negation does not fit in 16 bits, so making the count
       // positive instead of refusing it would not work here.
       put_i16(out, -32768);
       put_zeros(out, 4);
     },
     READ_ERROR},
    {"negative symbol note length",
     [](DrawingBytes* out) {
       put_i16(out, ENT_SYMBOL);
       put_zeros(out, 16);
       put_string(out, "S");
       put_i16(out, -1);
     },
     READ_ERROR},
    {"groups nested too deep",
     [](DrawingBytes* out) {
       // No group is closed, so each record is the first member of the one before and 150 of them
       // nest 150 deep. The read error shows that the depth ended the list, since running out of
       // bytes would give the list message alone.
       for (int i = 0; i < 150; ++i) {
         put_i16(out, ENT_GROUP);
         put_zeros(out, 28);
         put_string(out, "");
         put_i16(out, 0);
       }
     },
     READ_ERROR},
    {"file ends inside a string",
     [](DrawingBytes* out) {
       put_i16(out, ENT_GROUP);
       put_zeros(out, 28);
       put_bytes(out, "unterminated", 12);
     },
     {"!!!! Fatal error reading visible list."}},
};

TEST_F(ReaderTest, DamagedRecordsEndTheirListAndLeakNothing) {
  for (const Damage& damage : DAMAGES) {
    reset_drawing();
    captured_messages.clear();
    DrawingBytes out = prelude(300);
    put_i16(&out, 0);
    damage.record(&out);
    // Anything appended would supply the NUL that the unfinished string lacks, so this case must
    // stay the end of the file.
    bool ends_early = std::string(damage.what) == "file ends inside a string";
    if (!ends_early) {
      put_i16(&out, ENT_LINE);
      put_zeros(&out, 4);
      put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
      put_i16(&out, 0);
      put_i16(&out, ENT_LINE);  // the group list
      put_zeros(&out, 4);
      put_f32(&out, 0), put_f32(&out, 0), put_f32(&out, 1), put_f32(&out, 1);
      put_i16(&out, 0);
      put_i16(&out, 0);
    }
    EXPECT_EQ(load_bytes(out), 0) << damage.what;
    EXPECT_EQ(captured_errors(), damage.errors) << damage.what << "\n" << all_captured();
    // The list is not required to be empty, only to lack the line, so entities kept from the
    // damaged record itself are accepted.
    for (const EntityNode* node : nodes_of(cell.visible)) {
      EXPECT_NE(node->type & ENT_TYPE_MASK, ENT_LINE) << damage.what << ": the line after it";
    }
    // A failure in the visible list ends the whole load, so the group list is not begun even where
    // its bytes are complete.
    EXPECT_EQ(cell.groups, nullptr) << damage.what;
    reset_drawing();
    EXPECT_EQ(free_counter, counter_at_start) << damage.what;
  }
}

}  // namespace
