// Runs a program on a terminal set not to act on the keys itself: no
// signals from Ctrl-C, Ctrl-\ or Ctrl-Z, no echo, no Ctrl-S/Ctrl-Q flow
// control. The program finds the terminal so and gives it back so.
//
// The key storm uses it: its keys go on for a moment after setup has given
// the terminal back, and there a Ctrl-C would make the terminal itself
// signal setup and throw away the screen setup wrote last.
//
//   quiet_terminal PROGRAM [ARGS...]
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 127;
  termios mode;
  if (tcgetattr(0, &mode) == 0) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(0, TCSANOW, &mode);
  }
  execv(argv[1], argv + 1);
  return 127;
}
