/* The bytes setup writes to the terminal for each step of a fixed visit of
   its menus, beside the bytes ncurses writes to draw the same screens.

     screen_bytes SETUP ROWS COLUMNS [KEYS]

   Runs SETUP in the current folder on a pseudo-terminal of ROWS x COLUMNS
   (TERM=xterm, LANG=C.UTF-8), sends KEYS one at a time (default: the visit
   below) and counts what SETUP writes after each key, until it has been
   quiet for a while. What it wrote is fed to a terminal emulator (libvterm);
   after each step the emulator's screen (characters, colours, bold, blink,
   reverse) is drawn again by ncurses (newterm on TERM=xterm, writing to a
   scratch file) and the bytes ncurses wrote for that refresh are counted.
   Prints one line per step and the totals. Built and run by
   tools/measure/screen_bytes.sh. */
#define _GNU_SOURCE
#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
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

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: screen_bytes SETUP ROWS COLUMNS [KEYS]\n");
    return 2;
  }
  const char *program = argv[1];
  rows = atoi(argv[2]);
  cols = atoi(argv[3]);
  const char *keys = argc > 4 ? argv[4] : default_keys;
  if (rows <= 0 || cols <= 0) return 2;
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
  vterm_screen_reset(vscreen, 1);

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

  printf("%-6s %-10s %12s %12s\n", "step", "key", "setup", "ncurses");
  long setup_total = 0, ncurses_total = ncurses_start;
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
    long drawn = replay(screen, out);
    if (i < 0) drawn += ncurses_start;
    printf("%-6d %-10s %12ld %12ld\n", steps, label, written, drawn);
    setup_total += written;
    ncurses_total += drawn;
    ++steps;
  }
  fflush(out);
  long before_end = ftell(out);
  endwin();
  fflush(out);
  printf("%-6s %-10s %12ld %12ld   (then ncurses's endwin: %ld)\n", "total", "", setup_total,
         ncurses_total, ftell(out) - before_end);
  delscreen(screen);

  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) {
    fprintf(stderr, "screen_bytes: setup had not ended after the keys; stopped\n");
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  vterm_free(vt);
  printf("setup ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
