/* The bytes setup writes to the terminal for each step of a fixed visit of
   its menus, beside the floor of each step (below) and the bytes ncurses
   writes to draw the same screens.

     screen_bytes SETUP ROWS COLUMNS [KEYS]

   Runs SETUP in the current folder on a pseudo-terminal of ROWS x COLUMNS
   (TERM=xterm, LANG=C.UTF-8), sends KEYS one at a time (default: the visit
   below) and counts what SETUP writes after each key, until it has been
   quiet for a while. What it wrote is fed to a terminal emulator (libvterm);
   after each step the emulator's screen (characters, colours, bold, blink,
   reverse) is drawn again by ncurses (newterm on TERM=xterm, writing to a
   scratch file) and the bytes ncurses wrote for that refresh are counted.
   Prints one line per step (setup's bytes, the floor, their ratio, and
   ncurses's bytes), the totals and the step furthest above its floor. Built
   and run by tools/measure/screen_bytes.sh. */
#define _GNU_SOURCE
#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>
#include <wchar.h>

/* Title screen, main menu, each of the four settings menus and back, then
   leave (0 on the main menu saves and shows the completion screen). */
static const char default_keys[] = " 1020304000";

static int master = -1;
static VTerm *vt;
static VTermScreen *vscreen;
static int rows, cols;
static int cursor_visible = 1;

static int on_termprop(VTermProp prop, VTermValue *val, void *user) {
  (void)user;
  if (prop == VTERM_PROP_CURSORVISIBLE) cursor_visible = val->boolean;
  return 1;
}

static void answer(const char *bytes, size_t len, void *user) {
  (void)user;
  while (len > 0) {  /* the emulator's answers to the program's queries */
    ssize_t n = write(master, bytes, len);
    if (n <= 0) return;
    bytes += n;
    len -= (size_t)n;
  }
}

/* Reads what the program writes until it has been quiet for quiet_ms (or
   ends), after waiting up to first_ms for the first byte. Returns the bytes. */
static long drain(int first_ms, int quiet_ms) {
  long total = 0;
  char buf[65536];
  int wait_ms = first_ms;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return total;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return total;  /* EIO: the program ended */
    vterm_input_write(vt, buf, (size_t)n);
    total += n;
    wait_ms = quiet_ms;
  }
}

static int colour_of(VTermColor c, int foreground, attr_t *bold) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  int idx = c.indexed.idx;
  if (idx >= 8 && idx < 16) {  /* TERM=xterm has 8 colours: bright as bold */
    if (foreground) *bold = A_BOLD;
    idx -= 8;
  }
  return idx & 7;
}

/* Prints the emulator's screen as text (SCREEN_BYTES_SHOW=1). */
static void show(void) {
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      VTermScreenCell cell;
      VTermPos pos = {y, x};
      vterm_screen_get_cell(vscreen, pos, &cell);
      uint32_t c = cell.chars[0] ? cell.chars[0] : ' ';
      char utf8[8];
      int n = wctomb(utf8, (wchar_t)c);
      if (n > 0) fwrite(utf8, 1, (size_t)n, stdout);
    }
    putchar('\n');
  }
}

/* ---- The floor ---------------------------------------------------------

   The bytes that bring the emulator's screen before a step to the one after
   it, as this measurement counts them: the cells that differ, visited in
   reading order, each run of them reached by the cheapest real cursor move
   from where the cursor stands, and each glyph its UTF-8 bytes. The moves:
   ESC [ y ; x H and its short forms (ESC [ H, ESC [ y H, ESC [ ; x H),
   ESC [ n A/B/C/D, ESC [ n G, ESC [ n d, CR, BS, LF, the autowrap after the
   last column, or the cells on the way written again as they are shown (in
   their own colours); no others (no tabs, no ESC M). Each change of colour
   or attributes costs 4 bytes. ESC [ K or ESC [ J blanks the tail of a row
   or of the screen where that is cheaper, and the whole screen may be
   cleared first (ESC [ 2 J). Then the last move to the cursor's place, and
   6 bytes when the cursor is shown or hidden. Found by a search over the
   cursor's place and the colour after each run. */

