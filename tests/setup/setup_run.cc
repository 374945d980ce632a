/*
 * Runs code on a fake terminal fed from a string of keys, then checks the screens it left. Both
 * run functions share one helper, which sets up the terminal, runs the body and then collects its
 * status, waits and last screen. The checks compare such a screen with a described one, by row or
 * whole.
 */
#include "setup_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/console.h"
#include "setup/screens.h"
#include "tests/support/escaped.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/sample_config.h"
#include "tests/support/screen_match.h"

namespace setup {

void PrintTo(const ConfigRecord& r, std::ostream* os) {
  for (const ConfigField& f : config_fields) {
    // A null text member pointer marks a numeric field, which is read through number instead.
    if (f.text) *os << f.name << "=\"" << test_support::escaped(r.*f.text) << "\" ";
    else *os << f.name << "=" << r.*f.number << " ";
  }
}

}  // namespace setup

namespace setup_test {

const std::string sample_file = test_support::sample_config_file();

namespace {

SetupRun run_on_fake_terminal(const std::string& keys, const std::function<void()>& body,
                              const std::function<void(const console::Screen&)>& at_wait) {
  SetupRun run;
  fake_terminal::set({.keys = keys, .keep_waits = true, .on_wait = at_wait});
  run.status = console::run(body);
  run.waits = fake_terminal::waits();
  run.last = console::screen();
  return run;
}

}  // namespace

SetupRun run_with_keys(const std::string& keys, const std::function<void()>& body) {
  return run_on_fake_terminal(keys, body, {});
}

SetupRun run_setup_with_keys(const std::string& keys, const std::function<void(const console::Screen&)>& at_wait) {
  return run_on_fake_terminal(keys, setup::run_setup, at_wait);
}

void expect_row(const console::Screen& s, int y, const std::vector<Piece>& pieces, int x) {
  // Columns count from 1: x = 5 gives four blanks, and x must be at least 1.
  std::string expected_text(static_cast<std::size_t>(x - 1), ' ');
  for (const Piece& p : pieces) expected_text += p.text;
  // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an empty
  // string.
  EXPECT_EQ(trimmed_row(s, y), expected_text.substr(0, expected_text.find_last_not_of(' ') + 1)) << "row " << y;
  for (const Piece& p : pieces)
    for (char ch : p.text) {
      // Blanks at the end, dropped from the text comparison, still have their colour checked here.
      EXPECT_EQ(console::cell_at(s, x, y).colour, p.colour)
          << "row " << y << " column " << x << " '" << ch << "' of \"" << p.text << '"';
      ++x;
    }
}

void expect_screen(const console::Screen& s, const menu_screens::Screen& want, bool check_cursor) {
  menu_screens::Screen described = want;
  // Taking over the screen's own cursor makes that part of the comparison match.
  if (!check_cursor) described.cursor = {s.cursor_x, s.cursor_y};
  EXPECT_EQ(render_check::screen_mismatch(render_check::view_of(s), render_check::model_of(described, render_check::PieceText::pc)), "");
}

}  // namespace setup_test
