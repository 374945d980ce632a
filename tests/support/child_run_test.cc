// Self-test of the child runner, with /bin/sh standing in for the programs.
#include "tests/support/child_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/test_files.h"

namespace {

using test_support::ChildOptions;
using test_support::run_child;

// sh -c takes the first word after the script as $0 and the rest as $@. printf repeats its format
// for each argument, so even an empty one leaves a bar.
const char* const script = R"sh(printf out; printf err >&2; printf '%s|' "$0" "$@")sh";

TEST(ChildRun, ArgumentsReachTheProgramInOrder) {
  test_support::TempFolder folder;
  const auto run = run_child("/bin/sh", folder.path, {.args = {"-c", script, "zero", "a b", ""}, .timeout = std::chrono::seconds(10)});
  ASSERT_TRUE(run.exited) << test_support::describe(run);
  EXPECT_EQ(run.status, 0);
  // The second of the last two bars is the empty argument. Both streams share one pipe, so err
  // follows out in the order written.
  EXPECT_EQ(run.output, "outerrzero|a b||");
  EXPECT_EQ(run.error, "");
}

TEST(ChildRun, StandardErrorApart) {
  test_support::TempFolder folder;
  const auto run = run_child("/bin/sh", folder.path,
                             {.args = {"-c", script, "zero"}, .timeout = std::chrono::seconds(10), .error_apart = true});
  ASSERT_TRUE(run.exited) << test_support::describe(run);
  EXPECT_EQ(run.output, "outzero|");
  EXPECT_EQ(run.error, "err");
}

// A file bound over another is what the child reads there, and only the
// child: this process still reads the file itself.
TEST(ChildRun, MountsAreTheChildsAlone) {
  if (!test_support::own_mounts_possible()) GTEST_SKIP() << test_support::own_mounts_needed;
  test_support::TempFolder folder;
  test_support::write_file(folder.file("real"), "real");
  test_support::write_file(folder.file("bound"), "bound");
  const auto run = run_child("/bin/sh", folder.path,
                             {.args = {"-c", "cat real"}, .timeout = std::chrono::seconds(10),
                              .mounts = {{folder.file("bound"), folder.file("real")}}});
  ASSERT_TRUE(run.exited) << test_support::describe(run);
  EXPECT_EQ(run.output, "bound");
  EXPECT_EQ(test_support::read_file(folder.file("real")), "real");
}

}  // namespace
