// kernel_values.h: parsing the values of the kernel's text files.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>

// A whole decimal integer within lo..hi.
int parse_int(const char* text, int lo, int hi, int* value);

// "W x H" (blanks optional): two integers within lo..hi.
int parse_pair(const char* text, int lo, int hi, int* first, int* second);

// Words of `text` after `prefix` and a blank ("mode 2" gives 2 for "mode").
int parse_indexed_key(const char* key, const char* prefix, int lo, int hi, int* index);

// Copies a value that fits; 0 when it does not.
int copy_value(char* out, std::size_t size, const char* value);