/* A rewrite of more cells costs more than a move (8 bytes at most on
   80x25) and a change of colour (4) together. */
enum { max_rows = 64, max_cols = 256, max_looks = 64, rewrite_limit = 11 };

/* What a cell looks like: its colours and attributes. */
typedef struct {
  int fg, bg;  /* -1 default, 0-255 indexed, 0x1000000 | rgb direct */
  unsigned char bold, blink, reverse, underline, italic;
} Look;

typedef struct {
  uint32_t ch;  /* 0 for a blank */
  int look;     /* an index into the frame's table of looks */
} FloorCell;

typedef struct {
  FloorCell cells[max_rows][max_cols];
  int cursor_x, cursor_y;  /* 1-based */
  int pen;                 /* the look the next glyph is written in */
  int cursor_visible;
} Picture;

static Look looks[max_looks];
static int look_count;

static int same_look(const Look *a, const Look *b) {
  return a->fg == b->fg && a->bg == b->bg && a->bold == b->bold && a->blink == b->blink &&
         a->reverse == b->reverse && a->underline == b->underline && a->italic == b->italic;
}

static int look_index(Look l) {
  for (int i = 0; i < look_count; ++i)
    if (same_look(&looks[i], &l)) return i;
  if (look_count == max_looks) {
    fprintf(stderr, "screen_bytes: more than %d looks\n", max_looks);
    exit(1);
  }
  looks[look_count] = l;
  return look_count++;
}

static int colour_code(VTermColor c, int foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 0x1000000 | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

/* The background a blank shows. */
static int shown_background(int look) {
  const Look *l = &looks[look];
  return l->reverse ? l->fg : l->bg;
}

static int is_blank_char(uint32_t ch) { return ch == 0 || ch == ' '; }

static int looks_alike(FloorCell a, FloorCell b) {
  if (is_blank_char(a.ch) && is_blank_char(b.ch))
    return shown_background(a.look) == shown_background(b.look) &&
           looks[a.look].underline == looks[b.look].underline;
  return a.ch == b.ch && a.look == b.look;
}

/* True when writing c needs the pen changed first. */
static int needs_pen(int pen, FloorCell c) {
  if (is_blank_char(c.ch))
    return shown_background(pen) != shown_background(c.look) || looks[pen].underline != looks[c.look].underline;
  return pen != c.look;
}

static int glyph_bytes(uint32_t ch) {
  if (is_blank_char(ch) || ch < 0x80) return 1;
  if (ch < 0x800) return 2;
  if (ch < 0x10000) return 3;
  return 4;
}

static void take_picture(Picture *p) {
  VTermState *state = vterm_obtain_state(vt);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      VTermScreenCell cell;
      VTermPos pos = {y, x};
      vterm_screen_get_cell(vscreen, pos, &cell);
      Look l = {colour_code(cell.fg, 1), colour_code(cell.bg, 0), (unsigned char)cell.attrs.bold,
                (unsigned char)cell.attrs.blink, (unsigned char)cell.attrs.reverse,
                (unsigned char)(cell.attrs.underline != 0), (unsigned char)cell.attrs.italic};
      p->cells[y][x].ch = cell.chars[0] == ' ' ? 0 : cell.chars[0];
      p->cells[y][x].look = look_index(l);
    }
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  p->cursor_x = cursor.col + 1;
  p->cursor_y = cursor.row + 1;
  VTermValue v;
  Look pen = {0};
  VTermColor colour;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  colour = v.color;
  pen.fg = colour_code(colour, 1);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  colour = v.color;
  pen.bg = colour_code(colour, 0);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
  pen.bold = (unsigned char)v.boolean;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
  pen.blink = (unsigned char)v.boolean;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
  pen.reverse = (unsigned char)v.boolean;
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v);
  pen.underline = (unsigned char)(v.number != 0);
  vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &v);
  pen.italic = (unsigned char)v.boolean;
  p->pen = look_index(pen);
  p->cursor_visible = cursor_visible;
}

/* The floor's search: the cheapest cost of each cursor place and pen after
   a prefix of the frame's work. A place is a column 1 to cols on a row, or
   column cols + 1: after the last column, waiting to wrap (the column is
   not known). */
enum { max_states = max_rows * (max_cols + 1) * max_looks };

