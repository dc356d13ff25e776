// Run flags, the message hooks, the two output routines and the keyboard
// routines used with them.
#include "support/support.h"

#include "platform/platform.h"

// Clears the flags and hooks in support_state, passes messages to installed hooks, and handles
// console text and keys. A report function drops its message when its hook is null. The
// show_*_hook functions fit the hook signature and forward to the output routines.
void reset_run_flags() {
  support_state.flags = RunFlags{};
}

void reset_message_hooks() {
  support_state.hooks = MessageHooks{};
}

void report_error(const char* message) {
  if (msg_error_hook != nullptr) msg_error_hook(message);
}

void report_info(const char* message) {
  if (msg_info_hook != nullptr) msg_info_hook(message);
}

void report_note(const char* message) {
  if (msg_note_hook != nullptr) msg_note_hook(message);
}

void report_fatal(const char* message) {
  if (msg_fatal_hook != nullptr) msg_fatal_hook(message);
}

void report_progress(const char* message) {
  if (msg_progress_hook != nullptr) msg_progress_hook(message);
}

void show_text(const char* text, const char* suffix) {
  console_write_error(text != nullptr ? text : "");
  console_write_error(suffix != nullptr ? suffix : "");
  console_write_error("\n");
}

void show_error(const char* text, const char* suffix) {
  show_text(text, suffix);
  push_any_key();
}

void show_text_hook(const char* text) {
  show_text(text, "");
}

void show_error_hook(const char* text) {
  show_error(text, "");
}

void show_progress_hook(const char* text) {
  console_write(text);
}

void push_any_key() {
  // Keys typed ahead are dropped, so they cannot answer the prompt.
  flush_keyboard();
  console_write(". . . Push any key to continue.\n");
  // An extended key takes two reads; without the second, its other half would be left over as a
  // separate key.
  if (console_read_key() == KEY_EXTENDED) console_read_key();
  flush_keyboard();
}

void flush_keyboard() {
  while (key_waiting()) console_read_key();
}
