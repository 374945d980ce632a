/*
 * Turns a folder tree into a map of plain values and reports how two such maps differ. snapshot()
 * walks the tree and fills one Entry for each path from lstat and the ACL attributes;
 * differences() compares two maps with Entry's own equality and words each mismatch through
 * show(). A caller can edit the first snapshot into what it expects before comparing. acl_bytes()
 * stands apart and builds an attribute value in memory.
 */
#include "folder_snapshot.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <filesystem>
#include <sstream>

#include "tests/support/escaped.h"
#include "tests/support/test_files.h"

namespace reliability {

namespace {

// The extended attribute's bytes, "" when there is none.
std::string xattr_of(const std::string& path, const char* name) {
  char buffer[1024];
  const ssize_t n = lgetxattr(path.c_str(), name, buffer, sizeof buffer);
  // A failed call gives -1 and an empty value 0; both come back as "".
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string hex(const std::string& bytes) {
  std::string out;
  // The unsigned type matters: a negative char would index before the digit table. Byte 0xa4 gives
  // "a4".
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

}  // namespace

std::string acl_bytes(const std::vector<AclEntry>& entries) {
  std::string out = {2, 0, 0, 0};
  // Appends the low byte first on any host, so put(0x10, 2) adds 10 00. Each entry takes 8 bytes
  // after the 4-byte header.
  auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

Snapshot snapshot(const std::string& folder) {
  Snapshot s;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = item.path().string();
    struct stat st;
    // An entry that vanishes during the walk is left out.
    if (lstat(path.c_str(), &st) != 0) continue;
    Entry e{.mode = static_cast<unsigned>(st.st_mode & 07777), .uid = st.st_uid, .gid = st.st_gid};
    // Opening a FIFO to read it could block, so the kind is settled before any content is read.
    if (S_ISREG(st.st_mode)) {
      e.kind = "file";
      e.data = test_support::read_file(path).value_or("(unreadable)");
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = "link";
      e.data = std::filesystem::read_symlink(path).string();
    } else if (S_ISCHR(st.st_mode)) {
      e.kind = "character device";
      e.device = st.st_rdev;
    } else if (S_ISBLK(st.st_mode)) {
      e.kind = "block device";
      e.device = st.st_rdev;
    } else {
      e.kind = S_ISFIFO(st.st_mode) ? "fifo" : S_ISSOCK(st.st_mode) ? "socket" : S_ISDIR(st.st_mode) ? "folder" : "other";
    }
    if (!S_ISLNK(st.st_mode)) e.acl = xattr_of(path, access_acl);
    if (S_ISDIR(st.st_mode)) e.default_acl = xattr_of(path, default_acl);
    s[item.path().lexically_relative(folder).string()] = e;  // relative() would follow the links
  }
  return s;
}

std::string show(const Entry& e) {
  std::ostringstream out;
  out << e.kind << " 0" << std::oct << e.mode << std::dec << " " << e.uid << ":" << e.gid;
  // Files that differ only after byte 40 print the same text here, apart from any difference in
  // size.
  if (e.kind == "file")
    out << " \"" << test_support::escaped(e.data.substr(0, 40)) << (e.data.size() > 40 ? "...\"" : "\"") << " ("
        << e.data.size() << " bytes)";
  if (e.kind == "link") out << " -> " << e.data;
  if (e.kind == "character device" || e.kind == "block device") out << " " << major(e.device) << "," << minor(e.device);
  if (!e.acl.empty()) out << " acl " << hex(e.acl);
  if (!e.default_acl.empty()) out << " default acl " << hex(e.default_acl);
  return out.str();
}

std::string differences(const Snapshot& expected, const Snapshot& actual) {
  std::string out;
  for (const auto& [path, e] : expected) {
    auto it = actual.find(path);
    if (it == actual.end())
      out += "\n  gone: " + path + " (should be " + show(e) + ")";
    else if (!(it->second == e))
      out += "\n  " + path + " is " + show(it->second) + "\n    should be " + show(e);
  }
  // The first loop cannot see paths that exist only in actual.
  for (const auto& [path, e] : actual)
    if (!expected.contains(path)) out += "\n  new: " + path + " (" + show(e) + ")";
  return out;
}

}  // namespace reliability
