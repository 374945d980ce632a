#include "setup_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "console/console.h"
#include "setup/screens.h"

namespace setup_test {

void start_console_with_keys(const std::string& keys) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  close(fds[1]);
  console::start(fds[0], open("/dev/null", O_WRONLY));
}

namespace {

std::vector<console::Screen>* waits = nullptr;

void keep_screen(const console::Screen& s) { waits->push_back(s); }

}  // namespace

SetupRun run_with_keys(const std::string& keys, void (*body)()) {
  SetupRun run;
  start_console_with_keys(keys);
  waits = &run.waits;
  console::set_key_wait_observer(keep_screen);
  try {
    body();
  } catch (const console::ProgramEnd& end) {
    run.status = end.status;
  }
  console::set_key_wait_observer(nullptr);
  run.last = console::screen();
  return run;
}

SetupRun run_setup_with_keys(const std::string& keys) { return run_with_keys(keys, setup::run_setup); }

std::string row_text(const console::Screen& s, int y) {
  char buffer[console::screen_columns + 1];
  std::string text(console::row_text(s, y, buffer));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void expect_row(const console::Screen& s, int y, const Row& pieces, int x) {
  std::string expected_text(static_cast<std::size_t>(x - 1), ' ');
  for (const Piece& p : pieces) expected_text += p.text;
  EXPECT_EQ(row_text(s, y), expected_text.substr(0, expected_text.find_last_not_of(' ') + 1)) << "row " << y;
  for (const Piece& p : pieces)
    for (char ch : p.text) {
      EXPECT_EQ(console::cell_at(s, x, y).colour, p.colour)
          << "row " << y << " column " << x << " '" << ch << "' of \"" << p.text << '"';
      ++x;
    }
}

}  // namespace setup_test
