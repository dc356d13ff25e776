// The console stand-in: raw keyboard input decoded into DOS key codes, and
// code page 437 output filtered for the terminal.
#include "platform/platform.h"

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// Unicode code points of code page 437 bytes 128..255.
constexpr uint16_t cp437_upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
static_assert(sizeof cp437_upper / sizeof cp437_upper[0] == 128);

struct Utf8Table {
  char text[256][4] = {};
};

constexpr Utf8Table make_utf8_table() {
  Utf8Table table;
  for (int byte = 0; byte < 256; ++byte) {
    char* out = table.text[byte];
    if (byte < 128) {
      out[0] = static_cast<char>(byte);
      continue;
    }
    unsigned code = cp437_upper[byte - 128];
    if (code < 0x800) {
      out[0] = static_cast<char>(0xC0 | (code >> 6));
      out[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out[0] = static_cast<char>(0xE0 | (code >> 12));
      out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return table;
}
constexpr Utf8Table utf8_table = make_utf8_table();

// A code point typed on a UTF-8 terminal as its code page 437 byte; '?' when
// the code page has no such character.
int code_point_to_cp437(unsigned code) {
  if (code < 128) return static_cast<int>(code);
  for (int i = 0; i < 128; ++i) {
    if (cp437_upper[i] == code) return 128 + i;
  }
  return '?';
}

// An escape sequence and the scan code DOS gives for its key.
struct SequenceKey {
  const char* sequence;  // the bytes after ESC
  int scan;
};
constexpr SequenceKey sequence_keys[] = {
    {"[A", SCAN_UP},      {"[B", SCAN_DOWN},      {"[C", SCAN_RIGHT},    {"[D", SCAN_LEFT},
    {"OA", SCAN_UP},      {"OB", SCAN_DOWN},      {"OC", SCAN_RIGHT},    {"OD", SCAN_LEFT},
    {"[H", SCAN_HOME},    {"[F", SCAN_END},       {"OH", SCAN_HOME},     {"OF", SCAN_END},
    {"[1~", SCAN_HOME},   {"[4~", SCAN_END},      {"[7~", SCAN_HOME},    {"[8~", SCAN_END},
    {"[2~", SCAN_INSERT}, {"[3~", SCAN_DELETE},   {"[5~", SCAN_PAGE_UP}, {"[6~", SCAN_PAGE_DOWN},
    {"OP", SCAN_F1},      {"OQ", SCAN_F1 + 1},    {"OR", SCAN_F1 + 2},   {"OS", SCAN_F1 + 3},
    {"[11~", SCAN_F1},    {"[12~", SCAN_F1 + 1},  {"[13~", SCAN_F1 + 2}, {"[14~", SCAN_F1 + 3},
    {"[15~", SCAN_F1 + 4}, {"[17~", SCAN_F1 + 5}, {"[18~", SCAN_F1 + 6}, {"[19~", SCAN_F1 + 7},
    {"[20~", SCAN_F1 + 8}, {"[21~", SCAN_F1 + 9}, {"[23~", SCAN_F11},    {"[24~", SCAN_F12},
};
static_assert(sizeof sequence_keys / sizeof sequence_keys[0] == 36);

// How long the console waits after ESC for the rest of an escape sequence.
constexpr int ESCAPE_WAIT_MS = 50;

constexpr int READ_TIMEOUT = -1;
constexpr int READ_END = -2;

struct ConsoleState {
  int started = 0;
  int raw_active = 0;
  int input_terminal = -1;   // -1 not yet asked
  int output_terminal = -1;
  termios saved = {};
  int utf8 = -1;             // -1 not yet decided
  int forced_utf8 = -1;
  int input_ended = 0;
  int last_was_cr = 0;
  // Bytes read from the input but not yet decoded, and decoded keys not yet
  // delivered (the second byte of an extended key).
  std::string raw_pending;
  std::string keys_pending;
  // Scripted input for tests.
  int scripted = 0;
  std::string script;
  std::size_t script_position = 0;
  std::size_t script_ahead = 0;  // script positions below this are typed ahead
  // key_waiting_throttled: until when (coarse clock, ns) the terminal is not
  // asked again after a poll that found no key.
  int64_t quiet_until = 0;
};

ConsoleState console;

// The terminal settings the signal handlers restore; a plain copy so that a
// handler touches nothing else.
termios signal_saved;
volatile sig_atomic_t signal_raw_active = 0;

int decide_utf8() {
  if (console.forced_utf8 >= 0) return console.forced_utf8;
  if (console.utf8 >= 0) return console.utf8;
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  int utf8 = 0;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
           (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  console.utf8 = utf8;
  return utf8;
}

int input_is_terminal() {
  if (console.input_terminal < 0) console.input_terminal = isatty(STDIN_FILENO) ? 1 : 0;
  return console.input_terminal;
}

void write_filtered(std::FILE* stream, const char* bytes, std::size_t length) {
  if (!decide_utf8()) {
    std::fwrite(bytes, 1, length, stream);
  } else {
    std::string out;
    out.reserve(length + length / 2);
    for (std::size_t i = 0; i < length; ++i) {
      uint8_t byte = static_cast<uint8_t>(bytes[i]);
      if (byte < 128) {
        out.push_back(static_cast<char>(byte));
      } else {
        out.append(utf8_table.text[byte]);
      }
    }
    std::fwrite(out.data(), 1, out.size(), stream);
  }
  std::fflush(stream);
}

// The modes of raw input made from the terminal's own: no echo, no line
// editing, no translation of CR or NL, no flow control, one byte at a time.
// Safe in a signal handler.
termios raw_modes(const termios& saved) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void enter_raw_mode() {
  if (!console.started || !input_is_terminal()) return;
  termios raw = raw_modes(console.saved);
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
    console.raw_active = 1;
    signal_raw_active = 1;
  }
}

void leave_raw_mode() {
  if (console.raw_active) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &console.saved);
    console.raw_active = 0;
    signal_raw_active = 0;
  }
}

void on_terminating_signal(int signal_number) {
  if (signal_raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &signal_saved);
  signal_raw_active = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_suspend(int) {
  int was_raw = signal_raw_active;
  if (was_raw) tcsetattr(STDIN_FILENO, TCSANOW, &signal_saved);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(SIGTSTP);
  // Continued: take the terminal again.
  std::signal(SIGTSTP, on_suspend);
  if (was_raw) {
    termios raw = raw_modes(signal_saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
}

// One byte of input: READ_TIMEOUT when none came within `wait_ms` (-1 waits
// for ever), READ_END at the end of the input.
int read_byte(int wait_ms) {
  if (!console.raw_pending.empty()) {
    int byte = static_cast<uint8_t>(console.raw_pending.front());
    console.raw_pending.erase(0, 1);
    return byte;
  }
  if (console.scripted) {
    if (console.script_position >= console.script.size()) return READ_END;
    return static_cast<uint8_t>(console.script[console.script_position++]);
  }
  if (wait_ms >= 0) {
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    int n;
    do {
      n = poll(&ready, 1, wait_ms);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return READ_TIMEOUT;
  }
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return READ_END;
  }
}

// The scan code of the escape sequence that began with ESC and `first`.
int read_escape_sequence(int first) {
  std::string sequence(1, static_cast<char>(first));
  // Parameter and intermediate bytes, then one final byte.
  for (int count = 0; count < 16; ++count) {
    int byte = read_byte(ESCAPE_WAIT_MS);
    if (byte < 0) return SCAN_UNKNOWN;
    sequence.push_back(static_cast<char>(byte));
    if (byte >= 0x40 && byte <= 0x7E) break;
    if (first == 'O') break;
  }
  for (const SequenceKey& key : sequence_keys) {
    if (sequence == key.sequence) return key.scan;
  }
  return SCAN_UNKNOWN;
}

// The rest of a UTF-8 character that began with `lead`, as code page 437.
int read_utf8_character(int lead) {
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  unsigned code = static_cast<unsigned>(lead) & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
  for (int i = 0; i < more; ++i) {
    int byte = read_byte(ESCAPE_WAIT_MS);
    if (byte < 0 || (byte & 0xC0) != 0x80) {
      if (byte >= 0) console.raw_pending.insert(0, 1, static_cast<char>(byte));
      return '?';
    }
    code = (code << 6) | (static_cast<unsigned>(byte) & 0x3F);
  }
  return code_point_to_cp437(code);
}

// Drops the script and every byte and key read but not yet delivered, and
// forgets that the input ended: the next read starts afresh.
void forget_input() {
  console.scripted = 0;
  console.script.clear();
  console.script_position = 0;
  console.script_ahead = 0;
  console.raw_pending.clear();
  console.keys_pending.clear();
  console.input_ended = 0;
  console.last_was_cr = 0;
}

}  // namespace

void console_start() {
  if (console.started) return;
  console.started = 1;
  // A closed standard stream is opened on /dev/null, so that no file the
  // program opens later takes its place (and input read there ends at once).
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
      int null_device = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
      if (null_device >= 0 && null_device != descriptor) {
        dup2(null_device, descriptor);
        close(null_device);
      }
    }
  }
  std::atexit(console_stop);
  if (input_is_terminal() && tcgetattr(STDIN_FILENO, &console.saved) == 0) {
    signal_saved = console.saved;
    struct sigaction action = {};
    action.sa_handler = on_terminating_signal;
    sigemptyset(&action.sa_mask);
    // Every signal that ends the program gives the terminal back first; a
    // closed output pipe (SIGPIPE) and Ctrl-\ (SIGQUIT) end it too.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
      sigaction(signal_number, &action, nullptr);
    }
    std::signal(SIGTSTP, on_suspend);
    enter_raw_mode();
  } else {
    console.input_terminal = 0;
  }
}

