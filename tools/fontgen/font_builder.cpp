// Composition of the special glyphs and encoding of a font file.
#include "tools/fontgen/font_builder.h"

#include <algorithm>
#include <cmath>

#include "gfx/gfx_font.h"

namespace {

// Builds a font in two stages. compose_glyphs gathers the printable glyphs and the five special
// ones in Hershey coordinates, where y grows downward; encode_font then measures the descent of
// the whole set and packs a header and a stroke area whose y grows upward from the bottom of the
// cell. Both store their result only on success, so a failure leaves the caller's output as it
// was.
constexpr int FIRST_PRINTABLE = 32;
constexpr int LAST_PRINTABLE = 126;
constexpr int PRINTABLE_COUNT = LAST_PRINTABLE - FIRST_PRINTABLE + 1;

// The degree sign: a circle of this radius whose top touches the capitals.
constexpr int DEGREE_RADIUS = 3;
constexpr int DEGREE_SIDES = 16;
// How far the diameter slash runs past the ink of the O, each way.
constexpr int DIAMETER_OVERRUN = 2;
// Plus-minus: the plus is shortened to two thirds and raised this far; the
// minus is lowered onto the baseline.
constexpr double PLUS_MINUS_SHRINK = 2.0 / 3.0;
// Negative because y grows downward.
constexpr int PLUS_MINUS_RAISE = -3;

// Bearing given to a glyph whose edges are broken.
constexpr int REPAIRED_BEARING = 2;

bool has_ink(const HersheyGlyph& glyph) { return !hershey_bounds(glyph).empty; }

// A glyph without ink keeps its edges, since its width is then all it has. Ink from x = -5 to 4
// with crossed edges gets edges -7 and 6, an advance of 13.
HersheyGlyph with_sound_edges(HersheyGlyph glyph) {
  HersheyBounds ink = hershey_bounds(glyph);
  if (!ink.empty && glyph.right <= glyph.left) {
    glyph.left = ink.xmin - REPAIRED_BEARING;
    glyph.right = ink.xmax + REPAIRED_BEARING;
  }
  return glyph;
}

// Points into the face, so the vector must stay unchanged while the result is in use. The range
// check is also what detects a Greek face too short for the requested key.
const HersheyGlyph* printable(const std::vector<HersheyGlyph>& face, char c) {
  int index = static_cast<unsigned char>(c) - FIRST_PRINTABLE;
  if (index < 0 || index >= static_cast<int>(face.size())) return nullptr;
  return &face[index];
}

HersheyGlyph diameter_sign(const HersheyGlyph& o) {
  HersheyGlyph glyph;
  glyph.left = o.left;
  glyph.right = o.right;
  hershey_append(&glyph, o, 1.0, 1.0, 0, 0);
  HersheyBounds ink = hershey_bounds(o);
  // Runs from lower left to upper right, as ymax is the lowest ink. An O with ink from y = -12 to
  // 9 gets a slash from y = 11 to -14, so the slash reaches 2 units below the baseline and counts
  // towards the descent.
  hershey_append_stroke(&glyph, {{ink.xmin - DIAMETER_OVERRUN, ink.ymax + DIAMETER_OVERRUN, false},
                                 {ink.xmax + DIAMETER_OVERRUN, ink.ymin - DIAMETER_OVERRUN, false}});
  return glyph;
}

HersheyGlyph degree_sign() {
  HersheyGlyph glyph;
  glyph.left = -DEGREE_RADIUS - 3;
  glyph.right = DEGREE_RADIUS + 3;
  const int centre_y = HERSHEY_CAP_TOP + DEGREE_RADIUS;
  std::vector<HersheyPoint> circle;
  for (int i = 0; i <= DEGREE_SIDES; ++i) {
    // The modulo brings the last of the 17 points back to angle 0, so the circle closes exactly on
    // its first point.
    double a = 2.0 * M_PI * (i % DEGREE_SIDES) / DEGREE_SIDES;
    circle.push_back({static_cast<int>(std::lround(DEGREE_RADIUS * std::cos(a))),
                      centre_y + static_cast<int>(std::lround(DEGREE_RADIUS * std::sin(a))),
                      false});
  }
  hershey_append_stroke(&glyph, circle);
  return glyph;
}

HersheyGlyph plus_minus_sign(const HersheyGlyph& plus, const HersheyGlyph& minus) {
  HersheyGlyph glyph;
  glyph.left = plus.left;
  glyph.right = plus.right;
  // The scaling is about y = 0 and comes before the shift: a plus from y = -9 to 9 shrinks to -6
  // to 6 and ends up at -9 to 3.
  hershey_append(&glyph, plus, 1.0, PLUS_MINUS_SHRINK, 0, PLUS_MINUS_RAISE);
  HersheyBounds bar = hershey_bounds(minus);
  // Moves the lowest ink of the minus to the baseline; a bar at y = 0 is shifted by 9.
  hershey_append(&glyph, minus, 1.0, 1.0, 0, bar.empty ? 0 : HERSHEY_BASELINE - bar.ymax);
  return glyph;
}

}  // namespace

