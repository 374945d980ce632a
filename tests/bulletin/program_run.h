// Runs a built program in a folder of its own, with standard output to a pipe.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/test_files.h"

namespace bulletin_test {

struct RunOptions {
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes (SIGXFSZ ignored); -1 for none
  bool as_nobody = false;     // drop root to uid/gid 65534 first
  mode_t umask = 022;
  std::string output_file{};  // standard output to this file instead of a pipe
};

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string output;    // everything written to standard output (pipe only)
};

// Runs binary with the folder as current directory and standard input from
// /dev/null.
RunResult run_program(const std::string& binary, const std::string& folder, const RunOptions& options = {});

}  // namespace bulletin_test
