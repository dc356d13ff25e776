// Keys as DOS gives them, the keyboard poll, line input and the code page
// 437 output filter, driven through scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The scripted input and the forced encoding are set through free functions and belong to no test
// object, so a later test could inherit them. The reset sits in `TearDown` because that runs even
// when an assertion has ended the test early.
class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    reset_console();
  }
};

// Every key the console gives for a scripted input, until the input ends.
std::vector<int> keys_of(const std::string& input) {
  // The first argument holds keys already typed; the second holds input that a read fetches when
  // it needs it.
  console_script_input("", input);
  std::vector<int> keys;
  // The bound of 32 stops the loop if the console were to go on giving keys without reporting the
  // end.
  for (int i = 0; i < 32; ++i) {
    int key = console_read_key();
    // Escape alone is ambiguous, being both a real key and the answer at the end of input, so the
    // end flag decides. An input whose last key is a lone Escape therefore loses it here, and has
    // its own test with direct reads.
    if (key == KEY_ESCAPE && console_input_ended()) break;
    keys.push_back(key);
  }
  return keys;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char one[4];
  // Reading through `unsigned char` keeps bytes from 0x80 up positive; a negative `char` would
  // print as FFFFFF.. and be cut to fit `one`.
  for (unsigned char c : bytes) {
    std::snprintf(one, sizeof one, "%02X ", c);
    out += one;
  }
  return out;
}

