// load.cpp: the file-access helpers and the drawing load.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"
#include "platform/platform.h"

namespace {

// One cursor for every load; its block is too large for the stack of a
// nested menu call.
DrawingFile load_cursor;

// A path too long for the message buffer is cut in the message only.
void report_with_path(const char* format, const char* path) {
  char shown[100];
  copy_bounded(shown, path, sizeof shown);
  std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format, shown);
  report_error(message_buffer);
}

// Frees what a load replaces: the visible, group and masked lists (symbols
// whose last instance goes with them go too) and the two name tables.
void clear_drawing() {
  if (drawing_loaded == 1) report_progress("Clearing drawing memory...\n");
  ent_free_list(&cell.visible);
  ent_free_list(&cell.groups);
  ent_free_list(&cell.masked);
  drawing_loaded = 0;
  name_list_free(&range_names);
  name_list_free(&layer_names);
}

}  // namespace

int open_path(std::FILE** handle, const char* mode, const char* path) {
  *handle = path != nullptr ? platform_open_file(path, mode) : nullptr;
  return *handle != nullptr ? 1 : 0;
}

int open_file(std::FILE** handle, const char* mode, const char* path) {
  if (open_path(handle, mode, path)) return 1;
  report_with_path("!!!! Unable to open file (%s).", path != nullptr ? path : "");
  return 0;
}

int file_must_exist(const char* path) {
  std::FILE* handle;
  if (open_path(&handle, "rb", path)) {
    std::fclose(handle);
    return 1;
  }
  report_with_path("!!!! Can't find file (%s).", path != nullptr ? path : "");
  return 0;
}

int file_exists(const char* path) {
  std::FILE* handle;
  if (!open_path(&handle, "r", path)) return 0;
  std::fclose(handle);
  return 1;
}

int dot_file_load(const char* name) {
  if (debug_mode) report_progress("in _dot_file_load\n");
  if (name == nullptr || start_directory == nullptr ||
      !make_full_path(full_path, sizeof full_path, name, start_directory, ".dwg")) {
    return 0;
  }
  for (char* c = full_path; *c != '\0'; ++c) {
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  // A name that names a host file as written is that file: cut to 8.3 it
  // could match another one that begins alike.
  char base[sizeof host_base_name] = {};
  std::FILE* stream = platform_open_exact_file(name, ".dwg", base, sizeof base);
  const bool exact = stream != nullptr;
  if (!exact && !open_file(&stream, "rb", full_path)) return 0;
  copy_bounded(host_base_name, exact ? base : "", sizeof host_base_name);
  clear_drawing();

  drawing_file_from_stream(&load_cursor, stream);
  if (!read_logo_and_version(&load_cursor)) {
    std::fclose(stream);
    show_error("Improper file format: ", full_path);
    return 0;
  }
  char loading[PATH_BUFFER_SIZE + 32];
  std::snprintf(loading, sizeof loading, "Loading drawing file - %s\n", full_path);
  report_progress(loading);
  // Each section reports its own failure; what was read stays.
  read_drawing_sections(&load_cursor);
  std::fclose(stream);
  drawing_file_from_memory(&load_cursor, nullptr, 0);

  drawing_loaded = cell.visible != nullptr || cell.groups != nullptr || cell.masked != nullptr;
  copy_bounded(drawing_globals.file_name, full_path, sizeof drawing_globals.file_name);
  return 1;
}
