// The DOS path adapter: drive letters, backslashes and case-insensitive 8.3
// names mapped onto host paths, and the directory listing.
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The host directory a drive letter names: VNTDOT_DRIVE_<letter> when set
// and not empty, else the root.
std::string drive_root(char letter) {
  char variable[] = "VNTDOT_DRIVE_?";
  variable[sizeof variable - 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char* mapped = std::getenv(variable);
  if (mapped == nullptr || *mapped == '\0') return "/";
  std::string root = mapped;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The order in which drive letters are given out, as DOS names hard disks.
constexpr const char drive_letters[] = "CDEFGHIJKLMNOPQRSTUVWXYZAB";
static_assert(sizeof drive_letters == 27);

int drive_is_mapped(char letter) {
  return drive_root(letter) != "/";
}

// Splits a name at its first dot into base and extension (without the dot).
void split_name(const std::string& name, std::string* base, std::string* extension, int* has_dot) {
  std::size_t dot = name.find('.');
  *has_dot = dot != std::string::npos;
  *base = *has_dot ? name.substr(0, dot) : name;
  *extension = *has_dot ? name.substr(dot + 1) : std::string();
}

int equal_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int begins_ignoring_case(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Whether a host name answers to a DOS component that may have been cut to
// 8.3: a field of full width (8 for the base, 3 for the extension) matches
// any host field that begins with it, a shorter field only an equal one.
int matches_cut_name(const std::string& component, const std::string& host_name) {
  std::string base, extension, host_base, host_extension;
  int has_dot = 0, host_has_dot = 0;
  split_name(component, &base, &extension, &has_dot);
  split_name(host_name, &host_base, &host_extension, &host_has_dot);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return 0;
  if (base.size() < 8 && extension.size() < 3) return 0;  // not a cut name
  int base_matches = base.size() == 8 ? begins_ignoring_case(host_base, base)
                                      : equal_ignoring_case(host_base, base);
  int extension_matches = extension.size() == 3 ? begins_ignoring_case(host_extension, extension)
                                                : equal_ignoring_case(host_extension, extension);
  return base_matches && extension_matches;
}

// The host name in `directory` that a DOS component names: the exact name,
// else the first (in sorted order) that equals it without regard to case,
// else the first that matches it as a cut 8.3 name, else the component as
// written.
std::string resolve_component(const std::string& directory, const std::string& component) {
  std::string exact = directory + (directory.back() == '/' ? "" : "/") + component;
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) return component;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return component;
  std::string same_name, cut_name;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (equal_ignoring_case(name, component)) {
      if (same_name.empty() || name < same_name) same_name = name;
    } else if (matches_cut_name(component, name)) {
      if (cut_name.empty() || name < cut_name) cut_name = name;
    }
  }
  closedir(listing);
  if (!same_name.empty()) return same_name;
  if (!cut_name.empty()) return cut_name;
  return component;
}

// The components of the path after its drive, with "." and ".." resolved
// as DOS resolves them: ".." goes back one directory and stops at the
// drive's root. Resolved here, before any host name is formed, so that no
// name reaches outside the directory its drive maps to.
std::vector<std::string> dos_components(const char* after_drive) {
  std::vector<std::string> components;
  const char* p = after_drive;
  while (*p != '\0') {
    while (*p == '\\' || *p == '/') ++p;
    if (*p == '\0') break;
    const char* end = p;
    while (*end != '\0' && *end != '\\' && *end != '/') ++end;
    std::string component(p, static_cast<std::size_t>(end - p));
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (component != ".") {
      components.push_back(component);
    }
    p = end;
  }
  return components;
}

// Host path of a DOS path; 0 when it is not in DOS form or does not fit.
int map_dos_path(const char* dos_path, std::string* host) {
  if (dos_path == nullptr || !std::isalpha(static_cast<unsigned char>(dos_path[0])) ||
      dos_path[1] != ':') {
    return 0;
  }
  if (std::strlen(dos_path) >= PLATFORM_PATH_SIZE) return 0;
  std::string path = drive_root(dos_path[0]);
  for (const std::string& component : dos_components(dos_path + 2)) {
    std::string name = resolve_component(path, component);
    if (path.back() != '/') path += '/';
    path += name;
    if (path.size() >= PLATFORM_PATH_SIZE) return 0;
  }
  *host = path;
  return 1;
}

// The field of an 8.3 name as DOS compares it: cut or padded with blanks to
// `width`; in a pattern, `*` turns the rest of the field into `?`.
std::string fcb_field(const std::string& text, std::size_t width, int is_pattern) {
  std::string field;
  for (char c : text) {
    if (field.size() == width) break;
    if (is_pattern && c == '*') {
      field.append(width - field.size(), '?');
      break;
    }
    field.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  field.append(width - field.size(), ' ');
  return field;
}

int fields_match(const std::string& pattern, const std::string& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return 0;
  }
  return 1;
}

}  // namespace

int platform_drive_names_root(char letter) {
  return std::isalpha(static_cast<unsigned char>(letter)) && !drive_is_mapped(letter) ? 1 : 0;
}

