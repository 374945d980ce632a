// Fault injection by LD_PRELOAD: makes one chosen call of write, fsync,
// fdatasync, close, rename, read or flock on chosen files fail with a chosen error,
// or makes every open, read, write or flock of them wait as the system's
// interruptible waits do, and keeps a log of the calls it sees. Only this library reads the environment;
// the programs under test read none.
//
// RELIABILITY_FAULTS holds ';'-separated settings:
//   match=TEXT  the files: those whose name (the last part of the path the
//               descriptor has in /proc/self/fd, or the old name given to a
//               rename) contains TEXT
//   fd=N        or: descriptor N itself (1 for standard output)
//   op=OP       write, fsync (also fdatasync), close, rename (also renameat
//               and renameat2), read (also pread) or flock; none: only log
//   nth=N       the Nth call of op on the files fails (counted from 1)
//   errno=E     the error it fails with; errno=0 with op=write writes only
//               half of the bytes (a short write) and succeeds, with op=read
//               reads only half of the bytes asked for (a short read)
//   zero=once   the chosen call, instead of failing, returns 0 with errno
//               set to E, as a call finds errno after an earlier one failed:
//               a write that takes nothing, a read at the file's end;
//   zero=always the same for that call and every later one of op
//   log=PATH    every call on the files appends "OP N" (its number), and
//               the failed one "inject OP N E"; reads append
//               "read OFFSET LENGTH"
//   hold=1      the first read of the files waits until a signal has been
//               handled (it logs "hold" first), so a test can act while the
//               program is in the middle of its work
//   interrupt=OP  every call of op (open: openat by a name that matches;
//               read, write, flock) on the files waits, logging "wait OP N",
//               until a signal has been handled, then fails with EINTR, as a
//               wait that a signal interrupts: a caller that makes the call
//               again waits again
//   stop=OP     the Nth call (stop_nth=N, 1 when not set) of op on the files
//               (OP may be poll too: a poll without a time limit on a set
//               that holds one of the files, the wait for a key)
//               logs "stop OP N" and waits, before it is carried out, until
//               the file go=PATH exists; the test may kill the program there
//               or let it go on by creating that file
//
// A failed close still closes the descriptor, as the system does.

// The shim defines pread and pread64 as the two symbols they are; with
// 64-bit offsets asked for, the headers would make both names pread64.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {
int rename(const char* old_path, const char* new_path) noexcept;
int renameat(int old_dir, const char* old_path, int new_dir, const char* new_path) noexcept;
int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned flags) noexcept;
int openat(int dir, const char* path, int flags, ...);
int openat64(int dir, const char* path, int flags, ...);
}

namespace {

enum Zero { zero_none, zero_once, zero_always };

enum Op { op_none, op_write, op_fsync, op_close, op_rename, op_read, op_flock, op_open, op_poll, op_count };
const char* const op_names[op_count] = {"none", "write", "fsync", "close", "rename", "read", "flock", "open", "poll"};

struct Settings {
  bool active = false;
  char match[256] = {};
  int fd = -1;
  Op op = op_none;
  long nth = 0;
  int error = 0;
  char log[1024] = {};
  bool hold = false;
  Zero zero = zero_none;
  Op stop = op_none;
  long stop_nth = 1;
  Op interrupt = op_none;
  char go[1024] = {};
};

Settings settings;
long calls[op_count] = {};
int log_fd = -1;

using write_fn = ssize_t (*)(int, const void*, size_t);
using fsync_fn = int (*)(int);
using close_fn = int (*)(int);
using rename_fn = int (*)(const char*, const char*);
using renameat_fn = int (*)(int, const char*, int, const char*);
using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned);
using read_fn = ssize_t (*)(int, void*, size_t);
using pread_fn = ssize_t (*)(int, void*, size_t, off_t);
using flock_fn = int (*)(int, int);
using poll_fn = int (*)(pollfd*, nfds_t, int);

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

write_fn real_write() {
  static write_fn f = next<write_fn>("write");
  return f;
}

void copy_value(char* to, std::size_t size, const char* from, std::size_t len) {
  if (len >= size) len = size - 1;
  std::memcpy(to, from, len);
  to[len] = '\0';
}

