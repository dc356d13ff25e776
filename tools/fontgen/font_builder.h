// font_builder.h: turning Hershey faces into the program's stroke font files.
//
// Each font number gets one Hershey face for printable ASCII (32..126) and a
// companion Greek face for Omega and micro. The five special codes are
//   24 diameter sign   the face's capital O struck through by a slash
//   25 degree sign     a small circle at the top of the capitals
//   26 plus-minus      the face's plus, shortened and raised, over its minus
//   27 Omega           from the Greek face
//   28 micro           the Greek face's small mu
// The Hershey text faces share one grid (capitals from y = -12 to the
// baseline at y = 9), so the ascent of every font is the capital height, 21
// units, and its descent the lowest ink below the baseline.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/fonts/font_table.h"
#include "tools/fontgen/hershey.h"

// The faces of each font come from the shipped font table.
using FontFace = FontTableRow;

// Glyph numbers of the special codes.
constexpr int GLYPH_DIAMETER = 24;
constexpr int GLYPH_DEGREE = 25;
constexpr int GLYPH_PLUS_MINUS = 26;
constexpr int GLYPH_OMEGA = 27;
constexpr int GLYPH_MICRO = 28;

// Hershey grid of the text faces.
constexpr int HERSHEY_BASELINE = 9;
constexpr int HERSHEY_CAP_TOP = -12;
constexpr int HERSHEY_ASCENT = HERSHEY_BASELINE - HERSHEY_CAP_TOP;

// The glyphs of one font, indexed by code 0..127; a code without a glyph
// has none of its own (`present` false).
struct FontGlyphSet {
  HersheyGlyph glyph[128];
  bool present[128] = {};
};

// Fills the set from the face (at least 95 records, codes 32..126 in order)
// and its Greek companion. A printable key that the face leaves without ink
// (the Greek faces have no letters on Y and Z) takes the glyph of
// `fallback` when one is given. A glyph whose edges give it no width while
// it has ink (a slip in the data: the triplex J) gets edges two units
// outside its ink. 0, with `error` filled, when a face is short.
int compose_glyphs(const std::vector<HersheyGlyph>& face, const std::vector<HersheyGlyph>& greek,
                   char omega, char micro, const std::vector<HersheyGlyph>* fallback,
                   FontGlyphSet* set, std::string* error);

// Encodes the set as a font file. 0, with `error` filled, when a glyph does
// not fit the format (a coordinate or an advance out of range, a stroke
// area of 64 KB or more).
int encode_font(const FontGlyphSet& set, std::vector<uint8_t>* bytes, std::string* error);
