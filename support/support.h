// support.h: the support library: run flags, message hooks, the memory
// manager, kernel error texts, date and time, the start directory and path
// completion.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
// Library code never writes to the screen itself: it reports through the
// message hooks, which the program driver installs.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Records: the run flags, the message hooks and the rest of the support
// library's run-time state
// ---------------------------------------------------------------------------

// Set by the command line, consulted everywhere.
struct RunFlags {
  int16_t debug_mode = 0;  // -d: trace progress and values on standard output
  int16_t dry_run = 0;     // -t: render and send nothing; save asks for a name
  int16_t batch_mode = 0;  // -b: print the named drawing at once
};

using MessageHook = void (*)(const char* message);
using RecoverHook = int (*)(uint16_t bytes_wanted);
using RefuseHook = int (*)(uint16_t size);

// Installed by the program driver; null hooks drop their messages.
struct MessageHooks {
  MessageHook msg_error_hook = nullptr;     // "!!!! " errors; the installed hook waits for a key
  MessageHook msg_info_hook = nullptr;      // informational messages
  MessageHook msg_note_hook = nullptr;      // ">>>> " notes of the memory manager
  MessageHook msg_fatal_hook = nullptr;     // unrecoverable allocation failure
  MessageHook msg_progress_hook = nullptr;  // progress lines, each with its own newline
  RecoverHook mem_recover_hook = nullptr;   // nonzero: memory was freed, try once more
  // Asked before every attempt to take a block from the host (the first and
  // the one after a recovery): nonzero refuses the attempt as a host without
  // memory would, so that tests can run the manager dry. Null: none refused.
  RefuseHook mem_refuse_hook = nullptr;
};

// Room for one formatted message handed to a hook.
constexpr std::size_t MESSAGE_BUFFER_SIZE = 138;

struct SupportState {
  RunFlags flags;
  MessageHooks hooks;
  char message_buffer[MESSAGE_BUFFER_SIZE] = {};  // shared by the formatted messages
  // Bytes believed free: set by mem_init, charged by every allocation with
  // size + 2 (+ 1 when the size is odd) and credited likewise on release.
  int32_t free_counter = 0;
  // Drive and directory current at start in DOS form, ending with a
  // backslash (C:\home\ann\plans\); null when its allocation failed.
  char* start_directory = nullptr;
};
inline SupportState support_state;

// Every run flag back to 0.
void reset_run_flags();
// No hook installed.
void reset_message_hooks();

// The names the program uses for the fields of support_state.
inline int16_t& debug_mode = support_state.flags.debug_mode;
inline int16_t& dry_run = support_state.flags.dry_run;
inline int16_t& batch_mode = support_state.flags.batch_mode;
inline MessageHook& msg_error_hook = support_state.hooks.msg_error_hook;
inline MessageHook& msg_info_hook = support_state.hooks.msg_info_hook;
inline MessageHook& msg_note_hook = support_state.hooks.msg_note_hook;
inline MessageHook& msg_fatal_hook = support_state.hooks.msg_fatal_hook;
inline MessageHook& msg_progress_hook = support_state.hooks.msg_progress_hook;
inline RecoverHook& mem_recover_hook = support_state.hooks.mem_recover_hook;
inline RefuseHook& mem_refuse_hook = support_state.hooks.mem_refuse_hook;
inline char (&message_buffer)[MESSAGE_BUFFER_SIZE] = support_state.message_buffer;
inline int32_t& free_counter = support_state.free_counter;
inline char*& start_directory = support_state.start_directory;

// ---------------------------------------------------------------------------
// Message hooks
// ---------------------------------------------------------------------------

// Calls the hook with the message when the hook is installed.
void report_error(const char* message);
void report_info(const char* message);
void report_note(const char* message);
void report_fatal(const char* message);
void report_progress(const char* message);

// ---------------------------------------------------------------------------
// Memory manager
// ---------------------------------------------------------------------------

int mem_init();
// `size` zero-filled bytes, or null (size 0, or exhausted after recovery).
void* mem_alloc(uint16_t size);
// Refuses, without touching it, a pointer that is not a live block.
int mem_free(void* block);
// A copy of `text` (null copies as "") in a block of its own; null when
// memory ran out, or when the text with its terminator is more than one
// 16-bit request can hold (refused as an exhausted heap is, with
// "!!!! Out of memory.").
char* mem_copy_string(const char* text);
int32_t mem_free_bytes();
// Number of blocks allocated and not yet released.
std::size_t mem_live_blocks();

// ---------------------------------------------------------------------------
// Messages and the keyboard
// ---------------------------------------------------------------------------

// Writes "%s%s\n" with text and suffix to the standard error stream.
void show_text(const char* text, const char* suffix);
// show_text, then push_any_key.
void show_error(const char* text, const char* suffix);
// Hook forms of the two (empty suffix).
void show_text_hook(const char* text);
void show_error_hook(const char* text);
// Writes a progress line to standard output as it stands.
void show_progress_hook(const char* text);

void push_any_key();
void flush_keyboard();

// 1 when the kernel had a latched error (reported through msg_error_hook as
// "Graphics error: %s while %s." with the error's text and the action).
int report_kernel_error(const char* action);
// The text of kernel error 0..37; null for any other number.
const char* kernel_error_text(int error);

// ---------------------------------------------------------------------------
// Date, time, screen, speaker
// ---------------------------------------------------------------------------

struct date_time {
  int16_t year = 0;    // four digits
  int16_t month = 0;   // 1..12
  int16_t day = 0;     // 1..31
  int16_t hour = 0;    // 0..23
  int16_t minute = 0;  // 0..59
  int16_t second = 0;  // 0 when filled by get_date_time
};

void get_date_time(date_time* when);
// "%2d:%02d%cm", 12-hour clock. The buffer holds at least 16 characters.
char* format_time(char* buffer, const date_time* when);
// "%s %d, %d": month name, day, year. The buffer holds at least 32 characters.
char* format_date(char* buffer, const date_time* when);

void clear_screen();
void beep();

// ---------------------------------------------------------------------------
// Start directory and path completion
// ---------------------------------------------------------------------------

// Path buffers hold host-length paths.
constexpr std::size_t PATH_BUFFER_SIZE = 1024;

void remember_start_directory();

// Completes `name` against `default_dir` (a drive, a colon, ..., a backslash)
// and `default_ext` (".cnf") into `out` of `out_size` characters. 0 when the
// name cannot be completed or the result would not fit.
int make_full_path(char* out, std::size_t out_size, const char* name,
                   const char* default_dir, const char* default_ext);

// Copies at most n - 1 characters and terminates; returns the characters
// copied + 1 when the source fitted, n when it was cut.
std::size_t copy_bounded(char* destination, const char* source, std::size_t n);
