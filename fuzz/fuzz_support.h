// Helpers shared by the fuzz targets: a private working folder, whole-file
// reads and writes, the console started without taking over the fuzzer's
// crash handlers, and the failure report that makes libFuzzer keep the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace fuzz {

// Reports a broken property and aborts, so the fuzzer saves the input.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Creates a private folder under $TMPDIR (or /tmp) and makes it the current
// folder for the rest of the run; it is removed again at exit.
void enter_private_folder(const char* target_name);

// A descriptor of /dev/null, opened once.
int null_fd();

// console::start on the given descriptors, keeping the signal handlers the
// fuzzer and the sanitizers installed (the console installs its own for the
// fatal signals, which would hide a crash from the fuzzer).
void start_console(int in_fd, int out_fd);

void write_file(const char* name, const std::uint8_t* data, std::size_t size);
// The file's bytes, or nothing when it does not exist.
std::optional<std::string> read_file(const char* name);
void remove_file(const char* name);

// The names in the current folder, "." and ".." left out.
std::set<std::string> folder_entries();

// Printable form of a few bytes for failure reports.
std::string shown(std::string_view bytes);

}  // namespace fuzz
