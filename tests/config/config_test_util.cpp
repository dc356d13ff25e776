#include "config_test_util.h"

#include <fstream>
#include <sstream>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

bool capturing_output = false;

// Messages of the error hook, without the key wait of the installed one.
void error_without_wait(const char* message) { show_text(message, ""); }

}  // namespace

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
void start_output_capture() {}
void end_output_capture() {}
#else
void feed_keys(const std::string& keys) {
  console_script_input("", keys);
  take_output();
}
std::string take_output() {
  std::string out = capturing_output ? ::testing::internal::GetCapturedStdout() : "";
  ::testing::internal::CaptureStdout();
  capturing_output = true;
  return out;
}
void start_output_capture() {
  console_force_utf8(0);
  take_output();
}
void end_output_capture() {
  if (capturing_output) ::testing::internal::GetCapturedStdout();
  capturing_output = false;
  console_script_end();
  console_force_utf8(-1);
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
  start_output_capture();
  feed_keys("");
  msg_error_hook = error_without_wait;
  msg_info_hook = show_text_hook;
  ::testing::internal::CaptureStderr();
  capturing_ = true;
}

void ConfigTest::TearDown() {
  if (capturing_) ::testing::internal::GetCapturedStderr();
  capturing_ = false;
  end_output_capture();
  reset_settings();
  reset_startup();
}

std::string ConfigTest::errors() {
  std::string text = capturing_ ? ::testing::internal::GetCapturedStderr() : "";
  ::testing::internal::CaptureStderr();
  capturing_ = true;
  return text;
}