int compose_glyphs(const std::vector<HersheyGlyph>& face, const std::vector<HersheyGlyph>& greek,
                   char omega, char micro, const std::vector<HersheyGlyph>* fallback,
                   FontGlyphSet* set, std::string* error) {
  const std::size_t needed = PRINTABLE_COUNT;
  // Must come first: the code below indexes both faces without further checks, and the lookups of
  // O, plus and minus cannot return null once 95 glyphs are there.
  if (face.size() < needed || (fallback != nullptr && fallback->size() < needed)) {
    *error = "face has fewer than " + std::to_string(needed) + " glyphs";
    return 0;
  }
  const HersheyGlyph* o = printable(face, 'O');
  const HersheyGlyph* plus = printable(face, '+');
  const HersheyGlyph* minus = printable(face, '-');
  const HersheyGlyph* greek_omega = printable(greek, omega);
  const HersheyGlyph* greek_micro = printable(greek, micro);
  if (greek_omega == nullptr || greek_micro == nullptr) {
    *error = "Greek face lacks Omega or mu";
    return 0;
  }
  FontGlyphSet composed;
  for (int code = FIRST_PRINTABLE; code <= LAST_PRINTABLE; ++code) {
    const HersheyGlyph* glyph = &face[code - FIRST_PRINTABLE];
    // The space is expected to have no ink, so it keeps the width of its own face.
    if (code != ' ' && !has_ink(*glyph) && fallback != nullptr) {
      glyph = &(*fallback)[code - FIRST_PRINTABLE];
    }
    composed.glyph[code] = with_sound_edges(*glyph);
    composed.present[code] = true;
  }
  composed.glyph[GLYPH_DIAMETER] = diameter_sign(*o);
  composed.glyph[GLYPH_DEGREE] = degree_sign();
  composed.glyph[GLYPH_PLUS_MINUS] = plus_minus_sign(*plus, *minus);
  composed.glyph[GLYPH_OMEGA] = *greek_omega;
  composed.glyph[GLYPH_MICRO] = *greek_micro;
  // Relies on the five special codes being consecutive.
  for (int code = GLYPH_DIAMETER; code <= GLYPH_MICRO; ++code) composed.present[code] = true;
  *set = std::move(composed);
  return 1;
}

int encode_font(const FontGlyphSet& set, std::vector<uint8_t>* bytes, std::string* error) {
  // The descent is the lowest ink of any glyph below the baseline, so that
  // the cell holds every descender.
  int descent = 0;
  // Needs a full pass of its own, because the descent is added to the y of every point encoded
  // below.
  for (int code = 0; code < FONT_CODES; ++code) {
    if (!set.present[code]) continue;
    HersheyBounds ink = hershey_bounds(set.glyph[code]);
    if (!ink.empty) descent = std::max(descent, ink.ymax - HERSHEY_BASELINE);
  }
  FontHeader header;
  header.cell_height = static_cast<int16_t>(HERSHEY_ASCENT + descent);
  header.descent = static_cast<int16_t>(descent);

  std::vector<uint8_t> area;
  for (int code = 0; code < FONT_CODES; ++code) {
    header.glyph_offset[code] = FONT_NO_GLYPH;
    if (!set.present[code]) continue;
    const HersheyGlyph& glyph = set.glyph[code];
    int advance = glyph.right - glyph.left;
    if (advance < 0 || advance > 255) {
      *error = "code " + std::to_string(code) + ": advance " + std::to_string(advance);
      return 0;
    }
    header.advance[code] = static_cast<uint8_t>(advance);
    std::size_t start = area.size();
    // A glyph takes two bytes for its point count and two for each point. Keeping the end of the
    // area below FONT_NO_GLYPH ensures that no real offset equals that marker.
    if (start + 2 + 2 * glyph.points.size() >= FONT_NO_GLYPH) {
      *error = "stroke area too large at code " + std::to_string(code);
      return 0;
    }
    header.glyph_offset[code] = static_cast<uint16_t>(start);
    // The count is stored low byte first: 300 points give the bytes 44 and 1.
    area.push_back(static_cast<uint8_t>(glyph.points.size() & 0xFF));
    area.push_back(static_cast<uint8_t>(glyph.points.size() >> 8));
    for (const HersheyPoint& point : glyph.points) {
      int x = point.pen_up ? FONT_PEN_UP : point.x - glyph.left;
      // Flips y so that the lowest ink of the font lands on 0. With a descent of 7, the baseline y
      // = 9 becomes 7 and the capital top y = -12 becomes 28.
      int y = point.pen_up ? 0 : HERSHEY_BASELINE - point.y + descent;
      // x must stay above FONT_PEN_UP, since that value in the x byte marks a pen lift.
      if (!point.pen_up && (x <= FONT_PEN_UP || x > 127 || y < -127 || y > 127)) {
        *error = "code " + std::to_string(code) + ": point out of range";
        return 0;
      }
      area.push_back(static_cast<uint8_t>(static_cast<int8_t>(x)));
      area.push_back(static_cast<uint8_t>(static_cast<int8_t>(y)));
    }
  }
  // The header is written last because its offsets and the stroke size are known only now. Offsets
  // count from the start of the stroke area, not of the file.
  header.stroke_size = static_cast<uint16_t>(area.size());
  std::vector<uint8_t> file(FONT_HEADER_SIZE);
  if (!write_font_header(header, file.data())) {
    *error = "header cannot be written";
    return 0;
  }
  file.insert(file.end(), area.begin(), area.end());
  *bytes = std::move(file);
  return 1;
}
