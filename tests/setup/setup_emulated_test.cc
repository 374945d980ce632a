// setup's code in this process on the fake terminal, typed one key at a
// time, with every write fed to a terminal emulator as it happens: after
// each key of a visit of every menu and every kind of answer, the emulator
// shows the screen model cell for cell, colours and cursor included, in
// terminals of several sizes, through window resizes and a Ctrl-L repaint
// over something else's output.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminals/terminal.h"
#include "setup/screens.h"
#include "tests/support/emulator.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/screen_match.h"
#include "tests/support/test_files.h"

namespace {

using render_check::Emulator;

const char* const config =
    "4\r\nY\r\nN\r\nStaff Key\r\nAccess\r\nSysop\r\nC:\\GAME\r\nC:\\GAME\\MSG\r\n1016\r\n2400\r\n"
    "The Sysop\r\nTower of Skarn\r\n45\r\n10\r\n";

// The keys of the visit, and where in them the window changes size and
// something else writes over the terminal.
struct Visit {
  std::string keys;
  std::size_t resized_at = 0;   // keys read before the window grows to 120x40
  std::size_t shrunk_at = 0;    // ... shrinks to 60x20
  std::size_t restored_at = 0;  // ... takes its first size again
  std::size_t stray_at = 0;     // ... another program writes over the screen
  std::size_t repaint_at = 0;   // ... Ctrl-L has been read
};

Visit visit() {
  Visit v;
  std::string& k = v.keys;
  k += " ";  // title screen
  k += "x";  // no choice: the main menu stands
  // A password typed, rubbed out, cleared with Esc (a lone Esc: a control
  // byte follows), typed again.
  k += "1" "1" "ab\bc\x1b\x7f" "new\r";
  k += "2" "s3\r" "0";
  k += "2" "1" "D:\\FILES\\NEW\r" "2" "\r" "0";  // a longer path, then an empty one
  k += "3" "1" "760\r" "2" "19200\r" "0";
  k += "4" "x";
  v.resized_at = k.size();  // the menu stands and is drawn anew
  k += "1" "1";
  v.shrunk_at = k.size();  // in the middle of an answer
  k += "2\r" "2" " ";
  v.restored_at = k.size();
  k += " 30 and the rest\r" "3" "N" "4" "room\r" "5" "Bob\r";
  v.stray_at = k.size();
  k += "6" "A building with a much longer name\r";
  k += "\x0c";
  v.repaint_at = k.size();
  k += "7" "Y" "8" "-5\r" "0";
  k += "0";  // save, completion screen
  return v;
}

// One write of the run, checked as it came.
struct Write {
  std::size_t keys_read;
  std::string bytes;
  std::string mismatch;  // empty: the emulator shows the screen model
  std::string title;     // the screen's first row with text
};

// The screen's first row that is not blank, without its blanks around.
std::string first_row(const console::Screen& s) {
  for (int y = 1; y <= console::screen_rows; ++y) {
    const std::string row = render_check::trimmed_row(s, y);
    if (!row.empty()) return row.substr(row.find_first_not_of(' '));
  }
  return "";
}

// What the terminal takes besides its size.
struct Looks {
  const char* what;
  bool colours = true;              // false: NO_COLOR
  bool erases_in_background = true;  // false: erases fill with the terminal's own background
};

// Runs the visit in a terminal of the given size and checks every write.
std::vector<Write> run_visit(const Visit& visit, int columns, int rows, int* status, const Looks& looks = {"xterm"}) {
  test_support::CurrentTempFolder folder;
  test_support::write_file("CONFIG10.VZ", config);
  Emulator e(columns, rows);
  if (!looks.erases_in_background) e.erase_in_own_background();
  std::vector<Write> writes;
  fake_terminal::set({
      .keys = visit.keys,
      .input_is_terminal = true,
      .output_is_terminal = true,
      .colours = looks.colours,
      .erases_in_background = looks.erases_in_background,
      .columns = columns,
      .rows = rows,
      .one_key_at_a_time = true,
      .resizes = {{static_cast<int>(visit.resized_at), 120, 40},
                  {static_cast<int>(visit.shrunk_at), 60, 20},
                  {static_cast<int>(visit.restored_at), columns, rows}},
      .on_write =
          [&](std::string_view bytes) {
            int c = 0, r = 0;
            console::terminal::size(c, r);
            if (c != e.columns() || r != e.rows()) e.resize(c, r);
            e.feed(bytes);
            const std::size_t read = fake_terminal::keys_read();
            // Between the other program's output and Ctrl-L the screen is
            // not what setup knows of, and is not checked.
            const bool drawn_over = read > visit.stray_at && read < visit.repaint_at;
            render_check::Terminal shown = e.view();
            shown.colours = looks.colours;
            // The last key (the save) ends the run: that write gives the
            // terminal back too.
            shown.given_back = read == visit.keys.size();
            writes.push_back({read, std::string(bytes),
                              drawn_over ? "" : render_check::screen_mismatch(shown, console::screen()),
                              first_row(console::screen())});
            // Another program writes over the screen after this frame, in
            // its own colour, and leaves the cursor elsewhere.
            if (read == visit.stray_at) e.feed("\x1b[31m\x1b[3;10HMessage from root: going down\x1b[12;1H\r\n");
          },
  });
  *status = console::run(setup::run_setup);
  return writes;
}

testing::AssertionResult shown_exactly(const std::vector<Write>& writes, const std::string& keys) {
  for (const Write& w : writes)
    if (!w.mismatch.empty())
      return testing::AssertionFailure() << "after " << w.keys_read << " keys (the last "
                                         << testing::PrintToString(keys.substr(w.keys_read ? w.keys_read - 1 : 0, 1))
                                         << "): " << w.mismatch;
  return testing::AssertionSuccess();
}

// The writes made once `keys` keys had been read.
std::vector<const Write*> writes_after(const std::vector<Write>& writes, std::size_t keys) {
  std::vector<const Write*> found;
  for (const Write& w : writes)
    if (w.keys_read == keys) found.push_back(&w);
  return found;
}

TEST(SetupEmulated, EveryKeyOfAVisitOfAllMenusLeavesTheScreenExact) {
  const Visit v = visit();
  struct Size {
    int columns;
    int rows;
  };
  const Looks terminals[] = {{"xterm"}, {"erases in its own background", true, false}, {"NO_COLOR", false}};
  for (const Looks& looks : terminals)
  for (const Size size : {Size{80, 25}, Size{120, 40}, Size{80, 24}}) {
    SCOPED_TRACE(std::string(looks.what) + ", " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
    int status = -1;
    const std::vector<Write> writes = run_visit(v, size.columns, size.rows, &status, looks);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown_exactly(writes, v.keys));

    // The visit went everywhere it was meant to.
    std::set<std::string> titles;
    for (const Write& w : writes) titles.insert(w.title);
    for (const char* title : {"Vornaheim: Skarnvel", "Skarnvel Configuration", "System Operator's Passwords",
                              "File/Message Paths", "Modem Handling", "Miscellaneous"})
      EXPECT_EQ(titles.count(title), 1u) << title;

    // Each key is drawn in at most one write, and a key that changes
    // nothing (the "x" at the main menu) sends nothing.
    for (std::size_t k = 1; k <= v.keys.size(); ++k) EXPECT_LE(writes_after(writes, k).size(), 1u) << k;
    EXPECT_TRUE(writes_after(writes, 2).empty());
    // A resize and Ctrl-L draw the terminal anew, from a cleared screen on
    // black (in the normal colour without colours).
    const char* afresh = looks.colours ? "\x1b[0;40m\x1b[H\x1b[2J" : "\x1b[m\x1b[H\x1b[2J";
    for (std::size_t k : {v.resized_at, v.shrunk_at, v.restored_at, v.repaint_at}) {
      const std::vector<const Write*> redraw = writes_after(writes, k);
      ASSERT_EQ(redraw.size(), 1u) << k;
      EXPECT_EQ(redraw[0]->bytes.rfind(afresh, 0), 0u) << k;
    }
    // Without colours no SGR but the reset is ever sent; with colours only
    // the first frame and the redraws set the background.
    std::string all;
    for (const Write& w : writes) all += w.bytes;
    const std::regex sgr("\x1b\\[([0-9;]*)m"), background("(^|;)(4[0-9]|10[0-7])(;|$)");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), sgr); it != std::sregex_iterator(); ++it) {
      const std::string params = (*it)[1];
      if (!looks.colours) {
        EXPECT_EQ(params, "");
      } else if (std::regex_search(params, background)) {
        EXPECT_EQ(params, "0;40");
      }
    }
    // The terminal's own erases only where they fill with black, or once
    // its colours are given back at the end.
    if (!looks.erases_in_background) {
      const std::string drawn = all.substr(0, all.rfind("\x1b[m\x1b[?25h"));
      EXPECT_EQ(drawn.find("\x1b[K"), std::string::npos);
      EXPECT_EQ(drawn.find("\x1b[J"), std::string::npos);
    }
  }
}

// Without Ctrl-L the other program's text stays: the check of the frames
// after it fails.
TEST(SetupEmulated, WithoutCtrlLTheStrayTextStays) {
  Visit v = visit();
  v.keys.erase(v.repaint_at - 1, 1);  // the Ctrl-L
  v.repaint_at = v.stray_at + 1;      // every frame after the stray text is checked
  int status = -1;
  const std::vector<Write> writes = run_visit(v, 80, 25, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(shown_exactly(writes, v.keys));
}

}  // namespace