typedef struct {
  long cost[max_states];
  unsigned stamp[max_states];
  int live[max_states];
  int live_count;
  unsigned generation;
} States;

static States states_a, states_b, states_c, states_done;

static int state_key(int x, int y, int pen) { return ((y - 1) * (cols + 1) + (x - 1)) * max_looks + pen; }
static int key_x(int key) { return key / max_looks % (cols + 1) + 1; }
static int key_y(int key) { return key / max_looks / (cols + 1) + 1; }
static int key_pen(int key) { return key % max_looks; }

static void states_clear(States *s) {
  ++s->generation;
  s->live_count = 0;
}

static void states_offer(States *s, int x, int y, int pen, long cost) {
  int key = state_key(x, y, pen);
  if (s->stamp[key] != s->generation) {
    s->stamp[key] = s->generation;
    s->cost[key] = cost;
    s->live[s->live_count++] = key;
  } else if (cost < s->cost[key]) {
    s->cost[key] = cost;
  }
}

static void states_merge(States *into, const States *from) {
  for (int i = 0; i < from->live_count; ++i) {
    int key = from->live[i];
    states_offer(into, key_x(key), key_y(key), key_pen(key), from->cost[key]);
  }
}

static int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
static int relative(int n) { return n == 1 ? 3 : 3 + digits(n); }  /* ESC [ n A/B/C/D */
static int absolute(int n) { return n == 1 ? 3 : 3 + digits(n); }  /* ESC [ n G, ESC [ n d */
static int min2(int a, int b) { return a < b ? a : b; }

static int cursor_position(int x, int y) {
  if (x == 1 && y == 1) return 3;  /* ESC [ H */
  if (y == 1) return 4 + digits(x);  /* ESC [ ; x H */
  if (x == 1) return 3 + digits(y);  /* ESC [ y H */
  return 4 + digits(y) + digits(x);
}

/* The cheapest move from (ax, ay) to (bx, by) that writes nothing. */
static int plain_move(int ax, int ay, int bx, int by) {
  if (ax == bx && ay == by) return 0;
  int best = cursor_position(bx, by);
  int dy = by - ay, vertical = 0, horizontal;
  if (dy < 0) vertical = min2(relative(-dy), absolute(by));
  if (dy > 0) vertical = min2(min2(relative(dy), dy), absolute(by));  /* LFs */
  int from_column_1 = bx == 1 ? 1 : 1 + relative(bx - 1);  /* CR, then ESC [ n C */
  if (ax > cols) {
    horizontal = min2(from_column_1, absolute(bx));
  } else {
    int dx = bx - ax;
    horizontal = min2(from_column_1, absolute(bx));
    if (dx == 0) horizontal = 0;
    if (dx > 0) horizontal = min2(horizontal, relative(dx));
    if (dx < 0) horizontal = min2(horizontal, min2(relative(-dx), -dx));  /* BSs */
  }
  return min2(best, vertical + horizontal);
}

/* The cost of reaching (bx, by) from (ax, ay) by writing nothing when the
   next byte is a glyph that goes there: the autowrap from the last column. */
static int reach(int ax, int ay, int bx, int by, int writing) {
  if (writing && ax > cols && bx == 1 && by == ay + 1) return 0;
  return plain_move(ax, ay, bx, by);
}

/* Offers to out the ways from state (ax, ay, pen, cost) to (bx, by): a move,
   or a move to a place at most rewrite_limit cells before it and the cells
   from there written again as the new screen shows them. The pen a way
   leaves is the state's pen in out. */
static void offer_moves(const Picture *to, int ax, int ay, int pen, long cost, int bx, int by, int writing,
                        long *out) {
  long direct = cost + reach(ax, ay, bx, by, writing);
  if (direct < out[pen]) out[pen] = direct;
  int target = (by - 1) * cols + (bx - 1);
  for (int start = target - 1; start >= 0 && start >= target - rewrite_limit; --start) {
    int sx = start % cols + 1, sy = start / cols + 1;
    long c = cost + reach(ax, ay, sx, sy, 1);
    int p = pen;
    for (int i = start; i < target; ++i) {
      FloorCell cell = to->cells[i / cols][i % cols];
      if (needs_pen(p, cell)) {
        c += 4;
        p = cell.look;
      }
      c += glyph_bytes(cell.ch);
    }
    if (c < out[p]) out[p] = c;
  }
}

