#include "print_test_util.h"

#include "config/config.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"

namespace {

// Messages of the error hook, without the key wait of the installed one.
void error_without_wait(const char* message) { show_text(message, ""); }

}  // namespace

void feed_keys(const std::string& keys) { console_script_input("", keys); }

void add_line(double x1, double y1, double x2, double y2, int pen, int line_type) {
  LineData line;
  line.header.pen = static_cast<uint8_t>(pen);
  line.header.style = static_cast<uint8_t>(line_type);
  line.x1 = static_cast<float>(x1);
  line.y1 = static_cast<float>(y1);
  line.x2 = static_cast<float>(x2);
  line.y2 = static_cast<float>(y2);
  ent_new_line(&cell.visible, &line);
  drawing_loaded = 1;
}

void PrintTest::SetUp() {
  if (start_directory == nullptr) remember_start_directory();
  gk_reset();
  reset_settings();
  reset_startup();
  reset_drawing();
  reset_render();
  reset_print_state();
  debug_mode = 0;
  dry_run = 0;
  batch_mode = 1;
  free_counter = 64 * 1024 * 1024;
  init_misc();
  drawing_header.drawing_scale = 1.0f;
  drawing_loaded = 1;
  console_force_utf8(0);
  feed_keys("");
  msg_error_hook = error_without_wait;
  msg_info_hook = show_text_hook;
  ::testing::internal::CaptureStderr();
  capturing_ = true;
}

void PrintTest::TearDown() {
  close_vri();
  if (capturing_) ::testing::internal::GetCapturedStderr();
  capturing_ = false;
  console_script_end();
  console_force_utf8(-1);
  reset_drawing();
  reset_settings();
  reset_startup();
  reset_render();
  reset_print_state();
  gk_reset();
  batch_mode = 0;
}

std::string PrintTest::errors() {
  std::string text = capturing_ ? ::testing::internal::GetCapturedStderr() : "";
  ::testing::internal::CaptureStderr();
  capturing_ = true;
  return text;
}
