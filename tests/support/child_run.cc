/*
 * Forks a child, gives it the descriptors, limits, mounts and user that the options ask for, and
 * turns its wait status into a ChildResult. run_child builds its strings and pipes before the
 * fork, executes the program in the child, and meanwhile runs one poll loop in the parent that
 * collects output, sends input and keeps the deadline, before it reaps the child. run_in_child
 * shares the child setup but calls a function instead of a program. The rest prepares mounts for
 * the hard-link setting and finds out what the system allows.
 */
#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tests/support/test_files.h"

extern char** environ;

namespace test_support {

namespace {

// _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
// run or be written a second time.
[[noreturn]] void child_fail() { _exit(126); }

// gcov's counters, there only in a coverage build. A child starts from
// zero, so that the parent's counts are not written twice, and writes what
// it ran before it ends, since _exit skips that.
extern "C" void __gcov_reset() __attribute__((weak));  // NOLINT(bugprone-reserved-identifier)
extern "C" void __gcov_dump() __attribute__((weak));   // NOLINT(bugprone-reserved-identifier)

void start_child() {
  if (__gcov_reset != nullptr) __gcov_reset();
}

[[noreturn]] void end_child(int status) {
  if (__gcov_dump != nullptr) __gcov_dump();
  _exit(status);
}

// The mounts, in a namespace of the child's own whose changes reach no
// other. Async-signal-safe; false when a step fails.
bool make_mounts(const std::vector<Mount>& mounts) {
  if (mounts.empty()) return true;
  // A new namespace starts with the propagation settings of the old one; unless everything from /
  // down is made private first, mounts made here could show up outside.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const Mount& m : mounts) {
    const bool bind = m.type.empty();
    if (mount(m.source.c_str(), m.target.c_str(), bind ? nullptr : m.type.c_str(), bind ? MS_BIND : 0, nullptr) != 0)
      return false;
  }
  return true;
}

// The mounts, file-size limit, umask and account the options ask for, in a
// forked child. Async-signal-safe; false when a step fails.
bool set_up_child(const ChildOptions& options) {
  // Mounting needs root, so it comes before the steps below that give root up.
  if (!make_mounts(options.mounts)) return false;
  if (options.file_size_limit >= 0) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (options.umask) umask(*options.umask);
  // The group goes first: once setuid has given up root, setgid would fail.
  if (options.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
  return !options.account || become(*options.account);
}

ChildResult result_of(int status) {
  ChildResult result;
  result.exited = WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  result.signalled = WIFSIGNALED(status);
  if (result.signalled) result.signal = WTERMSIG(status);
  return result;
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void exec_child(const std::string& program, const std::string& folder, const ChildOptions& options,
                             int in_fd, int out_fd, int err_fd, char** argv, char** envp) {
  // dup2 leaves close-on-exec off on the copies, so they survive execve while the original pipe
  // ends close there. With err_fd 2 the last call changes nothing and the parent's standard error
  // stays in use.
  if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) child_fail();
  for (int fd : options.closed)
    if (fd >= 0 && fd <= 2) close(fd);
  if (chdir(folder.c_str()) != 0) child_fail();
  if (!set_up_child(options)) child_fail();
  // run_child ignores SIGPIPE before the fork, and exec would keep that; the program is to start
  // with the default action.
  signal(SIGPIPE, SIG_DFL);
  execve(program.c_str(), argv, envp);
  child_fail();
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The build tree may be closed to other users: an ordinary user runs a copy
// from a folder open to everyone. The copy keeps the file name, which the
// program names itself by.
std::string program_for_nobody(const std::string& program, const TempFolder& copy_folder) {
  namespace fs = std::filesystem;
  fs::permissions(copy_folder.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const std::string copy = copy_folder.file(fs::path(program).filename().string());
  fs::copy_file(program, copy);
  return copy;
}

}  // namespace

ChildResult run_child(const std::string& binary, const std::string& folder, const ChildOptions& options) {
  TempFolder copy_folder;
  const bool drops = (options.as_nobody || options.account) && geteuid() == 0;
  const std::string program = drops ? program_for_nobody(binary, copy_folder) : binary;

  // The environment: ours with the additions replacing entries of the same name.
  std::vector<std::string> env_strings;
  // Names are compared with their '=' included: an added PATH=/x replaces PATH=/bin, as both give
  // PATH=, but leaves PATHEXT=a alone.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& add : options.env)
      if (entry.substr(0, entry.find('=') + 1) == add.substr(0, add.find('=') + 1)) replaced = true;
    if (!replaced) env_strings.push_back(entry);
  }
  for (const std::string& add : options.env) env_strings.push_back(add);
  // envp and argv point into the strings' own storage, so the strings must not change afterwards.
  // Both are finished before the fork, because allocating in the child is not async-signal-safe.
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings{options.argv0.value_or(program)};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int in_pipe[2], out_pipe[2], closed_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  // Close-on-exec matters here: a program that inherited the write end of its own input pipe would
  // never see end of input.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (options.error_apart && pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (options.output == Output::closed_pipe && pipe2(closed_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int file_fd = -1;
  if (options.output == Output::file) {
    file_fd = open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file_fd < 0) throw std::runtime_error("cannot open " + options.output_path);
  }
  if (closed_pipe[0] >= 0) close(closed_pipe[0]);  // nobody will ever read it

  // The child may end before it has read all its input; a write to its
  // closed input must then fail with EPIPE, not kill this process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // out_pipe exists in every output mode. With error_to_output, standard error goes into it even
    // when standard output goes to a file or a closed pipe, so result.output then holds standard
    // error alone. error_apart takes precedence over error_to_output.
    int out_fd = options.output == Output::pipe ? out_pipe[1] : options.output == Output::file ? file_fd : closed_pipe[1];
    const int err_fd = options.error_apart ? err_pipe[1] : options.error_to_output ? out_pipe[1] : 2;
    exec_child(program, folder, options, in_pipe[0], out_fd, err_fd, argv.data(), envp.data());
  }
  // The parent must drop its copies of the child's ends; while it held a write end, the output
  // would never reach its end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  if (closed_pipe[1] >= 0) close(closed_pipe[1]);
  if (file_fd >= 0) close(file_fd);

