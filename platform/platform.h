// platform.h: the host stand-ins for the old platform: console and keyboard,
// screen, clock, files and paths, the memory estimate, the printer byte sink,
// the speaker, the directory listing. The only part of the program that calls
// POSIX.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// VNTDOT_ASAN is defined in a build under AddressSanitizer: memory is then
// taken from the host allocator, whose blocks the sanitizer watches for
// overruns, use after release and leaks, rather than from pages mapped whole.
#if defined(__SANITIZE_ADDRESS__)
#define VNTDOT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VNTDOT_ASAN 1
#endif
#endif

// ---------------------------------------------------------------------------
// Console: keys as DOS gives them, text as code page 437
// ---------------------------------------------------------------------------

// Keys read by console_read_key.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_CTRL_X = 24;
constexpr int KEY_ESCAPE = 27;
// First byte of an extended key (arrow, function key); the next read gives
// its DOS scan code.
constexpr int KEY_EXTENDED = 0;

// Scan codes of the extended keys (second byte).
constexpr int SCAN_F1 = 59;  // F1..F10 are 59..68
constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PAGE_UP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PAGE_DOWN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;
constexpr int SCAN_F11 = 133;
constexpr int SCAN_F12 = 134;
constexpr int SCAN_UNKNOWN = 255;  // an escape sequence the console does not know

// Takes the console for the run: on a terminal, standard input goes into raw
// mode (no echo, no line editing) and is restored at exit, on SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (which then end the program as they
// would have), and before a suspension (SIGTSTP; raw mode comes back on
// SIGCONT). Also decides the output filter from the locale. Safe to call
// more than once.
void console_start();
// Gives the terminal back as it was found. Safe to call at any time.
void console_stop();

// Writes code page 437 text to standard output (console_write_error: to the
// standard error stream) through the one output filter: UTF-8 when the
// locale's character set is UTF-8, the raw bytes otherwise. Control bytes
// (below 32, and 127) pass unchanged. The stream is flushed.
void console_write(const char* text);
void console_write_bytes(const char* bytes, std::size_t length);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_write_error(const char* text);

// The next key, without echo: Enter 13, Backspace 8 (DEL 127 too), Escape 27
// when nothing follows it within about 50 ms, an escape sequence as 0 and
// then its scan code; typed UTF-8 arrives as its code page 437 byte. At end
// of input it returns Escape (and keeps doing so).
int console_read_key();
// 1 when a key is waiting. Never blocks and never consumes; 0 when standard
// input is not a terminal (typed-ahead input answers prompts, it never
// cancels).
int key_waiting();
// key_waiting for loops that ask after every small piece of work: after a
// look at the terminal that found no key it answers 0 for the next 20 ms
// without asking the terminal again (each look is a system call). Pending,
// scripted and non-terminal input answer as key_waiting does.
int key_waiting_throttled();
// 1 once a read has met the end of the input.
int console_input_ended();

// Reads a line with echo and editing (Backspace removes a character, Escape
// and Ctrl-U the whole line, extended keys are ignored) into `line` of
// `size` characters; characters beyond size - 1 are not taken. Enter ends the
// line and moves to the next screen line. 1 when Enter ended it, 0 when the
// input ended first (the characters typed so far are kept).
int console_read_line(char* line, std::size_t size);

// ANSI clear and cursor moves, written only when standard output is a
// terminal. Rows and columns count from 0.
void console_clear();
void console_move_cursor(int row, int column);
// The terminal bell.
void console_bell();

int console_input_is_terminal();
int console_output_is_terminal();

// For tests: keys come from `typed_ahead` (reported by key_waiting, as keys
// typed before a prompt) and then from `later` (not reported as waiting);
// after both, the input has ended. console_script_end goes back to the real
// standard input.
void console_script_input(std::string_view typed_ahead, std::string_view later);
void console_script_end();
// The console as a test starts it: no scripted or pending input, the
// encoding decided from the locale again.
void reset_console();
// For tests: forces the output filter (1 UTF-8, 0 raw bytes); -1 goes back
// to the locale's choice.
void console_force_utf8(int utf8);

// The UTF-8 form of a code page 437 byte: up to 3 bytes and a terminator.
// Bytes below 128 are themselves.
const char* cp437_to_utf8(uint8_t byte);

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

