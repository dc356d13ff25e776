/*
 * Puts the program into a known state around each config test and captures its error stream, so
 * that a test can script keys and read the messages they cause.
 */
#include "config_test_util.h"

#include <fstream>

#include "config/config.h"
#include "drawing/drawing.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Messages of the error hook, without the key wait of the installed one.
void error_without_wait(const char* message) { show_text(message, ""); }

}  // namespace

void feed_keys(const std::string& keys) { console_script_input("", keys); }

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void ConfigTest::SetUp() {
  if (start_directory == nullptr) remember_start_directory();
  reset_config();
  reset_run_flags();
  console_force_utf8(0);
  feed_keys("");
  reset_message_hooks();
  msg_error_hook = error_without_wait;
  msg_info_hook = show_text_hook;
  ::testing::internal::CaptureStderr();
  capturing_ = true;
}

void ConfigTest::TearDown() {
  if (capturing_) ::testing::internal::GetCapturedStderr();
  capturing_ = false;
  reset_console();
  reset_config();
  reset_message_hooks();
}

std::string ConfigTest::errors() {
  // GoogleTest allows one stderr capturer at a time, so the running capture ends before the next
  // begins. Each call therefore returns just the text written since the previous one.
  std::string text = capturing_ ? ::testing::internal::GetCapturedStderr() : "";
  ::testing::internal::CaptureStderr();
  capturing_ = true;
  return text;
}
