// A snapshot of a test folder (kinds, modes, owners, content, link targets,
// ACLs) to compare what a run left with what was there before it, and ACLs
// in the kernel's form to set. POSIX only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

// An ACL entry, for an ACL in the kernel's binary form.
enum AclTag : std::uint16_t { user_obj = 1, user = 2, group_obj = 4, group = 8, mask = 0x10, other = 0x20 };

struct AclEntry {
  AclTag tag;
  std::uint16_t perm;  // 4 read, 2 write, 1 execute
  std::uint32_t id = 0xffffffff;
};

// The value of an ACL attribute. The entries must come in the kernel's
// order: owner, users, owning group, groups, mask, others.
std::string acl_bytes(const std::vector<AclEntry>& entries);

using Snapshot = std::map<std::string, Entry>;

// Every entry under folder by its relative path; links are not followed and
// only regular files are read.
Snapshot snapshot(const std::string& folder);

std::string show(const Entry& e);

// Empty when the snapshots agree.
std::string differences(const Snapshot& expected, const Snapshot& actual);

}  // namespace reliability
