// Date and time, the screen and the speaker.
#include <cstdio>

#include "platform/platform.h"
#include "support/support.h"

namespace {

constexpr const char* month_names[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
static_assert(sizeof month_names / sizeof month_names[0] == 12);

}  // namespace

void get_date_time(date_time* when) {
  HostTime now = platform_local_time();
  when->hour = static_cast<int16_t>(now.hour);
  when->minute = static_cast<int16_t>(now.minute);
  when->second = 0;
  when->year = static_cast<int16_t>(now.year);
  when->month = static_cast<int16_t>(now.month);
  when->day = static_cast<int16_t>(now.day);
}

char* format_time(char* buffer, const date_time* when) {
  int hour = when->hour;
  char letter = hour < 12 ? 'a' : 'p';
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  std::snprintf(buffer, 16, "%2d:%02d%cm", hour, static_cast<int>(when->minute), letter);
  return buffer;
}

// A month outside 1..12 (only a damaged drawing gives one) is shown as the
// nearest month of the table.
char* format_date(char* buffer, const date_time* when) {
  int month = when->month < 1 ? 1 : (when->month > 12 ? 12 : when->month);
  std::snprintf(buffer, 32, "%s %d, %d", month_names[month - 1], static_cast<int>(when->day),
                static_cast<int>(when->year));
  return buffer;
}

void clear_screen() {
  console_clear();
}

void beep() {
  console_bell();
}
