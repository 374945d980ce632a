// Very large files: a CONFIG10.VZ of 100 MB loads in memory that does not
// grow with the file, and a 1 GB USERFILE.VZ is read only as far as record
// 199. The times are measured and printed, not checked; the checks are that
// the runs finish, what they write, and their peak memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "reliability_support.h"

namespace reliability {
namespace {

constexpr long long megabyte = 1024 * 1024;

#ifdef RELIABILITY_SANITIZED
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// head, then size bytes of filler, then tail. A filler of 0 leaves a hole
// (a sparse file) instead of writing the bytes.
void write_big_file(const std::string& path, const std::string& head, char filler, long long size, const std::string& tail) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  if (filler == '\0') {
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(head.size() + static_cast<std::size_t>(size))), 0);
    ASSERT_GE(lseek(fd, 0, SEEK_END), 0);
  } else {
    const std::string block(static_cast<std::size_t>(megabyte), filler);
    for (long long left = size; left > 0; left -= megabyte) {
      const std::size_t n = static_cast<std::size_t>(std::min(left, megabyte));
      ASSERT_EQ(write(fd, block.data(), n), static_cast<ssize_t>(n));
    }
  }
  ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  ASSERT_EQ(close(fd), 0);
}

std::string twelve_lines_of(const std::string& text) {
  std::string out;
  for (int i = 0; i < 12; ++i) out += text + "\r\n";
  return out;
}

struct BigConfig {
  const char* name;
  std::string head;
  char filler;
  std::string tail;
  int status;          // what the run ends with
  std::string saved;   // the file after a run that ends with 0
};

const BigConfig big_configs[] = {
    {"OneLineOfLetters", "", 'A', "", 0, std::string(40, 'A') + "\r\n" + twelve_lines_of("").substr(2) + "0\r\n0\r\n"},
    {"OneLineOfNulBytesSparse", "", '\0', "", 0, std::string(40, '\0') + "\r\n" + twelve_lines_of("").substr(2) + "0\r\n0\r\n"},
    {"BlanksBeforeTheNumbers", twelve_lines_of("x"), ' ', "45\r\n10\r\n", 0, twelve_lines_of("x") + "45\r\n10\r\n"},
    {"ANumberWordOfDigits", twelve_lines_of("x"), '9', "\r\n", 106, ""},
};

void PrintTo(const BigConfig& c, std::ostream* os) { *os << c.name; }

struct Measure {
  ChildResult run;
  std::string saved;
  long long file_size = 0;
};

Measure run_setup_on(const BigConfig& c, long long size) {
  Folder folder;
  Measure m;
  write_big_file(folder.file("CONFIG10.VZ"), c.head, c.filler, size, c.tail);
  m.file_size = static_cast<long long>(c.head.size() + c.tail.size()) + size;
  m.run = run_child(SETUP_BINARY, folder.path, {.input = "x0", .timeout = std::chrono::seconds(240)});
  // A file that is not saved keeps its size; a saved one is small.
  std::optional<std::string> now = c.status == 0 ? read_file(folder.file("CONFIG10.VZ")) : std::nullopt;
  m.saved = now.value_or("");
  if (c.status != 0) {
    EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(folder.file("CONFIG10.VZ"))), m.file_size);
  }
  EXPECT_EQ(unexpected_entries(folder.path, {"CONFIG10.VZ"}), "");
  return m;
}

class HugeConfig : public ::testing::TestWithParam<BigConfig> {};

TEST_P(HugeConfig, LoadsInMemoryThatDoesNotGrowWithTheFile) {
  const BigConfig& c = GetParam();
  const long long sizes[] = {1 * megabyte, 10 * megabyte, 100 * megabyte};
  std::vector<Measure> measures;
  for (long long size : sizes) {
    measures.push_back(run_setup_on(c, size));
    const Measure& m = measures.back();
    std::printf("%s, %lld MB: %s in %.2f s (%.2f s CPU), peak memory %ld kB\n", c.name, size / megabyte,
                describe(m.run).c_str(), m.run.wall_seconds, m.run.cpu_seconds, m.run.max_rss_kb);
    ASSERT_FALSE(m.run.timed_out) << c.name << " " << size;
    EXPECT_TRUE(m.run.exited) << describe(m.run);
    EXPECT_EQ(m.run.status, c.status) << m.run.output;
    if (c.status == 0) {
      EXPECT_EQ(m.saved, c.saved) << escaped(m.saved);
    } else {
      EXPECT_EQ(reported_error(m.run.output), c.status) << m.run.output;
    }
  }
  const long long growth = measures.back().run.max_rss_kb - measures.front().run.max_rss_kb;
  std::printf("%s: peak memory grows by %lld kB from 1 MB to 100 MB; %.1f s per 100 MB\n", c.name, growth,
              measures.back().run.wall_seconds);
  EXPECT_LT(growth, 8 * 1024) << "peak memory grows with the file";
  if (!sanitized) {
    EXPECT_LT(measures.back().run.max_rss_kb, 30 * 1024);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HugeConfig, ::testing::ValuesIn(big_configs),
                         [](const auto& info) { return std::string(info.param.name); });

struct Reads {
  std::set<std::pair<long long, long long>> blocks;  // offset, length
  long long count = 0;
  long long furthest = 0;
};

Reads reads_in(const std::string& log) {
  Reads r;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string op;
    long long offset = 0, length = 0;
    if (words >> op >> offset >> length && op == "read") {
      r.blocks.insert({offset, length});
      ++r.count;
      r.furthest = std::max(r.furthest, offset + length);
    }
  }
  return r;
}

// A sparse player file of 1 GB: bulletin reads records 1 to 199, each once,
// and nothing further; its memory is that of a file of 200 records.
TEST(HugePlayerFile, IsReadOnlyAsFarAsRecord199) {
  struct Size {
    const char* name;
    long long bytes;
  };
  const Size sizes[] = {{"200 records", 200 * 176}, {"1 GB", 1024 * megabyte}};
  std::vector<ChildResult> runs;
  for (const Size& size : sizes) {
    Folder folder;
    write_big_file(folder.file("USERFILE.VZ"), "", '\0', size.bytes, "");
    const std::string log = folder.path + ".log";
    ChildResult run = run_child(BULLETIN_BINARY, folder.path, {.env = shim_env("match=USERFILE.VZ;log=" + log)});
    const Reads reads = reads_in(read_file(log).value_or(""));
    std::remove(log.c_str());
    std::printf("USERFILE.VZ of %s: %s in %.3f s, peak memory %ld kB, %lld reads up to byte %lld\n", size.name,
                describe(run).c_str(), run.wall_seconds, run.max_rss_kb, reads.count, reads.furthest);
    ASSERT_TRUE(run.exited && run.status == 0) << describe(run) << "\n" << run.output;
    std::set<std::pair<long long, long long>> expected;
    for (long long i = 1; i <= 199; ++i) expected.insert({i * 176, 176});
    EXPECT_EQ(reads.count, 199);
    EXPECT_EQ(reads.blocks, expected);
    EXPECT_EQ(reads.furthest, 35200);
    // Every slot empty: the bulletin of 69 lines and 1,941 bytes.
    const std::string bulletin = read_file(folder.file("VZBG10.TXT")).value_or("");
    EXPECT_EQ(bulletin.size(), 1941u);
    runs.push_back(run);
  }
  EXPECT_LT(runs[1].max_rss_kb - runs[0].max_rss_kb, 4 * 1024);
  if (!sanitized) {
    EXPECT_LT(runs[1].max_rss_kb, 30 * 1024);
  }
}

}  // namespace
}  // namespace reliability