void parse_settings() {
  const char* text = std::getenv("RELIABILITY_FAULTS");
  if (text == nullptr) return;
  settings.active = true;
  while (*text != '\0') {
    const char* end = std::strchr(text, ';');
    std::size_t len = end != nullptr ? static_cast<std::size_t>(end - text) : std::strlen(text);
    const char* eq = static_cast<const char*>(std::memchr(text, '=', len));
    if (eq != nullptr) {
      std::size_t key_len = static_cast<std::size_t>(eq - text);
      const char* value = eq + 1;
      std::size_t value_len = len - key_len - 1;
      char number[32];
      copy_value(number, sizeof number, value, value_len);
      if (key_len == 5 && std::strncmp(text, "match", 5) == 0) copy_value(settings.match, sizeof settings.match, value, value_len);
      if (key_len == 2 && std::strncmp(text, "fd", 2) == 0) settings.fd = std::atoi(number);
      if (key_len == 3 && std::strncmp(text, "nth", 3) == 0) settings.nth = std::atol(number);
      if (key_len == 5 && std::strncmp(text, "errno", 5) == 0) settings.error = std::atoi(number);
      if (key_len == 4 && std::strncmp(text, "hold", 4) == 0) settings.hold = std::atoi(number) != 0;
      if (key_len == 4 && std::strncmp(text, "zero", 4) == 0)
        settings.zero = std::strcmp(number, "always") == 0 ? zero_always : std::strcmp(number, "once") == 0 ? zero_once : zero_none;
      if (key_len == 3 && std::strncmp(text, "log", 3) == 0) copy_value(settings.log, sizeof settings.log, value, value_len);
      if (key_len == 8 && std::strncmp(text, "stop_nth", 8) == 0) settings.stop_nth = std::atol(number);
      if (key_len == 2 && std::strncmp(text, "go", 2) == 0) copy_value(settings.go, sizeof settings.go, value, value_len);
      const bool op_key = key_len == 2 && std::strncmp(text, "op", 2) == 0;
      const bool stop_key = key_len == 4 && std::strncmp(text, "stop", 4) == 0;
      const bool interrupt_key = key_len == 9 && std::strncmp(text, "interrupt", 9) == 0;
      if (op_key || stop_key || interrupt_key)
        for (int op = 0; op < op_count; ++op)
          if (std::strlen(op_names[op]) == value_len && std::strncmp(value, op_names[op], value_len) == 0)
            (op_key ? settings.op : stop_key ? settings.stop : settings.interrupt) = static_cast<Op>(op);
    }
    if (end == nullptr) break;
    text = end + 1;
  }
}

__attribute__((constructor)) void load() { parse_settings(); }

bool name_matches(const char* path) {
  if (settings.match[0] == '\0' || path == nullptr) return false;
  const char* base = std::strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  return std::strstr(base, settings.match) != nullptr;
}

