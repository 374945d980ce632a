// Output to a file, a pipe or a terminal without full screens is plain text
// with no rows to move between: what ends the line being written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "tests/support/fake_terminal.h"

namespace console {
namespace {

TEST(PlainOutput, AClearOrAMoveToAnotherRowEndsTheOpenLine) {
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string output;
  };
  const Case cases[] = {
      {"a clear", [] { write_text("Reading"); clear_screen(); write_line("Creating"); }, "Reading\nCreating\n"},
      {"a clear with no open line", [] { write_line("Reading"); clear_screen(); write_line("Creating"); },
       "Reading\nCreating\n"},
      {"a move to another row", [] { write_text("a"); goto_xy(1, 5); write_line("b"); }, "a\nb\n"},
      {"a move on the same row", [] { write_text("a"); goto_xy(10, 1); write_line("b"); }, "ab\n"},
      {"the run's end", [] { write_text("open"); }, "open\n"},
      {"an empty text opens no line", [] { write_line("a"); write_text(""); goto_xy(1, 5); write_line("b"); }, "a\nb\n"},
  };
  for (const Case& c : cases) {
    fake_terminal::set({.keys = ""});
    EXPECT_EQ(run(c.body), 0) << c.what;
    EXPECT_EQ(fake_terminal::output(), c.output) << c.what;
  }
}

}  // namespace
}  // namespace console
