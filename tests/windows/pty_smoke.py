#!/usr/bin/python3
"""Smoke test of setup.exe under wine on a pseudo-terminal.

Starts setup.exe with wine in an 80x25 pseudo-terminal (TERM=xterm-256color)
in a game folder holding the demo CONFIG10.VZ, renders what it writes with
pyte, and walks it through the title screen, the main menu, the passwords
menu and back, and the save; then the Linux setup the same way with the same
keys. Both must save the same CONFIG10.VZ, replacing the old one.

The title screen and the main menu must show exactly, row for row, the text
they show on Linux, and the cursor where the Linux setup leaves it: setup.exe
draws the console's cells itself, which wine's console shows as they are.
Each screen is waited for by its words, without regard to white space and
line breaks, so that a screen drawn wrong fails by its rows rather than by a
time-out. Wine's console is not Windows's, so this is a smoke test; the key
translation, the cell drawing and the file layer have unit tests of their
own.

Every wait has a time limit: a hang fails the test instead of blocking.

Usage: pty_smoke.py [--show] SETUP_EXE LINUX_SETUP DEMO_CONFIG
  --show  also print the title screen and the main menu of both runs as
          captured, as 80x25 text (PTY_SMOKE_SHOW=1 does the same).
Wine is set up by the caller: WINEPREFIX, WINEDEBUG, a running wine server.
"""

import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

COLUMNS, ROWS = 80, 25
FIRST_SCREEN_SECONDS = 60  # wine's start in a new prefix can be slow
SCREEN_SECONDS = 15
EXIT_SECONDS = 15


# The rows (1-based) of the screens that are not blank, and the cursor
# (column, row, 1-based), as setup draws them.
TITLE_SCREEN = ({9: " " * 28 + "Vornaheim: Skarnvel",
                 11: " " * 20 + "Configuration Set-Up for Version 1.0",
                 12: " " * 20 + "~" * 36},
                (80, 25))
MAIN_MENU = ({1: "Skarnvel Configuration",
              2: "~" * 22,
              3: "1) Sysop Passwords",
              4: "2) Path of Files",
              5: "3) Modem Config",
              6: "4) Miscellaneous",
              8: "0) Exit",
              10: "-/\\-:"},
             (7, 10))


class Failure(Exception):
    pass


class PtyProgram:
    """A program on the slave side of a pseudo-terminal, its output fed to
    an 80x25 terminal emulator."""

    def __init__(self, argv, cwd):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.seen = []  # screen texts after each read, in order
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LINES=str(ROWS), COLUMNS=str(COLUMNS))
        self.process = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.master = master

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def cursor(self):
        return self.screen.cursor.x + 1, self.screen.cursor.y + 1

    def _read(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the slave side is closed: the program is gone
            data = b""
        if not data:
            return None
        self.stream.feed(data)
        self.seen.append(self.text())
        return True

    def wait_for(self, what, present, absent=(), seconds=SCREEN_SECONDS):
        """Reads until the screen shows every string of present and none of
        absent; fails after the given seconds."""
        deadline = time.monotonic() + seconds

        def shown():
            text = squeezed(self.text())
            return (all(squeezed(s) in text for s in present) and
                    not any(squeezed(s) in text for s in absent))

        while not shown():
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"no {what} within {seconds} s; the screen shows:\n{self.text()}")
            if self._read(min(left, 0.5)) is None:
                raise Failure(f"the program ended before the {what}; the screen shows:\n{self.text()}")
        # Let the rest of the screen arrive: until nothing comes for a moment.
        quiet_until = time.monotonic() + 0.3
        while time.monotonic() < min(quiet_until, deadline):
            got = self._read(0.1)
            if got:
                quiet_until = time.monotonic() + 0.3
            elif got is None:
                break
        return self.text()

    def send(self, keys):
        os.write(self.master, keys)

    def wait_exit(self, seconds=EXIT_SECONDS):
        deadline = time.monotonic() + seconds
        while self.process.poll() is None:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"the program has not ended {seconds} s after the save")
            self._read(min(left, 0.2))
        while self._read(0.1):  # whatever is still in the pseudo-terminal
            pass
        return self.process.returncode

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        os.close(self.master)


