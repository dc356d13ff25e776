// "Directory search": the user edits a directory, drive or pattern and the
// program lists the matching files itself, one screen at a time. Nothing
// typed here ever reaches a command interpreter.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"
#include "ui/ui.h"

namespace {

// The text after "dir " holds at most this many characters.
constexpr std::size_t SEARCH_TEXT_LIMIT = 65;
// Listing lines on one screen before the key prompt.
constexpr int LINES_PER_PAGE = 23;
// Display width of a host name after the 8.3 columns.
constexpr int LONG_NAME_WIDTH = 36;

int is_wildcard_name(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// The directory a DOS directory text names, in full DOS form with a closing
// backslash, completed against the start directory; "." and ".." are
// resolved and stop at the root.
std::string full_directory(const std::string& text, const std::string& current) {
  std::string drive;
  std::string rest;
  if (text.size() >= 2 && text[1] == ':') {
    drive = text.substr(0, 2);
    rest = text.substr(2);
    if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
  } else {
    drive = current.substr(0, 2);
    rest = (!text.empty() && text[0] == '\\') ? text : current.substr(2) + text;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = rest.find('\\', at);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string full = drive + "\\";
  for (const std::string& part : parts) full += part + "\\";
  return full;
}

// Splits the typed text into a full directory and a pattern: a text ending
// in a backslash or a drive names a directory (all files); a last part with
// wildcards is the pattern; a last part naming a directory lists it;
// anything else is a file name to look for.
void split_search(std::string text, const std::string& current, std::string* directory,
                  std::string* pattern) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  *pattern = "*.*";
  if (text.empty() || text.back() == '\\' || text.back() == ':') {
    *directory = full_directory(text, current);
    return;
  }
  std::size_t split = text.find_last_of("\\:");
  std::string head = split == std::string::npos ? std::string() : text.substr(0, split + 1);
  std::string last = split == std::string::npos ? text : text.substr(split + 1);
  if (!is_wildcard_name(last)) {
    std::string whole = full_directory(text, current);
    if (platform_is_directory(whole.c_str())) {
      *directory = whole;
      return;
    }
  }
  *directory = full_directory(head, current);
  *pattern = last;
}

// Prints one listing line and, after a screen full, waits for a key. 0 when
// the input ended at the prompt.
int list_line(const std::string& line, int* lines_on_page) {
  console_write(line.c_str());
  for (char c : line) *lines_on_page += c == '\n';
  if (*lines_on_page < LINES_PER_PAGE) return 1;
  *lines_on_page = 0;
  console_write("Press any key to continue . . .");
  if (console_read_key() == KEY_EXTENDED) console_read_key();
  console_write("\n");
  return console_input_ended() ? 0 : 1;
}

std::string entry_line(const DirectoryEntry& entry) {
  std::string name = entry.name;
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  char size[16];
  if (entry.is_directory) {
    std::snprintf(size, sizeof size, "%-10s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%10lld", static_cast<long long>(entry.size));
  }
  int hour = entry.modified.hour % 12 == 0 ? 12 : entry.modified.hour % 12;
  char line[160];
  std::snprintf(line, sizeof line, "%-8.8s %-3.3s %s  %02d-%02d-%02d  %2d:%02d%c  %.*s\n",
                base.c_str(), extension.c_str(), size, entry.modified.month, entry.modified.day,
                entry.modified.year % 100, hour, entry.modified.minute,
                entry.modified.hour < 12 ? 'a' : 'p', LONG_NAME_WIDTH, entry.name);
  return line;
}

void list_directory(const std::string& text) {
  char current[PATH_BUFFER_SIZE] = "C:\\";
  if (start_directory != nullptr) {
    copy_bounded(current, start_directory, sizeof current);
  } else {
    platform_start_directory(current, sizeof current);
  }
  std::string directory, pattern;
  split_search(text, current, &directory, &pattern);

  int lines = 0;
  if (!list_line(" Directory of " + directory + pattern + "\n\n", &lines)) return;
  std::vector<DirectoryEntry> entries;
  if (!platform_list_directory(directory.c_str(), pattern.c_str(), &entries) || entries.empty()) {
    list_line("File not found\n", &lines);
    return;
  }
  long long bytes = 0;
  for (const DirectoryEntry& entry : entries) {
    if (!list_line(entry_line(entry), &lines)) return;
    if (!entry.is_directory) bytes += entry.size;
  }
  char total[80];
  std::snprintf(total, sizeof total, "%9zu file(s) %14lld bytes\n", entries.size(), bytes);
  list_line(total, &lines);
}

}  // namespace

int directory_search() {
  std::string text = "*.dwg";
  clear_screen();
  set_cursor(24, 0);
  console_write("<ESC> to clear, <RET> to accept, <CTRL-X> to cancel.\n");
  set_cursor(1, 0);
  console_write("which directory would you like to search?\n");
  console_write(text.c_str());
  // Keys are read without echo and the accepted ones echoed, so a refused key
  // never shows; the screen ends as the console's own echo and erase left it.
  for (;;) {
    int key = console_read_key();
    if (key == KEY_ESCAPE && console_input_ended()) return 1;
    if (key == KEY_ENTER) {
      console_write("\n");
      clear_screen();
      list_directory(text);
      push_any_key();
      return 1;
    }
    if (key == KEY_CTRL_X) return 1;
    if (key == KEY_BACKSPACE) {
      if (text.empty()) {
        beep();
      } else {
        erase_char();
        text.pop_back();
      }
    } else if (key == KEY_ESCAPE) {
      for (std::size_t i = 0; i < text.size(); ++i) erase_char();
      text.clear();
    } else if (key == KEY_EXTENDED) {
      console_read_key();
      beep();
    } else if (key >= 32 && text.size() < SEARCH_TEXT_LIMIT && key != '|' && key != '<' &&
               key != '>') {
      text.push_back(static_cast<char>(key));
      char echo = static_cast<char>(key);
      console_write_bytes(&echo, 1);
    } else {
      beep();
    }
  }
}
