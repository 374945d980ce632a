// Very large files: a CONFIG10.VZ is read only up to its read limit, and a
// 1 GB USERFILE.VZ only as far as record 199. The times are measured and
// printed, not checked; the checks are that the runs finish, what they
// write, and their peak memory.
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

constexpr long long limit = static_cast<long long>(setup::config_read_limit);
constexpr long long terabyte = 1024 * 1024 * megabyte;

// Line 1 of size letters, lines 2 to 12 empty, then "0" and "0": the file's
// size is size + 30.
const std::string after_line_1 = twelve_lines_of("") + "0\r\n0\r\n";

struct BigConfig {
  const char* name;
  std::string head;
  char filler;
  long long size;    // of the filler
  std::string tail;
  int status;          // what the run ends with
  std::string saved;   // the file after a run that ends with 0
};

const std::string sample = config_file_of(sample_record());

const BigConfig big_configs[] = {
    // The fourteen lines end at the limit's last byte.
    {"LinesEndingAtTheLimit", "", 'A', limit - 30, after_line_1, 0, std::string(40, 'A') + after_line_1},
    {"ALoneCREndingAtTheLimit", "", 'A', limit - 29, after_line_1.substr(0, 29), 0,
     std::string(40, 'A') + after_line_1},
    // The last line end, CR LF, split by the limit.
    {"LinesEndingOneByteBeyond", "", 'A', limit - 29, after_line_1, 27, ""},
    {"OneSparseLineOf15TiB", "", '\0', 15 * terabyte, "", 27, ""},
    {"BlanksBeforeTheNumbers", twelve_lines_of("x"), ' ', 100 * megabyte, "45\r\n10\r\n", 27, ""},
    {"ANumberWordOfDigits", twelve_lines_of("x"), '9', 100 * megabyte, "\r\n", 27, ""},
    // What follows the fourteenth line is never read.
    {"ASampleFollowedBy100MB", sample, 'A', 100 * megabyte, "", 0, sample},
    {"ASampleFollowedBy15TiBSparse", sample, '\0', 15 * terabyte, "", 0, sample},
};

void PrintTo(const BigConfig& c, std::ostream* os) { *os << c.name; }

class HugeConfig : public ::testing::TestWithParam<BigConfig> {};

// Lines that do not end within the read limit end setup before its title
// with error 27 and nothing written; a file whose lines end in time loads
// and saves whatever follows them.
TEST_P(HugeConfig, IsReadOnlyUpToTheLimit) {
  const BigConfig& c = GetParam();
  Folder folder;
  write_big_file(folder.file("CONFIG10.VZ"), c.head, c.filler, c.size, c.tail);
  const long long file_size = static_cast<long long>(c.head.size() + c.tail.size()) + c.size;
  const ChildResult run =
      run_child(SETUP_BINARY, folder.path, {.input = "x0", .timeout = std::chrono::seconds(60), .error_apart = true});
  std::printf("%s: %s in %.3f s (%.3f s CPU), peak memory %ld kB\n", c.name, describe(run).c_str(), run.wall_seconds,
              run.cpu_seconds, run.max_rss_kb);
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, c.status) << run.output;
  if (c.status == 0) {
    EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), c.saved);
  } else {
    EXPECT_EQ(run.output, "Runtime error 027 at 0000:0000.\n");  // no title screen
    EXPECT_EQ(run.error, "setup: CONFIG10.VZ: its fourteen lines do not end within the first 1048576 bytes: "
                         "not a configuration file\n");
    EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(folder.file("CONFIG10.VZ"))), file_size);
  }
  EXPECT_EQ(unexpected_entries(folder.path, {"CONFIG10.VZ"}), "");
  if (!sanitized) {
    EXPECT_LT(run.max_rss_kb, 30 * 1024);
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
