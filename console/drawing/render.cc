#include "console/drawing/render.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/drawing/pc_colours.h"

namespace console {

namespace {

void append_number(std::string& out, int n) { out += std::to_string(n); }

// The PC's normal colour is shown in the terminal's own normal colour, a
// reset (ESC [ m), the shortest form: no other attribute is ever set. On a
// painted screen it is light grey itself (ESC [ 37 m), as the reset would
// take the black background away too.
void append_colour(std::string& out, int colour, bool painted) {
  out += "\x1b[";
  if (colour != normal_colour || painted)
    append_number(out, (colour < 8 ? 30 : 90) + ansi_index(static_cast<unsigned char>(colour)));
  out += 'm';
}

// The terminal's erases show what a blank should: always on its own
// background, on a painted one only where they fill with the current
// background colour.
bool may_erase(const TerminalView& v) { return !v.painted || v.erase_in_background; }

// ESC [ n final, the count left out when it is 1, its default.
std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) append_number(s, n);
  s += final;
  return s;
}

// ESC [ y ; x H with the defaults left out: ESC [ y H for column 1, ESC [ H
// for the top left corner.
std::string absolute_move(int x, int y) {
  std::string s = "\x1b[";
  if (x != 1 || y != 1) append_number(s, y);
  if (x != 1) {
    s += ';';
    append_number(s, x);
  }
  s += 'H';
  return s;
}

bool is_blank(const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// Blanks look alike in every colour, as the background never changes.
bool looks_same(const Cell& a, const Cell& b) { return a == b || (is_blank(a) && is_blank(b)); }

// The shortest of the byte strings offered; the first of equals.
struct Cheapest {
  std::string bytes;
  bool found = false;
  void offer(std::string s) {
    if (!found || s.size() < bytes.size()) {
      bytes = std::move(s);
      found = true;
    }
  }
};

// Appends cells [from, to) of terminal row y as the terminal already shows
// them, which moves the cursor along without changing anything; false when
// one of them would need a colour change, or once out holds `limit` bytes
// (no shorter than a way already found).
bool append_shown_cells(const TerminalView& v, int y, int from, int to, std::size_t limit, std::string& out) {
  for (int x = from; x < to; ++x) {
    if (out.size() >= limit) return false;
    const Cell& c = cell_at(v.shown, x, y);
    if (is_blank(c))
      out += ' ';
    else if (c.colour == v.colour)
      append_glyph(out, c.ch, v.charset);
    else
      return false;
  }
  return true;
}

// Offers the ways along row y from column cx (0: unknown) to column tx,
// once prefix has brought the cursor to row y.
void offer_along_row(const TerminalView& v, int cx, int y, int tx, const std::string& prefix, Cheapest& best) {
  if (cx == tx) best.offer(prefix);
  if (cx > 0 && cx < tx) {
    best.offer(prefix + csi(tx - cx, 'C'));
    std::string over = prefix;
    if (append_shown_cells(v, y, cx, tx, best.bytes.size(), over)) best.offer(over);
  }
  if (cx > tx) {
    best.offer(prefix + std::string(static_cast<std::size_t>(cx - tx), '\b'));
    best.offer(prefix + csi(cx - tx, 'D'));
  }
  // From column 1, after a carriage return (which also settles a cursor
  // that stands past the last column).
  std::string cr = prefix + '\r';
  if (tx == 1) {
    best.offer(cr);
    return;
  }
  best.offer(cr + csi(tx - 1, 'C'));
  if (append_shown_cells(v, y, 1, tx, best.bytes.size(), cr)) best.offer(cr);
}

}  // namespace

std::string cheapest_move(const TerminalView& v, int x, int y) {
  if (v.cursor_x == x && v.cursor_y == y) return {};  // the common case: the next cell of a run
  Cheapest best;
  best.offer(absolute_move(x, y));
  if (v.cursor_y <= 0) return best.bytes;
  int dy = y - v.cursor_y;
  if (dy == 0) offer_along_row(v, v.cursor_x, y, x, "", best);
  if (dy < 0) offer_along_row(v, v.cursor_x, y, x, csi(-dy, 'A'), best);
  if (dy > 0) {
    offer_along_row(v, v.cursor_x, y, x, csi(dy, 'B'), best);
    // CR LF rather than a bare LF: bulletin leaves the terminal's output
    // processing on, where LF alone may return the carriage too.
    std::string lines;
    for (int i = 0; i < dy; ++i) lines += "\r\n";
    offer_along_row(v, 1, y, x, lines, best);
  }
  return best.bytes;
}

