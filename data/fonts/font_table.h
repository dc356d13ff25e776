// font_table.h: the stroke fonts shipped with the program, by font number:
// the file the kernel loads and the Hershey faces the font generator builds
// it from. The program, the generator, the build (data/fonts/CMakeLists.txt
// reads the file names from the rows below) and the tests all take the
// fonts from here.
//
// Keep one row per line, in the form {number, "file", ...}: the build reads
// the rows with a pattern.
#pragma once

struct FontTableRow {
  int number = 0;             // the program's font number
  const char* file = "";      // the font file, as the kernel loads it
  const char* face = "";      // Hershey file (without .jhf) for ASCII
  const char* greek = "";     // Hershey file with Omega and mu
  char omega = 'W';           // the Greek face's character holding Omega
  char micro = 'm';           // ... and small mu
  const char* fallback = "";  // Hershey file for keys the face leaves empty
};

constexpr int FONT_TABLE_SIZE = 19;

// Fonts 12 to 15 are measured by the program with the larger width factor,
// so they take the widest of the Hershey faces.
constexpr FontTableRow FONT_TABLE[FONT_TABLE_SIZE] = {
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
static_assert(sizeof FONT_TABLE / sizeof FONT_TABLE[0] == FONT_TABLE_SIZE);

// The rows are in font-number order.
constexpr bool font_table_in_order() {
  for (int n = 0; n < FONT_TABLE_SIZE; ++n) {
    if (FONT_TABLE[n].number != n) return false;
  }
  return true;
}
static_assert(font_table_in_order());
