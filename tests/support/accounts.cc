/*
 * Opens files or runs other steps in a forked child under another account and brings the small
 * result back as its exit status.
 */
#include "accounts.h"

#include "child_run.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

bool become(const Account& account) {
  // The user changes last, since setgroups and setgid need the root rights it gives up.
  return setgroups(account.groups.size(), account.groups.empty() ? nullptr : account.groups.data()) == 0 &&
         setgid(account.gid) == 0 && setuid(account.uid) == 0 && geteuid() == account.uid;
}

int run_as(const Account& account, const std::function<int()>& step) {
  const ChildResult r = run_in_child({.account = account}, [&] {
    const int result = step();
    // Keeps 126 and 127 free: 300 or -1 becomes 125.
    return result < 0 || result > 125 ? 125 : result;
  });
  return r.exited ? r.status : 127;
}

int open_error_as(const Account& account, const std::string& path, int flags) {
  return run_as(account, [&] {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    close(fd);
    return 0;
  });
}

}  // namespace test_support
