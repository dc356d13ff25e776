// hershey.h: the Hershey stroke glyphs in the .jhf text layout, and the
// glyph arithmetic the font generator composes its special glyphs with.
//
// A .jhf record is a 5-character glyph number, a 3-character count of
// coordinate pairs, then that many pairs of characters; a record may run
// over several lines. Each character stands for its code minus 'R'. The
// first pair holds the left and right edges of the glyph; the others are
// points, where the pair " R" lifts the pen. Coordinates: x to the right,
// y downward, the capitals of the text faces from y = -12 to the baseline
// at y = 9.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <string>
#include <vector>

struct HersheyPoint {
  int x = 0;
  int y = 0;
  bool pen_up = false;  // lifts the pen: the next point starts a new stroke
};

struct HersheyGlyph {
  int number = 0;   // the glyph's catalogue number (informational)
  int left = 0;     // left edge: the pen position before the glyph
  int right = 0;    // right edge: the pen position after it
  std::vector<HersheyPoint> points;
};

struct HersheyBounds {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool empty = true;
};

// Parses the whole text of a .jhf file into `glyphs`, in file order. On a
// malformed record (a field that is not a number, a count that runs past
// the end, a coordinate character outside the printable range) fills
// `error` with the record's position and returns 0, leaving `glyphs` as it
// was.
int parse_hershey(const std::string& text, std::vector<HersheyGlyph>* glyphs,
                  std::string* error);

// The ink bounds of the glyph's points (pen-up markers excluded).
HersheyBounds hershey_bounds(const HersheyGlyph& glyph);

// Appends the strokes of `from` to `to`, each point mapped by
// x' = round(x * sx) + dx, y' = round(y * sy) + dy; a pen lift separates
// the two. The edges of `to` are kept.
void hershey_append(HersheyGlyph* to, const HersheyGlyph& from, double sx, double sy,
                    int dx, int dy);

// Appends one stroke through the given points, lifting the pen before it
// when `to` already has strokes.
void hershey_append_stroke(HersheyGlyph* to, const std::vector<HersheyPoint>& stroke);
