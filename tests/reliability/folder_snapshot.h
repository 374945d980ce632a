// A snapshot of a test folder (kinds, modes, owners, content, link targets,
// ACLs) to compare what a run left with what was there before it. POSIX only.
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
  std::string acl{};   // the access ACL's bytes, "" for none
  std::string default_acl{};  // a folder's default ACL's bytes, "" for none
  bool operator==(const Entry&) const = default;
};

// The names of the ACLs' extended attributes.
inline const char* const access_acl = "system.posix_acl_access";
inline const char* const default_acl = "system.posix_acl_default";

using Snapshot = std::map<std::string, Entry>;

// Every entry under folder by its relative path; links are not followed and
// only regular files are read.
Snapshot snapshot(const std::string& folder);

std::string show(const Entry& e);

// Empty when the snapshots agree.
std::string differences(const Snapshot& expected, const Snapshot& actual);

}  // namespace reliability