static long moves_out[max_looks];

static void moves_from(const Picture *to, const States *from, int key, int bx, int by, int writing) {
  for (int p = 0; p < look_count; ++p) moves_out[p] = LONG_MAX;
  offer_moves(to, key_x(key), key_y(key), key_pen(key), from->cost[key], bx, by, writing, moves_out);
}

/* Writes the new screen's cell (x, y) from every state of from into into. */
static void write_cell(const Picture *to, const States *from, int x, int y, States *into) {
  FloorCell cell = to->cells[y - 1][x - 1];
  int nx = x < cols ? x + 1 : cols + 1;
  for (int i = 0; i < from->live_count; ++i) {
    moves_from(to, from, from->live[i], x, y, 1);
    for (int p = 0; p < look_count; ++p) {
      if (moves_out[p] == LONG_MAX) continue;
      int change = needs_pen(p, cell);
      states_offer(into, nx, y, change ? cell.look : p, moves_out[p] + (change ? 4 : 0) + glyph_bytes(cell.ch));
    }
  }
}

/* An erase (ESC [ K or ESC [ J, 3 bytes) at (x, y) from every state of from
   into into, in the pen of the blank cell tail. */
static void erase_at(const Picture *to, const States *from, int x, int y, FloorCell tail, States *into) {
  for (int i = 0; i < from->live_count; ++i) {
    moves_from(to, from, from->live[i], x, y, 0);
    for (int p = 0; p < look_count; ++p) {
      if (moves_out[p] == LONG_MAX) continue;
      int change = needs_pen(p, tail);
      states_offer(into, x, y, change ? tail.look : p, moves_out[p] + (change ? 4 : 0) + 3);
    }
  }
}

/* Where the cells from column x of row y to the end of the row (or with
   whole_screen, to the end of the screen) all look like the blank `tail`,
   for the smallest such x; 0 when the last cell is not blank. */
static int blank_tail_start(const Picture *to, int y, int whole_screen, FloorCell *tail) {
  *tail = to->cells[whole_screen ? rows - 1 : y - 1][cols - 1];
  if (!is_blank_char(tail->ch)) return 0;
  int last = whole_screen ? rows * cols : y * cols, first = whole_screen ? 0 : (y - 1) * cols;
  int start = last;
  while (start > first) {
    FloorCell c = to->cells[(start - 1) / cols][(start - 1) % cols];
    if (!is_blank_char(c.ch) || !looks_alike(c, *tail)) break;
    --start;
  }
  return start + 1;  /* 1-based index in reading order */
}

/* The floor of the frame from the picture `from` (with its cursor and pen)
   to `to`, the cells of from replaced by `base` (the cleared screen) when
   base is not NULL: cost is then what the clear cost. */
