#include "console/frame/exit_status.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "bulletin/exit_statuses.h"
#include "setup/exit_statuses.h"
#include "tests/console/exit_status_rows.h"
#include "usage_lists.h"  // the same tables as cmake/exit_statuses.cmake wraps them

namespace console {
namespace {

// Each system's statuses, its meaning under the status column, wrapped so
// that no line passes column 79: a line of exactly 79 stays whole, one more
// character takes the last word to the next line.
TEST(ExitStatusText, WrapsEachMeaningWithin79ColumnsUnderItsColumn) {
  const std::string a68(68, 'a');
  EXPECT_EQ(exit_status_text(test_rows::edge_rows, false), "Exit status:\n  0      done\n  1      " + a68 + " b\n");
  EXPECT_EQ(exit_status_text(test_rows::edge_rows, true),
            "Exit status:\n  0      done\n  2      " + a68 + "\n         bc\n");
}

// The usage's lists and those the build wraps for the manual pages and the
// ZIP's texts come from one table of widths by two wrappers: the same lines.
TEST(ExitStatusText, WrapsAsTheBuildWrapsTheSameTable) {
  struct Case {
    const char* what;
    std::span<const ExitStatus> table;
    bool windows;
    std::string_view build_lines;
  };
  const Case cases[] = {
      {"edge rows, Linux", test_rows::edge_rows, false, usage_lists::edge_rows_posix},
      {"edge rows, Windows", test_rows::edge_rows, true, usage_lists::edge_rows_windows},
      {"setup, Linux", setup::exit_statuses, false, usage_lists::setup_posix},
      {"setup, Windows", setup::exit_statuses, true, usage_lists::setup_windows},
      {"bulletin, Linux", bulletin::exit_statuses, false, usage_lists::bulletin_posix},
      {"bulletin, Windows", bulletin::exit_statuses, true, usage_lists::bulletin_windows},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exit_status_text(c.table, c.windows), "Exit status:\n" + std::string(c.build_lines) + "\n") << c.what;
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