TEST_F(ConsoleTest, BytesBecomeDosKeys) {
  struct Case {
    std::string input;
    std::vector<int> keys;
  };
  // An extended key counts as two entries, the marker and then the scan code. "\r\n" is one Enter
  // but "\r\r" is two, and an unrecognised sequence is swallowed whole as SCAN_UNKNOWN. The
  // explicit length 2 is needed because a plain literal would end at its leading NUL.
  const Case cases[] = {
      {"a", {'a'}},
      {"\x7f", {KEY_BACKSPACE}},
      {"\b", {KEY_BACKSPACE}},
      {"\r", {KEY_ENTER}},
      {"\n", {KEY_ENTER}},
      {"\r\n", {KEY_ENTER}},
      {"\r\r", {KEY_ENTER, KEY_ENTER}},
      {"\x18", {KEY_CTRL_X}},
      {"\x1b[A", {KEY_EXTENDED, SCAN_UP}},
      {"\x1b[B", {KEY_EXTENDED, SCAN_DOWN}},
      {"\x1bOD", {KEY_EXTENDED, SCAN_LEFT}},
      {"\x1b[3~", {KEY_EXTENDED, SCAN_DELETE}},
      {"\x1bOP", {KEY_EXTENDED, SCAN_F1}},
      {"\x1b[15~", {KEY_EXTENDED, SCAN_F1 + 4}},
      {"\x1b[24~", {KEY_EXTENDED, SCAN_F12}},
      {"\x1b[99~", {KEY_EXTENDED, SCAN_UNKNOWN}},
      {"\x1bx", {KEY_ESCAPE, 'x'}},
      {std::string("\0H", 2), {KEY_EXTENDED, SCAN_UP}},
      {"\x1b[Aq", {KEY_EXTENDED, SCAN_UP, 'q'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys_of(c.input), c.keys) << "input " << hex(c.input);
  }
}

TEST_F(ConsoleTest, TypedUtf8ArrivesAsCodePage437) {
  console_force_utf8(1);
  EXPECT_EQ(keys_of("\xC3\xA9"), std::vector<int>{0x82});      // é
  EXPECT_EQ(keys_of("\xE2\x94\x80"), std::vector<int>{0xC4});  // ─
  EXPECT_EQ(keys_of("\xE2\x82\xAC"), std::vector<int>{'?'});   // € is not in the code page
  console_force_utf8(0);
  // Without UTF-8 the same two bytes are two separate keys, passed on unconverted.
  EXPECT_EQ(keys_of("\xC3\xA9"), (std::vector<int>{0xC3, 0xA9}));
}

TEST_F(ConsoleTest, EndOfInputGivesEscapeForEver) {
  console_script_input("", "k");
  EXPECT_EQ(console_read_key(), 'k');
  // Having read the last key is not yet the end; the flag rises once a read finds nothing left.
  EXPECT_EQ(console_input_ended(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console_read_key(), KEY_ESCAPE);
  EXPECT_EQ(console_input_ended(), 1);
}

TEST_F(ConsoleTest, LoneEscapeAtTheEndIsStillDelivered) {
  console_script_input("", "\x1b");
  EXPECT_EQ(console_read_key(), KEY_ESCAPE);
  // Unlike after 'k' above, the flag is up after a single read here, so callers must take the
  // Escape before they look at the flag.
  EXPECT_EQ(console_input_ended(), 1);
}

TEST_F(ConsoleTest, PollSeesTypedAheadKeysAndConsumesNothing) {
  console_script_input("ab", "c");
  EXPECT_EQ(key_waiting(), 1);
  // Asking twice shows that the poll leaves the key in place.
  EXPECT_EQ(key_waiting(), 1);
  EXPECT_EQ(console_read_key(), 'a');
  EXPECT_EQ(console_read_key(), 'b');
  // Keys typed later are not waiting yet: a pipe's input answers prompts.
  EXPECT_EQ(key_waiting(), 0);
  EXPECT_EQ(console_read_key(), 'c');
  EXPECT_EQ(key_waiting(), 0);
}

TEST_F(ConsoleTest, SecondByteOfAnExtendedKeyIsWaiting) {
  console_script_input("", "\x1b[A");
  EXPECT_EQ(console_read_key(), KEY_EXTENDED);
  // The sequence came from the later input, which a poll does not count, yet its scan code is
  // waiting once the first half has been read.
  EXPECT_EQ(key_waiting(), 1);
  EXPECT_EQ(console_read_key(), SCAN_UP);
  EXPECT_EQ(key_waiting(), 0);
}

// The throttled poll of the redraw never holds back a key that is already
// here, even right after it found none.
TEST_F(ConsoleTest, ThrottledPollSeesWaitingKeysAtOnce) {
  console_script_input("", "\x1b[A");
  EXPECT_EQ(key_waiting_throttled(), 0);
  EXPECT_EQ(console_read_key(), KEY_EXTENDED);
  EXPECT_EQ(key_waiting_throttled(), 1);
  EXPECT_EQ(console_read_key(), SCAN_UP);
  EXPECT_EQ(key_waiting_throttled(), 0);
  // The new script follows directly on a poll that found nothing, so a throttle that merely
  // repeated its last answer would fail the next check.
  console_script_input("x", "");
  EXPECT_EQ(key_waiting_throttled(), 1);
}

TEST_F(ConsoleTest, LineInputEditsAndEchoes) {
  struct Case {
    std::string input;
    std::size_t size;
    int result;
    std::string line;
    std::string echo;
  };
  // `size` includes the terminating NUL, so 4 keeps "abc" and drops "def" without echo. Erasing a
  // character echoes "\b \b": three backspaces after "ab" erase twice, and Escape clears "abc"
  // with three. The result is 0 when input ends before Enter. The literal is split before "c"
  // because "\x7fc" would be read as one hex escape.
  const Case cases[] = {
      {"site.dwg\r", 100, 1, "site.dwg", "site.dwg\n"},
      {"ab\bc\r", 100, 1, "ac", "ab\b \bc\n"},
      {"ab\x7f\x7f\x7f" "c\r", 100, 1, "c", "ab\b \b\b \bc\n"},
      {"abc\x1bxy\r", 100, 1, "xy", "abc\b \b\b \b\b \bxy\n"},
      {"a\x1b[Db\r", 100, 1, "ab", "ab\n"},
      {"abcdef\r", 4, 1, "abc", "abc\n"},
      {"\r", 10, 1, "", "\n"},
      {"half", 10, 0, "half", "half"},
      {"", 10, 0, "", ""},
  };
  for (const Case& c : cases) {
    console_script_input("", c.input);
    // The filler proves that even an empty line gets its terminator.
    char line[128] = "garbage";
    ::testing::internal::CaptureStdout();
    int result = console_read_line(line, c.size);
    // The capture ends before the checks, since failure messages go to standard output as well.
    std::string echo = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result) << "input " << hex(c.input);
    EXPECT_EQ(std::string(line), c.line) << "input " << hex(c.input);
    EXPECT_EQ(hex(echo), hex(c.echo)) << "input " << hex(c.input);
  }
}

TEST_F(ConsoleTest, CodePage437IsWrittenAsUtf8OrRaw) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},           {0x80, "\u00C7"}, {0x82, "\u00E9"}, {0x9E, "\u20A7"},
      {0xB3, "\u2502"},     {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xD9, "\u2518"},
      {0xE1, "\u00DF"},     {0xE6, "\u00B5"}, {0xEA, "\u03A9"}, {0xF1, "\u00B1"},
      {0xF8, "\u00B0"},     {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    // `int{}` makes the message show a number; a `uint8_t` would print as a character.
    EXPECT_STREQ(cp437_to_utf8(c.byte), c.utf8) << "byte " << int{c.byte};
  }
  // The newline, the escape sequence and the bell must come through unchanged in both modes,
  // although code page 437 also has glyphs for those codes.
  const char box[] = "\xDA\xC4\xBF\n\x1b[H\a";
  console_force_utf8(1);
  ::testing::internal::CaptureStdout();
  console_write(box);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\u250C\u2500\u2510\n\x1b[H\a");
  console_force_utf8(0);
  ::testing::internal::CaptureStdout();
  console_write(box);
  EXPECT_EQ(hex(::testing::internal::GetCapturedStdout()), hex(box));
}

TEST_F(ConsoleTest, ScreenControlIsSilentOffTheTerminal) {
  if (console_output_is_terminal()) GTEST_SKIP() << "standard output is a terminal";
  ::testing::internal::CaptureStdout();
  console_clear();
  console_move_cursor(24, 0);
  console_bell();
  // Clearing and moving the cursor write nothing here, while the bell is still sent.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a");
}

}  // namespace
