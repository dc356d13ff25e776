#include "config_test_util.h"

#include <fstream>
#include <sstream>

#include "config/config.h"
#include "drawing/drawing.h"
#include "support/support.h"

#ifdef SCRATCH_STUBS
extern std::string scripted_keys;
extern std::size_t key_pos;
extern std::string console_out;
void feed_keys(const std::string& keys) {
  scripted_keys = keys;
  key_pos = 0;
  console_out.clear();
}
std::string take_output() {
  std::string out = console_out;
  console_out.clear();
  return out;
}
#endif

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void ConfigTest::SetUp() {
  if (start_directory == nullptr) remember_start_directory();
  reset_settings();
  reset_startup();
  debug_mode = 0;
  dry_run = 0;
  feed_keys("");
  msg_error_hook = show_error_hook;
  msg_info_hook = show_text_hook;
  ::testing::internal::CaptureStderr();
  capturing_ = true;
}

void ConfigTest::TearDown() {
  if (capturing_) ::testing::internal::GetCapturedStderr();
  capturing_ = false;
  reset_settings();
  reset_startup();
}

std::string ConfigTest::errors() {
  std::string text = capturing_ ? ::testing::internal::GetCapturedStderr() : "";
  ::testing::internal::CaptureStderr();
  capturing_ = true;
  return text;
}
