// Temporary folders and whole-file reads and writes for the tests. Standard
// library only, so every platform's tests can use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with its
// content on destruction.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// A TempFolder that is the current folder while it lives; the folder that
// was current before is current again afterwards.
struct CurrentTempFolder {
  CurrentTempFolder();
  ~CurrentTempFolder();
  TempFolder folder;
  std::string old_path;
};

// Lines as the game's text files hold them: each ended by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

// Writes bytes to path, replacing the file; throws when that fails.
void write_file(const std::string& path, std::string_view bytes);
// The whole content; nullopt when the file cannot be read.
std::optional<std::string> read_file(const std::string& path);
// The names in the folder, sorted, without "." and "..".
std::vector<std::string> entries_of(const std::string& folder);

}  // namespace test_support
