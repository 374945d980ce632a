#include "fuzz/fuzz_support.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"

namespace fuzz {

namespace {

std::string private_folder;

void remove_private_folder() {
  if (private_folder.empty()) return;
  if (chdir(private_folder.c_str()) == 0) {
    for (const std::string& name : folder_entries()) unlink(name.c_str());
  }
  if (chdir("/") == 0) rmdir(private_folder.c_str());
}

}  // namespace

void fail(const char* format, ...) {
  std::fputs("fuzz property broken: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

void enter_private_folder(const char* target_name) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + target_name + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a folder %s: %s", pattern.c_str(), std::strerror(errno));
  if (chdir(pattern.c_str()) != 0) fail("cannot enter %s: %s", pattern.c_str(), std::strerror(errno));
  private_folder = pattern;
  std::atexit(remove_private_folder);
}

int null_fd() {
  static const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) fail("cannot open /dev/null: %s", std::strerror(errno));
  return fd;
}

void start_console(int in_fd, int out_fd) {
  // console::start installs handlers for most signals; the fuzzer's own
  // (SIGALRM for its timeouts, SIGUSR1, SIGSEGV, ...) are put back.
  struct sigaction saved[NSIG];
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &saved[sig]);
  console::start(in_fd, out_fd);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &saved[sig], nullptr);
}

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create %s: %s", name, std::strerror(errno));
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write %s: %s", name, std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail("cannot close %s: %s", name, std::strerror(errno));
}

std::optional<std::string> read_file(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open %s: %s", name, std::strerror(errno));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot read %s: %s", name, std::strerror(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void remove_file(const char* name) {
  if (unlink(name) != 0 && errno != ENOENT) fail("cannot remove %s: %s", name, std::strerror(errno));
}

std::set<std::string> folder_entries() {
  std::set<std::string> names;
  DIR* dir = opendir(".");
  if (dir == nullptr) fail("cannot list the folder: %s", std::strerror(errno));
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

std::string shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace fuzz
