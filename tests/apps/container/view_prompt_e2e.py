#!/usr/bin/env python3
"""A person at karvelin-view's real window while it asks for points, on a virtual X display.

Usage: view_prompt_e2e.py VIEW DRAWING CURSORS

Starts Xvfb and `VIEW DRAWING --size 400x400` on it (DRAWING: the square with its diagonals and
the hotspot over (100,100)-(400,400); CURSORS: the folder of the runtime's cursor files).
Screenshots (xwd) and the X server's cursor image are the oracle:
- the popup menu's "Zoom Box", a press and a drag: the rubber band is on the screen while the
  button is held, and a right click (which ends the prompt) leaves the picture as it was;
- the pointer over the hotspot takes the hot cursor (the cursor image, read with XFixes through
  ctypes, is the 32 x 32 one of hot.cur, not the arrow shown beside the hotspot).
Exits 0 when everything held, 1 otherwise, 77 when Xvfb, xdotool, xwd or libXfixes is missing.
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from view_window_e2e import screenshot, start_xvfb, xdotool  # noqa: E402

SKIPPED = 77


class Cursor:
    """The X server's current cursor image (XFixesGetCursorImage) as bytes, through ctypes."""

    class Image(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.fixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.fixes.XFixesGetCursorImage.restype = ctypes.POINTER(Cursor.Image)
        self.fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())

    def image(self):
        shown = self.fixes.XFixesGetCursorImage(self.display)
        if not shown:
            return None
        image = shown.contents
        picture = (image.width, image.height, image.xhot, image.yhot,
                   tuple(image.pixels[i] & 0xFFFFFFFF for i in range(image.width * image.height)))
        self.x11.XFree(shown)
        return picture

    def close(self):
        self.x11.XCloseDisplay(self.display)


def changed(before, after):
    """The (x, y) of the pixels that differ between two screenshots of one size."""
    return [(x, y) for y, (a, b) in enumerate(zip(before, after)) for x, (p, q) in enumerate(zip(a, b)) if p != q]


def wait_for(take, done, seconds=20):
    deadline = time.time() + seconds
    rows = take()
    while not done(rows) and time.time() < deadline:
        time.sleep(0.05)
        rows = take()
    return rows


def is_menu_face(p):
    return p == (192, 192, 192)


def main():
    view, drawing, cursors = sys.argv[1], sys.argv[2], sys.argv[3]
    if not all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "xwd")) or not ctypes.util.find_library("Xfixes"):
        print("Xvfb, xdotool, xwd or libXfixes is missing: skipped")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory() as drive:
        os.mkdir(os.path.join(drive, "tmp"))
        suppressions = os.path.join(drive, "lsan.supp")
        with open(suppressions, "w") as out:
            out.write("leak:libdbus-1.so\n")
        server, display = start_xvfb()
        env = dict(os.environ, KARVELIN_DRIVE=drive, TMP=os.path.join(drive, "tmp"),
                   KARVELIN_REGISTRY=os.path.join(drive, "registry.txt"), XDG_CONFIG_HOME=drive,
                   LSAN_OPTIONS="suppressions=" + suppressions, DISPLAY=display, CURSORS=cursors)
        program = subprocess.Popen([view, drawing, "--size", "400x400"], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        cursor = None
        try:
            window = xdotool(env, "search", "--sync", "--name", "^" + re.escape(os.path.basename(drawing)) + "$")[0]
            shown = lambda: screenshot(window, env)
            wait_for(shown, lambda r: sum(1 for row in r for p in row if max(p) < 60) > 400)
            time.sleep(0.5)

            # The zoom box: chosen from the popup menu ("Zoom Box" is its second item; items are
            # 20 pixels high below a 3-pixel border), pressed and dragged once the prompt shows its
            # cross cursor.
            cursor = Cursor(display)
            xdotool(env, "mousemove", "--window", window, "20", "20")
            time.sleep(0.3)
            arrow = cursor.image()
            xdotool(env, "click", "3")
            rows = wait_for(shown, lambda r: sum(1 for row in r for p in row if is_menu_face(p)) > 3000)
            if sum(1 for row in rows for p in row if is_menu_face(p)) <= 3000:
                failures.append("the right button showed no popup menu")
            else:
                # The pointer rests on the item before the click, so that the menu has lit it.
                menu = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if is_menu_face(p)]
                top, bottom = min(y for _, y in menu), max(y for _, y in menu)
                left, right = min(x for x, _ in menu), max(x for x, _ in menu)
                item = (str((left + right) // 2), str(top + 30))
                xdotool(env, "mousemove", "--window", window, *item)
                time.sleep(0.3)
                xdotool(env, "mousemove", "--window", window, str(int(item[0]) + 1), item[1])
                time.sleep(0.3)
                xdotool(env, "click", "1")
                wait_for(shown, lambda r: not any(is_menu_face(p) for row in r for p in row))
                deadline = time.time() + 20
                step = 0
                while cursor.image() == arrow and time.time() < deadline:
                    xdotool(env, "mousemove", "--window", window, str(60 + step % 2), "60")
                    step += 1
                    time.sleep(0.1)
                before = shown()
                xdotool(env, "mousemove", "--window", window, "100", "120")
                xdotool(env, "mousedown", "1")
                xdotool(env, "mousemove", "--window", window, "200", "200")
                xdotool(env, "mousemove", "--window", window, "300", "260")
                rows = wait_for(shown, lambda r: len(changed(before, r)) > 300, seconds=10)
                band = changed(before, rows)
                on_sides = [p for p in band if (p[0] in (100, 299) and 120 <= p[1] <= 259) or
                            (p[1] in (120, 259) and 100 <= p[0] <= 299)]
                if len(band) < 300 or len(on_sides) != len(band):
                    failures.append("mid-drag the screen shows no zoom box from (100,120) to (300,260): "
                                    "%d pixels changed, %d of them on its sides" % (len(band), len(on_sides)))
                xdotool(env, "click", "3")
                xdotool(env, "mouseup", "1")
                rows = wait_for(shown, lambda r: not changed(before, r), seconds=10)
                if changed(before, rows):
                    failures.append("after the prompt ended %d pixels differ from before it"
                                    % len(changed(before, rows)))

            # The hotspot covers (100,100)-(400,400) of the 1000-unit square: pixels 43..161 across
            # and 239..357 down. Over it the pointer takes the hot cursor (the class cursor the
            # hotspot sets is taken at the next move, as on the platform).
            xdotool(env, "mousemove", "--window", window, "350", "100")
            xdotool(env, "mousemove", "--window", window, "352", "102")
            time.sleep(0.5)
            plain = cursor.image()
            deadline = time.time() + 10
            hot = plain
            step = 0
            while (not hot or hot[:4] != (32, 32, 7, 7)) and time.time() < deadline:
                xdotool(env, "mousemove", "--window", window, str(100 + step % 4), "300")
                step += 1
                time.sleep(0.1)
                hot = cursor.image()
            if not hot or hot[:4] != (32, 32, 7, 7) or hot == plain:
                failures.append("the cursor over the hotspot is not the hot cursor: %s, beside it %s"
                                % (hot[:4] if hot else None, plain[:4] if plain else None))
        except Exception as error:
            failures.append("%s: %s" % (type(error).__name__, error))
        finally:
            if cursor:
                cursor.close()
            program.send_signal(signal.SIGTERM)
            try:
                program.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.communicate()
                failures.append("the program did not end when asked")
            server.terminate()
            server.wait(timeout=10)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
