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

#include "tools/fontgen/hershey.h"

struct FontFace {
  int number = 0;              // the program's font number
  const char* file = "";       // the font file written
  const char* face = "";       // Hershey file (without .jhf) for ASCII
  const char* greek = "";      // Hershey file with Omega and mu
  char omega = 'W';            // the Greek face's character holding Omega
  char micro = 'm';            // ... and small mu
  const char* fallback = "";   // Hershey file for keys the face leaves empty
};

constexpr int FONT_FACE_COUNT = 19;

// Fonts 12 to 15 are measured by the program with the larger width factor,
// so they take the widest of the Hershey faces.
constexpr FontFace FONT_FACES[FONT_FACE_COUNT] = {
    {0, "vntf301.fnt", "rowmans", "greeks", 'X', 'l'},
    {1, "vntf302.fnt", "rowmand", "greekc", 'X', 'l'},
    {2, "vntf107.fnt", "timesr", "timesg", 'W', 'm'},
    {3, "vntf104.fnt", "timesi", "timesg", 'W', 'm'},
    {4, "vntf105.fnt", "scripts", "greeks", 'X', 'l'},
    {5, "vntf109.fnt", "scriptc", "greekc", 'X', 'l'},
    {6, "vntf108.fnt", "cursive", "greeks", 'X', 'l'},
    {7, "vntf111.fnt", "gothiceng", "greekc", 'X', 'l'},
    {8, "vntf106.fnt", "gothicger", "greekc", 'X', 'l'},
    {9, "vntf102.fnt", "gothicita", "greekc", 'X', 'l'},
    {10, "vntf103.fnt", "greeks", "greeks", 'X', 'l', "rowmans"},
    {11, "vntf206.fnt", "greekc", "greekc", 'X', 'l', "timesr"},
    {12, "vntf401.fnt", "rowmant", "greekc", 'X', 'l'},
    {13, "vntf402.fnt", "timesrb", "timesg", 'W', 'm'},
    {14, "vntf403.fnt", "timesib", "timesg", 'W', 'm'},
    {15, "vntf404.fnt", "gothitt", "greekc", 'X', 'l'},
    {16, "vntf201.fnt", "timesg", "timesg", 'W', 'm'},
    {17, "vntf115.fnt", "cyrillic", "greekc", 'X', 'l'},
    {18, "vntf205.fnt", "futuram", "greeks", 'X', 'l'},
};
static_assert(sizeof FONT_FACES / sizeof FONT_FACES[0] == FONT_FACE_COUNT);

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