bool fd_matches(int fd) {
  if (!settings.active || fd < 0 || fd == log_fd) return false;
  if (settings.fd >= 0) return fd == settings.fd;
  if (settings.match[0] == '\0') return false;
  char link[64];
  char target[1024];
  int n = 0;
  // "/proc/self/fd/" and the number, without stdio.
  const char prefix[] = "/proc/self/fd/";
  std::memcpy(link, prefix, sizeof prefix);
  char digits[16];
  int d = 0;
  for (int v = fd; d == 0 || v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
  n = static_cast<int>(sizeof prefix) - 1;
  while (d > 0) link[n++] = digits[--d];
  link[n] = '\0';
  ssize_t len = readlink(link, target, sizeof target - 1);
  if (len < 0) return false;
  target[len] = '\0';
  return name_matches(target);
}

void append_number(char* line, std::size_t& at, long long value) {
  char digits[24];
  int d = 0;
  bool negative = value < 0;
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (negative) line[at++] = '-';
  while (d > 0) line[at++] = digits[--d];
}

void append_text(char* line, std::size_t& at, const char* text) {
  std::size_t len = std::strlen(text);
  std::memcpy(line + at, text, len);
  at += len;
}

void log_line(const char* first, long long a, long long b, long long c, int count) {
  if (settings.log[0] == '\0') return;
  int saved = errno;
  if (log_fd < 0) log_fd = open(settings.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log_fd >= 0) {
    char line[128];
    std::size_t at = 0;
    append_text(line, at, first);
    const long long values[3] = {a, b, c};
    for (int i = 0; i < count; ++i) {
      line[at++] = ' ';
      append_number(line, at, values[i]);
    }
    line[at++] = '\n';
    ssize_t ignored = real_write()(log_fd, line, at);
    (void)ignored;
  }
  errno = saved;
}

// The call of stop=OP that is to wait waits here until the file go=PATH
// exists.
void stop_if_chosen(Op op, long n) {
  if (settings.stop != op || n != settings.stop_nth) return;
  std::size_t at = 0;
  char first[32];
  append_text(first, at, "stop ");
  append_text(first, at, op_names[op]);
  first[at] = '\0';
  log_line(first, n, 0, 0, 1);
  int saved = errno;
  const timespec tick{0, 10 * 1000 * 1000};
  while (settings.go[0] == '\0' || access(settings.go, F_OK) != 0) nanosleep(&tick, nullptr);
  errno = saved;
}

// Whether call n of the chosen op is to fail: the nth, or with
// zero=always every one from the nth on. Only the nth is logged.
bool chosen(long n) { return settings.zero == zero_always ? n >= settings.nth : n == settings.nth; }

// Counts a call of op on a matching file; true when this one is to fail.
bool count_call(Op op) {
  long n = ++calls[op];
  log_line(op_names[op], n, 0, 0, 1);
  stop_if_chosen(op, n);
  if (settings.op != op || !chosen(n)) return false;
  if (n != settings.nth) return true;
  std::size_t at = 0;
  char first[32];
  append_text(first, at, "inject ");
  append_text(first, at, op_names[op]);
  first[at] = '\0';
  log_line(first, n, settings.error, 0, 2);
  return true;
}

// Reads are logged with their offset, not counted like the other calls;
// true when this one is to fail (it logs "inject read N E"). A short read
// chosen instead halves len.
bool read_fails(size_t& len) {
  if (settings.op != op_read || !chosen(++calls[op_read])) return false;
  if (calls[op_read] == settings.nth) log_line("inject read", calls[op_read], settings.error, 0, 2);
  if (settings.error == 0) {
    if (len > 1) len /= 2;
    return false;
  }
  errno = settings.error;
  return true;
}

// What a read chosen to fail returns: -1, or 0 with zero=.
ssize_t failed_read() { return settings.zero != zero_none ? 0 : -1; }

// Where the file's offset stands, for the log; errno stays as it was (a
// pipe has no offset), as the program's next check may look at it.
long long offset_of(int fd) {
  int saved = errno;
  long long at = lseek(fd, 0, SEEK_CUR);
  errno = saved;
  return at;
}

// With interrupt=OP, a call of op on the files waits until a signal has
// been handled and fails with EINTR; true when it did. The signals are
// blocked from before the log line to the wait, so that one sent once the
// line is there is never missed.
bool interrupted(Op op) {
  if (settings.interrupt != op) return false;
  static long waits = 0;
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::size_t at = 0;
  char first[32];
  append_text(first, at, "wait ");
  append_text(first, at, op_names[op]);
  first[at] = '\0';
  log_line(first, ++waits, 0, 0, 1);
  sigsuspend(&old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = EINTR;
  return true;
}

int open_at(const char* real_name, int dir, const char* path, int flags, va_list modes) {
  using openat_fn = int (*)(int, const char*, int, ...);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(modes, int)) : 0;
  if (settings.active && settings.fd < 0 && name_matches(path) && interrupted(op_open)) return -1;
  return next<openat_fn>(real_name)(dir, path, flags, mode);
}

// The first read of the files waits for a signal when hold=1 is set.
void hold_first_read() {
  if (!settings.hold) return;
  settings.hold = false;
  log_line("hold", 0, 0, 0, 0);
  int saved = errno;
  pause();
  errno = saved;
}

}  // namespace