char platform_root_drive() {
  for (const char* l = drive_letters; *l != '\0'; ++l) {
    if (!drive_is_mapped(*l)) return *l;
  }
  return 0;
}

int platform_start_directory(char* out, std::size_t out_size) {
  char cwd[PLATFORM_PATH_SIZE];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 0;
  std::string host = cwd;
  char letter = 0;
  std::string rest;
  // A mapped drive whose directory holds the working directory names it;
  // otherwise the first letter left on the root does.
  for (const char* l = drive_letters; *l != '\0' && letter == 0; ++l) {
    if (!drive_is_mapped(*l)) continue;
    std::string root = drive_root(*l);
    if (host == root || (host.compare(0, root.size(), root) == 0 && host[root.size()] == '/')) {
      letter = *l;
      rest = host.substr(root.size());
    }
  }
  if (letter == 0) {
    letter = platform_root_drive();
    rest = host;
  }
  if (letter == 0) return 0;
  std::string dos(1, letter);
  dos += ':';
  for (char c : rest) dos += (c == '/' ? '\\' : c);
  if (dos.back() != '\\') dos += '\\';
  if (dos.size() >= out_size) return 0;
  std::memcpy(out, dos.c_str(), dos.size() + 1);
  return 1;
}

int platform_host_path(const char* dos_path, char* out, std::size_t out_size) {
  std::string host;
  if (!map_dos_path(dos_path, &host) || host.size() >= out_size) return 0;
  std::memcpy(out, host.c_str(), host.size() + 1);
  return 1;
}

std::FILE* platform_open_exact_file(const char* name, const char* default_ext, char* base,
                                    std::size_t base_size) {
  if (name == nullptr || name[0] == '\0' || std::strchr(name, ':') != nullptr ||
      std::strchr(name, '\\') != nullptr || base == nullptr || base_size == 0) {
    return nullptr;
  }
  std::string path = name;
  const std::size_t slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file.empty() || file == "." || file == "..") return nullptr;
  if (file.find('.') == std::string::npos && default_ext != nullptr) {
    path += default_ext;
    file += default_ext;
  }
  if (path.size() >= PLATFORM_PATH_SIZE) return nullptr;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  std::FILE* handle = std::fopen(path.c_str(), "rb");
  if (handle == nullptr) return nullptr;
  const std::string stem = file.substr(0, file.rfind('.'));
  std::snprintf(base, base_size, "%s", stem.c_str());
  return handle;
}

std::FILE* platform_open_file(const char* dos_path, const char* mode) {
  std::string host;
  if (!map_dos_path(dos_path, &host)) return nullptr;
  return std::fopen(host.c_str(), mode);
}

int platform_delete_file(const char* dos_path) {
  std::string host;
  if (!map_dos_path(dos_path, &host)) return 0;
  return unlink(host.c_str()) == 0 ? 1 : 0;
}

int platform_rename_file(const char* from_dos_path, const char* to_dos_path) {
  std::string from, to;
  if (!map_dos_path(from_dos_path, &from) || !map_dos_path(to_dos_path, &to)) return 0;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int platform_is_directory(const char* dos_path) {
  std::string host;
  struct stat info;
  return map_dos_path(dos_path, &host) && stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int dos_name_matches(const char* pattern, const char* name) {
  std::string pattern_base, pattern_extension, base, extension;
  int pattern_dot = 0, name_dot = 0;
  split_name(pattern, &pattern_base, &pattern_extension, &pattern_dot);
  split_name(name, &base, &extension, &name_dot);
  if (!pattern_dot) pattern_extension.assign(1, '*');
  return fields_match(fcb_field(pattern_base, 8, 1), fcb_field(base, 8, 0)) &&
         fields_match(fcb_field(pattern_extension, 3, 1), fcb_field(extension, 3, 0));
}

int platform_list_directory(const char* dos_dir, const char* pattern,
                            std::vector<DirectoryEntry>* entries) {
  entries->clear();
  std::string host;
  if (!map_dos_path(dos_dir, &host)) return 0;
  DIR* listing = opendir(host.c_str());
  if (listing == nullptr) return 0;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    if (!dos_name_matches(pattern, entry->d_name)) continue;
    DirectoryEntry found;
    std::snprintf(found.name, sizeof found.name, "%s", entry->d_name);
    std::string full = host + (host.back() == '/' ? "" : "/") + entry->d_name;
    struct stat info;
    if (stat(full.c_str(), &info) == 0) {
      found.is_directory = S_ISDIR(info.st_mode) ? 1 : 0;
      found.size = static_cast<int64_t>(info.st_size);
      found.modified = platform_local_time_of(static_cast<int64_t>(info.st_mtime));
    }
    entries->push_back(found);
  }
  closedir(listing);
  std::sort(entries->begin(), entries->end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    int order = strcasecmp(a.name, b.name);
    return order != 0 ? order < 0 : std::strcmp(a.name, b.name) < 0;
  });
  return 1;
}
