#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/console.h"

namespace console {
namespace {

// Starts the console with the keys as its input (a pipe that then ends) and
// plain output thrown away.
void start_with_keys(const std::string& keys) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETPIPE_SZ, 1 << 20) >= 0, true);
  ASSERT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(fds[1]);
  int out = open("/dev/null", O_WRONLY);
  start(fds[0], out);
  clear_screen();
}

int ending_status(void (*body)()) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

std::string row(int y) {
  char buffer[screen_columns + 1];
  std::string text(row_text(screen(), y, buffer));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct LineCase {
  const char* what;
  std::string keys;
  int max;
  bool masked;
  std::string result;
  std::string echo;
};

TEST(ReadLine, EditingKeysAndTheFieldMaximum) {
  const LineCase cases[] = {
      {"plain", "C:\\GAME\r", 40, false, "C:\\GAME", "C:\\GAME"},
      {"Enter alone", "\r", 40, false, "", ""},
      {"LF ends the line too", "abc\n", 40, false, "abc", "abc"},
      {"masked echo, text kept", "Secret7\r", 10, true, "Secret7", "*******"},
      {"cut to the maximum", "abcdefghijKL\r", 10, true, "abcdefghij", "************"},
      {"Backspace", "abx\by\r", 40, false, "aby", "aby"},
      {"DEL as Backspace", "abx\x7fy\r", 40, false, "aby", "aby"},
      {"Backspace on an empty line", "\b\ba\r", 40, false, "a", "a"},
      {"Esc clears the line", "junk\x1bok\r", 40, false, "ok", "ok"},
      {"control characters never enter", "a\x01\t\x1a" "b\r", 40, false, "ab", "ab"},
      {"a key without a character is passed over", std::string("a\0Hb\r", 5), 40, false, "ab", "ab"},
      {"8-bit characters are kept", "\x82t\xe9\r", 40, false, "\x82t\xe9", "\x82t\xe9"},
  };
  for (const LineCase& c : cases) {
    start_with_keys(c.keys);
    EXPECT_EQ(read_line(c.max, c.masked), c.result) << c.what;
    EXPECT_EQ(row(1), c.echo) << c.what;
    EXPECT_EQ(screen().cursor_y, 2) << c.what;
    EXPECT_EQ(screen().cursor_x, 1) << c.what;
  }
}

TEST(ReadLine, At126CharactersTheLineIsFullAndTheRestNeverReachesTheNextPrompt) {
  std::string keys(100000, 'x');
  keys[0] = 'A';
  keys += "\rnext\r";
  start_with_keys(keys);
  std::string first = read_line(40, false);
  EXPECT_EQ(first, "A" + std::string(39, 'x'));
  EXPECT_EQ(screen().cursor_y, 3);  // 126 echoed characters take two rows
  EXPECT_EQ(row(2), std::string(46, 'x'));
  EXPECT_EQ(read_line(40, false), "next");
}

TEST(ReadLine, EndOfInputEndsAsTheBreakKey) {
  start_with_keys("abc");
  EXPECT_EQ(ending_status([] { read_line(10, false); }), 255);
  EXPECT_EQ(row(1), "abc^C");
}

TEST(ReadKey, CtrlCIsTheBreakKey) {
  start_with_keys("x\x03y");
  EXPECT_EQ(read_key(), 'x');
  EXPECT_EQ(ending_status([] { read_key(); }), 255);
  EXPECT_EQ(row(1), "^C");
  EXPECT_EQ(screen().cursor_y, 2);
}

TEST(ReadKey, AKeyWithoutACharacterGivesZeroThenItsCode) {
  start_with_keys(std::string("\0H0", 3));
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), 72);
  EXPECT_EQ(read_key(), '0');
}

struct NumberCase {
  const char* what;
  std::string keys;
  std::int16_t value;
  std::string next_line;  // what a following read_line gets
};

TEST(ReadNumber, WordsBlanksAndEmptyLines) {
  const NumberCase cases[] = {
      {"plain", "45\rnext\r", 45, "next"},
      {"minus", "-5\rnext\r", -5, "next"},
      {"plus", "+45\r\r", 45, ""},
      {"hexadecimal", "$2D\rnext\r", 45, "next"},
      {"rest of the line dropped", "45 minutes\rnext\r", 45, "next"},
      {"empty and blank lines skipped", "\r   \r  45\rnext\r", 45, "next"},
      {"low 16 bits", "32768\rnext\r", -32768, "next"},
      {"Backspace while typing", "46\b5\rnext\r", 45, "next"},
  };
  for (const NumberCase& c : cases) {
    start_with_keys(c.keys);
    EXPECT_EQ(read_number(), c.value) << c.what;
    EXPECT_EQ(read_line(40, false), c.next_line) << c.what;
  }
}

TEST(ReadNumber, AWordThatIsNoWholeNumberIsError106) {
  for (const char* keys : {"4a\r", "45min\r", "$\r", "2147483648\r", "- 5\r"}) {
    start_with_keys(keys);
    EXPECT_EQ(ending_status([] { read_number(); }), 106) << keys;
    EXPECT_EQ(row(2), "Runtime error 106 at 0000:0000.") << keys;
  }
}

TEST(Output, WriteNumberAndThePendingFailure) {
  start_with_keys("");
  write_number(-2147483647L - 1);
  EXPECT_EQ(row(1), "-2147483648");
  set_pending_error(106);
  goto_xy(29, 9);  // moving the cursor is no checked step
  EXPECT_EQ(ending_status([] { write_line("Vornaheim: Skarnvel"); }), 106);
  EXPECT_EQ(row(9), std::string(28, ' ') + "Runtime error 106 at 0000:0000.");
}

}  // namespace
}  // namespace console
