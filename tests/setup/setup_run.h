// Runs setup's code in this process on a temporary folder, with keys from
// a string (the fake terminal), and keeps every screen it waited on.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "setup/config_file.h"
#include "tests/support/test_files.h"

namespace setup {
// Readable records in failure messages; unprintable bytes as \xNN.
void PrintTo(const ConfigRecord& r, std::ostream* os);
}  // namespace setup

namespace setup_test {

// The sample configuration (tests/support/sample_config.h) as a record and
// as CONFIG10.VZ holds it.
setup::ConfigRecord sample_record();
extern const std::string sample_file;

// A fresh temporary folder that is the current folder while it lives.
using TempFolder = test_support::CurrentTempFolder;
using test_support::read_file;
using test_support::write_file;

struct SetupRun {
  int status = 0;                         // the exit status the run ended with
  std::vector<console::Screen> waits;     // the screen at each read_key
  console::Screen last;                   // the screen when the run ended
};

// Runs the whole of setup in the current folder.
SetupRun run_setup_with_keys(const std::string& keys);

// Runs body (one settings menu, say) on the console with these keys as
// input (then its end) and plain output.
SetupRun run_with_keys(const std::string& keys, const std::function<void()>& body);

// One piece of a screen row: text in a colour.
struct Piece {
  int colour;
  std::string text;
};
using Row = std::vector<Piece>;

// Checks that row y holds the pieces from column x on, every character in
// its colour, and only blanks after them.
void expect_row(const console::Screen& s, int y, const Row& pieces, int x = 1);
// The characters of row y without its trailing blanks.
std::string row_text(const console::Screen& s, int y);

constexpr int light_blue = 9, light_cyan = 11, light_red = 12, white = 15;

}  // namespace setup_test