void console_stop() {
  leave_raw_mode();
}

void console_write(const char* text) {
  write_filtered(stdout, text, std::strlen(text));
}

void console_write_bytes(const char* bytes, std::size_t length) {
  write_filtered(stdout, bytes, length);
}

void console_printf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    write_filtered(stdout, small, static_cast<std::size_t>(n));
  } else {
    std::string large(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, copy);
    write_filtered(stdout, large.data(), static_cast<std::size_t>(n));
  }
  va_end(copy);
}

void console_write_error(const char* text) {
  std::fflush(stdout);
  write_filtered(stderr, text, std::strlen(text));
}

int console_read_key() {
  if (!console.keys_pending.empty()) {
    int key = static_cast<uint8_t>(console.keys_pending.front());
    console.keys_pending.erase(0, 1);
    return key;
  }
  if (console.input_ended) return KEY_ESCAPE;
  std::fflush(stdout);
  for (;;) {
    int byte = read_byte(-1);
    if (byte == READ_END) {
      console.input_ended = 1;
      return KEY_ESCAPE;
    }
    int after_cr = console.last_was_cr;
    console.last_was_cr = byte == '\r';
    if (byte == '\n') {
      if (after_cr) continue;  // the LF of a CR LF pair
      return KEY_ENTER;
    }
    if (byte == 127) return KEY_BACKSPACE;
    if (byte == KEY_ESCAPE) {
      int next = read_byte(ESCAPE_WAIT_MS);
      if (next == READ_TIMEOUT) return KEY_ESCAPE;
      if (next == READ_END) {
        console.input_ended = 1;
        return KEY_ESCAPE;
      }
      if (next == '[' || next == 'O') {
        console.keys_pending.push_back(static_cast<char>(read_escape_sequence(next)));
        return KEY_EXTENDED;
      }
      console.raw_pending.insert(0, 1, static_cast<char>(next));
      return KEY_ESCAPE;
    }
    if (byte >= 0xC0 && decide_utf8()) return read_utf8_character(byte);
    return byte;
  }
}

