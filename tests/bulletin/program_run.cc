/*
 * Starts a program in a child process and gives back its exit status and what it wrote.
 * run_program makes a pipe and forks; the child sets up its descriptors, folder and limits in
 * exec_child and then becomes the program. The parent reads the pipe until it closes and only then
 * waits for the child, because a child blocked on a full pipe would never exit.
 */
#include "program_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bulletin_test {
namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const std::string& binary, const std::string& folder, const RunOptions& options,
                             int pipe_fd) {
  const int in_fd = open("/dev/null", O_RDONLY);
  // Opened before chdir, so a relative path counts from the caller's folder, and before the umask
  // and user change, so neither affects its creation.
  const int out_fd = options.output_file.empty()
                         ? pipe_fd
                         : open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // _exit skips the exit handlers and stream buffers copied from the parent. Status 126 means the
  // setup failed, 127 that exec did.
  if (in_fd < 0 || out_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0) _exit(126);
  if (chdir(folder.c_str()) != 0) _exit(126);
  umask(options.umask);
  if (options.file_size_limit >= 0) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with an error
    // instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  // The group goes first: once the user is no longer root, setgid would be refused.
  if (options.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

RunResult run_program(const std::string& binary, const std::string& folder, const RunOptions& options) {
  // The build tree may be closed to other users: an ordinary user runs a
  // copy from a folder open to everyone.
  test_support::TempFolder copy_folder;
  std::string program = binary;
  if (options.as_nobody && geteuid() == 0) {
    std::filesystem::permissions(copy_folder.path, std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
    program = copy_folder.file("program");
    std::filesystem::copy_file(binary, program);
  }
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(fds[0]);
    exec_child(program, folder, options, fds[1]);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(fds[1]);
  RunResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal leaves exit_status at -1.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace bulletin_test
