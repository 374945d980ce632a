// A snapshot of a test folder (kinds, modes, owners, content, link targets)
// to compare what a run left with what was there before it. POSIX only.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace reliability {

struct Entry {
  std::string kind{};
  unsigned mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  dev_t device = 0;
  std::string data{};  // a file's content, a link's target
  bool operator==(const Entry&) const = default;
};

using Snapshot = std::map<std::string, Entry>;

// Every entry under folder by its relative path; links are not followed and
// only regular files are read.
Snapshot snapshot(const std::string& folder);

std::string show(const Entry& e);

// Empty when the snapshots agree.
std::string differences(const Snapshot& expected, const Snapshot& actual);

}  // namespace reliability
