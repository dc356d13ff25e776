// Output routines, the key prompt, kernel error messages, date and time.
#include <gtest/gtest.h>

#include <string>

#include "kernel/kernel_internal.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// The message hook is a plain function pointer and cannot carry state, so the text is gathered in
// a variable of the file.
std::string reported;
void record_error(const char* message) {
  reported += message;
  reported += "\n";
}

class MessageTest : public ::testing::Test {
 protected:
  // The console script and the hooks are global. They are undone here because TearDown also runs
  // after a failed assertion, and a leftover script would feed keys to the next test.
  void TearDown() override {
    console_script_end();
    reset_message_hooks();
  }
};

TEST_F(MessageTest, ShowTextWritesTextAndSuffixToTheErrorStream) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  show_text("Unable to open config file: ", "C:\\work\\vntdot.cnf");
  show_text_hook(">>>> Free memory getting low.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Unable to open config file: C:\\work\\vntdot.cnf\n>>>> Free memory getting low.\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The message goes to the error stream but the prompt to standard output, so the two are captured
// apart.
TEST_F(MessageTest, ShowErrorWaitsForAKey) {
  // The first string holds keys already waiting and the second the keys that arrive later. The
  // prompt takes x, which leaves y for the read at the end.
  console_script_input("", "xy");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  show_error_hook("!!!! Out of memory.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "!!!! Out of memory.\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), ". . . Push any key to continue.\n");
  EXPECT_EQ(console_read_key(), 'y') << "the key prompt takes exactly one key";
}

// The waiting abc must not answer the prompt. The escape sequence of the up arrow then arrives as
// one extended key of two bytes; if only the first were taken, the next read would return the
// second instead of q.
TEST_F(MessageTest, PushAnyKeyIgnoresTypedAheadKeysAndEatsBothBytesOfAnExtendedKey) {
  console_script_input("abc", "\x1b[Aq");
  ::testing::internal::CaptureStdout();
  push_any_key();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), ". . . Push any key to continue.\n");
  EXPECT_EQ(console_read_key(), 'q');
}

TEST_F(MessageTest, FlushKeyboardDiscardsOnlyWaitingKeys) {
  // The length is given because the string holds a zero byte, at which a plain C string would end
  // after k. The zero and the H together are one extended key.
  console_script_input(std::string("k\0H", 3), "z");
  flush_keyboard();
  EXPECT_EQ(key_waiting(), 0);
  EXPECT_EQ(console_read_key(), 'z');
}

TEST_F(MessageTest, KernelErrorsBecomeMessages) {
  struct Case {
    int error;
    const char* action;
    int result;
    const char* message;
  };
  // Error 0 reports nothing and returns 0. Error 6 is inside the table and its entry reads
  // Unknown, whereas 38, 40 and -1 lie outside it and get a sentence of their own, without the
  // usual prefix.
  const Case cases[] = {
      {0, "printing", 0, ""},
      {22, "printing", 1, "Graphics error: Paper Out while printing.\n"},
      {1, "printing page", 1, "Graphics error: Clipping. Coordinate out of range while printing page.\n"},
      {9, "setting up VRI", 1,
       "Graphics error: Function not implemented on graphics device while setting up VRI.\n"},
      {37, "resetting for last slice", 1,
       "Graphics error: Viewport exceeds maximum size while resetting for last slice.\n"},
      {6, "printing", 1, "Graphics error: Unknown while printing.\n"},
      {38, "printing", 1, "Unknown graphics error occured while printing.\n"},
      {40, "setting up printer", 1, "Unknown graphics error occured while setting up printer.\n"},
      {-1, "printing", 1, "Unknown graphics error occured while printing.\n"},
  };
  msg_error_hook = record_error;
  for (const Case& c : cases) {
    reported.clear();
    // The error is latched first, and report_kernel_error then picks it up by itself, since it is
    // passed only the action.
    kernel_latch_error(7, c.error);
    EXPECT_EQ(report_kernel_error(c.action), c.result) << "error " << c.error;
    EXPECT_EQ(reported, c.message) << "error " << c.error;
  }
}

TEST_F(MessageTest, KernelErrorTableHasEveryEntry) {
  EXPECT_STREQ(kernel_error_text(0), "No error");
  EXPECT_STREQ(kernel_error_text(5),
               "Attempted change from world to device coord during display list capture");
  EXPECT_STREQ(kernel_error_text(16), "Not a kernel file or wrong type");
  EXPECT_STREQ(kernel_error_text(24), "User abort");
  EXPECT_STREQ(kernel_error_text(36), "Illegal parallel port specified");
  // Numbers on either side of the table give null, which is how a caller can tell them from an
  // entry that reads Unknown.
  EXPECT_EQ(kernel_error_text(38), nullptr);
  EXPECT_EQ(kernel_error_text(-1), nullptr);
}

TEST(DateTime, TwelveHourClock) {
  struct Case {
    int hour;
    int minute;
    const char* text;
  };
  // Hours 0 and 12 both show as 12, and 13 becomes 1. A one-digit hour is padded with a space, so
  // each time here is seven characters long.
  const Case cases[] = {
      {0, 5, "12:05am"},  {1, 0, " 1:00am"},  {11, 59, "11:59am"}, {12, 30, "12:30pm"},
      {13, 7, " 1:07pm"}, {23, 59, "11:59pm"},
  };
  for (const Case& c : cases) {
    date_time when;
    when.hour = static_cast<int16_t>(c.hour);
    when.minute = static_cast<int16_t>(c.minute);
    char buffer[16];
    EXPECT_STREQ(format_time(buffer, &when), c.text) << c.hour << ":" << c.minute;
  }
}

TEST(DateTime, MonthDayYear) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  // A month outside 1 to 12 is held to the nearest end: 13 gives December and 0 gives January. The
  // day is not padded.
  const Case cases[] = {
      {1988, 10, 1, "October 1, 1988"},
      {2024, 1, 31, "January 31, 2024"},
      {1990, 12, 25, "December 25, 1990"},
      {1990, 13, 2, "December 2, 1990"},
      {1990, 0, 2, "January 2, 1990"},
  };
  for (const Case& c : cases) {
    date_time when;
    when.year = static_cast<int16_t>(c.year);
    when.month = static_cast<int16_t>(c.month);
    when.day = static_cast<int16_t>(c.day);
    char buffer[32];
    EXPECT_STREQ(format_date(buffer, &when), c.text) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DateTime, ClockReadingHasNoSeconds) {
  date_time when;
  // No clock gives 99 seconds, so the 0 expected below must have been written by the call.
  when.second = 99;
  get_date_time(&when);
  EXPECT_EQ(when.second, 0);
  // The lower bound also shows that the year comes with its century, not as two digits or a count
  // from 1900.
  EXPECT_GE(when.year, 2020);
  EXPECT_GE(when.month, 1);
  EXPECT_LE(when.month, 12);
  EXPECT_LE(when.hour, 23);
}

}  // namespace
