// band_decode.h: reads back the direct band output of printers 12 and 18
// (ESC "Z" and FS "Z" graphics lines) into pages as the printer lays them
// on paper, by the band loop's own rules.
#pragma once

#include <string>
#include <vector>

// One page as rows of characters, "." paper and "#" ink.
using BandPage = std::vector<std::string>;

// Decodes `bytes` into pages: every strip starts with its start sequence
// (ESC "3" 1 CR: 8-pin lines in 3 interleaved passes; FS "3" 1 CR or
// FS "3" 48 CR: 24-pin lines in 2 or 1 passes) and ends with DC2 CR ESC "2"
// CR, a page with FF CR. A strip's rows follow the previous strip's. The
// pages are `columns` dots wide. 0 when the bytes break the rules (the
// reason in `why`).
int decode_band_output(const std::string& bytes, int columns, std::vector<BandPage>* pages,
                       std::string* why);
