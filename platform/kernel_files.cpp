// Lookup of kernel files along the search path: the current directory,
// $VNTDOT_HOME, then the installed data directory.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

int is_regular_file(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Joins dir and name into out; 0 when it does not fit or is not a file.
int join_file(const char* dir, const char* name, char* out, std::size_t out_size) {
  int written = std::snprintf(out, out_size, "%s/%s", dir, name);
  if (written < 0 || static_cast<std::size_t>(written) >= out_size) return 0;
  return is_regular_file(out);
}

// The file `name` in `dir`: the exact name, else the first host name in
// sorted order that equals it without regard to case (DOS names the file
// GKLASR.PRN as well as gklasr.prn).
int try_directory(const char* dir, const char* name, char* out, std::size_t out_size) {
  if (dir == nullptr || *dir == '\0') return 0;
  if (join_file(dir, name, out, out_size)) return 1;
  DIR* listing = opendir(dir);
  if (listing == nullptr) return 0;
  std::string found;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name) == 0 && (found.empty() || entry->d_name < found)) {
      found = entry->d_name;
    }
  }
  closedir(listing);
  return !found.empty() && join_file(dir, found.c_str(), out, out_size);
}

}  // namespace

namespace {

KernelFileFilter kernel_file_filter = nullptr;

}  // namespace

void platform_set_kernel_file_filter(KernelFileFilter filter) { kernel_file_filter = filter; }

int platform_find_kernel_file(const char* name, char* out, std::size_t out_size) {
  if (name == nullptr || *name == '\0' || out_size == 0) return 0;
  if (kernel_file_filter != nullptr && !kernel_file_filter(name)) return 0;
  if (std::strchr(name, '/') != nullptr) {
    if (std::strlen(name) >= out_size || !is_regular_file(name)) return 0;
    std::strcpy(out, name);
    return 1;
  }
  if (try_directory(".", name, out, out_size)) return 1;
  if (try_directory(std::getenv("VNTDOT_HOME"), name, out, out_size)) return 1;
  if (try_directory(VNTDOT_INSTALLED_DATA_DIR, name, out, out_size)) return 1;
  out[0] = '\0';
  return 0;
}
