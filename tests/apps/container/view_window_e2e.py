#!/usr/bin/env python3
"""A person at karvelin-view's real window, on a virtual X display.

Usage: view_window_e2e.py VIEW DRAWING LINKED

Starts Xvfb on a free display and `VIEW DRAWING --size 400x400` on it, without an output file, so
the control's window is shown (the drawing's hotspot links to "openurl
http://drawings.example/<LINKED's name>", found on the program's drive). With xdotool the window
is made smaller; the right button opens the popup menu (drawn, then taken away with Escape), its
"View" entry opens the View pull-down beside it (Escape closes it, a second Escape the popup), its
"Magnify" item opens the magnifier, which shows the drawing around the pointer enlarged until its
Close button is clicked; the pointer over the hotspot lights it and a click follows its link.
Screenshots (xwd) show each step: the drawing fitted to the window, the menu, the magnifier's
picture, the lit hotspot and the linked drawing after the click. Then the
program is asked to end (as a window manager or a shell would, by SIGTERM) and must close its
window and exit 0. Without a display the same line is refused with exit code 2. Exits 0 when
everything held, 1 otherwise, 77 when Xvfb, xdotool or xwd is missing.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def screenshot(window, env):
    """The window's pixels as rows of (r, g, b), from xwd's ZPixmap dump."""
    data = subprocess.run(["xwd", "-id", window, "-silent"], env=env, check=True,
                          stdout=subprocess.PIPE).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits, stride, colours = header[11], header[12], header[19]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    if bits not in (24, 32):
        raise RuntimeError("xwd gave %d bits per pixel" % bits)
    size = bits // 8
    order = "little" if header[7] == 0 else "big"
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * stride:start + y * stride + width * size]
        pixels = [int.from_bytes(line[x * size:(x + 1) * size], order) for x in range(width)]
        rows.append([((p & red_mask) >> 16, (p & green_mask) >> 8, p & blue_mask) for p in pixels])
    return rows


def count(rows, test):
    return sum(1 for row in rows for pixel in row if test(pixel))


def is_blue(p):
    return p[2] > 200 and p[0] < 60 and p[1] < 60


def is_black(p):
    return max(p) < 60


def is_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def is_menu_face(p):
    return p == (192, 192, 192)


def box_of(rows, test):
    """The bounding box (left, top, right, bottom) of the pixels that pass, or None."""
    found = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if test(pixel)]
    if not found:
        return None
    return (min(x for x, _ in found), min(y for _, y in found), max(x for x, _ in found),
            max(y for _, y in found))


def inside(rows):
    """The magnifier's picture without its frame: the white box above its Close button, a few
    pixels in."""
    box = box_of(rows[:len(rows) * 4 // 5], lambda p: p == (255, 255, 255))
    if not box:
        return []
    left, top, right, bottom = box
    return [row[left + 3:right - 2] for row in rows[top + 3:bottom - 2]]


def wait_for(take, done, seconds=20):
    """Takes screenshots until one satisfies done; the last one taken."""
    deadline = time.time() + seconds
    rows = take()
    while not done(rows) and time.time() < deadline:
        time.sleep(0.1)
        rows = take()
    return rows


def visible(env, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], env=env,
                           stdout=subprocess.PIPE, timeout=20).stdout.decode().split()
    return found[0] if found else None


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, check=True, stdout=subprocess.PIPE,
                          timeout=20).stdout.decode().split()


def main():
    view, drawing, linked = sys.argv[1], sys.argv[2], sys.argv[3]
    if not all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "xwd")):
        print("Xvfb, xdotool or xwd is missing: skipped")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory() as drive:
        # The link's URL names a file on the program's drive; temporary files and settings stay here.
        shutil.copy(linked, os.path.join(drive, os.path.basename(linked)))
        os.mkdir(os.path.join(drive, "tmp"))
        base = dict(os.environ, KARVELIN_DRIVE=drive, TMP=os.path.join(drive, "tmp"),
                    KARVELIN_REGISTRY=os.path.join(drive, "registry.txt"),
                    XDG_CONFIG_HOME=drive)
        # The message bus library keeps a block for the process's life: not the program's leak.
        suppressions = os.path.join(drive, "lsan.supp")
        with open(suppressions, "w") as out:
            out.write("leak:libdbus-1.so\n")
        base["LSAN_OPTIONS"] = "suppressions=" + suppressions

        headless = dict(base)
        headless.pop("DISPLAY", None)
        headless.pop("WAYLAND_DISPLAY", None)
        refused = subprocess.run([view, drawing], env=headless, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=60)
        if refused.returncode != 2 or b"no display to show the drawing on" not in refused.stderr:
            failures.append("without a display: exit %d, %r" % (refused.returncode, refused.stderr))

        server, display = start_xvfb()
        env = dict(base, DISPLAY=display)
        program = subprocess.Popen([view, drawing, "--size", "400x400"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            # The real window is called after its drawing.
            window = xdotool(env, "search", "--sync", "--name", "^" + re.escape(os.path.basename(drawing)) + "$")[0]
            # The first picture: the drawing's two diagonals, nothing of the linked drawing.
            deadline = time.time() + 20
            rows = screenshot(window, env)
            while count(rows, is_black) < 400 and time.time() < deadline:
                time.sleep(0.1)
                rows = screenshot(window, env)
            if len(rows) != 400 or len(rows[0]) != 400:
                failures.append("the window is %dx%d, not 400x400" % (len(rows[0]), len(rows)))
            if count(rows, is_black) < 400:
                failures.append("the drawing's lines are not shown")
            if count(rows, is_blue):
                failures.append("the linked drawing shows before the click")
            # The person makes the window smaller: the control follows and the drawing fills it.
            xdotool(env, "windowsize", window, "300", "300")
            deadline = time.time() + 20
            while (len(rows) != 300 or not is_black(rows[150][150])) and time.time() < deadline:
                time.sleep(0.1)
                rows = screenshot(window, env)
            if len(rows) != 300 or not is_black(rows[150][150]) or count(rows, is_black) > 2000:
                failures.append("after the resize the drawing does not fill the 300x300 window")
            shown = lambda: screenshot(window, env)
            # The right button opens the popup menu of the menu definition, drawn over the
            # drawing; Escape takes it away.
            xdotool(env, "mousemove", "--window", window, "20", "20")
            xdotool(env, "click", "3")
            rows = wait_for(shown, lambda r: count(r, is_menu_face) > 3000)
            menu = box_of(rows, is_menu_face)
            if not menu or count(rows, is_menu_face) < 3000:
                failures.append("the right button showed no popup menu")
            xdotool(env, "key", "Escape")
            rows = wait_for(shown, lambda r: count(r, is_menu_face) == 0)
            if count(rows, is_menu_face):
                failures.append("Escape did not take the popup menu away")
            # Below its six view items and a separator the popup holds the window's pull-downs;
            # a click on the third, "View", opens it beside the popup; Escape closes it, and a
            # second Escape the popup. Items are 20 pixels high below a 3-pixel border.
            if menu:
                left, top, right, bottom = menu
                xdotool(env, "click", "3")
                rows = wait_for(shown, lambda r: count(r, is_menu_face) > 3000)
                popup_face = count(rows, is_menu_face)
                xdotool(env, "mousemove", "--window", window, str((left + right) // 2), str(top + 179))
                xdotool(env, "click", "1")
                rows = wait_for(shown, lambda r: count(r, is_menu_face) > popup_face + 3000)
                if count(rows, is_menu_face) <= popup_face + 3000:
                    failures.append("the popup's View entry opened no sub-menu")
                xdotool(env, "key", "Escape")
                # Back in the popup, its View entry stays lit.
                rows = wait_for(shown, lambda r: 3000 < count(r, is_menu_face) <= popup_face)
                if not 3000 < count(rows, is_menu_face) <= popup_face:
                    failures.append("Escape did not close the sub-menu alone")
                xdotool(env, "key", "Escape")
                rows = wait_for(shown, lambda r: count(r, is_menu_face) == 0)
                if count(rows, is_menu_face):
                    failures.append("a second Escape did not take the popup menu away")
            # Its fifth item, "Magnify", opens the magnifier; moved aside, it shows the drawing
            # around the pointer enlarged; its Close button ends it.
            if menu:
                xdotool(env, "mousemove", "--window", window, "20", "20")
                xdotool(env, "click", "3")
                wait_for(shown, lambda r: count(r, is_menu_face) > 3000)
                left, top, right, bottom = menu
                xdotool(env, "mousemove", "--window", window, str((left + right) // 2), str(top + 91))
                xdotool(env, "click", "1")
                magnifier = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Magnifier$")[0]
                xdotool(env, "windowmove", magnifier, "500", "0")
                moved = wait_for(lambda: xdotool(env, "getwindowgeometry", magnifier), lambda w: "500,0" in w)
                if "500,0" not in moved:
                    failures.append("the magnifier did not move aside: %s" % " ".join(moved))
                xdotool(env, "mousemove", "--window", window, "140", "145")
                xdotool(env, "mousemove", "--window", window, "150", "150")
                lens = wait_for(lambda: screenshot(magnifier, env), lambda r: count(inside(r), is_black) > 200)
                if count(inside(lens), is_black) <= 200:
                    failures.append("the magnifier shows nothing of the drawing: %d dark pixels"
                                    % count(inside(lens), is_black))
                close = box_of([row[:len(row) // 2] for row in lens[len(lens) * 3 // 4:]],
                               lambda p: p == (128, 128, 128))
                if close:
                    xdotool(env, "mousemove", "--window", magnifier, str((close[0] + close[2]) // 2),
                            str(len(lens) * 3 // 4 + (close[1] + close[3]) // 2))
                    xdotool(env, "click", "1")
                deadline = time.time() + 20
                while visible(env, "Magnifier") and time.time() < deadline:
                    time.sleep(0.1)
                if visible(env, "Magnifier"):
                    failures.append("the magnifier's Close button did not close it")
            # The hotspot covers (100,100)-(400,400) of the 1000-unit square: pixels 30..120 across
            # and 180..270 down. The pointer over it lights it (its red member is drawn).
            xdotool(env, "mousemove", "--window", window, "75", "225")
            rows = wait_for(shown, lambda r: count(r, is_red) > 5000)
            if count(rows, is_red) <= 5000:
                failures.append("the pointer over the hotspot did not light it: %d red pixels"
                                % count(rows, is_red))
            xdotool(env, "click", "1")
            rows = wait_for(shown, lambda r: count(r, is_blue) >= 50000)
            if count(rows, is_blue) < 50000:
                failures.append("the click did not follow the link: %d blue pixels" % count(rows, is_blue))
        except Exception as error:  # a failed step ends the run, the cleaning up still happens
            failures.append("%s: %s" % (type(error).__name__, error))
        finally:
            program.send_signal(signal.SIGTERM)
            try:
                out, err = program.communicate(timeout=30)
                if program.returncode != 0:
                    failures.append("asked to end, the program exited %d: %s" % (program.returncode,
                                                                               err.decode()[-2000:]))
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
