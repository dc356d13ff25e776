// The start directory and the completion of DOS file names into full paths.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/support.h"

void remember_start_directory() {
  char directory[PATH_BUFFER_SIZE];
  if (!platform_start_directory(directory, sizeof directory)) return;
  char* copy = mem_copy_string(directory);
  if (copy == nullptr) return;
  if (start_directory != nullptr) mem_free(start_directory);
  start_directory = copy;
}

std::size_t copy_bounded(char* destination, const char* source, std::size_t n) {
  if (n == 0) return 0;
  std::size_t copied = 0;
  while (copied + 1 < n && source[copied] != '\0') {
    destination[copied] = source[copied];
    ++copied;
  }
  destination[copied] = '\0';
  return source[copied] == '\0' ? copied + 1 : n;
}

int make_full_path(char* out, std::size_t out_size, const char* name,
                   const char* default_dir, const char* default_ext) {
  if (out == nullptr || out_size == 0 || name == nullptr) return 0;
  // A name in host form (with /) is read in DOS form. A host path from the
  // root is taken from the root of the default drive, unless that drive is
  // mapped to another host directory: then from a drive that names the host
  // root.
  std::string rest = name;
  if (rest[0] == '/' && default_dir != nullptr && default_dir[0] != '\0' &&
      !platform_drive_names_root(default_dir[0])) {
    char root = platform_root_drive();
    if (root == 0) return 0;
    rest.insert(0, 1, ':');
    rest.insert(0, 1, root);
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }

  std::string path;
  int depth = 0;
  std::size_t at = 0;
  if (rest.size() >= 2 && rest[1] == ':') {
    path.assign(rest, 0, 2);
    path += '\\';
    at = 2;
    if (at < rest.size() && rest[at] == '\\') ++at;
  } else {
    if (default_dir == nullptr || std::strlen(default_dir) < 3 || default_dir[1] != ':') return 0;
    path.assign(default_dir, 2);
    if (!rest.empty() && rest[0] == '\\') {
      path += '\\';
      at = 1;
    } else {
      const char* last = std::strrchr(default_dir, '\\');
      if (last == nullptr) return 0;
      int separators = 0;
      for (const char* c = default_dir + 2; c <= last; ++c) {
        path += *c;
        if (*c == '\\') ++separators;
      }
      depth = separators - 1;
    }
  }

  while (at < rest.size() && rest[at] == '.') {
    if (rest.compare(at, 2, ".\\") == 0) {
      at += 2;
    } else if (rest.compare(at, 3, "..\\") == 0) {
      at += 3;
      if (depth > 0) {
        // path ends with the backslash after the last directory.
        std::size_t previous = path.rfind('\\', path.size() - 2);
        path.erase(previous + 1);
        --depth;
      }
    } else {
      return 0;
    }
  }

  std::size_t last = rest.rfind('\\');
  if (last != std::string::npos && last >= at) {
    path.append(rest, at, last + 1 - at);
    at = last + 1;
  }

  std::string file = rest.substr(at);
  std::size_t dot = file.find('.');
  char base[9];
  copy_bounded(base, file.substr(0, dot).c_str(), sizeof base);
  if (base[0] == '\0') return 0;
  path += base;
  if (dot != std::string::npos) {
    char extension[5];
    copy_bounded(extension, file.c_str() + dot, sizeof extension);
    path += extension;
  } else {
    path += default_ext != nullptr ? default_ext : "";
  }

  if (path.size() >= out_size) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}