extern "C" {

int openat(int dir, const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int fd = open_at("openat", dir, path, flags, modes);
  va_end(modes);
  return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int fd = open_at("openat64", dir, path, flags, modes);
  va_end(modes);
  return fd;
}

ssize_t write(int fd, const void* data, size_t len) {
  if (fd_matches(fd) && interrupted(op_write)) return -1;
  if (fd_matches(fd) && count_call(op_write)) {
    if (settings.error == 0) return real_write()(fd, data, len / 2);
    errno = settings.error;
    return settings.zero != zero_none ? 0 : -1;
  }
  return real_write()(fd, data, len);
}

// Only counted, logged and stopped; never made to fail.
int poll(pollfd* fds, nfds_t count, int timeout) {
  static poll_fn real = next<poll_fn>("poll");
  bool matches = false;
  for (nfds_t i = 0; i < count && timeout < 0; ++i) matches = matches || fd_matches(fds[i].fd);
  if (matches) {
    const int saved = errno;
    count_call(op_poll);
    errno = saved;
  }
  return real(fds, count, timeout);
}

int flock(int fd, int operation) {
  static flock_fn real = next<flock_fn>("flock");
  if (fd_matches(fd) && interrupted(op_flock)) return -1;
  if (fd_matches(fd) && count_call(op_flock)) {
    errno = settings.error;
    return -1;
  }
  return real(fd, operation);
}

int fsync(int fd) {
  static fsync_fn real = next<fsync_fn>("fsync");
  if (fd_matches(fd) && count_call(op_fsync)) {
    errno = settings.error;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static fsync_fn real = next<fsync_fn>("fdatasync");
  if (fd_matches(fd) && count_call(op_fsync)) {
    errno = settings.error;
    return -1;
  }
  return real(fd);
}

int close(int fd) {
  static close_fn real = next<close_fn>("close");
  if (fd_matches(fd) && count_call(op_close)) {
    real(fd);
    errno = settings.error;
    return -1;
  }
  return real(fd);
}

int rename(const char* old_path, const char* new_path) noexcept {
  static rename_fn real = next<rename_fn>("rename");
  if (settings.active && settings.fd < 0 && name_matches(old_path) && count_call(op_rename)) {
    errno = settings.error;
    return -1;
  }
  return real(old_path, new_path);
}

int renameat(int old_dir, const char* old_path, int new_dir, const char* new_path) noexcept {
  static renameat_fn real = next<renameat_fn>("renameat");
  if (settings.active && settings.fd < 0 && name_matches(old_path) && count_call(op_rename)) {
    errno = settings.error;
    return -1;
  }
  return real(old_dir, old_path, new_dir, new_path);
}

int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned flags) noexcept {
  static renameat2_fn real = next<renameat2_fn>("renameat2");
  if (settings.active && settings.fd < 0 && name_matches(old_path) && count_call(op_rename)) {
    errno = settings.error;
    return -1;
  }
  return real(old_dir, old_path, new_dir, new_path, flags);
}

ssize_t read(int fd, void* data, size_t len) {
  static read_fn real = next<read_fn>("read");
  if (fd_matches(fd)) {
    log_line("read", offset_of(fd), static_cast<long long>(len), 0, 2);
    hold_first_read();
    if (interrupted(op_read)) return -1;
    if (read_fails(len)) return failed_read();
  }
  return real(fd, data, len);
}

ssize_t pread(int fd, void* data, size_t len, off_t offset) {
  static pread_fn real = next<pread_fn>("pread");
  if (fd_matches(fd)) {
    log_line("read", offset, static_cast<long long>(len), 0, 2);
    hold_first_read();
    if (interrupted(op_read)) return -1;
    if (read_fails(len)) return failed_read();
  }
  return real(fd, data, len, offset);
}

ssize_t pread64(int fd, void* data, size_t len, off_t offset) {
  static pread_fn real = next<pread_fn>("pread64");
  if (fd_matches(fd)) {
    log_line("read", offset, static_cast<long long>(len), 0, 2);
    hold_first_read();
    if (interrupted(op_read)) return -1;
    if (read_fails(len)) return failed_read();
  }
  return real(fd, data, len, offset);
}

}  // extern "C"
