/*
 * Feeds bytes to a libvterm terminal and reads back cells, cursor and replies in 1-based
 * coordinates. Bytes pass through feed, which may first rewrite erases and then turns an 8-bit
 * charset into UTF-8 before libvterm parses them. libvterm reports mode changes and answers
 * through callbacks that write into the Emulator's members, while cells and the cursor are asked
 * for on demand.
 */
#include "tests/support/emulator.h"

#include <vterm.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "console/text/cp437.h"
#include "tests/support/charset_tables.h"

namespace render_check {

namespace {

int colour_index(const VTermColor& c, bool foreground) {
  // The default is tested first, because a default colour carries a colour value beside its
  // default flag and would otherwise pass for an indexed or direct one.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_colour;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return rgb_colour;
}

}  // namespace

struct Emulator::Callbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* e = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) e->cursor_visible_ = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) e->alt_screen_ = val->boolean != 0;
    return 1;
  }
  static void output(const char* bytes, std::size_t len, void* user) {
    static_cast<Emulator*>(user)->replies_.append(bytes, len);
  }
  // libvterm keeps a pointer to this table, so it has to be static and outlive each emulator.
  static constexpr VTermScreenCallbacks screen = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &settermprop,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

Emulator::Emulator(int columns, int rows, console::Charset charset)
    : columns_(columns), rows_(rows), charset_(charset) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &Callbacks::screen, this);
  // Unless this is enabled, libvterm's screen layer has no second buffer to switch to.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // Bold text in colour 1 keeps index 1 instead of becoming 9.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 0);
}

Emulator::~Emulator() { vterm_free(vt_); }

namespace {

// The background an SGR's parameters leave, from the one before.
std::string background_after(std::string_view params, std::string background) {
  std::size_t start = 0;
  // The test is <= so that empty parameters, as in ESC[m, still make one round and clear the
  // background. From 101, the parameters 0;44 first clear it and then leave 44; 1;31 leaves 101 as
  // it was.
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    const std::string p(params.substr(start, end - start));
    if (p.empty() || p == "0" || p == "49")
      background.clear();
    else if (const int n = std::stoi(p); (n >= 40 && n <= 47) || (n >= 100 && n <= 107))
      background = p;
    start = end + 1;
  }
  return background;
}

}  // namespace

// libvterm erases in the current background: each erase is wrapped in a
// switch to the default background and back.
std::string Emulator::with_erases_in_own_background(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      out += bytes[i++];
      continue;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) ++end;
    if (end >= bytes.size()) {
      out += bytes.substr(i);
      break;
    }
    const std::string_view sequence = bytes.substr(i, end + 1 - i);
    // In a private sequence such as ESC[?25h the scan stops at the '?', which is taken as the
    // final byte; the rest is copied as plain bytes, so the sequence comes out unchanged.
    const char final = bytes[end];
    if (final == 'm') background_ = background_after(bytes.substr(i + 2, end - i - 2), background_);
    // With background 44, ESC[K becomes ESC[49m ESC[K ESC[44m; the other attributes are not
    // touched.
    if ((final == 'K' || final == 'J') && !background_.empty())
      out += "\x1b[49m" + std::string(sequence) + "\x1b[" + background_ + "m";
    else
      out += sequence;
    i = end + 1;
  }
  return out;
}

// libvterm reads an 8-bit charset's upper half only through ISO 2022 sets
// (94 characters, the eighth bit dropped), so those bytes are passed on to
// it as the UTF-8 of the characters they stand for.
void Emulator::feed(std::string_view given) {
  // rewritten has to live as long as bytes, which may be a view of it.
  const std::string rewritten = erase_in_own_background_ ? with_erases_in_own_background(given) : std::string();
  const std::string_view bytes = erase_in_own_background_ ? std::string_view(rewritten) : given;
  std::u32string_view upper = charset_check::upper_half(charset_);
  if (upper.empty()) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return;
  }
  std::string utf8;
  for (char b : bytes) {
    auto byte = static_cast<unsigned char>(b);
    // ASCII, escape sequences included, passes unchanged; byte 0xB0 takes entry 48 of the upper
    // half.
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

Cell Emulator::cell(int x, int y) const {
  if (x < 1 || x > columns_ || y < 1 || y > rows_)
    throw std::out_of_range("render_check::Emulator::cell(" + std::to_string(x) + ", " + std::to_string(y) + ")");
  VTermScreenCell c;
  // libvterm counts from 0 and takes the row first, so cell(1, 1) asks for {0, 0}.
  vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &c);
  Cell out;
  if (c.chars[0] == static_cast<uint32_t>(-1)) {
    out.ch = 0;  // right half of a wide character
    out.width = 0;
  } else if (c.chars[0] == 0) {
    out.text = " ";
  } else {
    out.ch = c.chars[0];
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) console::append_utf8(out.text, c.chars[i]);
    out.width = c.width;
  }
  out.fg = colour_index(c.fg, true);
  out.bg = colour_index(c.bg, false);
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  return out;
}

CursorPos Emulator::cursor() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return {p.col + 1, p.row + 1};
}

std::string Emulator::take_replies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

Terminal Emulator::view() const {
  const CursorPos at = cursor();
  // Size and cursor are copied now, but the function reads cells from this emulator when called,
  // so the view must not outlive it and shows later changes.
  return {columns_, rows_, charset_,
          [this](int x, int y) {
            const Cell c = cell(x, y);
            return ShownCell{c.ch, c.fg, c.bg};
          },
          at.x, at.y};
}

}  // namespace render_check
