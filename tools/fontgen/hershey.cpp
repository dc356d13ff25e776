// Reader of the .jhf glyph records and the glyph arithmetic.
#include "tools/fontgen/hershey.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns .jhf text into glyphs and offers the operations for measuring and combining them.
// parse_hershey walks the text with one TextCursor, which the field and coordinate readers advance
// past line ends, and hands over its glyphs only when the whole text has parsed. The append
// functions keep strokes apart with a pen-up point, which the bounds ignore.
constexpr int NUMBER_WIDTH = 5;
constexpr int COUNT_WIDTH = 3;

// A cursor over the file text that skips line ends inside a record.
struct TextCursor {
  const std::string& text;
  std::size_t at = 0;
  int line = 1;

  void skip_line_ends() {
    while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) {
      // Counting only the newline makes a CR LF pair one line.
      if (text[at] == '\n') ++line;
      ++at;
    }
  }
  // The next character of the record, 0 past the end.
  char next() {
    skip_line_ends();
    // The 0 at the end of the text is neither a digit nor a printable character, so both readers
    // fail on a record cut short.
    return at < text.size() ? text[at++] : '\0';
  }
};

// Reads a right-aligned decimal field of `width` characters; 0 when it holds
// anything but blanks followed by digits.
int read_field(TextCursor* cursor, int width, int* value) {
  int result = 0;
  bool digits = false;
  for (int i = 0; i < width; ++i) {
    char c = cursor->next();
    // Blanks are accepted only before the first digit: "   12" reads as 12, while "1 2" is
    // refused.
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return 0;
    digits = true;
    result = result * 10 + (c - '0');
  }
  if (!digits) return 0;
  *value = result;
  return 1;
}

// The accepted characters give values from -50 for a blank to 44 for a tilde.
int read_coordinate(TextCursor* cursor, int* value) {
  char c = cursor->next();
  if (c < ' ' || c > '~') return 0;
  *value = c - 'R';
  return 1;
}

}  // namespace

int parse_hershey(const std::string& text, std::vector<HersheyGlyph>* glyphs,
                  std::string* error) {
  std::vector<HersheyGlyph> parsed;
  TextCursor cursor{text};
  for (;;) {
    cursor.skip_line_ends();
    if (cursor.at >= text.size()) break;
    // Kept for messages, as the cursor may be lines further on when an error is found.
    int record_line = cursor.line;
    auto fail = [&](const char* what) {
      if (error != nullptr) {
        *error = "record " + std::to_string(parsed.size() + 1) + " (line " +
                 std::to_string(record_line) + "): " + what;
      }
      return 0;
    };
    HersheyGlyph glyph;
    int count = 0;
    if (!read_field(&cursor, NUMBER_WIDTH, &glyph.number)) return fail("bad glyph number");
    if (!read_field(&cursor, COUNT_WIDTH, &count)) return fail("bad point count");
    // The count includes the edge pair, so 1 is valid and means a glyph without points, such as a
    // space.
    if (count < 1) return fail("no edge pair");
    if (!read_coordinate(&cursor, &glyph.left) || !read_coordinate(&cursor, &glyph.right)) {
      return fail("edge pair cut short");
    }
    for (int i = 1; i < count; ++i) {
      HersheyPoint point;
      if (!read_coordinate(&cursor, &point.x) || !read_coordinate(&cursor, &point.y)) {
        return fail("points cut short");
      }
      // The pair " R" reads as x = -50, y = 0. It becomes a flagged point here, so later code
      // tests pen_up and not the coordinates.
      if (point.x == ' ' - 'R' && point.y == 0) {
        point = HersheyPoint{0, 0, true};
      }
      glyph.points.push_back(point);
    }
    // Whatever follows the last pair on its line is not part of the record.
    if (cursor.at < text.size() && text[cursor.at] != '\n' && text[cursor.at] != '\r') {
      return fail("more points than counted");
    }
    parsed.push_back(std::move(glyph));
  }
  *glyphs = std::move(parsed);
  return 1;
}

HersheyBounds hershey_bounds(const HersheyGlyph& glyph) {
  HersheyBounds bounds;
  for (const HersheyPoint& point : glyph.points) {
    if (point.pen_up) continue;
    if (bounds.empty) {
      // The first ink point sets all four limits, so the zero defaults never widen the box.
      bounds = HersheyBounds{point.x, point.y, point.x, point.y, false};
      continue;
    }
    bounds.xmin = std::min(bounds.xmin, point.x);
    bounds.xmax = std::max(bounds.xmax, point.x);
    bounds.ymin = std::min(bounds.ymin, point.y);
    bounds.ymax = std::max(bounds.ymax, point.y);
  }
  return bounds;
}

void hershey_append(HersheyGlyph* to, const HersheyGlyph& from, double sx, double sy,
                    int dx, int dy) {
  // A lift is added only between two non-empty parts, so none leads or trails. The source must be
  // a different glyph, since the target grows during the loop.
  if (!to->points.empty() && !from.points.empty()) to->points.push_back({0, 0, true});
  for (const HersheyPoint& point : from.points) {
    if (point.pen_up) {
      to->points.push_back(point);
      continue;
    }
    // Rounding happens before the shift, and halves go away from zero.
    to->points.push_back({static_cast<int>(std::lround(point.x * sx)) + dx,
                          static_cast<int>(std::lround(point.y * sy)) + dy, false});
  }
}

void hershey_append_stroke(HersheyGlyph* to, const std::vector<HersheyPoint>& stroke) {
  if (!to->points.empty() && !stroke.empty()) to->points.push_back({0, 0, true});
  to->points.insert(to->points.end(), stroke.begin(), stroke.end());
}