struct HostTime {
  int year = 0;    // four digits
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

HostTime platform_local_time();
// The local time of a host time stamp in seconds since 1970 (UTC).
HostTime platform_local_time_of(int64_t seconds);

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

// Bytes the program may take: VNTDOT_MEMORY (bytes, or with a K or M suffix)
// when it is set and readable, else the host's MemAvailable; capped at
// INT32_MAX. A value of VNTDOT_MEMORY that cannot be read is reported on the
// standard error stream and ignored. 0 when nothing is known.
int64_t platform_memory_estimate();

// Zero-filled host memory, and its release (the memory manager's heap).
void* platform_alloc_zeroed(std::size_t size);
void platform_release(void* block);

// `size` bytes of zero-filled pages starting at a multiple of `alignment`
// (a power of two, at least the page size), which the host backs only as
// they are touched; null when it has no room. Whole large pages (2 MiB) at
// a multiple of their size are backed by large pages. Kept to the end of
// the process (the memory manager's slabs).
void* platform_map_pages(std::size_t size, std::size_t alignment);

// Zero-filled pages for a buffer of `size` bytes (a raster), given back with
// platform_unmap_buffer(pages, size); null when the host has no room. A
// buffer of 512 KiB or more gets whole large pages (2 MiB), which the host
// backs with one fault each rather than one every 4 KiB (a one-bit page at
// 300 dpi is 0.9 MB: 220 faults).
void* platform_map_buffer(std::size_t size);
void platform_unmap_buffer(void* pages, std::size_t size);

// ---------------------------------------------------------------------------
// Files and paths: DOS-form paths mapped onto the host
// ---------------------------------------------------------------------------

// Host paths and DOS paths alike fit in this many characters with the
// terminator; a longer one is refused.
constexpr std::size_t PLATFORM_PATH_SIZE = 1024;

// The host working directory in DOS form, always ending with a backslash:
// /home/ann/plans gives C:\home\ann\plans\ and / gives C:\ . 0 when it
// cannot be had or does not fit.
int platform_start_directory(char* out, std::size_t out_size);

// The drive letter that names the host root / (the first of C..Z, A, B that
// no VNTDOT_DRIVE_<letter> maps elsewhere); 0 when every letter is mapped.
char platform_root_drive();
// 1 when the drive letter names the host root (it is not mapped elsewhere).
int platform_drive_names_root(char letter);

// Maps a DOS path (drive, colon, backslashes) onto the host: drive letters
// name / unless VNTDOT_DRIVE_<letter> names another directory; a backslash is
// a /; each component is matched against the host names without regard to
// case, and an 8.3 component also matches the single host name whose base
// begins with its 8 characters and whose extension begins with its 3 (the
// first in sorted order when several do). A component that matches nothing
// is kept as written (a file about to be created). 0 when the result does not
// fit in `out_size` or the path is not in DOS form.
int platform_host_path(const char* dos_path, char* out, std::size_t out_size);

// Opens for reading the host file that `name` names as it is written, when
// it is one: a host path (absolute, or from the working directory; no
// drive and no backslash) of an existing regular file, `default_ext` added
// when the name has none. Its base name without the extension goes to
// `base` of `base_size` characters. Null when the name names no such file,
// which then goes the way of DOS names (cut to 8.3, matched by prefix).
std::FILE* platform_open_exact_file(const char* name, const char* default_ext, char* base,
                                    std::size_t base_size);

// Opens the file a DOS path names, with a stdio mode ("r", "rb", "w", ...);
// null on failure.
std::FILE* platform_open_file(const char* dos_path, const char* mode);
int platform_delete_file(const char* dos_path);
// Renames within the host; the target is replaced if it exists.
int platform_rename_file(const char* from_dos_path, const char* to_dos_path);
// 1 when the DOS path names an existing directory.
int platform_is_directory(const char* dos_path);

// DOS wildcard match within the 8.3 name: the name's base is cut to 8
// characters and its extension (after the first dot) to 3; `*` fills the
// rest of its field with `?`, `?` matches any character or none at the end of
// a field; letters match without regard to case. A pattern without a dot
// has the extension `*`.
int dos_name_matches(const char* pattern, const char* name);

struct DirectoryEntry {
  char name[256] = {};  // the host name
  int is_directory = 0;
  int64_t size = 0;     // bytes
  HostTime modified;
};

// The entries of the DOS directory `dos_dir` whose names match the DOS
// pattern, sorted without regard to case; names beginning with a dot are
// left out. 0 when the directory cannot be read.
int platform_list_directory(const char* dos_dir, const char* pattern,
                            std::vector<DirectoryEntry>* entries);

// ---------------------------------------------------------------------------
// Kernel files
// ---------------------------------------------------------------------------

// Finds a kernel file (*.prn, *.dev, *.fnt, readme.dot) by its bare name,
// without regard to case: in the current directory, then in $VNTDOT_HOME,
// then in the installed data directory. A name with a / is taken as a host
// path. Writes the host path into `out`; 0 when it is not found or the path
// does not fit.
int platform_find_kernel_file(const char* name, char* out, std::size_t out_size);
// A test seam: while a filter is set, a kernel file whose name it answers 0
// for is not found, as if no directory held it. Null, the start state, for
// none.
using KernelFileFilter = int (*)(const char* name);
void platform_set_kernel_file_filter(KernelFileFilter filter);

// ---------------------------------------------------------------------------
// Mapped scratch files (whole-page rasters larger than memory)
// ---------------------------------------------------------------------------

struct MappedScratch {
  uint8_t* bytes = nullptr;
  std::size_t size = 0;
  int descriptor = -1;
};

// A zero-filled temporary file of `size` bytes mapped into memory; it is
// unlinked at once, so it vanishes when unmapped or when the process ends.
int platform_map_scratch(MappedScratch* scratch, std::size_t size);
void platform_unmap_scratch(MappedScratch* scratch);

// ---------------------------------------------------------------------------
// Printer byte sink: where a print job's bytes go
// ---------------------------------------------------------------------------

enum class SinkKind {
  none,
  file,     // a regular file, written under a temporary name beside it
  device,   // an existing character device, FIFO or socket, written directly
  spooler,  // a print spooler job (libcups); no shell, no lp process
};

// One open destination. A file sink writes to a hidden temporary file in the
// directory of its final name, which sink_commit renames into place, so a
// job that fails or is abandoned leaves nothing under the final name.
struct PrinterSink {
  SinkKind kind = SinkKind::none;
  int descriptor = -1;
  char path[PLATFORM_PATH_SIZE] = "";       // the final file or the device
  char temp_path[PLATFORM_PATH_SIZE] = "";  // file sinks: the temporary file
  char queue[128] = "";                     // spooler sinks: the queue
  int job_id = 0;                           // spooler sinks: the spooler's job
  int unsynced = 0;                         // file sinks: written since the last sink_flush
};

// Opens the host path for a job's bytes. A path that names an existing
// character device, FIFO or socket is opened for writing as it is; any other
// path is a file: refused when it names a directory or an existing file that
// may not be written (or has no write permission for anyone, even for
// root), or when its directory does not exist or may not be written. 0 when
// it cannot be opened (nothing is created then).
int sink_open_path(PrinterSink* sink, const char* host_path);

// Starts a job on the spooler's queue with the given title and document
// format (a MIME type such as "application/pdf"); `copies` above 1 is passed
// as the job's copies option. The spooler is the default one of libcups
// (CUPS_SERVER may name a scheduler's socket). 0 when the spooler refuses
// the job or the document (the queue does not exist, the scheduler is not
// running).
int sink_open_spooler(PrinterSink* sink, const char* queue, const char* title,
                      const char* document_format, int copies);

// Writes all the bytes; 0 when a write fails (a full disk, a device error,
// the spooler breaking off).
int sink_write(PrinterSink* sink, const void* bytes, std::size_t count);

// Makes sure what was written has reached the disk (file sinks; a no-op for
// the others), so that a full disk shows now rather than at sink_commit. 0
// when it has not.
int sink_flush(PrinterSink* sink);

// Completes the destination: a file is flushed to disk (unless nothing was
// written since sink_flush put it there) and renamed to its final name, a
// device closed, the spooler's document finished. 0 when that fails, and
// the sink is then abandoned as by sink_abort. The sink is closed either
// way.
int sink_commit(PrinterSink* sink);

// Abandons the destination: a temporary file is removed, a spooler job
// cancelled, a device closed. Safe on a closed sink.
void sink_abort(PrinterSink* sink);
