/*
 * Feeds scripted keys to the console's line, key and number readers and checks the value returned,
 * the rows shown and the status run gives back. The keys are loaded into the fake terminal before
 * run executes the body, so results leave the body through captured variables and the screen is
 * examined afterwards. A script that runs out ends the body with break_key instead of leaving it
 * waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "game_files/error_numbers.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/screen_match.h"

namespace console {
namespace {

using game_files::error::break_key;
using game_files::error::invalid_number;

// Runs body on a console whose input is the keys (then its end), output
// plain; gives the exit status.
int run_with_keys(const std::string& keys, const std::function<void()>& body) {
  fake_terminal::set({.keys = keys});
  return run(body);
}

std::string row(int y) { return render_check::trimmed_row(screen(), y); }

struct LineCase {
  const char* what;
  std::string keys;
  // Limits the text returned, not the echo: with 10, twelve typed characters return ten but show
  // twelve stars.
  int max;
  bool masked;
  std::string result;
  std::string echo;
};

TEST(ReadLine, EditingKeysAndTheFieldMaximum) {
  // The case with \0 passes its length, 5, because a plain literal would end at the NUL; the
  // reader then drops both the 0 and the H after it. "\x1a" stands apart from "b" because b would
  // be taken as another hex digit.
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
      {"a maximum below 0 keeps nothing", "abc\r", -1, false, "", "abc"},
  };
  for (const LineCase& c : cases) {
    std::string line;
    EXPECT_EQ(run_with_keys(c.keys, [&] { line = read_line(c.max, c.masked); }), 0) << c.what;
    EXPECT_EQ(line, c.result) << c.what;
    EXPECT_EQ(row(1), c.echo) << c.what;
    // Enter moves to the start of the next row even when the line is empty.
    EXPECT_EQ(screen().cursor_y, 2) << c.what;
    EXPECT_EQ(screen().cursor_x, 1) << c.what;
  }
}

TEST(ReadLine, At126CharactersTheLineIsFullAndTheRestNeverReachesTheNextPrompt) {
  std::string keys(100000, 'x');
  keys[0] = 'A';
  keys += "\rnext\r";
  std::string first, second;
  int rows_after_first = 0;
  run_with_keys(keys, [&] {
    first = read_line(40, false);
    // Taken inside the body, before the second read_line moves the cursor on.
    rows_after_first = screen().cursor_y;
    second = read_line(40, false);
  });
  EXPECT_EQ(first, "A" + std::string(39, 'x'));
  EXPECT_EQ(rows_after_first, 3);  // 126 echoed characters take two rows
  // Of the 126 echoed characters 80 fill row 1, which leaves 46 here.
  EXPECT_EQ(row(2), std::string(46, 'x'));
  EXPECT_EQ(second, "next");
}

TEST(ReadLine, EndOfInputEndsAsTheBreakKey) {
  EXPECT_EQ(run_with_keys("abc", [] { read_line(10, false); }), break_key);
  EXPECT_EQ(row(1), "abc^C");
}

TEST(ReadKey, CtrlCIsTheBreakKey) {
  unsigned char first = 0;
  EXPECT_EQ(run_with_keys("x\x03y", [&] {
              first = read_key();
              read_key();
            }),
            break_key);
  EXPECT_EQ(first, 'x');
  // The "x" read before it is missing from the row because read_key echoes nothing.
  EXPECT_EQ(row(1), "^C");
  EXPECT_EQ(screen().cursor_y, 2);
}

TEST(ReadKey, AKeyWithoutACharacterGivesZeroThenItsCode) {
  std::string keys;
  // The final "0" is an ordinary key, showing that only the H belongs to the zero before it.
  run_with_keys(std::string("\0H0", 3), [&] {
    for (int i = 0; i < 3; ++i) keys += static_cast<char>(read_key());
  });
  EXPECT_EQ(keys, std::string("\0" "H0", 3));
}

struct NumberCase {
  const char* what;
  std::string keys;
  std::int16_t value;
  // Shows that read_number used up its whole line, Enter included.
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
    std::int16_t value = 0;
    std::string next;
    run_with_keys(c.keys, [&] {
      value = read_number();
      next = read_line(40, false);
    });
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(next, c.next_line) << c.what;
  }
}

TEST(ReadNumber, AWordThatIsNoWholeNumberIsError106) {
  // 2147483648 is one above the largest signed 32-bit value, so it fails, whereas 32768 is
  // accepted and wraps to -32768.
  for (const char* keys : {"4a\r", "45min\r", "$\r", "2147483648\r", "- 5\r"}) {
    EXPECT_EQ(run_with_keys(keys, [] { read_number(); }), invalid_number) << keys;
    EXPECT_EQ(row(2), "Runtime error 106 at 0000:0000.") << keys;
  }
}

TEST(Output, WriteNumberWritesTheSmallestLong) {
  // Written as a subtraction because 2147483648 alone does not fit a 32-bit long.
  EXPECT_EQ(run_with_keys("", [] { write_number(-2147483647L - 1); }), 0);
  EXPECT_EQ(row(1), "-2147483648");
}

}  // namespace
}  // namespace console