static long frame_floor(const Picture *from, const Picture *base, long start_cost, int start_pen,
                        const Picture *to) {
  const Picture *shown = base ? base : from;
  States *now = &states_a, *next = &states_b;
  states_clear(now);
  states_clear(&states_done);
  states_offer(now, from->cursor_x, from->cursor_y, start_pen, start_cost);
  FloorCell screen_tail;
  int screen_start = blank_tail_start(to, 0, 1, &screen_tail);
#define CHANGED(i) (!looks_alike(shown->cells[(i) / cols][(i) % cols], to->cells[(i) / cols][(i) % cols]))
  for (int y = 1; y <= rows; ++y) {
    FloorCell row_tail;
    int row_start = blank_tail_start(to, y, 0, &row_tail);
    int content_end = row_start ? row_start - (y - 1) * cols - 1 : cols;  /* last column before the tail */
    for (int x = 1; x <= content_end; ++x) {
      if (!CHANGED((y - 1) * cols + x - 1)) continue;
      states_clear(next);
      write_cell(to, now, x, y, next);
      States *t = now; now = next; next = t;
    }
    if (screen_start && (screen_start - 1) / cols + 1 == y) {
      /* ESC [ J anywhere from the blank screen tail's start to its first
         changed cell. */
      int first = screen_start - 1;
      while (first < rows * cols && !CHANGED(first)) ++first;
      if (first < rows * cols)
        for (int i = screen_start - 1; i <= first; ++i)
          erase_at(to, now, i % cols + 1, i / cols + 1, screen_tail, &states_done);
    }
    if (content_end == cols) continue;
    int first = content_end + 1;
    while (first <= cols && !CHANGED((y - 1) * cols + first - 1)) ++first;
    if (first > cols) continue;
    /* The changed cells of the blank tail written, or ESC [ K. */
    States *erased = &states_c;
    states_clear(erased);
    for (int x = content_end + 1; x <= first; ++x) erase_at(to, now, x, y, row_tail, erased);
    for (int x = first; x <= cols; ++x) {
      if (!CHANGED((y - 1) * cols + x - 1)) continue;
      states_clear(next);
      write_cell(to, now, x, y, next);
      States *t = now; now = next; next = t;
    }
    states_merge(now, erased);
  }
#undef CHANGED
  states_merge(now, &states_done);
  long best = LONG_MAX;
  for (int i = 0; i < now->live_count; ++i) {
    int key = now->live[i];
    long c = now->cost[key] + plain_move(key_x(key), key_y(key), to->cursor_x, to->cursor_y);
    if (c < best) best = c;
  }
  return best;
}

/* Draws the emulator's screen with ncurses; returns the bytes written. */
static long replay(SCREEN *screen, FILE *out) {
  (void)screen;
  fflush(out);
  long before = ftell(out);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      VTermScreenCell cell;
      VTermPos pos = {y, x};
      if (!vterm_screen_get_cell(vscreen, pos, &cell)) continue;
      if (cell.width == 0) continue;
      attr_t attrs = 0;
      int fg = colour_of(cell.fg, 1, &attrs);
      int bg = colour_of(cell.bg, 0, &attrs);
      if (cell.attrs.bold) attrs |= A_BOLD;
      if (cell.attrs.blink) attrs |= A_BLINK;
      if (cell.attrs.reverse) attrs |= A_REVERSE;
      short pair = (short)(1 + (fg + 1) * 9 + (bg + 1));
      wchar_t text[2] = {cell.chars[0] ? (wchar_t)cell.chars[0] : L' ', 0};
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, NULL);
      mvadd_wch(y, x, &cc);
    }
  }
  VTermState *state = vterm_obtain_state(vt);
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  move(cursor.row, cursor.col);
  refresh();
  fflush(out);
  return ftell(out) - before;
}

static Picture before_picture, after_picture, cleared_picture;

/* The floor of one step: the frame drawn over what was shown, or over the
   whole screen cleared first (ESC [ 2 J) in the background of one of the
   new screen's blanks, and the cursor shown or hidden. */
static long step_floor(const Picture *from, const Picture *to) {
  long best = frame_floor(from, NULL, 0, from->pen, to);
  int tried[max_looks] = {0};
  for (int i = 0; i < rows * cols; ++i) {
    FloorCell blank = to->cells[i / cols][i % cols];
    if (!is_blank_char(blank.ch) || tried[blank.look]) continue;
    for (int l = 0; l < look_count; ++l)
      if (looks_alike((FloorCell){0, l}, blank)) tried[l] = 1;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) cleared_picture.cells[y][x] = blank;
    int change = needs_pen(from->pen, blank);
    long cleared = frame_floor(from, &cleared_picture, 4 + (change ? 4 : 0), change ? blank.look : from->pen, to);
    if (cleared < best) best = cleared;
  }
  return best + (from->cursor_visible != to->cursor_visible ? 6 : 0);
}

static double ratio(long bytes, long floor) { return floor > 0 ? (double)bytes / (double)floor : 0.0; }

