// scratch_dir.h: a directory of a test's own under /tmp, with files put in it
// by name, removed with everything in it when the record goes; and reading a
// whole file back.
#pragma once

#include <string>

class ScratchDir {
 public:
  // Makes /tmp/vntdot-<tag>-XXXXXX; path() is empty when that failed.
  explicit ScratchDir(const std::string& tag);
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Removes the directory and all under it; a failure to do so fails the
  // running test.
  ~ScratchDir();

  const std::string& path() const { return path_; }
  // The host path of `name` inside the directory.
  std::string path(const std::string& name) const { return path_ + "/" + name; }

  // Writes `text` byte for byte to the file `name`, whose directories must
  // exist; false when it could not be written.
  bool add_file(const std::string& name, const std::string& text) const;
  // Makes the directory `name`, whose parent must exist; false on failure.
  bool add_directory(const std::string& name) const;

 private:
  std::string path_;
};

// The whole content of the file at `path`, or "<missing>" when it cannot be
// opened.
std::string read_file(const std::string& path);
