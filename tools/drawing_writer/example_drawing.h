// example_drawing.h: drawings built for the examples, the fuzz seeds and
// the benchmarks.
#pragma once

#include <cstdint>

#include "tools/drawing_writer/drawing_writer.h"

// Fills the database (cleared first) with a flange plate: border and title
// block, the plate outline with filleted corners, the bore, four bolt holes
// as instances of a symbol that nests a centre-mark symbol, dimensions with
// arrowhead symbols and texts, a filled section view with a smooth break
// line, views, layer and range names.
void build_example_drawing();

// Streams a drawing of `count` entities in its visible list (lines, arcs,
// markers, texts, curves and instances of two small symbols, in turn)
// without building it in memory.
void write_large_drawing(DrawingBytes* out, long count);

// Streams a drawing of `count` symbols of one line each and, in its visible
// list, one instance of each of them, in a scrambled order.
void write_symbol_drawing(DrawingBytes* out, long count);

// Streams a drawing whose symbol HOLDER holds `inner` instances of the
// symbol LEAF, and whose visible list holds `uses` instances of HOLDER.
void write_nested_symbol_drawing(DrawingBytes* out, long inner, long uses);