namespace {

// Whether a key is waiting; with throttled, the terminal is asked at most
// once in QUIET_NS after a poll that found none. Keys already read ahead or
// scripted are always seen at once.
int keys_waiting(bool throttled) {
  // A coarse clock is read without a system call, and a key still shows
  // within two hundredths of a second.
  constexpr int64_t QUIET_NS = 20'000'000;
  if (!console.keys_pending.empty() || !console.raw_pending.empty()) return 1;
  if (console.scripted) return console.script_position < console.script_ahead ? 1 : 0;
  if (console.input_ended || !input_is_terminal()) return 0;
  int64_t now = 0;
  if (throttled) {
    timespec now_spec{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now_spec);
    now = static_cast<int64_t>(now_spec.tv_sec) * 1'000'000'000 + now_spec.tv_nsec;
    if (now < console.quiet_until) return 0;
  }
  pollfd ready = {STDIN_FILENO, POLLIN, 0};
  const int waiting = poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) ? 1 : 0;
  if (throttled && !waiting) console.quiet_until = now + QUIET_NS;
  return waiting;
}

}  // namespace

int key_waiting() {
  return keys_waiting(false);
}

int key_waiting_throttled() {
  return keys_waiting(true);
}

int console_input_ended() {
  return console.input_ended;
}

int console_read_line(char* line, std::size_t size) {
  if (size == 0) return 0;
  std::size_t length = 0;
  line[0] = '\0';
  for (;;) {
    int key = console_read_key();
    if (key == KEY_ESCAPE && console.input_ended) return 0;
    if (key == KEY_ENTER) {
      console_write("\n");
      return 1;
    }
    if (key == KEY_EXTENDED) {
      console_read_key();
      continue;
    }
    if (key == KEY_BACKSPACE || key == KEY_ESCAPE || key == 21) {
      std::size_t remove = key == KEY_BACKSPACE ? (length > 0 ? 1 : 0) : length;
      for (std::size_t i = 0; i < remove; ++i) console_write("\b \b");
      length -= remove;
      line[length] = '\0';
      continue;
    }
    if (key >= 32 && key != 127 && length + 1 < size) {
      line[length++] = static_cast<char>(key);
      line[length] = '\0';
      char echo = static_cast<char>(key);
      console_write_bytes(&echo, 1);
    }
  }
}

int console_input_is_terminal() {
  return console.scripted ? 0 : input_is_terminal();
}

int console_output_is_terminal() {
  if (console.output_terminal < 0) console.output_terminal = isatty(STDOUT_FILENO) ? 1 : 0;
  return console.output_terminal;
}

void console_clear() {
  if (console_output_is_terminal()) console_write("\x1b[2J\x1b[H");
}

void console_move_cursor(int row, int column) {
  if (console_output_is_terminal()) console_printf("\x1b[%d;%dH", row + 1, column + 1);
}

void console_bell() {
  console_write("\a");
}

void console_script_input(std::string_view typed_ahead, std::string_view later) {
  forget_input();
  console.scripted = 1;
  console.script.assign(typed_ahead);
  console.script.append(later);
  console.script_ahead = typed_ahead.size();
}

void console_script_end() {
  forget_input();
}

void reset_console() {
  forget_input();
  console.forced_utf8 = -1;
}

void console_force_utf8(int utf8) {
  console.forced_utf8 = utf8 < 0 ? -1 : (utf8 ? 1 : 0);
}

const char* cp437_to_utf8(uint8_t byte) {
  return utf8_table.text[byte];
}
