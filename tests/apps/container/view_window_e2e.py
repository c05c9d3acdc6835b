#!/usr/bin/env python3
"""A person at karvelin-view's real window, on a virtual X display.

Usage: view_window_e2e.py VIEW DRAWING LINKED

Starts Xvfb on a free display and `VIEW DRAWING --size 400x400` on it, without an output file, so
the control's window is shown (the drawing's hotspot links to "openurl
http://drawings.example/<LINKED's name>", found on the program's drive). With xdotool the window
is made smaller, the pointer moved over the hotspot and the hotspot clicked; screenshots (xwd)
show the drawing fitted to the window before and the linked drawing after the click. Then the
program is asked to end (as a window manager or a shell would, by SIGTERM) and must close its
window and exit 0. Without a display the same line is refused with exit code 2. Exits 0 when
everything held, 1 otherwise, 77 when Xvfb, xdotool or xwd is missing.
"""
import os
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
    if bits != 32:
        raise RuntimeError("xwd gave %d bits per pixel" % bits)
    order = "<" if header[7] == 0 else ">"
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * stride:start + y * stride + width * 4]
        pixels = struct.unpack(order + "%dI" % width, line)
        rows.append([((p & red_mask) >> 16, (p & green_mask) >> 8, p & blue_mask) for p in pixels])
    return rows


def count(rows, test):
    return sum(1 for row in rows for pixel in row if test(pixel))


def is_blue(p):
    return p[2] > 200 and p[0] < 60 and p[1] < 60


def is_black(p):
    return max(p) < 60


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
            window = xdotool(env, "search", "--sync", "--name", "^" + os.path.basename(view) + "$")[0]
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
            # The hotspot covers (100,100)-(400,400) of the 1000-unit square: pixels 30..120 across
            # and 180..270 down.
            xdotool(env, "mousemove", "--window", window, "75", "225")
            xdotool(env, "click", "1")
            deadline = time.time() + 20
            while count(rows, is_blue) < 50000 and time.time() < deadline:
                time.sleep(0.1)
                rows = screenshot(window, env)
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
