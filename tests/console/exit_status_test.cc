#include "console/exit_status.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// Each system's statuses, its meaning under the status column, wrapped so
// that no line passes column 79: a line of exactly 79 stays whole, one more
// character takes the last word to the next line.
TEST(ExitStatusText, WrapsEachMeaningWithin79ColumnsUnderItsColumn) {
  const std::string a68(68, 'a');
  const std::string fills_79 = a68 + " b";
  const std::string fills_80 = a68 + " bc";
  const ExitStatus statuses[] = {
      {"0", "0", "done"},
      {"1", "", fills_79.c_str()},
      {"", "2", fills_80.c_str()},
  };
  EXPECT_EQ(exit_status_text(statuses, false), "Exit status:\n  0      done\n  1      " + fills_79 + "\n");
  EXPECT_EQ(exit_status_text(statuses, true), "Exit status:\n  0      done\n  2      " + a68 + "\n         bc\n");
}

// A cause marked for one system is that system's alone: its text there
// without the mark, nothing of it on the other.
TEST(ExitStatusText, ACauseMarkedForOneSystemShowsOnThatSystemOnly) {
  const char* meaning = "denied: read-only<posix:, another account's><windows: or held>, old file kept";
  EXPECT_EQ(meaning_on(meaning, false), "denied: read-only, another account's, old file kept");
  EXPECT_EQ(meaning_on(meaning, true), "denied: read-only or held, old file kept");
  EXPECT_EQ(meaning_on("no marks", true), "no marks");
  const ExitStatus statuses[] = {{"13", "5", meaning}};
  EXPECT_EQ(exit_status_text(statuses, true), "Exit status:\n  5      denied: read-only or held, old file kept\n");
}

}  // namespace
}  // namespace console