  ChildResult result;
  std::size_t sent = 0;
  int in_fd = in_pipe[1];
  int out_fd = out_pipe[0];
  int err_fd = err_pipe[0];
  // A blocking write of a large input could stall this process while the child, its output pipe
  // full, waits to be read.
  set_nonblocking(in_fd);
  bool held = !options.wait_for.empty();  // the input waits for wait_for
  auto release_input = [&] {
    if (options.before_input) options.before_input();
    if (options.input.empty()) {
      close(in_fd);
      in_fd = -1;
    }
  };
  if (!held) release_input();
  bool watching = static_cast<bool>(options.while_running);
  const auto deadline = started + options.timeout;
  // Reads what there is on fd into text; closes it at its end.
  auto drain = [](int& fd, std::string& text) {
    char buffer[65536];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EAGAIN) {
      close(fd);
      fd = -1;
    }
  };
  while (out_fd >= 0 || err_fd >= 0) {
    // The whole output is searched each turn, so a text split between two reads is still found.
    if (held && result.output.find(options.wait_for) != std::string::npos) {
      held = false;
      release_input();
    }
    if (!held && in_fd < 0 && watching && options.while_running(pid)) watching = false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The loop is left without draining the pipes; wait4 below still reaps the killed child.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    // A closed descriptor (-1) is left out by poll.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd >= 0 && !held ? in_fd : -1, POLLOUT, 0}};
    // While watching, poll waits at most 20 ms so that while_running is called again soon.
    // Otherwise, with 350 ms left, it waits 350 ms and not a full second. A held input is kept out
    // of the set, since a writable pipe would end each poll at once.
    const long long turn = watching ? 20 : 1000;
    int n = poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), turn)));
    if (n < 0 && errno == EINTR) continue;
    if (out_fd >= 0 && fds[0].revents != 0) drain(out_fd, result.output);
    if (err_fd >= 0 && fds[1].revents != 0) drain(err_fd, result.error);
    // If the child has closed its input, poll reports an error event here, the write fails with
    // EPIPE and the input is given up.
    if (in_fd >= 0 && !held && fds[2].revents != 0) {
      ssize_t put = write(in_fd, options.input.data() + sent, options.input.size() - sent);
      if (put > 0) sent += static_cast<std::size_t>(put);
      if ((put < 0 && errno != EAGAIN) || sent == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child; a signal may interrupt it, hence the repeat.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const ChildResult ended = result_of(status);
  result.exited = ended.exited;
  result.status = ended.status;
  result.signalled = ended.signalled;
  result.signal = ended.signal;
  result.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.max_rss_kb = usage.ru_maxrss;
  result.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return result;
}

namespace {

// A regular file under /proc/sys/{fs,kernel,vm} of the kernel's /proc that
// reads text exactly; empty when there is none.
std::string proc_file_reading(const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* folder : {"/proc/sys/fs", "/proc/sys/kernel", "/proc/sys/vm"}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file(ec)) names.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the choice among matching files repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      if (read_file(name) == text) return name;
  }
  return {};
}

}  // namespace

