// Failed file and output steps: whatever fails while setup saves
// CONFIG10.VZ or bulletin writes VZBG10.TXT (or, with --ansi and --html,
// VZBG10.ASC, VZBG10.ANS or VZBG10.HTM after it), the old file stays whole, no temporary file is left, and the
// exit status is the number the run-time error report shows. A read of the
// player file that comes short changes nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <atomic>
#include <map>
#include <thread>
#include <sstream>

#include "reliability_support.h"
#include "save_faults.h"
#include "tests/support/player_records.h"

namespace reliability {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How often each step was called on the matching files, from the shim's log.
std::map<std::string, int> counted_calls(const std::string& log) {
  std::map<std::string, int> counts;
  for (const std::string& line : lines_of(log)) {
    std::istringstream words(line);
    std::string op;
    int n = 0;
    if (words >> op >> n && op != "inject" && op != "read") counts[op] = std::max(counts[op], n);
  }
  return counts;
}

// The status a failed step must end with: 101 when the disk took less than
// was written, otherwise the error number itself.
struct Fault {
  int error;  // 0: a short write
  int status;
};

const std::map<std::string, std::vector<Fault>> file_faults = {
    {"write", {{EIO, EIO}, {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, EFBIG}, {0, 101}}},
    {"fsync", {{EIO, EIO}, {ENOSPC, 101}, {EDQUOT, 101}, {EINVAL, EINVAL}}},
    {"close", {{EIO, EIO}, {ENOSPC, 101}, {EDQUOT, 101}}},
    {"rename", {{EACCES, EACCES}, {EXDEV, EXDEV}, {EIO, EIO}, {EROFS, EROFS}}},
};

// The program, by name: "setup" or "bulletin".
SaveCase save_case(const std::string& program) { return program == "setup" ? setup_case() : bulletin_case(); }

class SaveFaults : public ::testing::TestWithParam<std::string> {};

// Every write, sync, close and rename of the case's temporary file fails in
// turn, with each error of the table.
void every_step_fails_in_turn(const SaveCase& c) {
  std::map<std::string, int> counts;
  {
    Folder folder;
    prepare(c, folder);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(c.program, folder.path,
                                {.args = c.args, .input = c.input, .env = shim_env("match=" + c.temp_match + ";log=" + log)});
    ASSERT_TRUE(run.exited && run.status == 0) << describe(run) << "\n" << run.output;
    EXPECT_EQ(check_saved(c, folder), "");
    counts = counted_calls(read_file(log).value_or(""));
    std::remove(log.c_str());
  }
  // The shim must have seen every kind of step, or the test would prove nothing.
  for (const auto& [op, faults] : file_faults) ASSERT_GE(counts[op], 1) << c.name << " made no " << op << " call on its temporary file";

  long long injected = 0, survived = 0;
  for (const auto& [op, faults] : file_faults)
    for (int nth = 1; nth <= counts[op]; ++nth)
      for (const Fault& fault : faults) {
        Folder folder;
        prepare(c, folder);
        const std::string log = folder.path + ".log";
        const std::string settings = "match=" + c.temp_match + ";op=" + op + ";nth=" + std::to_string(nth) +
                                     ";errno=" + std::to_string(fault.error) + ";log=" + log;
        ChildResult run = run_child(c.program, folder.path, {.args = c.args, .input = c.input, .env = shim_env(settings)});
        const std::string log_text = read_file(log).value_or("");
        std::remove(log.c_str());
        const std::string where = c.name + " " + op + " call " + std::to_string(nth) + " failing with " +
                                  (fault.error == 0 ? std::string("a short write") : strerrorname_np(fault.error));
        const bool delivered = log_text.find("inject " + op + " " + std::to_string(nth) + " ") != std::string::npos;
        ASSERT_TRUE(delivered) << where << ": the fault was not injected\n" << log_text;
        ++injected;
        const std::optional<int> reported = reported_error(run.output);
        const std::string files = check_untouched(c, folder);
        const bool ok = run.exited && reported && run.status == *reported && run.status == fault.status && files.empty();
        EXPECT_TRUE(run.exited) << where << ": " << describe(run);
        EXPECT_TRUE(reported.has_value()) << where << ": no run-time error report in:\n" << run.output;
        if (reported) {
          EXPECT_EQ(run.status, *reported) << where << ": the status differs from the report";
        }
        EXPECT_EQ(run.status, fault.status) << where << ": " << run.output;
        EXPECT_EQ(files, "") << where;
        if (ok) ++survived;
      }
  figure("faults_injected.file_steps", injected);
  figure("faults_survived.file_steps", survived);
}

TEST_P(SaveFaults, EveryStepOnTheTemporaryFileFailsInTurn) { every_step_fails_in_turn(save_case(GetParam())); }

// With --ansi and --html, each failed step of VZBG10.ASC, VZBG10.ANS or
// VZBG10.HTM comes after the files before it are in place: those are the new
// ones, it is the old one and the files after it are not written.
class OtherFormFaults : public ::testing::TestWithParam<int> {};

TEST_P(OtherFormFaults, EveryStepOnItsTemporaryFileFailsInTurn) {
  every_step_fails_in_turn(*other_forms().at(static_cast<std::size_t>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Forms, OtherFormFaults, ::testing::Values(0, 1, 2), [](const auto& info) {
  return std::string(info.param == 0 ? "PlainCopy" : info.param == 1 ? "ColourBulletin" : "WebPage");
});

// A file-size limit below each file's size: the first file bigger than the
// limit fails with the disk full (or, at 0, too large: each file is one
// write), those before it are
// the new ones and it and those after it the old ones.
TEST(OtherFormFaults, AFileSizeLimitBelowEachFile) {
  const SaveCase& c = web_page_files();
  std::vector<SaveCase::Earlier> files = c.written_first;
  files.push_back({c.replaced, c.old_content, c.new_content});
  std::vector<std::size_t> limits = {0};
  for (const SaveCase::Earlier& f : files) {
    limits.push_back(f.new_content.size() - 1);
    limits.push_back(f.new_content.size());
  }
  std::vector<std::string> names = {"USERFILE.VZ"};
  for (const SaveCase::Earlier& f : files) names.push_back(f.name);
  for (const std::size_t limit : limits) {
    const std::string where = "a limit of " + std::to_string(limit) + " bytes";
    std::size_t failing = 0;
    while (failing < files.size() && files[failing].new_content.size() <= limit) ++failing;
    const int status = failing == files.size() ? 0 : limit == 0 ? EFBIG : 101;
    Folder folder;
    prepare(c, folder);
    const ChildResult run =
        run_child(c.program, folder.path, {.args = c.args, .file_size_limit = static_cast<long>(limit)});
    EXPECT_TRUE(run.exited) << where << ": " << describe(run);
    EXPECT_EQ(run.status, status) << where << ":\n" << run.output;
    if (status != 0) {
      EXPECT_EQ(reported_error(run.output), std::optional<int>(status)) << where << ":\n" << run.output;
    }
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(read_file(folder.file(files[i].name)), i < failing ? files[i].new_content : files[i].old_content)
          << where << ": " << files[i].name;
    EXPECT_EQ(unexpected_entries(folder.path, names), "") << where;
  }
}

// The file-size limit at every byte count from 0 to the size of the new
// file: a save cut anywhere leaves the old file, and a limit that fits the
// whole file lets the save through.
TEST_P(SaveFaults, AFileSizeLimitAtEveryByteOfTheNewFile) {
  const SaveCase c = save_case(GetParam());
  // One run per limit, several at a time; the checks follow in order.
  struct Outcome {
    ChildResult run;
    std::string old_files, new_files;
  };
  const std::size_t runs = c.new_content.size() + 2;
  std::vector<Outcome> outcomes(runs);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::max(2u, std::thread::hardware_concurrency()); ++w)
    workers.emplace_back([&] {
      for (std::size_t limit = next++; limit < runs; limit = next++) {
        Folder folder;
        prepare(c, folder);
        Outcome& o = outcomes[limit];
        o.run = run_child(c.program, folder.path, {.input = c.input, .file_size_limit = static_cast<long>(limit)});
        o.old_files = check_untouched(c, folder);
        o.new_files = check_saved(c, folder);
      }
    });
  for (std::thread& t : workers) t.join();

  long long injected = 0, survived = 0;
  for (std::size_t limit = 0; limit < runs; ++limit) {
    const ChildResult& run = outcomes[limit].run;
    const std::string where = c.name + " with a limit of " + std::to_string(limit) + " bytes";
    if (limit >= c.new_content.size()) {
      EXPECT_TRUE(run.exited && run.status == 0) << where << ": " << describe(run) << "\n" << run.output;
      EXPECT_EQ(outcomes[limit].new_files, "") << where;
      EXPECT_NE(run.output.find(c.done_text), std::string::npos) << where << ":\n" << run.output;
      continue;
    }
    ++injected;
    const std::optional<int> reported = reported_error(run.output);
    // Some bytes taken is a short write (101); none at all is the limit's
    // own error.
    const int expected = limit == 0 ? EFBIG : 101;
    const std::string& files = outcomes[limit].old_files;
    EXPECT_TRUE(run.exited) << where << ": " << describe(run);
    ASSERT_TRUE(reported.has_value()) << where << ": no run-time error report in:\n" << run.output;
    EXPECT_EQ(run.status, *reported) << where;
    EXPECT_EQ(run.status, expected) << where;
    EXPECT_EQ(files, "") << where;
    if (run.exited && run.status == *reported && run.status == expected && files.empty()) ++survived;
  }
  figure("faults_injected.size_limit", injected);
  figure("faults_survived.size_limit", survived);
}

INSTANTIATE_TEST_SUITE_P(Programs, SaveFaults, ::testing::Values("setup", "bulletin"),
                         [](const auto& info) { return info.param; });

// The reads in the shim's log, in order: the offset and the length asked for.
std::vector<std::pair<long long, long long>> reads_in(const std::string& log) {
  std::vector<std::pair<long long, long long>> reads;
  for (const std::string& line : lines_of(log)) {
    std::istringstream words(line);
    std::string op;
    long long offset = 0, length = 0;
    if (words >> op >> offset >> length && op == "read") reads.emplace_back(offset, length);
  }
  return reads;
}

// A read of the player file that gives only half of what was asked, as the
// system may: bulletin asks for the rest of that record, and for nothing
// more, and writes the same bulletin.
TEST(ShortRead, OfAPlayerRecordIsFollowedByAReadOfTheRestOfIt) {
  const SaveCase& c = bulletin_files();
  std::vector<std::pair<long long, long long>> whole;
  {
    Folder folder;
    prepare(c, folder);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(c.program, folder.path, {.env = shim_env("match=USERFILE.VZ;log=" + log)});
    ASSERT_TRUE(run.exited && run.status == 0) << describe(run) << "\n" << run.output;
    whole = reads_in(read_file(log).value_or(""));
    std::remove(log.c_str());
  }
  ASSERT_EQ(whole.size(), 199u) << "bulletin reads records 1 to 199, one read each";
  for (const std::size_t nth : {1u, 2u, 100u, 199u}) {
    Folder folder;
    prepare(c, folder);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(c.program, folder.path,
                                {.env = shim_env("match=USERFILE.VZ;op=read;errno=0;nth=" + std::to_string(nth) + ";log=" + log)});
    const std::string log_text = read_file(log).value_or("");
    std::remove(log.c_str());
    const std::string where = "read " + std::to_string(nth) + " short";
    ASSERT_NE(log_text.find("inject read " + std::to_string(nth) + " 0"), std::string::npos) << where << ": not injected";
    EXPECT_TRUE(run.exited && run.status == 0) << where << ": " << describe(run) << "\n" << run.output;
    EXPECT_EQ(check_saved(c, folder), "") << where;
    std::vector<std::pair<long long, long long>> expected = whole;
    const auto [offset, length] = whole[nth - 1];
    expected.insert(expected.begin() + static_cast<long>(nth), {offset + length / 2, length - length / 2});
    EXPECT_EQ(reads_in(log_text), expected) << where;
  }
}

// A read or a write that a signal interrupts (EINTR) is made again, and the
// run saves as if nothing had happened. The error number stays EINTR after
// the call made again, so a read that then meets the end of the file (the
// configuration file's end, a player file cut short) must still end there,
// not loop.
TEST(Interrupted, ReadsAndWritesAreMadeAgain) {
  struct Row {
    const char* what;
    const SaveCase& c;
    std::string settings;  // the shim's, without the log
  };
  // CONFIG10.VZ without its Ctrl-Z and last line end: the load reads to the
  // file's end.
  SaveCase to_the_end = setup_files();
  to_the_end.old_content.resize(to_the_end.old_content.size() - 3);
  ASSERT_EQ(setup_files().old_content.substr(to_the_end.old_content.size()), "\r\n\x1a");
  const Row rows[] = {
      {"setup: the first read of CONFIG10.VZ", setup_files(), "match=CONFIG10.VZ;op=read;nth=1"},
      {"setup: the first read of a CONFIG10.VZ read to its end", to_the_end, "match=CONFIG10.VZ;op=read;nth=1"},
      {"setup: the first write of its temporary file", setup_files(), "match=" + setup_files().temp_match + ";op=write;nth=1"},
      {"bulletin: the first read of USERFILE.VZ", bulletin_files(), "match=USERFILE.VZ;op=read;nth=1"},
      {"bulletin: the last read of USERFILE.VZ", bulletin_files(), "match=USERFILE.VZ;op=read;nth=199"},
      {"bulletin: the first write of its temporary file", bulletin_files(),
       "match=" + bulletin_files().temp_match + ";op=write;nth=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Folder folder;
    prepare(row.c, folder);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(row.c.program, folder.path,
                                {.args = row.c.args, .input = row.c.input,
                                 .env = shim_env(row.settings + ";errno=" + std::to_string(EINTR) + ";log=" + log),
                                 .timeout = std::chrono::seconds(20)});
    const std::string log_text = read_file(log).value_or("");
    std::remove(log.c_str());
    EXPECT_NE(log_text.find("inject "), std::string::npos) << "not injected\n" << log_text;
    EXPECT_TRUE(run.exited && run.status == 0) << describe(run) << "\n" << run.output;
    EXPECT_EQ(check_saved(row.c, folder), "");
  }
}

TEST(Interrupted, AReadBeforeTheEndOfAPlayerFileCutShortStillEndsWithError100) {
  const SaveCase& c = bulletin_files();
  Folder folder;
  prepare(c, folder);
  const std::string players = folder.path + "/USERFILE.VZ";
  // Ten bytes of record 199: its read is interrupted, made again, gets the
  // ten bytes, and the read of the rest finds the end.
  const long long cut = 199LL * player_records::record_bytes + 10;
  ASSERT_EQ(truncate(players.c_str(), cut), 0);
  const std::string log = folder.path + ".log";
  ChildResult run = run_child(c.program, folder.path,
                              {.env = shim_env("match=USERFILE.VZ;op=read;nth=199;errno=" + std::to_string(EINTR) +
                                               ";log=" + log),
                               .timeout = std::chrono::seconds(20)});
  const std::string log_text = read_file(log).value_or("");
  std::remove(log.c_str());
  EXPECT_NE(log_text.find("inject read 199 "), std::string::npos) << "not injected\n" << log_text;
  EXPECT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 100) << run.output;
  EXPECT_EQ(read_file(folder.path + "/" + c.replaced), c.old_content);
}

// A call that returns 0 finds errno as an earlier call left it, EINTR after
// an interrupted one: that is no interruption, and nothing loops on it. A
// write of the temporary file that takes nothing is a short write (101), a
// reason line on standard error that takes nothing is given up, and a read
// of the keys made again after an interruption that meets their end ends
// the run as the end of the keys does (255). A write to standard output
// that takes nothing once, with another error left in errno, is no failure:
// it is made again.
TEST(StaleErrorNumber, ACallThatReturnsZeroEndsAsItShouldWithoutLooping) {
  struct Row {
    const char* what;
    const SaveCase& c;
    std::string settings;  // the shim's
    std::string input;     // keys on standard input
    int status;
    bool saved;
    std::string output;  // what the output holds
    std::string players{};  // USERFILE.VZ in place of the case's ("" keeps it)
  };
  // From the chosen call on, every call returns 0 with EINTR in errno.
  const std::string stale_eintr = ";errno=" + std::to_string(EINTR) + ";zero=always";
  const Row rows[] = {
      {"setup: a write of its temporary file takes nothing", setup_files(),
       "match=" + setup_files().temp_match + ";op=write;nth=1" + stale_eintr, setup_files().input, 101, false,
       "Runtime error 101 at 0000:0000."},
      {"bulletin: a write of its temporary file takes nothing", bulletin_files(),
       "match=" + bulletin_files().temp_match + ";op=write;nth=1" + stale_eintr, "", 101, false,
       "Runtime error 101 at 0000:0000."},
      {"bulletin: its reason line on standard error takes nothing", bulletin_files(),
       "fd=2;op=write;nth=1" + stale_eintr, "", 100, false, "Runtime error 100 at 0000:0000.",
       std::string(35199, '\0')},
      {"setup: the first read of its keys is interrupted and the next meets their end", setup_files(),
       "fd=0;op=read;nth=1;errno=" + std::to_string(EINTR), "", 255, false, "setup: the key input ended"},
      {"bulletin: a write to standard output takes nothing, ENOTTY left in errno", bulletin_files(),
       "fd=1;op=write;nth=1;errno=" + std::to_string(ENOTTY) + ";zero=once", "", 0, true,
       "Reading USERFILE.VZ"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Folder folder;
    prepare(row.c, folder);
    if (!row.players.empty()) write_file(folder.file("USERFILE.VZ"), row.players);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(row.c.program, folder.path,
                                {.args = row.c.args, .input = row.input, .env = shim_env(row.settings + ";log=" + log),
                                 .timeout = std::chrono::seconds(20)});
    const std::string log_text = read_file(log).value_or("");
    std::remove(log.c_str());
    EXPECT_NE(log_text.find("inject "), std::string::npos) << "not injected\n" << log_text;
    EXPECT_FALSE(run.timed_out) << "still running after 20 s: it loops\n" << escaped(run.output);
    EXPECT_TRUE(run.exited && run.status == row.status) << describe(run) << "\n" << escaped(run.output);
    EXPECT_NE(run.output.find(row.output), std::string::npos) << escaped(run.output);
    EXPECT_EQ(read_file(folder.file(row.c.replaced)), row.saved ? row.c.new_content : row.c.old_content);
    std::vector<std::string> names = row.c.kept_files;
    names.push_back(row.c.replaced);
    EXPECT_EQ(unexpected_entries(folder.path, names), "");
  }
}

// Standard output that cannot be written: the run ends with a run-time
// error, not with a signal, and no file is touched.
struct BrokenOutput {
  const char* name;
  Output output;
  const char* path;
  std::vector<int> statuses;  // what the failed write may end with
};

void PrintTo(const BrokenOutput& out, std::ostream* os) { *os << out.name; }

class BrokenStandardOutput : public ::testing::TestWithParam<std::tuple<std::string, BrokenOutput>> {};

TEST_P(BrokenStandardOutput, EndsWithARunTimeErrorAndKeepsTheFiles) {
  const SaveCase c = save_case(std::get<0>(GetParam()));
  const BrokenOutput& out = std::get<1>(GetParam());
  Folder folder;
  prepare(c, folder);
  ChildResult run = run_child(c.program, folder.path, {.input = c.input, .output = out.output, .output_path = out.path});
  EXPECT_TRUE(run.exited) << describe(run);
  EXPECT_NE(std::find(out.statuses.begin(), out.statuses.end(), run.status), out.statuses.end()) << describe(run);
  EXPECT_EQ(check_untouched(c, folder), "");
  figure("faults_injected.broken_output", 1);
  figure("faults_survived.broken_output", run.exited && std::find(out.statuses.begin(), out.statuses.end(), run.status) != out.statuses.end() &&
                                check_untouched(c, folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BrokenStandardOutput,
    ::testing::Combine(::testing::Values("setup", "bulletin"),
                       ::testing::Values(BrokenOutput{"ClosedPipe", Output::closed_pipe, "", {EPIPE}},
                                         BrokenOutput{"DevFull", Output::file, "/dev/full", {101}})),
    [](const auto& info) { return std::get<0>(info.param) + std::string(std::get<1>(info.param).name); });

// Each write to standard output fails in turn (the report that follows can
// be written, so its number can be compared with the status). Before the
// file is replaced the old one stays; a failure after the replacement may
// only find the new file complete. No failed write ends with status 0.
TEST_P(SaveFaults, EveryWriteToStandardOutputFailsInTurn) {
  const SaveCase c = save_case(GetParam());
  int writes = 0;
  {
    Folder folder;
    prepare(c, folder);
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(c.program, folder.path, {.input = c.input, .env = shim_env("fd=1;log=" + log)});
    ASSERT_TRUE(run.exited && run.status == 0) << describe(run);
    writes = counted_calls(read_file(log).value_or(""))["write"];
    std::remove(log.c_str());
  }
  ASSERT_GE(writes, 3) << c.name << " wrote too little to standard output for this test";
  const Fault faults[] = {{EIO, EIO}, {EPIPE, EPIPE}, {ENOSPC, 101}};
  long long injected = 0, survived = 0;
  for (int nth = 1; nth <= writes; ++nth)
    for (const Fault& fault : faults) {
      Folder folder;
      prepare(c, folder);
      const std::string settings = "fd=1;op=write;nth=" + std::to_string(nth) + ";errno=" + std::to_string(fault.error);
      ChildResult run = run_child(c.program, folder.path, {.input = c.input, .env = shim_env(settings)});
      const std::string where = c.name + " output write " + std::to_string(nth) + " of " + std::to_string(writes) +
                                " failing with " + strerrorname_np(fault.error);
      ++injected;
      const std::string old_files = check_untouched(c, folder);
      const std::string new_files = check_saved(c, folder);
      bool ok = run.exited;
      EXPECT_TRUE(run.exited) << where << ": " << describe(run);
      if (nth == writes) {
        // The line end given when the program ends, after its work is done:
        // the work stays done, and the run ends with the failure and its
        // reason on standard error.
        const bool status_ok = run.status == fault.status;
        const bool reason_ok = run.output.find(c.name + ": standard output: ") != std::string::npos;
        ok = ok && status_ok && reason_ok && new_files.empty();
        EXPECT_TRUE(status_ok) << where << ": " << describe(run);
        EXPECT_TRUE(reason_ok) << where << ": no reason in:\n" << escaped(run.output);
        EXPECT_EQ(new_files, "") << where;
      } else if (run.exited && run.status == 0) {
        ok = false;
        ADD_FAILURE() << where << ": a failed write went unnoticed:\n" << run.output;
      } else {
        const std::optional<int> reported = reported_error(run.output);
        const bool status_ok = run.status == fault.status;
        ok = ok && reported && run.status == *reported && status_ok && (old_files.empty() || new_files.empty());
        EXPECT_TRUE(reported.has_value()) << where << ": no report in:\n" << escaped(run.output);
        if (reported) {
          EXPECT_EQ(run.status, *reported) << where;
        }
        EXPECT_TRUE(status_ok) << where << ": " << describe(run);
        EXPECT_TRUE(old_files.empty() || new_files.empty()) << where << ": neither the old nor the new file:" << old_files;
        // bulletin replaces its file after its last checked write.
        if (c.name == "bulletin") {
          ok = ok && old_files.empty();
          EXPECT_EQ(old_files, "") << where;
        }
      }
      if (ok) ++survived;
    }
  figure("faults_injected.output_writes", injected);
  figure("faults_survived.output_writes", survived);
}

}  // namespace
}  // namespace reliability
