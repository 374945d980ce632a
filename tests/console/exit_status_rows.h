// Rows at the edge of the usage's wrapping: a meaning that fills column 79
// exactly, and one a character longer. Read by exit_status_test.cc and, as
// a table of the programs' form, by cmake/exit_statuses.cmake.
#pragma once

#include "console/frame/exit_status.h"

namespace console::test_rows {

inline constexpr ExitStatus edge_rows[] = {
    {"0", "0", "done"},
    {"1", "", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b"},
    {"", "2", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bc"},
};

}  // namespace console::test_rows