def exact_rows(what, program, expected):
    """Prints whether the screen shows exactly the expected rows and cursor;
    returns 1 when it does not, else 0."""
    rows, cursor = expected
    shown = program.text().split("\n")
    wrong = [y for y in range(1, ROWS + 1) if shown[y - 1] != rows.get(y, "")]
    if not wrong and program.cursor() == cursor:
        print(f"ok: {what}, every row and the cursor exactly")
        return 0
    print(f"FAIL: {what} not shown exactly")
    for y in wrong:
        print(f"  row {y:2}: {shown[y - 1]!r}, wanted {rows.get(y, '')!r}")
    if program.cursor() != cursor:
        print(f"  cursor at column {program.cursor()[0]}, row {program.cursor()[1]}; "
              f"wanted column {cursor[0]}, row {cursor[1]}")
    return 1


def walk(argv, folder):
    """Takes setup through the title, the main menu, the passwords menu and
    back, and the save; returns the title and main menu as shown, the exit
    status and the number of screens not shown exactly."""
    program = PtyProgram(argv, folder)
    try:
        title = program.wait_for("title screen", ["Configuration Set-Up for Version 1.0"],
                                 seconds=FIRST_SCREEN_SECONDS)
        print("ok: title screen")
        wrong = exact_rows("title screen", program, TITLE_SCREEN)
        program.send(b"x")
        menu_items = ["1) Sysop Passwords", "2) Path of Files", "3) Modem Config",
                      "4) Miscellaneous", "0) Exit"]
        main_menu = program.wait_for("main menu", menu_items,
                                     absent=["Configuration Set-Up for Version 1.0"])
        print("ok: a key goes on to the main menu")
        wrong += exact_rows("main menu", program, MAIN_MENU)
        program.send(b"1")
        program.wait_for("passwords menu", ["System Operator's Passwords", "0) Exit"],
                         absent=["1) Sysop Passwords"])
        print('ok: "1" shows the passwords menu')
        program.send(b"0")
        program.wait_for("main menu again", menu_items, absent=["System Operator's Passwords"])
        print('ok: "0" goes back to the main menu')
        program.send(b"0")
        program.wait_for("completion screen", ["Configuration Set-Up Complete"])
        print('ok: "0" saves and shows "Configuration Set-Up Complete"')
        return title, main_menu, program.wait_exit(), wrong
    finally:
        program.stop()


def squeezed(text):
    """The text without white space or line breaks (see above)."""
    return "".join(text.split())


def framed(title, text):
    lines = text.split("\n")
    rule = "+" + "-" * COLUMNS + "+"
    return "\n".join([title, rule] + [f"|{line:<{COLUMNS}}|" for line in lines] + [rule])


def main():
    args = sys.argv[1:]
    show = os.environ.get("PTY_SMOKE_SHOW") == "1"
    if args and args[0] == "--show":
        show = True
        args = args[1:]
    if len(args) != 3 or not os.environ.get("WINEPREFIX"):
        print(__doc__.split("Usage: ")[1], file=sys.stderr)
        return 2
    setup_exe, linux_setup, demo_config = (os.path.realpath(a) for a in args)

    work = tempfile.mkdtemp()
    failures = 0
    try:
        runs = []
        for name, argv in (("setup.exe under wine", ["wine", setup_exe]), ("Linux setup", [linux_setup])):
            folder = os.path.join(work, "win" if argv[0] == "wine" else "lin")
            os.mkdir(folder)
            config = os.path.join(folder, "CONFIG10.VZ")
            shutil.copyfile(demo_config, config)
            before = os.stat(config).st_ino
            print(f"{name}:")
            title, main_menu, status, wrong = walk(argv, folder)
            failures += wrong
            with open(config, "rb") as f:
                saved = f.read()
            replaced = os.stat(config).st_ino != before
            leftovers = sorted(set(os.listdir(folder)) - {"CONFIG10.VZ"})
            runs.append((name, title, main_menu, saved))
            for ok, text in ((status == 0, f"exit status {status}"),
                             (replaced, "CONFIG10.VZ replaced by the save"),
                             (not leftovers, f"files left beside it: {leftovers or 'none'}")):
                print(f"{'ok' if ok else 'FAIL'}: {text}")
                failures += not ok

        if runs[0][3] == runs[1][3]:
            print(f"ok: the same CONFIG10.VZ saved on both ({len(runs[0][3])} bytes)")
        else:
            print("FAIL: setup.exe saved another CONFIG10.VZ than the Linux setup")
            failures += 1
        if show:
            for name, title, main_menu, _ in runs:
                print(framed(f"{name}, title screen (80x25):", title))
                print(framed(f"{name}, main menu (80x25):", main_menu))
    except Failure as failure:
        print(f"FAIL: {failure}")
        failures += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("pty smoke test: all passed" if failures == 0 else f"pty smoke test: {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
