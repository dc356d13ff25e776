// workload.h: the vector content of the peer benchmark, and the writers that
// put the same content into the four inputs the measured programs read: a
// drawing file, HP-GL, PostScript and a plain segment list for the floor.
//
// Content is in inches on a portrait page whose origin is the lower-left
// corner; the page of every workload is PAGE_WIDTH x PAGE_HEIGHT inches,
// printed at PAGE_DPI. Writers return 1 when the file was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double PAGE_WIDTH = 8.0;    // inches
constexpr double PAGE_HEIGHT = 10.0;  // inches
constexpr int PAGE_DPI = 300;
// Dots of the wide pen and of the dashes and gaps of the dashed line type
// (the drawing's line type 2: 8 dots on, 2 off).
constexpr int WIDE_PEN_DOTS = 7;
constexpr int DASH_DOTS = 8;
constexpr int GAP_DOTS = 2;

enum class ShapeKind { line, dashed_line, wide_line, arc, filled_polygon, text };

struct Shape {
  ShapeKind kind = ShapeKind::line;
  // line kinds: the end points; arc: the centre in (x0, y0), the radius in
  // x1, the start angle and the counter-clockwise sweep in radians in y1
  // and sweep; text: the start of the baseline.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, sweep = 0;
  std::vector<double> points;  // filled polygon: x, y pairs
  double height = 0;           // text: capital height, inches
  std::string text;
};

struct Workload {
  std::string name;     // M, L or X
  std::string summary;  // one line for the report
  std::vector<Shape> shapes;
  bool segments_only = true;  // the floor program can draw it
};

// Random segments, each starting anywhere on the page in any direction and
// at most a quarter inch long (75 dots), lying wholly on the page; the same seed gives the
// same segments on every host.
Workload segment_workload(const std::string& name, long count, uint64_t seed);
// A mix of lines, dashed lines, wide lines, arcs and circles, filled
// polygons and texts.
Workload mixed_workload(uint64_t seed);

// A drawing of version 300 in inches at full scale whose limits are the page.
int write_drawing_input(const Workload& workload, const std::string& path);
// HP-GL in plotter units (1016 an inch), with the page's corners as the
// plot's extent.
int write_hpgl_input(const Workload& workload, const std::string& path);
// PostScript of one page; one-pixel lines are drawn with line width 0.
int write_postscript_input(const Workload& workload, const std::string& path);
// The floor's input: "VNTFLOOR" then width, height and count as 32-bit
// little-endian integers, then x0, y0, x1, y1 of each segment in page pixels
// (origin top-left). 0 when the workload has other shapes than lines.
int write_floor_input(const Workload& workload, const std::string& path);