namespace {

void move_to(TerminalView& v, int x, int y, std::string& out) {
  out += cheapest_move(v, x, y);
  v.cursor_x = x;
  v.cursor_y = y;
}

void draw_cell(TerminalView& v, int x, int y, const Cell& c, std::string& out) {
  move_to(v, x, y, out);
  if (is_blank(c)) {
    out += ' ';
  } else {
    if (v.colour != c.colour) {
      append_colour(out, c.colour, v.painted);
      v.colour = c.colour;
    }
    append_glyph(out, c.ch, v.charset);
  }
  v.shown.cells[y - 1][x - 1] = c;
  // At the terminal's last column the cursor's column is uncertain (pending
  // wrap); its row is not.
  v.cursor_x = x < v.columns ? x + 1 : 0;
}

// The part of the terminal that is drawn, and the screen row its first row
// shows.
struct Area {
  int columns;
  int rows;
  int top;
};

const Cell& wanted(const Screen& s, const Area& a, int x, int y) { return cell_at(s, x, y + a.top - 1); }

// The last column of terminal row y that shows something in s, 0 for none.
int content_end(const Screen& s, const Area& a, int y) {
  for (int x = a.columns; x >= 1; --x)
    if (!is_blank(wanted(s, a, x, y))) return x;
  return 0;
}

// The first column after `after` on terminal row y that is not blank yet,
// 0 for none.
int first_shown_after(const TerminalView& v, const Area& a, int y, int after) {
  for (int x = after + 1; x <= a.columns; ++x)
    if (!is_blank(cell_at(v.shown, x, y))) return x;
  return 0;
}

void blank_shown(TerminalView& v, const Area& a, int x, int y) {
  for (; x <= a.columns; ++x) v.shown.cells[y - 1][x - 1] = Cell{};
}

// Erases from the cheapest of the given positions to the end of the row
// (ESC [ K) or of the screen (ESC [ J).
template <typename Positions>
void erase_from_cheapest(TerminalView& v, const Area& a, const Positions& positions, bool screen_end,
                         std::string& out) {
  Cheapest best;
  int bx = 0, by = 0;
  for (auto [x, y] : positions) {
    std::string move = cheapest_move(v, x, y);
    if (!best.found || move.size() < best.bytes.size()) {
      bx = x;
      by = y;
    }
    best.offer(std::move(move));
  }
  out += best.bytes;
  out += screen_end ? "\x1b[J" : "\x1b[K";
  v.cursor_x = bx;
  v.cursor_y = by;
  blank_shown(v, a, bx, by);
  if (screen_end)
    for (int y = by + 1; y <= a.rows; ++y) blank_shown(v, a, 1, y);
}

// Of two ways to go on from v, takes the one that sends fewer bytes.
template <typename First, typename Second>
void take_cheaper(TerminalView& v, std::string& out, First first, Second second) {
  TerminalView v1 = v, v2 = v;
  std::string out1, out2;
  first(v1, out1);
  second(v2, out2);
  bool one = out1.size() <= out2.size();
  v = one ? v1 : v2;
  out += one ? out1 : out2;
}

// Blanks what row y still shows after column `end`, where s has nothing:
// one ESC [ K, or blanks written over the few cells, whichever is shorter.
void clear_row_tail(TerminalView& v, const Area& a, int y, int end, std::string& out) {
  int first = first_shown_after(v, a, y, end);
  if (first == 0) return;
  auto blanks = [&](TerminalView& w, std::string& o) {
    for (int x = first; x <= a.columns; ++x)
      if (!is_blank(cell_at(w.shown, x, y))) draw_cell(w, x, y, Cell{}, o);
  };
  if (!may_erase(v)) {
    blanks(v, out);
    return;
  }
  take_cheaper(
      v, out,
      [&](TerminalView& w, std::string& o) {
        std::vector<std::pair<int, int>> positions;
        for (int x = end + 1; x <= first; ++x) positions.emplace_back(x, y);
        erase_from_cheapest(w, a, positions, false, o);
      },
      blanks);
}

// Blanks what the terminal still shows after column `end` of row `last`,
// where s has nothing more: one ESC [ J, or each row's tail on its own.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): the two ways of one erase, side by side for take_cheaper
void clear_screen_tail(TerminalView& v, const Area& a, int last, int end, std::string& out) {
  // The erase may start anywhere from just after the content up to the
  // first cell still shown.
  int sx = end + 1, sy = std::max(last, 1);
  if (sx > a.columns) {
    sx = 1;
    ++sy;
  }
  int fx = 0, fy = sy;
  for (; fy <= a.rows; ++fy) {
    fx = first_shown_after(v, a, fy, fy == sy ? sx - 1 : 0);
    if (fx != 0) break;
  }
  if (fx == 0) return;
  auto row_tails = [&](TerminalView& w, std::string& o) {
    for (int y = sy; y <= a.rows; ++y) clear_row_tail(w, a, y, y == sy ? sx - 1 : 0, o);
  };
  if (!may_erase(v)) {
    row_tails(v, out);
    return;
  }
  take_cheaper(
      v, out,
      [&](TerminalView& w, std::string& o) {
        std::vector<std::pair<int, int>> positions;
        for (int x = sx; x <= (fy == sy ? fx : a.columns); ++x) positions.emplace_back(x, sy);
        for (int y = sy + 1; y < fy; ++y) positions.emplace_back(1, y);
        if (fy > sy)
          for (int x = 1; x <= fx; ++x) positions.emplace_back(x, fy);
        if (w.cursor_x > 0 && w.cursor_y > 0) positions.emplace_back(w.cursor_x, w.cursor_y);
        std::erase_if(positions, [&](std::pair<int, int> p) {
          auto [x, y] = p;
          bool after_start = y > sy || (y == sy && x >= sx);
          bool before_first = y < fy || (y == fy && x <= fx);
          return !after_start || !before_first || x > a.columns;
        });
        erase_from_cheapest(w, a, positions, true, o);
      },
      row_tails);
}

// Which changed cells a pass over the screen draws: all of them, or the
// blanks and the glyphs of one colour.
constexpr int every_colour = -1;

bool drawn_in(const Cell& c, int pass) { return pass == every_colour || is_blank(c) || c.colour == pass; }

// Brings the cells of the pass from what v shows to s, in reading order,
// and blanks the tails that s has blank.
void draw_pass(TerminalView& v, const Screen& s, const Area& a, int pass, std::string& out) {
  int last = 0;
  for (int y = 1; y <= a.rows; ++y)
    if (content_end(s, a, y) > 0) last = y;
  for (int y = 1; y <= last; ++y) {
    int end = content_end(s, a, y);
    for (int x = 1; x <= end; ++x) {
      const Cell& c = wanted(s, a, x, y);
      if (drawn_in(c, pass) && !looks_same(c, cell_at(v.shown, x, y))) draw_cell(v, x, y, c, out);
    }
    if (y < last) clear_row_tail(v, a, y, end, out);
  }
  clear_screen_tail(v, a, last, last > 0 ? content_end(s, a, last) : 0, out);
}

// The cursor to where s has it, in the area's rows.
void place_cursor(TerminalView& v, const Screen& s, const Area& a, std::string& out) {
  int cx = std::min(s.cursor_x, a.columns);
  int cy = s.cursor_y - a.top + 1;
  if (v.cursor_x != cx || v.cursor_y != cy) move_to(v, cx, cy, out);
}

// The colours of the glyphs that differ between v and s, in the order they
// first come.
std::vector<int> changed_colours(const TerminalView& v, const Screen& s, const Area& a) {
  std::vector<int> colours;
  for (int y = 1; y <= a.rows; ++y)
    for (int x = 1; x <= a.columns; ++x) {
      const Cell& c = wanted(s, a, x, y);
      if (is_blank(c) || looks_same(c, cell_at(v.shown, x, y))) continue;
      if (std::find(colours.begin(), colours.end(), c.colour) == colours.end()) colours.push_back(c.colour);
    }
  return colours;
}

// The passes one after the other, then the cursor to its place.
void draw_passes(TerminalView& v, const Screen& s, const Area& a, const std::vector<int>& passes, std::string& out) {
  for (int pass : passes) draw_pass(v, s, a, pass, out);
  place_cursor(v, s, a, out);
}

// Brings the terminal from what v shows to s: in reading order, or a colour
// at a time in the order the colours first come (fewer colour changes for
// more moves), whichever is shorter.
void draw_frame(TerminalView& v, const Screen& s, const Area& a, std::string& out) {
  const std::vector<int> colours = changed_colours(v, s, a);
  auto in_reading_order = [&](TerminalView& w, std::string& o) { draw_passes(w, s, a, {every_colour}, o); };
  if (colours.size() < 2) {
    in_reading_order(v, out);
    return;
  }
  take_cheaper(v, out, in_reading_order, [&](TerminalView& w, std::string& o) { draw_passes(w, s, a, colours, o); });
}

// Blanks over every cell of the area, row by row from the top left: the
// clear of a painted screen where the terminal erases in its own colours.
void write_blank_area(TerminalView& v, const Area& a, std::string& out) {
  move_to(v, 1, 1, out);
  for (int y = 1; y <= a.rows; ++y) {
    if (y > 1) out += "\r\n";
    out.append(static_cast<std::size_t>(a.columns), ' ');
  }
  v.cursor_x = a.columns < v.columns ? a.columns + 1 : 0;  // 0: waiting to wrap
  v.cursor_y = a.rows;
}

// Clears the terminal; the cursor stays where it is, unless blanks are
// written instead of the erase.
void clear_terminal(TerminalView& v, const Area& a, std::string& out) {
  if (may_erase(v))
    out += "\x1b[2J";
  else
    write_blank_area(v, a, out);
  screen_clear(v.shown);
}

// For a terminal whose content is not known: normal colour (on a painted
// screen: the black background, the text colour left to the first glyph),
// cursor home, everything blank.
void start_afresh(TerminalView& v, const Area& a, std::string& out) {
  out += v.painted ? "\x1b[0;40m\x1b[H" : "\x1b[m\x1b[H";
  v.colour = v.painted ? -1 : normal_colour;
  v.cursor_x = 1;
  v.cursor_y = 1;
  // The erase also blanks what lies beyond the area in a larger terminal.
  out += "\x1b[2J";
  screen_clear(v.shown);
  if (!may_erase(v)) write_blank_area(v, a, out);
  v.valid = true;
}

bool carries_colour(const Screen& s) {
  for (const auto& row : s.cells)
    for (const Cell& c : row)
      if (c.colour != normal_colour && !is_blank(c)) return true;
  return false;
}

// The screen as a terminal without colours shows it: every cell in the
// normal colour.
Screen without_colours(const Screen& s) {
  Screen plain = s;
  for (auto& row : plain.cells)
    for (Cell& c : row) c.colour = normal_colour;
  return plain;
}

void render_screen(TerminalView& v, const Screen& s, std::string& out) {
  // The first screen that carries colour is drawn anew on black, and so is
  // every screen after it.
  if (v.colours && !v.painted && carries_colour(s)) {
    v.painted = true;
    v.valid = false;
  }
  // Terminal row y shows screen row y + top - 1; v.shown holds the
  // terminal's rows.
  Area a{std::min(v.columns, screen_columns), std::min(v.rows, screen_rows), window_top(s, v.rows)};
  if (!v.valid) start_afresh(v, a, out);
  // A cleared terminal redrawn can be shorter than the changes when most of
  // the screen changes.
  take_cheaper(
      v, out, [&](TerminalView& w, std::string& o) { draw_frame(w, s, a, o); },
      [&](TerminalView& w, std::string& o) {
        clear_terminal(w, a, o);
        draw_frame(w, s, a, o);
      });
  v.shown.cursor_x = s.cursor_x;
  v.shown.cursor_y = s.cursor_y;
}

// True when terminal rows y and below show nothing.
bool blank_from_row(const TerminalView& v, int y) {
  for (y = std::max(y, 1); y <= std::min(v.rows, screen_rows); ++y)
    for (int x = 1; x <= std::min(v.columns, screen_columns); ++x)
      if (!is_blank(cell_at(v.shown, x, y))) return false;
  return true;
}

}  // namespace

void render_frame(TerminalView& v, const Screen& s, std::string& out) {
  if (v.colours)
    render_screen(v, s, out);
  else
    render_screen(v, without_colours(s), out);
}

void render_goodbye(const TerminalView& v, std::string& out) {
  // The reset even when the colour is normal already: something else may
  // have written to the terminal since.
  out += "\x1b[m\x1b[?25h";
  const bool new_line = v.shown.cursor_x > 1;
  if (new_line) out += "\r\n";
  // Below the last screen's content the shell gets its own background back,
  // rather than black around whatever it writes next.
  if (v.painted && blank_from_row(v, v.cursor_y + (new_line ? 1 : 0))) out += "\x1b[J";
}

}  // namespace console
