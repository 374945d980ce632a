/*
 * Reports a broken property as one printf-style line on stderr before aborting, and runs a body
 * against scripted keys.
 */
#include "fuzz/fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "tests/support/fake_terminal.h"

namespace fuzz {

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

int run(std::string_view keys, const std::function<void()>& body) {
  // Set before the run, so that body reads these keys.
  fake_terminal::set({.keys = std::string(keys)});
  return console::run(body);
}

}  // namespace fuzz
