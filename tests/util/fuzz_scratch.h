// fuzz_scratch.h: for the libFuzzer targets, a directory of the process's
// own under /tmp as the working directory, removed at exit together with the
// files named for it; and writing an input to a file there.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

struct FuzzScratch {
  std::string directory;
  std::vector<std::string> files;  // host paths removed at exit
};

inline FuzzScratch& fuzz_scratch() {
  static FuzzScratch scratch;
  return scratch;
}

// Makes /tmp/vntdot-<tag>-XXXXXX and enters it; at exit the `files` (names
// in it) and the directory are removed. Ends the run when it cannot be made.
// Called once, before the first input.
inline void fuzz_enter_scratch_directory(const char* tag, std::initializer_list<const char*> files) {
  std::string pattern = std::string("/tmp/vntdot-") + tag + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
  FuzzScratch& scratch = fuzz_scratch();
  scratch.directory = pattern;
  for (const char* name : files) scratch.files.push_back(pattern + "/" + name);
  std::atexit([] {
    for (const std::string& file : fuzz_scratch().files) std::remove(file.c_str());
    rmdir(fuzz_scratch().directory.c_str());
  });
}

// Writes `size` bytes to the file `name`, replacing it; 0 when it cannot be
// opened.
inline int fuzz_write_file(const char* name, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return 1;
}
