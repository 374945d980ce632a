#include "tests/support/emulator.h"

#include <vterm.h>

#include <string>

#include "console/cp437.h"
#include "tests/support/charset_tables.h"

namespace render_check {

Emulator::Emulator(int columns, int rows, console::Charset charset)
    : columns_(columns), rows_(rows), charset_(charset) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 0);
}

Emulator::~Emulator() { vterm_free(vt_); }

// libvterm reads an 8-bit charset's upper half only through ISO 2022 sets
// (94 characters, the eighth bit dropped), so those bytes are passed on to
// it as the UTF-8 of the characters they stand for.
void Emulator::feed(std::string_view bytes) {
  std::u32string_view upper = charset_check::upper_half(charset_);
  if (upper.empty()) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return;
  }
  std::string utf8;
  for (char b : bytes) {
    auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80)
      utf8 += b;
    else
      console::append_utf8(utf8, upper[byte - 0x80u]);
  }
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

void Emulator::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

Terminal Emulator::view() const {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  VTermScreen* screen = screen_;
  return {columns_, rows_, charset_,
          [screen](int x, int y) {
            VTermScreenCell c;
            vterm_screen_get_cell(screen, VTermPos{y - 1, x - 1}, &c);
            ShownCell out;
            out.ch = c.chars[0];
            out.fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? -1 : VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : -2;
            out.bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? -1 : VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -2;
            return out;
          },
          cursor.col + 1, cursor.row + 1};
}

}  // namespace render_check
