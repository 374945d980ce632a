// setup in a pseudo-terminal, its save made to fail by the fault shim as a
// full disk does (ENOSPC at the first write of the new file): the question
// on row 25 in the run-time error's colour, the screens before it as ever,
// and each answer: R saves again (the disk has room by then), another key
// ends the run as a full disk always has, the break key as everywhere.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "reliability_support.h"
#include "save_faults.h"
#include "terminal_support.h"
#include "tests/support/accounts.h"

namespace reliability {
namespace {

using pty_test::Millis;
using pty_test::Session;

const std::string question = "The disk is full. R: try again, any other key: leave without saving";

TEST(SaveAgain, AFullDiskAsksOnRow25AndEachAnswerDoesWhatItSays) {
  struct Case {
    const char* answer;
    int status;
    bool saved;
    const char* error;  // standard error
  };
  const Case cases[] = {
      {"R", 0, true, ""},
      {"r", 0, true, ""},
      {"q", 101, false, "setup: CONFIG10.VZ: the disk is full: nothing saved\n"},
      {"\r", 101, false, "setup: CONFIG10.VZ: the disk is full: nothing saved\n"},
      {"\x03", 255, false, ""},
  };
  const SaveCase& c = setup_files();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status == 0 ? k.answer : k.answer[0] == '\x03' ? "Ctrl-C" : k.answer[0] == '\r' ? "Enter" : "q");
    Folder folder, aside;
    prepare(c, folder);
    pty_test::Options o = setup_options(folder, shim_env("match=.CONFIG10.VZ.;op=write;nth=1;errno=" +
                                                         std::to_string(ENOSPC)));
    o.error_path = aside.file("error");
    Session s(o);
    ASSERT_TRUE(s.wait_for_text("Configuration Set-Up for Version 1.0", Millis(10000)) && wait_idle(s) &&
                s.send("x") && s.wait_for_text("Skarnvel Configuration", Millis(10000)) && wait_idle(s))
        << s.screen_dump();
    std::string menu[25];
    for (int y = 1; y <= 24; ++y) menu[y] = s.row_text(y);
    ASSERT_TRUE(s.send("0") && s.wait_for_row(25, question, Millis(10000)) && wait_idle(s)) << s.screen_dump();
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(s.row_text(y), menu[y]) << "row " << y;
    for (int x = 1; x <= static_cast<int>(question.size()); ++x) EXPECT_EQ(s.fg(x, 25), 15) << "column " << x;
    ASSERT_TRUE(s.send(k.answer));
    const std::optional<pty_test::ExitStatus> end = s.wait_exit(Millis(10000));
    ASSERT_TRUE(end && !end->signalled) << s.screen_dump();
    EXPECT_EQ(end->code, k.status) << s.screen_dump();
    EXPECT_EQ(read_file(aside.file("error")).value_or(""), k.error);
    EXPECT_EQ(k.saved ? check_saved(c, folder) : check_untouched(c, folder), "");
    if (k.status == 101) {
      // As without the question: the report under the menu, row 25 blank.
      EXPECT_EQ(s.row_text(11), "Runtime error 101 at 0000:0000.") << s.screen_dump();
      EXPECT_EQ(s.row_text(25), "") << s.screen_dump();
    }
    if (k.status == 0) {
      EXPECT_EQ(s.row_text(11), std::string(23, ' ') + "Configuration Set-Up Complete");
    }
  }
}

// Between the two tries a member of the folder's group puts a file of her
// own at the name: R then saves nothing into it, and her file stays.
TEST(SaveAgain, AFileAnotherAccountPutAtTheNameWhileAskingIsNotSavedInto) {
  using test_support::mallory;
  if (geteuid() != 0) GTEST_SKIP() << "mallory's step needs root (to act as the account 65534)";
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const SaveCase& c = setup_files();
  Folder folder, aside;
  prepare(c, folder);
  ASSERT_EQ(chown(folder.path.c_str(), 0, mallory.gid), 0);
  ASSERT_EQ(chmod(folder.path.c_str(), 0775), 0);
  pty_test::Options o = setup_options(folder, shim_env("match=.CONFIG10.VZ.;op=write;nth=1;errno=" +
                                                       std::to_string(ENOSPC)));
  o.error_path = aside.file("error");
  Session s(o);
  ASSERT_TRUE(s.wait_for_text("Configuration Set-Up for Version 1.0", Millis(10000)) && wait_idle(s) &&
              s.send("x") && s.wait_for_text("Skarnvel Configuration", Millis(10000)) && wait_idle(s) &&
              s.send("0") && s.wait_for_row(25, question, Millis(10000)) && wait_idle(s))
      << s.screen_dump();
  const std::string config = folder.file("CONFIG10.VZ");
  const std::string hers = c.old_content;
  ASSERT_EQ(test_support::run_as(mallory, [&] {
              if (std::rename(config.c_str(), (config + ".old").c_str()) != 0) return errno;
              write_file(config, hers);
              return 0;
            }),
            0);
  ASSERT_TRUE(s.send("R"));
  const passwd* entry = getpwuid(mallory.uid);  // as the account files name her
  const std::string her_name = entry != nullptr ? entry->pw_name : std::to_string(mallory.uid);
  const std::optional<pty_test::ExitStatus> end = s.wait_exit(Millis(10000));
  ASSERT_TRUE(end && !end->signalled) << s.screen_dump();
  EXPECT_EQ(end->code, 13) << s.screen_dump();
  EXPECT_EQ(read_file(aside.file("error")).value_or(""),
            "setup: CONFIG10.VZ belongs to " + her_name +
                ", who is not this account, root or the folder's owner, in a folder others may write: not used: "
                "nothing saved (remove it, or chown it to the sysop's account)\n");
  struct stat st{};
  ASSERT_EQ(stat(config.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, mallory.uid);
  EXPECT_EQ(read_file(config).value_or(""), hers);
}

}  // namespace
}  // namespace reliability
