// console.cpp: the settings' prompts over the platform's console.
#include <cctype>

#include "config/internal.h"
#include "platform/platform.h"

int con_read_choice(const char* accepted) {
  for (;;) {
    int key = console_read_key();
    if (key == KEY_EXTENDED) {
      console_read_key();
      continue;
    }
    if (key == KEY_ESCAPE && console_input_ended()) return 0;
    int lower = std::tolower(key);
    for (const char* p = accepted; *p != '\0'; ++p) {
      if (lower == *p) return lower;
    }
  }
}

int con_read_yes_no() {
  int answer = con_read_choice("yn");
  return answer != 0 ? answer : 'n';
}

void con_read_word(char* word, std::size_t size) {
  word[0] = '\0';
  if (size == 0) return;
  char line[256];
  for (;;) {
    int ended = console_read_line(line, sizeof line) == 0;
    const char* p = line;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    std::size_t n = 0;
    while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) {
      if (n + 1 < size) word[n++] = *p;
      ++p;
    }
    word[n] = '\0';
    // Like a word read from a stream, an empty line waits for the next one.
    if (n > 0 || ended) return;
  }
}
