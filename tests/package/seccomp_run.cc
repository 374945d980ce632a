// Runs a program under a seccomp filter built as systemd builds the example
// service's: only the system calls whose numbers are given are allowed, any
// other ends the process with SIGSYS (SystemCallFilter=), as does a call of
// another architecture (SystemCallArchitectures=native); a mapping both
// writable and executable, or made executable later, is refused with EPERM
// (MemoryDenyWriteExecute=); socket() fails with EAFNOSUPPORT
// (RestrictAddressFamilies=none). Sets no_new_privs first, as the filter
// requires and NoNewPrivileges= does.
//
//   seccomp_run NUMBERS_FILE PROGRAM [ARGUMENT...]
//
// NUMBERS_FILE holds the allowed system call numbers, one a line.
// Status 127 when the filter cannot be set or the program not started.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned native_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned native_arch = AUDIT_ARCH_AARCH64;
#else
#error "seccomp_run knows x86-64 and arm64 only"
#endif

using Program = std::vector<sock_filter>;

constexpr std::uint32_t field(std::size_t offset) { return static_cast<std::uint32_t>(offset); }
// The low 32 bits of argument n (both architectures are little-endian).
constexpr std::uint32_t argument(int n) { return field(offsetof(seccomp_data, args) + 8 * n); }

void load(Program& p, std::uint32_t offset) { p.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
void give(Program& p, std::uint32_t action) { p.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
// Goes on to the next instruction when A == k, else skips skip of them.
void if_equal(Program& p, std::uint32_t k, std::uint8_t skip) {
  p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, k, 0, skip));
}

// Refuses with EPERM the calls number nr whose argument prot_arg holds all
// of the bits refused; the others go on to the next check.
void refuse_protection(Program& p, int nr, int prot_arg, std::uint32_t refused) {
  load(p, field(offsetof(seccomp_data, nr)));
  if_equal(p, static_cast<std::uint32_t>(nr), 4);
  load(p, argument(prot_arg));
  p.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, refused));
  p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refused, 0, 1));
  give(p, SECCOMP_RET_ERRNO | EPERM);
}

Program filter_allowing(const std::vector<std::uint32_t>& allowed) {
  Program p;
  load(p, field(offsetof(seccomp_data, arch)));
  p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_arch, 1, 0));
  give(p, SECCOMP_RET_KILL_PROCESS);
#if defined(__x86_64__)
  // The x32 calls: the same architecture, numbers from 0x40000000.
  load(p, field(offsetof(seccomp_data, nr)));
  p.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
  give(p, SECCOMP_RET_KILL_PROCESS);
#endif
  refuse_protection(p, SYS_mmap, 2, PROT_WRITE | PROT_EXEC);
  refuse_protection(p, SYS_mprotect, 2, PROT_EXEC);
  refuse_protection(p, SYS_pkey_mprotect, 2, PROT_EXEC);
  load(p, field(offsetof(seccomp_data, nr)));
  for (int nr : {SYS_socket, SYS_socketpair}) {
    if_equal(p, static_cast<std::uint32_t>(nr), 1);
    give(p, SECCOMP_RET_ERRNO | EAFNOSUPPORT);
  }
  for (std::uint32_t nr : allowed) {
    if_equal(p, nr, 1);
    give(p, SECCOMP_RET_ALLOW);
  }
  give(p, SECCOMP_RET_KILL_PROCESS);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: seccomp_run NUMBERS_FILE PROGRAM [ARGUMENT...]\n");
    return 127;
  }
  std::vector<std::uint32_t> allowed;
  std::ifstream numbers(argv[1]);
  for (std::uint32_t nr; numbers >> nr;) allowed.push_back(nr);
  if (!numbers.eof() || allowed.empty()) {
    std::fprintf(stderr, "seccomp_run: %s: no list of numbers\n", argv[1]);
    return 127;
  }
  Program program = filter_allowing(allowed);
  sock_fprog fprog{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) != 0) {
    std::fprintf(stderr, "seccomp_run: the filter was not set: %s\n", std::strerror(errno));
    return 127;
  }
  execv(argv[2], argv + 2);
  std::fprintf(stderr, "seccomp_run: %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