/* The ratio as printed: "-" for a step with nothing to draw. */
static const char *ratio_text(long bytes, long floor, char *text, size_t size) {
  if (floor > 0) snprintf(text, size, "%.3f", ratio(bytes, floor));
  else snprintf(text, size, "%s", bytes > 0 ? "inf" : "-");
  return text;
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: screen_bytes SETUP ROWS COLUMNS [KEYS]\n");
    return 2;
  }
  const char *program = argv[1];
  rows = atoi(argv[2]);
  cols = atoi(argv[3]);
  const char *keys = argc > 4 ? argv[4] : default_keys;
  if (rows <= 0 || cols <= 0 || rows > max_rows || cols > max_cols) return 2;
  setlocale(LC_ALL, "C.UTF-8");
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");

  struct winsize size = {(unsigned short)rows, (unsigned short)cols, 0, 0};
  pid_t child = forkpty(&master, NULL, NULL, &size);
  if (child < 0) { perror("forkpty"); return 1; }
  if (child == 0) {
    execl(program, program, (char *)NULL);
    perror(program);
    _exit(127);
  }

  vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, answer, NULL);
  vscreen = vterm_obtain_screen(vt);
  static VTermScreenCallbacks callbacks = {.settermprop = on_termprop};
  vterm_screen_set_callbacks(vscreen, &callbacks, NULL);
  vterm_screen_reset(vscreen, 1);
  take_picture(&before_picture);

  /* ncurses of the same size, writing into a scratch file. */
  char lines[16], columns[16];
  snprintf(lines, sizeof lines, "%d", rows);
  snprintf(columns, sizeof columns, "%d", cols);
  setenv("LINES", lines, 1);
  setenv("COLUMNS", columns, 1);
  FILE *out = tmpfile();
  FILE *in = fopen("/dev/null", "r");
  SCREEN *screen = newterm("xterm", out, in);
  if (!screen) { fprintf(stderr, "screen_bytes: ncurses has no xterm\n"); return 1; }
  start_color();
  use_default_colors();
  for (int fg = -1; fg < 8; ++fg)
    for (int bg = -1; bg < 8; ++bg) init_pair((short)(1 + (fg + 1) * 9 + (bg + 1)), (short)fg, (short)bg);
  noecho();
  nonl();
  fflush(out);
  long ncurses_start = ftell(out);  /* what newterm and the colours wrote */

  printf("%-6s %-10s %8s %8s %7s %8s\n", "step", "key", "setup", "floor", "ratio", "ncurses");
  long setup_total = 0, ncurses_total = ncurses_start, floor_total = 0;
  double worst = 0;
  int worst_step = 0;
  int steps = 0;
  for (int i = -1; keys[i + 1] != '\0' || i < 0; ++i) {
    long written;
    char label[16];
    if (i < 0) {
      written = drain(3000, 300);
      snprintf(label, sizeof label, "(start)");
    } else {
      char key = keys[i];
      if (write(master, &key, 1) != 1) break;
      written = drain(3000, 300);
      if (key == ' ') snprintf(label, sizeof label, "space");
      else snprintf(label, sizeof label, "%c", key);
    }
    if (getenv("SCREEN_BYTES_SHOW")) show();
    take_picture(&after_picture);
    long floor = step_floor(&before_picture, &after_picture);
    memcpy(&before_picture, &after_picture, sizeof before_picture);
    long drawn = replay(screen, out);
    if (i < 0) drawn += ncurses_start;
    char text[16];
    printf("%-6d %-10s %8ld %8ld %7s %8ld\n", steps, label, written, floor,
           ratio_text(written, floor, text, sizeof text), drawn);
    if (ratio(written, floor) > worst) {
      worst = ratio(written, floor);
      worst_step = steps;
    }
    setup_total += written;
    floor_total += floor;
    ncurses_total += drawn;
    ++steps;
  }
  fflush(out);
  long before_end = ftell(out);
  endwin();
  fflush(out);
  printf("%-6s %-10s %8ld %8ld %7.3f %8ld   (then ncurses's endwin: %ld)\n", "total", "", setup_total,
         floor_total, ratio(setup_total, floor_total), ncurses_total, ftell(out) - before_end);
  printf("worst step against the floor: %d, %.3f\n", worst_step, worst);
  delscreen(screen);

  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 30 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++tries)
    usleep(100000);  /* its last step's bytes may come before it has ended */
  if (ended == 0) {
    fprintf(stderr, "screen_bytes: setup had not ended after the keys; stopped\n");
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  vterm_free(vt);
  printf("setup ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
