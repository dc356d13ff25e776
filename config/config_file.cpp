// config_file.cpp: reading and writing the configuration file, the save
// prompt with its backup, and the debug listing.
#include <cctype>
#include <cstdarg>
#include <climits>
#include <cstring>

#include "config/config.h"
#include "config/internal.h"
#include "platform/platform.h"
#include "support/support.h"

const char* skip_blanks(const char* p) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* take_word(const char* p, char* word, std::size_t size) {
  std::size_t n = 0;
  while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) {
    if (n + 1 < size) word[n++] = *p;
    ++p;
  }
  word[n] = '\0';
  return p;
}

namespace {

// A decimal integer with an optional sign at p, after blanks; the digits end
// at the first other character. 0 when there is no digit. Values beyond the
// range of a long are held at its ends.
int take_integer(const char*& p, long& value) {
  const char* q = skip_blanks(p);
  bool negative = false;
  if (*q == '+' || *q == '-') negative = (*q++ == '-');
  if (!std::isdigit(static_cast<unsigned char>(*q))) return 0;
  long magnitude = 0;
  while (std::isdigit(static_cast<unsigned char>(*q))) {
    if (magnitude < LONG_MAX / 10) magnitude = magnitude * 10 + (*q - '0');
    ++q;
  }
  value = negative ? -magnitude : magnitude;
  p = q;
  return 1;
}

// Splits "key = value": 1 when both words were found. The key must be
// followed by blanks before the "=" (otherwise the "=" is part of the key).
int split_setting(const char* line, char* key, char* value, std::size_t size) {
  const char* p = take_word(skip_blanks(line), key, size);
  value[0] = '\0';
  p = skip_blanks(p);
  if (*p != '=') return 0;
  p = take_word(skip_blanks(p + 1), value, size);
  return key[0] != '\0' && value[0] != '\0';
}

// A pen line "penN = colour width": 1 when it is one (the key reads as "pen"
// and a number), whatever became of it.
int parse_pen_line(const char* line, const char* key) {
  if (std::strncmp(key, "pen", 3) != 0) return 0;
  const char* p = key + 3;
  long pen = 0;
  if (!take_integer(p, pen)) return 0;

  char word[CONFIG_LINE_LENGTH + 1];
  p = skip_blanks(take_word(skip_blanks(line), word, sizeof word));
  long colour = 0;
  long width = 0;
  if (*p != '=' || !take_integer(++p, colour) || !take_integer(p, width)) {
    show_error("Incomplete line:\n\t", line);
    return 1;
  }
  if (pen < 0 || pen >= PEN_COUNT || colour < 0 || colour >= prt.ncolors) return 1;
  // A width that does not fit the 16-bit setting is out of range as well
  // (an even width is raised to the next odd one, which still fits).
  if (width < INT16_MIN || width > INT16_MAX) return 1;
  pen_colour[pen] = static_cast<int16_t>(colour);
  pen_width[pen] = static_cast<int16_t>(width % 2 == 0 ? width + 1 : width);
  return 1;
}

// Writes one formatted line to `out`, or to the console when it is null.
void emit(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void emit(std::FILE* out, const char* format, ...) {
  char line[CONFIG_LINE_LENGTH * 2 + 8];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (out != nullptr) {
    std::fputs(line, out);
  } else {
    console_printf("%s", line);
  }
}

// The settings lines shared by the writer and the debug listing. The listing
// leaves out a dpi_setting of -1 (the driver's default); the file keeps it,
// since the built-in value it would read back as is another resolution.
void emit_common(std::FILE* out) {
  emit(out, "printer# = %d\n", prt.printer);
  if (prn_name != nullptr) emit(out, "prn_name = %s\n", prn_name);
  emit(out, "vri = %d\n", prt.vri);
  if (printer_port == 1 || printer_port == 2) emit(out, "comport = %d\n", prt.comport);
  if (out != nullptr || prt.dpi_setting >= 0) emit(out, "dpi_setting = %d\n", prt.dpi_setting);
  emit(out, "position = %d\n", prt.position);
  emit(out, "strip_height = %d\n", prt.strip_height);
  emit(out, "dither = %d\n", prt.dither);
}

// "key = value" for one key of the table.
void emit_key(std::FILE* out, const char* key) {
  const ConfigKey* entry = find_config_key(key);
  if (entry != nullptr) emit(out, "%s = %d\n", entry->key, *entry->target);
}

void emit_written_keys(std::FILE* out) {
  for (const char* key : WRITTEN_KEYS) emit_key(out, key);
}

}  // namespace

const ConfigKey* find_config_key(const char* key) {
  for (const ConfigKey& entry : config_key_table) {
    if (std::strcmp(entry.key, key) == 0) return &entry;
  }
  return nullptr;
}

std::FILE* open_config(const char* name, int for_writing, char* path, std::size_t path_size) {
  char full[PATH_BUFFER_SIZE];
  if (start_directory == nullptr) return nullptr;
  if (!make_full_path(full, sizeof full, name != nullptr ? name : DEFAULT_CONFIG_NAME,
                      start_directory, ".cnf")) {
    return nullptr;
  }
  if (path != nullptr && path_size > 0) copy_bounded(path, full, path_size);
  std::FILE* file = platform_open_file(full, for_writing ? "w" : "r");
  if (file == nullptr) {
    show_error("Unable to open config file: ", full);
    return nullptr;
  }
  return file;
}

int read_config_line(char* line, std::FILE* file) {
  if (config_state.config_eof) return 0;
  if (std::fgets(line, static_cast<int>(CONFIG_LINE_LENGTH + 1), file) == nullptr) {
    config_state.config_eof = 1;
    line[0] = '\0';
    return 0;
  }
  std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  return 1;
}

void parse_config_line(const char* line) {
  char key[CONFIG_LINE_LENGTH + 1];
  char value[CONFIG_LINE_LENGTH + 1];
  int complete = split_setting(line, key, value, sizeof key);
  for (char* c = key; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));

