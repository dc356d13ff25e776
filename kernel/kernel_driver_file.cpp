// kernel_driver_file.cpp: the reader of the kernel's text files (raster
// devices *.dev, printer drivers *.prn): `key = value` lines, `#` comments.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/kernel_internal.h"

namespace {

constexpr std::size_t LINE_SIZE = 1024;
constexpr int MAX_LINES = 4096;

// Trims blanks at both ends of [begin, end) in place; returns the new begin.
char* trim(char* begin, char* end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  *end = '\0';
  return begin;
}

int same_text(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return 0;
  return *a == *b;
}

int refuse(int* error, int code, std::FILE* file) {
  if (file) std::fclose(file);
  if (error) *error = code;
  return 0;
}

// Reads the file at `path`; 0 with the error number in *error.
int read_driver_file(const char* path, const char* type, DriverEntry entry, void* context,
                     int* error) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return refuse(error, GK_ERR_FILE_NOT_FOUND, nullptr);
  char line[LINE_SIZE];
  int number = 0, entries = 0;
  for (;;) {
    // One line; a NUL byte, a line too long or too many lines: not one of
    // our text files.
    std::size_t length = 0;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
      if (c == '\0' || length + 1 >= sizeof line) return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
      line[length++] = static_cast<char>(c);
    }
    if (c == EOF && length == 0) break;
    line[length] = '\0';
    if (++number > MAX_LINES) return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
    char* comment = std::strchr(line, '#');
    char* end = comment ? comment : line + length;
    char* text = trim(line, end);
    if (*text == '\0') continue;
    char* equals = std::strchr(text, '=');
    if (!equals) return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
    char* key = trim(text, equals);
    char* value = trim(equals + 1, equals + 1 + std::strlen(equals + 1));
    for (char* p = key; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (*key == '\0') return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
    if (entries++ == 0) {
      if (std::strcmp(key, "type") != 0 || !same_text(value, type))
        return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
      continue;
    }
    if (!entry(context, key, value, number)) return refuse(error, GK_ERR_WRONG_FILE_TYPE, file);
    if (c == EOF) break;
  }
  const int failed = std::ferror(file);
  std::fclose(file);
  if (failed) return refuse(error, GK_ERR_FILE_NOT_FOUND, nullptr);
  if (entries == 0) return refuse(error, GK_ERR_WRONG_FILE_TYPE, nullptr);
  return 1;
}

}  // namespace

int load_driver_file(int operation, const char* file, const char* type, DriverEntry entry,
                     void* context) {
  char path[KERNEL_PATH_SIZE];
  int error = GK_ERR_NONE;
  if (!file || !*file || std::strlen(file) >= KERNEL_NAME_SIZE)
    error = GK_ERR_INVALID_FILENAME;
  else if (!platform_find_kernel_file(file, path, sizeof path))
    error = GK_ERR_FILE_NOT_FOUND;
  else if (read_driver_file(path, type, entry, context, &error))
    return 1;
  kernel_latch_error(operation, error);
  return 0;
}
