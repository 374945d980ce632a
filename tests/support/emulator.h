// An in-memory terminal emulator (libvterm): fed with a program's or the
// renderer's bytes, it shows what a terminal would. Coordinates are 1-based:
// x is the column, y the row.
#pragma once

#include <string>
#include <string_view>

#include "console/text/charset.h"

#include "tests/support/screen_match.h"

struct VTerm;
struct VTermScreen;

namespace render_check {

// Colour results: an indexed colour gives its index, 0-15 for the ANSI
// palette set by ESC[30-37m / ESC[90-97m (ESC[40-47m / ESC[100-107m for the
// background). Bold is not turned into a bright index.
constexpr int default_colour = -1;  // SGR 39 / 49, never set, or reset
constexpr int rgb_colour = -2;      // direct colour (ESC[38;2;r;g;bm)

struct Cell {
  char32_t ch = U' ';  // first code point; blank cells give ' '
  std::string text;    // the cell's code points as UTF-8 (combining included)
  int fg = default_colour;
  int bg = default_colour;
  bool bold = false;
  bool reverse = false;
  int width = 1;  // 2 for a wide character; its right half is width 0
};

struct CursorPos {
  int x = 1;
  int y = 1;
  bool operator==(const CursorPos&) const = default;
};

class Emulator {
 public:
  // A terminal that takes the charset: UTF-8, or an 8-bit charset whose
  // bytes from 128 up it shows as the charset's standard has them. It has
  // an alternate screen, as xterm does.
  Emulator(int columns, int rows, console::Charset charset = console::Charset::utf8);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  // From now on erases (ESC [ K, ESC [ J) fill with the terminal's default
  // background, not the current one, as terminals without "bce" do.
  void erase_in_own_background() { erase_in_own_background_ = true; }
  // A new window size, as a terminal takes it: what it shows is kept as far
  // as it fits.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Throws std::out_of_range outside the screen.
  Cell cell(int x, int y) const;
  CursorPos cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alt_screen() const { return alt_screen_; }
  // The terminal's answers to queries (cursor position report, device
  // attributes) since the last call.
  std::string take_replies();
  // What it shows, for screen_mismatch.
  Terminal view() const;

 private:
  struct Callbacks;  // libvterm's, in emulator.cc
  std::string with_erases_in_own_background(std::string_view bytes);

  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  console::Charset charset_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  bool erase_in_own_background_ = false;
  std::string background_;  // the SGR parameter of the background set, empty for the default
  std::string replies_;
};

}  // namespace render_check
