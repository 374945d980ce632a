// Runs a built program as a child in a folder, with chosen standard input
// and output, extra environment, a file-size limit, a umask, mounts of its
// own or another user, and keeps its exit status and resource use. A test
// may act while the program runs: once a text has appeared in its output,
// before its input is sent, and after that until it ends. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/accounts.h"

namespace test_support {

// A mount the child makes for itself alone: source bound over target, or,
// with a type, a new file system of that type ("tmpfs") at target.
struct Mount {
  std::string source;
  std::string target;
  std::string type{};
};

// What a child may see at /proc/sys/fs/protected_hardlinks, the setting
// that says whether the system stops links to files their maker may not
// read and write, in a namespace of its own: a file of the kernel's own
// /proc reading "0\n", "1\n" or "2\n" bound over it (another setting of
// that value), or a file of another file system reading the text given
// (a /proc that lies), a FIFO there, or no setting at all.
enum class HardLinkSetting { system, proc_0, proc_1, proc_2, forged, fifo, none };

// The mounts that show a child the setting; forged's text and the FIFO are
// made in aside. Empty for system, and also when no file of the kernel's
// /proc reads that value, which the caller then skips with
// no_proc_file_of_that_value.
std::vector<Mount> hard_link_setting(HardLinkSetting setting, const std::string& aside,
                                     const std::string& forged_text = "1\n");
inline constexpr const char* no_proc_file_of_that_value = "no file of /proc/sys reads that value here";

// Whether this system stops links to files their maker may not read and
// write, as the kernel's own /proc says (fs.protected_hardlinks = 1). The
// programs use no game file in a folder that others may change without it;
// the tests that run them there skip otherwise, with this reason.
bool hard_links_protected_here();
inline constexpr const char* hard_links_protection_needed =
    "needs fs.protected_hardlinks=1 on the kernel's own /proc: without it no game file in a folder others may change "
    "is used";

enum class Output {
  pipe,         // captured
  closed_pipe,  // a pipe whose read end is closed before the program starts
  file,         // output_path (for example /dev/full)
};

struct ChildOptions {
  std::vector<std::string> args{};    // argv[1..]; argv[0] is the program's path
  std::optional<std::string> argv0{}; // or: this argv[0], as a shell's PATH search or an odd caller gives
  std::string input{};                // standard input: these bytes, then end of input
  Output output = Output::pipe;
  std::string output_path{};
  std::vector<std::string> env{};     // NAME=value added to the environment
  long file_size_limit = -1;          // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1 for none
  std::chrono::seconds timeout{60};   // killed (SIGKILL) after this
  bool error_to_output = true;        // standard error joins the output; else it stays this process's
  bool error_apart = false;           // or: standard error captured on its own, in ChildResult::error
  std::optional<mode_t> umask{};      // the child's umask; none: this process's
  bool as_nobody = false;             // drop root to uid/gid 65534 first
  std::optional<Account> account{};   // or: drop root to this account (groups too); needs root
  std::vector<int> closed{};          // standard descriptors (0, 1, 2) the program starts without
  // Made in a mount namespace of the child's own before it drops root
  // (needs root); "/proc/self/..." there is the child's own.
  std::vector<Mount> mounts{};
  // The input is held back until the output holds wait_for (when not
  // empty); then before_input runs, then the input goes.
  std::string wait_for{};
  std::function<void()> before_input{};
  // Once the input is all sent, called with the program's process id at
  // least every 20 ms until it returns true.
  std::function<bool(pid_t)> while_running{};
};

struct ChildResult {
  bool exited = false;                // ended by exit
  int status = -1;                    // exit status when exited
  bool signalled = false;
  int signal = 0;
  bool timed_out = false;             // killed for taking too long
  std::string output;                 // standard output (and error) (pipe only)
  std::string error;                  // standard error, with error_apart
  long max_rss_kb = 0;                // from wait4
  double cpu_seconds = 0;             // user and system time
  double wall_seconds = 0;
};

// Runs program with options.args in folder. A program run as another user
// is a copy under the same file name, so its argv[0] ends alike.
ChildResult run_child(const std::string& program, const std::string& folder, const ChildOptions& options = {});

// Runs step in a forked child of this process, with the options' file-size
// limit, umask and account (the other options are a program's), and ends
// the child with the status step returns; 126 when the child could not be
// set up. The parent waits for it.
ChildResult run_in_child(const ChildOptions& options, const std::function<int()>& step);

// Whether a child may have mounts of its own here: it takes root, and a root
// folder that is a mount, which a plain chroot's is not. The tests that need
// them skip with this reason otherwise.
bool own_mounts_possible();
inline constexpr const char* own_mounts_needed =
    "needs mounts of a child's own: root, and a root folder that is a mount (not a plain chroot)";

// "exit 5", "signal 9 (timed out)" and so on, for messages.
std::string describe(const ChildResult& r);

// CPU time (user and system, seconds) of the children this process has
// reaped so far.
double reaped_children_cpu_seconds();

}  // namespace test_support
