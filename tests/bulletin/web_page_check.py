#!/usr/bin/env python3
"""Checks VZBG10.HTM as a browser and a validator take it.

  web_page_check.py browser BULLETIN MAKE_USERFILE
      the demo page and a page of hostile names are valid to tidy -errors
      -q, and headless Chromium shows the demo page on black with the
      game's name in light red. Without tidy or chromium: status 77 (skipped).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

RECORD = 176
HOSTILE_NAMES = [b"<script>alert(1)", b"</pre><b>x</b>", b"Tom & Jerry &amp;", b"\"quoted\" 'one'",
                 b"\xc9\xcd\xbb \xb3 \xc8\xcd\xbc", b"Ren\x82 \x8e\x9a\xe1", b"a\x01b\x1b[2Jc\x7fd", b"|12@BBS@"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def page_of(bulletin, folder, player_file=None, make_userfile=None):
    if player_file is not None:
        with open(os.path.join(folder, "USERFILE.VZ"), "wb") as f:
            f.write(player_file)
    else:
        subprocess.run([make_userfile, os.path.join(folder, "USERFILE.VZ")], check=True, stdout=subprocess.DEVNULL)
    run = subprocess.run([bulletin, "--html"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        fail("bulletin --html ended with %d: %s" % (run.returncode, run.stderr.decode(errors="replace")))
    return os.path.join(folder, "VZBG10.HTM")


def hostile_player_file():
    data = bytearray(RECORD * 200)
    for i, name in enumerate(HOSTILE_NAMES, start=1):
        at = i * RECORD
        data[at + 47] = len(name)
        data[at + 48:at + 48 + len(name)] = name
        struct.pack_into("<i", data, at + 83, 1000 - i)
    return bytes(data)


def tidy(path, what):
    run = subprocess.run(["tidy", "-errors", "-q", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if run.returncode != 0 or run.stdout.strip():
        fail("tidy on %s: status %d\n%s" % (what, run.returncode, run.stdout.decode(errors="replace")))
    print("ok: tidy -errors -q finds nothing in " + what)


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is no PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        fail("unexpected PNG form %r" % (header,))
    step = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def near(pixel, colour, tolerance=24):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def browser(bulletin, make_userfile):
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    missing = [name for name, found in (("tidy", shutil.which("tidy")), ("chromium", chromium)) if not found]
    if missing:
        print("skipped: no " + " and no ".join(missing) + " (scripts/need.sh tidy:tidy chromium:chromium)")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as demo, tempfile.TemporaryDirectory() as hostile, \
            tempfile.TemporaryDirectory() as profile:
        page = page_of(bulletin, demo, make_userfile=make_userfile)
        tidy(page, "the demo page")
        tidy(page_of(bulletin, hostile, player_file=hostile_player_file()), "the page of hostile names")
        shot = os.path.join(profile, "page.png")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
                 "--window-size=800,600", "--screenshot=" + shot]
        # Chromium will not start as root with its sandbox on.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        run = subprocess.run([chromium] + flags + ["file://" + page], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=120)
        if run.returncode != 0 or not os.path.exists(shot):
            fail("chromium ended with %d:\n%s" % (run.returncode, run.stdout.decode(errors="replace")[-2000:]))
        width, height, rows = png_pixels(shot)
    # Black at the corners, at the right edge and below the text's lines.
    for x, y in ((0, 0), (width - 1, 0), (width - 1, height // 2), (0, height - 1), (width - 1, height - 1)):
        if rows[y][x] != (0, 0, 0):
            fail("pixel (%d, %d) is %r, not black" % (x, y, rows[y][x]))
    lit = [p for row in rows for p in row if p != (0, 0, 0)]
    if len(lit) * 10 > width * height:
        fail("%d of %d pixels are not black: not a page on black" % (len(lit), width * height))
    # The game's name in light red on the third line, the first light red.
    red = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if near(p, (0xFF, 0x55, 0x55))]
    if len(red) < 20:
        fail("only %d light red pixels: the title is not shown" % len(red))
    if max(y for _, y in red) > height // 6:
        fail("light red below the head, at row %d" % max(y for _, y in red))
    cyan = [p for p in lit if near(p, (0x55, 0xFF, 0xFF))]
    if len(cyan) < 100:
        fail("only %d light cyan pixels: the headings and names are not shown" % len(cyan))
    print("ok: chromium shows the page on black, %d light red pixels in the head, %d light cyan" % (len(red), len(cyan)))


if __name__ == "__main__":
    sys.argv[2:4] = [os.path.abspath(p) for p in sys.argv[2:4]]
    if len(sys.argv) >= 4 and sys.argv[1] == "browser":
        browser(sys.argv[2], sys.argv[3])
    else:
        fail(__doc__)
