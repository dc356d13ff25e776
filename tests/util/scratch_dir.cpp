// Scratch directories and whole-file reads for the tests.
#include "tests/util/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

// Makes a directory with a unique name under /tmp, lets tests fill it by names relative to it, and
// removes the whole tree at the end. When mkdtemp fails path_ stays empty, and the destructor then
// removes nothing.
ScratchDir::ScratchDir(const std::string& tag) {
  std::string pattern = "/tmp/vntdot-" + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code error;
  // The form with an error code does not throw on a failed removal, which in a destructor would
  // end the program.
  std::filesystem::remove_all(path_, error);
  if (error) ADD_FAILURE() << "could not remove " << path_ << ": " << error.message();
}

bool ScratchDir::add_file(const std::string& name, const std::string& text) const {
  std::ofstream out(path(name), std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

bool ScratchDir::add_directory(const std::string& name) const {
  return mkdir(path(name).c_str(), 0755) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
