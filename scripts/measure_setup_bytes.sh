#!/usr/bin/env bash
# Counts the bytes the built setup program writes to an 80x25 terminal for
# its title screen, for the first main menu (after one key), and for a
# main-menu redraw after a key that is no choice. Runs setup in a
# pseudo-terminal on a copy of the demo CONFIG10.VZ; the copy is thrown
# away and the run is ended with Ctrl-C, so nothing is saved anywhere.
#
#   scripts/measure_setup_bytes.sh [BUILD_DIR]    (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
setup="$build/setup/setup"
if [[ ! -x $setup && $build == "$root/build" ]]; then
  (cd "$root" && cmake --build --preset default --target setup) >&2
elif [[ ! -x $setup && -f $build/CMakeCache.txt ]]; then
  cmake --build "$build" --target setup >&2
fi
[[ -x $setup ]] || { echo "missing $setup: configure first (cmake --preset default)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/demo/CONFIG10.VZ" "$work/CONFIG10.VZ"

python3 - "$setup" "$work" <<'EOF'
import fcntl, os, pty, select, signal, struct, sys, termios, time

program, folder = sys.argv[1], sys.argv[2]

pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(folder)
    env = {k: v for k, v in os.environ.items() if k != "LC_ALL"}
    env.update(TERM="xterm", LANG="C.UTF-8")
    try:
        os.execve(program, [program], env)
    finally:
        os._exit(127)

def read_until_quiet(quiet=0.3, limit=10.0):
    """Bytes written until the program has been silent for `quiet` seconds.
    setup writes each screen in one go before it waits for a key, so the
    silence means it is waiting."""
    data = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data

rows = []
rows.append(("title screen", read_until_quiet()))
os.write(master, b" ")
rows.append(("first main menu (after one key)", read_until_quiet()))
os.write(master, b"x")
rows.append(("main menu redraw after 'x' (no choice)", read_until_quiet()))

reaped, status = os.waitpid(pid, os.WNOHANG)
still_running = reaped == 0
if still_running:
    os.write(master, b"\x03")  # Ctrl-C: ends without saving
    read_until_quiet()
    _, status = os.waitpid(pid, 0)

print(f"{'screen':<42} {'bytes':>7}")
for name, data in rows:
    print(f"{name:<42} {len(data):>7}")
print()
print("setup still waiting after the 'x':", "yes" if still_running else "NO")
print("exit status" + (" after Ctrl-C:" if still_running else ":"), os.waitstatus_to_exitcode(status))
sys.exit(0 if still_running else 1)
EOF
