// The account files as the file layer reads them itself (a program linked
// statically cannot ask the system's name services): the name on the line
// whose third field is the number, wherever that line stands, else the
// number.
#include "game_files/file_access_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace game_files::posix {
namespace {

TEST(AccountFiles, GiveTheNameOnTheLineOfTheNumber) {
  char path[] = "/tmp/account-file-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // An empty line, one of two fields, a number in the second field only,
  // an empty second field, and a last line without its line end.
  const std::string text =
      "root:x:0:0:root:/root:/bin/bash\n"
      "\n"
      "short:x\n"
      "decoy:1003:9:\n"
      "sysop:x:1000:1000::/home/sysop:/bin/sh\n"
      "doors::1001:sysop\n"
      "last:x:1002:1002::/home/last:/bin/sh";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const struct {
    std::uint32_t id;
    const char* name;
  } cases[] = {{0, "root"}, {1000, "sysop"}, {1002, "last"}, {1001, "doors"}, {9, "decoy"}, {1003, "1003"}, {100, "100"}, {10, "10"}};
  for (const auto& c : cases) EXPECT_EQ(name_in(path, c.id), c.name) << c.id;
  unlink(path);
  EXPECT_EQ(name_in(path, 0), "0") << "no file";
}

}  // namespace
}  // namespace game_files::posix
