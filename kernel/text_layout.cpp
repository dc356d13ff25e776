// Text extents and stroke layout.
#include "kernel/text_layout.h"

#include <cmath>

namespace {

// Font units to current units, for one string.
struct Scale {
  double unit_y = 0.0;  // one font unit up
  double unit_x = 0.0;  // one font unit across
  double gap = 0.0;     // space after a character
  double cos_a = 1.0, sin_a = 0.0;

  // The offset from the cursor of a point at (x, y) along and across the
  // baseline direction, both already in current units.
  void turn(double x, double y, double* out_x, double* out_y) const {
    *out_x = x * cos_a - y * sin_a;
    *out_y = x * sin_a + y * cos_a;
  }
};

Scale scale_for(const StrokeFont& font, const TextSize& size) {
  Scale scale;
  double cell = size.height * size.aspect;
  scale.unit_y = cell / font.header.cell_height;
  scale.unit_x = scale.unit_y * size.width;
  scale.gap = size.spacing * cell;
  scale.cos_a = std::cos(size.angle);
  scale.sin_a = std::sin(size.angle);
  return scale;
}

}  // namespace

TextExtent text_extent(const StrokeFont* font, const TextSize& size, const char* text) {
  TextExtent extent;
  extent.cell_height = size.height * size.aspect;
  if (font == nullptr || text == nullptr) return extent;
  Scale scale = scale_for(*font, size);
  extent.descent = font->header.descent * scale.unit_y;
  int characters = 0;
  for (const char* c = text; *c != '\0'; ++c, ++characters) {
    extent.width += font_glyph(*font, static_cast<unsigned char>(*c)).advance * scale.unit_x;
  }
  if (characters > 1) extent.width += (characters - 1) * scale.gap;
  return extent;
}

TextAdvance text_layout(const StrokeFont& font, const TextSize& size, const char* text, const TextSink& sink) {
  Scale scale = scale_for(font, size);
  double pen = 0.0;  // distance along the baseline from the cursor
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    FontGlyph glyph = font_glyph(font, static_cast<unsigned char>(*c));
    bool down = false;  // a previous point of the current stroke exists
    double last_x = 0.0, last_y = 0.0;
    for (int i = 0; i < glyph.count; ++i) {
      int fx = glyph.points[2 * i];
      int fy = glyph.points[2 * i + 1];
      bool lift = fx == FONT_PEN_UP;
      bool stroke_ends = lift || i + 1 == glyph.count ||
                         glyph.points[2 * (i + 1)] == FONT_PEN_UP;
      if (lift) {
        down = false;
        continue;
      }
      double x, y;
      scale.turn(pen + fx * scale.unit_x, fy * scale.unit_y, &x, &y);
      if (down) {
        sink.emit(TextSegment{last_x, last_y, x, y}, sink.context);
      } else if (stroke_ends) {
        sink.emit(TextSegment{x, y, x, y}, sink.context);  // a stroke of one point
      }
      last_x = x;
      last_y = y;
      down = true;
    }
    pen += glyph.advance * scale.unit_x + scale.gap;
  }
  TextAdvance advance;
  scale.turn(pen, 0.0, &advance.x, &advance.y);
  return advance;
}
