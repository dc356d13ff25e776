// The command line: one drawing name and the options -b, -c, -d, -l, -p, -t
// and -v.
#include <cctype>

#include "app/app.h"
#include "support/support.h"

void reset_app_state() {
  reset_run_flags();
  // Assigning into the existing object keeps references such as quit_requested bound to it.
  app_state = AppState{};
  main_menu.selected = -1;
}

namespace {

int is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The view of "-v...": -2 for d, -1 for e, else one or two digits; -3 when
// the value is not a view.
int16_t parse_view(const char* argument) {
  // For a bare "-v" this is the terminator, which ends in -3 before argument[3] is read.
  char third = argument[2];
  if (third == 'd' || third == 'D') return -2;
  if (third == 'e' || third == 'E') return -1;
  if (!is_digit(third)) return -3;
  int n = third - '0';
  // "-v12" gives 10 * 1 + 2 = 12; "-v16" gives 16, which is above 15 and so becomes -3.
  if (is_digit(argument[3])) n = 10 * n + (argument[3] - '0');
  return n <= 15 ? static_cast<int16_t>(n) : static_cast<int16_t>(-3);
}

}  // namespace

int parse_command_line(int argc, char** argv, char** drawing, char** config) {
  int accepted = 1;
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (argument[0] != '-') {
      // The caller must pass *drawing as null for the first name to be taken; an empty argument
      // counts as a name too.
      if (*drawing == nullptr) {
        *drawing = argument;
      } else {
        show_text("Only one drawing file is allowed", " on the command line");
        accepted = 0;
      }
      continue;
    }
    // A lone "-" yields the terminator here and falls to default. The cast is needed because
    // tolower is undefined for negative char values.
    switch (std::tolower(static_cast<unsigned char>(argument[1]))) {
      case 'b':
        batch_mode = 1;
        break;
      case 'c':
        if (argument[2] == '\0') {
          show_text("Option usage: -cfilename", "");
          accepted = 0;
        } else {
          *config = argument + 2;
          // This rewrites the argv string itself, which *config keeps pointing into.
          for (char* c = *config; *c != '\0'; ++c) {
            *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
          }
        }
        break;
      case 'd':
        debug_mode = 1;
        break;
      case 'l':
        orientation_option = 1;
        break;
      case 'p':
        orientation_option = 0;
        break;
      case 't':
        dry_run = 1;
        break;
      case 'v':
        // A rejected value also overwrites the view of an earlier -v.
        view_option = parse_view(argument);
        if (view_option == -3) {
          show_text("Invalid view specified", "");
          accepted = 0;
        }
        break;
      default:
        show_text("Unknown option: ", argument);
        accepted = 0;
        break;
    }
  }
  return accepted;
}
