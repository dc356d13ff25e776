// kernel_values.cpp: parsing the values of the kernel's text files.

#include "kernel/kernel_values.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// An integer at *text, advancing past it; blanks before it are skipped.
int take_int(const char** text, int lo, int hi, int* value) {
  const char* p = *text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return 0;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would make a good number
  // fail below.
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(p, &end, 10);
  // No digits leaves end at p. On failure neither *text nor *value changes.
  if (end == p || errno == ERANGE || number < lo || number > hi) return 0;
  *value = static_cast<int>(number);
  *text = end;
  return 1;
}

int only_blanks(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

}  // namespace

int parse_int(const char* text, int lo, int hi, int* value) {
  int number = 0;
  // Blanks may follow the number, other text may not: "12 " passes, "12x" fails.
  if (!take_int(&text, lo, hi, &number) || !only_blanks(text)) return 0;
  *value = number;
  return 1;
}

int parse_pair(const char* text, int lo, int hi, int* first, int* second) {
  int a = 0, b = 0;
  if (!take_int(&text, lo, hi, &a)) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text != 'x' && *text != 'X') return 0;
  ++text;
  // Both numbers are held back until the whole text has parsed, so "300 x" changes neither result.
  if (!take_int(&text, lo, hi, &b) || !only_blanks(text)) return 0;
  *first = a;
  *second = b;
  return 1;
}

int parse_indexed_key(const char* key, const char* prefix, int lo, int hi, int* index) {
  const std::size_t length = std::strlen(prefix);
  // The blank after the prefix keeps "colors" from matching "color".
  if (std::strncmp(key, prefix, length) != 0 || !std::isspace(static_cast<unsigned char>(key[length])))
    return 0;
  return parse_int(key + length, lo, hi, index);
}

int copy_value(char* out, std::size_t size, const char* value) {
  const std::size_t length = std::strlen(value);
  // The terminator needs a place too: a size of 8 takes at most 7 characters. Longer text is
  // refused, not cut.
  if (length >= size) return 0;
  std::memcpy(out, value, length + 1);
  return 1;
}
