// The game files in memory, for the fuzz targets: the same types as on a
// disk, without a system call per input. A replacement is a file of its own
// under a temporary name until it is committed, as on a disk, so a target
// sees what a run leaves behind.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game_files/error_numbers.h"
#include "game_files/game_file.h"

namespace game_files {

const int error::access_denied = 13;
const int error::file_too_large = 27;

namespace {

std::map<std::string, std::string> files;

// Open files: the name they were opened under and, for reading, the offset.
struct OpenFile {
  std::string name;
  std::size_t offset = 0;
};
std::map<Handle, OpenFile> open_files;
Handle last_handle = 0;

Handle open_handle(const std::string& name) {
  open_files[++last_handle] = OpenFile{name};
  return last_handle;
}

}  // namespace

std::string find_game_file(const char* name) { return name; }

// The files in memory fail for no cause that passes, and read-only files are
// those of a POSIX disk.
Passing passing_cause(const Failure&) { return Passing::none; }
const char* const make_writable_command = "chmod u+w ";

InputFile::~InputFile() { close(); }

int InputFile::open(const std::string& path, For) {
  close();
  if (files.count(path) == 0) return no_regular_file;
  opened(open_handle(path));
  return 0;
}

int InputFile::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len) {
  const std::string& bytes = files[open_files[handle_].name];
  if (offset > bytes.size() || bytes.size() - offset < len) return error::short_read;
  bytes.copy(reinterpret_cast<char*>(buffer), len, static_cast<std::size_t>(offset));
  return 0;
}

bool InputFile::fill() {
  OpenFile& f = open_files[handle_];
  const std::string& bytes = files[f.name];
  len_ = bytes.copy(reinterpret_cast<char*>(buffer_), sizeof buffer_, std::min(f.offset, bytes.size()));
  f.offset += len_;
  pos_ = 0;
  at_end_ = len_ == 0;
  return len_ > 0;
}

int InputFile::close() {
  open_files.erase(handle_);
  handle_ = no_handle;
  return 0;
}

Replacement::~Replacement() { abandon(); }

int Replacement::begin(const std::string& path, const FileAccess&) {
  abandon();
  error_ = 0;
  pending_.clear();
  final_name_ = path;
  temp_name_ = "." + path + ".XXXXXX";
  files[temp_name_].clear();
  file_ = open_handle(temp_name_);
  return 0;
}

int Replacement::flush() {
  if (error_ == 0) files[temp_name_] += pending_;
  pending_.clear();
  return error_;
}

int Replacement::commit() {
  const int err = flush();
  if (err == 0) {
    files[final_name_] = std::move(files[temp_name_]);
    files.erase(temp_name_);
    temp_name_.clear();
  }
  abandon();
  return err;
}

void remove_stale_copies(const std::string&) {}

Cause replace_refusal(const std::string&) { return Cause::system; }

void Replacement::abandon() {
  open_files.erase(file_);
  file_ = no_handle;
  if (!temp_name_.empty()) files.erase(temp_name_);
  temp_name_.clear();
}

}  // namespace game_files

namespace fuzz {

void clear_files() { game_files::files.clear(); }

void put_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  game_files::files[name].assign(reinterpret_cast<const char*>(data), size);
}

std::optional<std::string> file(const std::string& name) {
  auto found = game_files::files.find(name);
  if (found == game_files::files.end()) return std::nullopt;
  return found->second;
}

std::set<std::string> file_names() {
  std::set<std::string> names;
  for (const auto& [name, bytes] : game_files::files) names.insert(name);
  return names;
}

}  // namespace fuzz