std::vector<Mount> hard_link_setting(HardLinkSetting setting, const std::string& aside,
                                     const std::string& forged_text) {
  const std::string target = "/proc/sys/fs/protected_hardlinks";
  // The mount has no type, so make_mounts binds source over target; an empty source, when no file
  // matched, gives no mounts.
  auto bound = [&](const std::string& source) {
    return source.empty() ? std::vector<Mount>{} : std::vector<Mount>{{source, target}};
  };
  const std::string made = aside + "/protected_hardlinks";
  // mkfifo fails on a name that exists, and opening a leftover FIFO for writing would wait for a
  // reader.
  std::remove(made.c_str());  // a FIFO or file of an earlier call
  switch (setting) {
    case HardLinkSetting::system: return {};
    case HardLinkSetting::proc_0: return bound(proc_file_reading("0\n"));
    case HardLinkSetting::proc_1: return bound(proc_file_reading("1\n"));
    case HardLinkSetting::proc_2: return bound(proc_file_reading("2\n"));
    case HardLinkSetting::forged:
      write_file(made, forged_text);
      return bound(made);
    case HardLinkSetting::fifo:
      if (mkfifo(made.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + made);
      return bound(made);
    // The new tmpfs covers the whole folder, so its other settings disappear for the child too.
    case HardLinkSetting::none: return {{"none", "/proc/sys/fs", "tmpfs"}};
  }
  return {};
}

bool hard_links_protected_here() {
  struct statfs fs{};
  const char* const setting = "/proc/sys/fs/protected_hardlinks";
  // The file system type is checked as well as the text, so a file of another file system bound
  // over the setting is not believed.
  return statfs(setting, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC && read_file(setting) == "1\n";
}

bool own_mounts_possible() {
  // Worked out once and kept. The trial makes the same two calls as make_mounts, in a forked
  // child, so this process stays in its own namespace.
  static const bool possible = [] {
    if (geteuid() != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0)
      _exit(unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return possible;
}

ChildResult run_in_child(const ChildOptions& options, const std::function<int()>& step) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // step runs in a copy of this process: what it changes in memory is lost to the parent, which
    // gets the status alone.
    start_child();
    if (!set_up_child(options)) child_fail();
    end_child(step());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return result_of(status);
}

std::string describe(const ChildResult& r) {
  std::string text;
  if (r.exited) text = "exit " + std::to_string(r.status);
  if (r.signalled) text = "signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  if (r.timed_out) text += " (timed out)";
  return text;
}

double reaped_children_cpu_seconds() {
  rusage usage{};
  // Children that are still running or not yet waited for are not counted.
  getrusage(RUSAGE_CHILDREN, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

}  // namespace test_support
