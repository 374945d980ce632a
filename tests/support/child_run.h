// Runs a built program as a child in a folder, with chosen standard input
// and output, extra environment, a file-size limit, a umask or another
// user, and keeps its exit status and resource use. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

enum class Output {
  pipe,         // captured
  closed_pipe,  // a pipe whose read end is closed before the program starts
  file,         // output_path (for example /dev/full)
};

struct ChildOptions {
  std::string input{};                // standard input: these bytes, then end of input
  Output output = Output::pipe;
  std::string output_path{};
  std::vector<std::string> env{};     // NAME=value added to the environment
  long file_size_limit = -1;          // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1 for none
  std::chrono::seconds timeout{60};   // killed (SIGKILL) after this
  bool error_to_output = true;        // standard error joins the output; else it stays this process's
  std::optional<mode_t> umask{};      // the child's umask; none: this process's
  bool as_nobody = false;             // drop root to uid/gid 65534 first
};

struct ChildResult {
  bool exited = false;                // ended by exit
  int status = -1;                    // exit status when exited
  bool signalled = false;
  int signal = 0;
  bool timed_out = false;             // killed for taking too long
  std::string output;                 // standard output (and error) (pipe only)
  long max_rss_kb = 0;                // from wait4
  double cpu_seconds = 0;             // user and system time
  double wall_seconds = 0;
};

// Runs program with no arguments in folder.
ChildResult run_child(const std::string& program, const std::string& folder, const ChildOptions& options = {});

// "exit 5", "signal 9 (timed out)" and so on, for messages.
std::string describe(const ChildResult& r);

// CPU time (user and system, seconds) of the children this process has
// reaped so far.
double reaped_children_cpu_seconds();

}  // namespace test_support
