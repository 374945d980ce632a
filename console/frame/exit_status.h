// One exit status of a program as its usage, its manual page and the
// READMEs list it. Each program keeps its statuses in one table, in its own
// exit_statuses.h; cmake/exit_statuses.cmake reads the same table for the
// manual page's EXIT STATUS section and the Windows ZIP's text, and a test
// checks the READMEs' tables against it. So a row keeps to one form:
// {"POSIX", "WINDOWS", "meaning" "..."}, one row per status, the meaning in
// string pieces with no double quote, backslash, brace or semicolon. A
// cause that one system alone has stands in the meaning as <posix:text> or
// <windows:text>: that system's texts show the text (from just after the
// colon), the other's leave it out.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace console {

// The one table of the widths the lists of statuses wrap to: the usage's
// here, and cmake/exit_statuses.cmake reads them all for the manual pages
// and the Windows ZIP's texts (tests/console/exit_status_test.cc holds its
// wrapping of the usage to this file's).
inline constexpr std::size_t status_text_width = 79;    // no line passes column 79
inline constexpr std::size_t usage_status_indent = 9;   // "  other  ": the usage's status column
inline constexpr std::size_t zip_status_indent = 14;    // "  32    0x20  ": the ZIP texts' status column

struct ExitStatus {
  const char* posix;    // the status on Linux, "other" for the system's error numbers, "" where there is none
  const char* windows;  // the status on Windows, alike
  const char* meaning;  // a phrase in lower case without a final full stop
};

// The meaning of a status on Linux or on Windows: the causes marked for the
// other system left out, the marks of its own taken away.
std::string meaning_on(std::string_view meaning, bool windows);

// The usage's "Exit status:" section for Linux or for Windows: each status
// of that system with its meaning, wrapped within 80 columns.
std::string exit_status_text(std::span<const ExitStatus> statuses, bool windows);

// The usage's line that says where the manual of program ("setup") is.
std::string manual_text(std::string_view program, bool windows);

}  // namespace console
