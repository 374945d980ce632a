/*
 * Turns what a run leaves behind, its folder, its output and its saved file, into values the tests
 * can compare, and prepares the environment that loads the fault shim. The functions share no
 * state and report a mismatch through the returned value, an empty string or nullopt, so the
 * caller decides what counts as a failure.
 */
#include "reliability_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>


namespace reliability {

// Looks both ways: listed names that were not expected, then expected names that do not exist.
// Each problem ends in a semicolon, so callers can append the result to their own list.
std::string unexpected_entries(const std::string& folder, const std::vector<std::string>& expected) {
  std::string problems;
  for (const std::string& name : entries_of(folder))
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) problems += " left behind: " + name + ";";
  for (const std::string& name : expected)
    if (!std::filesystem::exists(std::filesystem::path(folder) / name)) problems += " missing: " + name + ";";
  return problems;
}

std::optional<int> reported_error(std::string_view text) {
  constexpr std::string_view head = "Runtime error ";
  for (std::size_t at = text.find(head); at != std::string_view::npos; at = text.find(head, at + 1)) {
    std::string_view rest = text.substr(at + head.size());
    // NNN at 0000:0000. and the line end of plain output
    if (rest.size() < 18) continue;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Three digits and the 15 characters after them make up the 18 checked above; "103 at
    // 0000:0000." with a bare LF gives 103. A near miss only moves the search on.
    if (digit(rest[0]) && digit(rest[1]) && digit(rest[2]) && rest.substr(3, 15) == " at 0000:0000.\n")
      return (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
  }
  return std::nullopt;
}

std::optional<Config> parse_saved_config(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) return std::nullopt;  // a line without its line end
    lines.emplace_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() != std::size(setup::config_fields)) return std::nullopt;
  Config c;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const setup::ConfigField& f = setup::config_fields[i];
    const std::string& line = lines[i];
    if (f.text) {
      // Splitting took out the CR LF pairs, but a lone CR or LF can still be inside a line.
      if (line.find_first_of("\r\n\x1a") != std::string::npos) return std::nullopt;
      c.*f.text = line;
      continue;
    }
    char* end = nullptr;
    long v = std::strtol(line.c_str(), &end, 10);
    // Printing the number again refuses other spellings of it: "045" parses as 45, and "45"
    // differs from "045".
    if (line.empty() || *end != '\0' || v < -32768 || v > 32767 || std::to_string(v) != line) return std::nullopt;
    c.*f.number = static_cast<std::int16_t>(v);
  }
  return c;
}

std::vector<std::string> shim_env(const std::string& settings) {
  std::string preload = FAULT_SHIM_PATH;
  // A sanitized program needs its runtime first in the list.
  const std::string asan_runtime = ASAN_RUNTIME;
  if (!asan_runtime.empty()) preload = asan_runtime + ":" + preload;
  return {"LD_PRELOAD=" + preload, "RELIABILITY_FAULTS=" + settings};
}

void figure(const std::string& name, long long value) {
  std::printf("[figure] %s %lld\n", name.c_str(), value);
  std::fflush(stdout);
}

}  // namespace reliability