  if (complete && std::strcmp(key, "prn_name") == 0) {
    if (set_prn_name(value) && prt.printer == PRINTER_OTHER) set_printer(PRINTER_OTHER);
    return;
  }
  if (key[0] == '\0') return;
  if (parse_pen_line(line, key)) return;
  if (!complete) {
    show_error("Incomplete line:\n\t", line);
    return;
  }
  const ConfigKey* entry = find_config_key(key);
  if (entry == nullptr) return;

  const char* p = value;
  long number = 0;
  if (!take_integer(p, number)) {
    show_error("Improper integer:\n\t", line);
    return;
  }
  // The targets are 16-bit: a value they cannot hold is out of range too.
  if (number < entry->min || (entry->max != -1 && number > entry->max) || number > INT16_MAX) {
    show_error("Range error:\n\t", line);
    return;
  }
  *entry->target = static_cast<int16_t>(number);
  if (entry->target == &prt.printer) {
    if (number < PRINTER_OTHER) set_printer(static_cast<int>(number));
    // The Cordata prints through its own board; no line of the file says so.
    if (printer_entry(static_cast<int>(number)).port_rule == PORT_OWN_BOARD) printer_port = 0;
  } else if (entry->target == &prt.comport) {
    printer_port = static_cast<int16_t>(number);
  }
}

int read_config(const char* name) {
  std::FILE* file = open_config(name, 0);
  if (file == nullptr) return 0;
  config_state.config_eof = 0;
  char line[CONFIG_LINE_LENGTH + 1];
  while (read_config_line(line, file)) parse_config_line(line);
  std::fclose(file);
  if (debug_mode) dump_settings();
  return 1;
}

int write_config(const char* name) {
  char path[PATH_BUFFER_SIZE] = {};
  std::FILE* file = open_config(name, 1, path, sizeof path);
  if (file == nullptr) return 0;
  emit_common(file);
  if (printer_entry(prt.printer).has_dialects) emit(file, "epson_type = %d\n", prt.epson_type);
  emit_written_keys(file);
  bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    show_error("Unable to write config file: ", path);
    return 0;
  }
  return 1;
}

int offer_config_save() {
  console_printf("Do you want this saved as your default configuration (y/n) ? ");
  int answer = con_read_yes_no();
  console_printf("%c\n", answer);
  if (answer != 'y') return 0;

  char name[64] = {};
  if (dry_run) {
    console_printf("Enter name of configuration file to write to:");
    con_read_word(name, sizeof name);
  } else {
    char config_path[PATH_BUFFER_SIZE];
    char backup_path[PATH_BUFFER_SIZE];
    if (start_directory != nullptr &&
        make_full_path(config_path, sizeof config_path, DEFAULT_CONFIG_NAME, start_directory, ".cnf") &&
        make_full_path(backup_path, sizeof backup_path, BACKUP_CONFIG_NAME, start_directory, ".bak")) {
      platform_delete_file(backup_path);
      platform_rename_file(config_path, backup_path);
    }
  }
  if (!write_config(dry_run ? name : nullptr)) return 0;
  if (debug_mode) dump_settings();
  return 1;
}

void reload_settings() {
  prt.suppress_ff = 0;
  read_config(nullptr);
  // The settings just read may differ from those the device view parameters
  // were computed from.
  set_viewdep_params();
}

void dump_settings() {
  emit_common(nullptr);
  emit_written_keys(nullptr);
  emit_key(nullptr, LISTED_ONLY_KEY);
  push_any_key();
}
