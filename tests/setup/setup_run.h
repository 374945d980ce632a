// Runs setup's code in this process on a temporary folder, with keys from
// a string (the fake terminal), and keeps every screen it waited on.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/drawing/screen.h"
#include "setup/config_file.h"
#include "tests/support/menu_screens.h"
#include "tests/support/sample_config.h"
#include "tests/support/screen_match.h"
#include "tests/support/test_files.h"

namespace setup {
// Readable records in failure messages; unprintable bytes as \xNN.
void PrintTo(const ConfigRecord& r, std::ostream* os);
}  // namespace setup

namespace setup_test {

// The sample configuration (tests/support/sample_config.h) as a record and
// as CONFIG10.VZ holds it.
using test_support::sample_record;
extern const std::string sample_file;

// A fresh temporary folder that is the current folder while it lives.
using TempFolder = test_support::CurrentTempFolder;
using test_support::read_file;
using test_support::write_file;

struct SetupRun {
  int status = 0;                         // the exit status the run ended with
  std::vector<console::Screen> waits;     // the screen at each wait for keys
  console::Screen last;                   // the screen when the run ended
};

// Runs the whole of setup in the current folder; at_wait, when given, sees
// each screen setup waits on before the key is taken (and may change the
// folder meanwhile).
SetupRun run_setup_with_keys(const std::string& keys,
                             const std::function<void(const console::Screen&)>& at_wait = {});

// Runs body (one settings menu, say) on the console with these keys as
// input (then its end) and plain output.
SetupRun run_with_keys(const std::string& keys, const std::function<void()>& body);

using menu_screens::Piece;
using menu_screens::Row;

// Checks that row y holds the pieces from column x on, every character in
// its colour, and only blanks after them.
void expect_row(const console::Screen& s, int y, const std::vector<Piece>& pieces, int x = 1);
// Checks every row of the screen against the description; the cursor only
// with check_cursor.
void expect_screen(const console::Screen& s, const menu_screens::Screen& want, bool check_cursor = true);
// The characters of a row from a column on, without trailing blanks.
using render_check::trimmed_row;

using menu_screens::light_blue;
using menu_screens::light_cyan;
using menu_screens::light_red;
using menu_screens::white;

}  // namespace setup_test
