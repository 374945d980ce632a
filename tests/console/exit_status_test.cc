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

}  // namespace
}  // namespace console
