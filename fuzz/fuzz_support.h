// Helpers shared by the fuzz targets: runs of the console on the fake
// terminal, the game files in memory, and the failure report that makes
// libFuzzer keep the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/escaped.h"

namespace fuzz {

// Reports a broken property and aborts, so the fuzzer saves the input.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs body on the console with these bytes as its input (each byte a key,
// then the input's end) and plain output; gives the exit status.
int run(std::string_view keys, const std::function<void()>& body);

// The game files, in memory (memory_files.cc).
void clear_files();
void put_file(const std::string& name, const std::uint8_t* data, std::size_t size);
// The file's bytes, or nothing when there is no such file.
std::optional<std::string> file(const std::string& name);
// The names of all files, temporary ones too.
std::set<std::string> file_names();

// Printable form of a few bytes for failure reports.
using test_support::escaped;

}  // namespace fuzz
