// Unprivileged accounts for the tests that run as root: numbers only, no
// entries in the system's account files. A test acts as one of them in a
// forked child that has dropped root, so the kernel checks that account's
// own permissions. POSIX only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups{};  // the supplementary groups; empty for none
};

// Another user of the machine, who may write the game's folder through its group.
inline const Account mallory{65534, 65534, {}};
// A member of the game's group "doors".
constexpr gid_t doors = 65532;
inline const Account alice{65533, 65533, {doors}};
// An account that owns some of the game's files.
inline const Account bbs{65531, 65531, {}};

// Drops this process (a child, between fork and exec or in place of one) to
// the account: supplementary groups, group, then user. False when any step
// fails. Async-signal-safe.
bool become(const Account& account);

// Runs step in a forked child as the account and gives what it returns
// (0 to 125); 126 when the child could not drop to the account, 127 when it
// ended in another way. The parent waits for it.
int run_as(const Account& account, const std::function<int()>& step);

// errno of an open(path, flags) by the account (0 when it succeeds; the
// file is closed again at once).
int open_error_as(const Account& account, const std::string& path, int flags);

}  // namespace test_support
