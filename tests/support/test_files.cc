/*
 * Ties scratch folders and the current directory to the lifetime of objects, and moves whole files
 * as raw bytes. Binary mode on both sides keeps CR LF unchanged on Windows.
 */
#include "test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // create_directory says false when the name is taken: try another one.
  std::random_device random;
  // Only a taken name leads to another attempt; other errors leave create_directory as an
  // exception.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("tools-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  // Passing an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

CurrentTempFolder::CurrentTempFolder() : old_path(fs::current_path().string()) { fs::current_path(folder.path); }

// This body runs before the folder member is destroyed, so the process has left the folder by the
// time it is removed; Windows refuses to delete a current directory.
CurrentTempFolder::~CurrentTempFolder() {
  std::error_code ignored;
  fs::current_path(old_path, ignored);
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
