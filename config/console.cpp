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
    take_word(skip_blanks(line), word, size);
    // Like a word read from a stream, an empty line waits for the next one.
    if (word[0] != '\0' || ended) return;
  }
}
