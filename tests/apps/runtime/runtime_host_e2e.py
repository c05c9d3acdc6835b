#!/usr/bin/env python3
"""karvelin-runtime as the host of its windows, driven from a loopback peer.

Usage: runtime_host_e2e.py SCENARIO RUNTIME DATA_FOLDER GEN_CGM

Each scenario starts the runtime on a free loopback port (runtime_peer.RuntimePeer), sends its
command lines in small pieces with pauses, checks the replies, the files written and how the
process ended, and always ends and reaps the process. Exits 0 when everything held, 1 otherwise.
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from runtime_peer import RuntimePeer, free_port  # noqa: E402

SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:")


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, got, wanted):
        if got != wanted:
            self.failures.append("%s: got %r, wanted %r" % (what, got, wanted))

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)

    def ended_cleanly(self, peer, what):
        code = peer.wait(60)
        self.equal(what + ": exit status", code, 0)
        self.true(what + ": a sanitizer report on standard error", not SANITIZER_REPORT.search(peer.err))


def generated_drawing(gen_cgm, data, folder, name, size):
    """A binary drawing of about size bytes, written by the shared generator; without it, the
    small drawing of the fixtures."""
    path = os.path.join(folder, name)
    if os.path.exists(gen_cgm):
        subprocess.run([sys.executable, gen_cgm, "binary", str(size), path], check=True, stdout=subprocess.DEVNULL)
    else:
        print("no drawing generator at %s: the small fixture drawing is used" % gen_cgm)
        shutil.copy(os.path.join(data, "link_actions.cgm"), path)
    return path


def redline_round_trip(runtime, data, gen_cgm, checks):
    """A named redline window over a drawing of real size: a line, a circle and a text are drawn,
    saved with "saveredlining", the window closed and opened again with its redlines."""
    with RuntimePeer(runtime) as peer:
        drawing = generated_drawing(gen_cgm, data, peer.home, "plant.cgm", 1500000)
        peer.send("openwindow -redline -window w1;opencgm -file %s;" % drawing)
        checks.equal("querywindows", peer.ask("querywindows;", 60), "w1")
        checks.equal("querytargetwindow", peer.ask("querytargetwindow;"), "w1")
        peer.send("addline -xy 100 100 -xy 5000 5000;")
        peer.send("addcircle -radius 300 -xy 2000 2000;")
        peer.send("addtext -text redline-note -xy 1000 3000;")
        peer.send("saveredlining;")
        peer.sync()
        redlines = os.path.join(peer.home, "plant.001")
        checks.true("saveredlining wrote no plant.001", os.path.exists(redlines))
        saved = open(redlines, "rb").read() if os.path.exists(redlines) else b""
        checks.true("the saved redlines hold no text 'redline-note'", b"redline-note" in saved)
        peer.send("closewindow;")
        checks.equal("querywindows after closewindow", peer.sync(), "")
        peer.send("openwindow -redline -window w1;opencgm -file %s -loadredlines;" % drawing)
        sheets = peer.ask("querysheets;", 60).split("\n")
        checks.true("the reopened window lacks the redline sheet plant.001: %r" % sheets, "plant.001" in sheets)
        # What the window shows now, saved as one drawing, holds the redlines again.
        composed = os.path.join(peer.home, "composed.cgm")
        peer.send("savesinglecgm -as %s;" % composed)
        peer.sync(60)
        shown = open(composed, "rb").read() if os.path.exists(composed) else b""
        checks.true("the reopened window does not show the saved text", b"redline-note" in shown)
        peer.send("exitdrovane -force;")
        checks.ended_cleanly(peer, "exitdrovane -force")
        return peer


def windows_and_sizes(runtime, data, gen_cgm, checks):
    """Named windows, the target window and the canvas following the sizes asked for."""
    with RuntimePeer(runtime) as peer:
        peer.send("openwindow -window a -canvaswidth 500 -canvasheight 400;")
        checks.equal("querypixelwidth after -canvaswidth 500", peer.ask("querypixelwidth;"), "500\n")
        checks.equal("querypixelheight after -canvasheight 400", peer.ask("querypixelheight;"), "400\n")
        peer.send("openwindow -window b -notarget;")
        checks.equal("querytargetwindow after -notarget", peer.ask("querytargetwindow;"), "a")
        checks.equal("querywindows", peer.ask("querywindows;"), "a\nb")
        peer.send("targetwindow -window b;")
        checks.equal("querytargetwindow after targetwindow", peer.ask("querytargetwindow;"), "b")
        peer.send("targetwindow -window nosuch;")
        checks.equal("querytargetwindow after an unknown name", peer.ask("querytargetwindow;"), "b")
        peer.send("resizewindow -canvaswidth 640 -canvasheight 480;")
        checks.equal("querypixelwidth after resizewindow", peer.ask("querypixelwidth;"), "640\n")
        checks.equal("querypixelheight after resizewindow", peer.ask("querypixelheight;"), "480\n")
        peer.send("resizewindow -width 700 -height 500;")
        width = int(peer.ask("querypixelwidth;") or 0)
        checks.true("a window 700 wide has a canvas of %d pixels" % width, 600 < width < 700)
        peer.send("openwindow -window c -nomenubar -canvaswidth 300 -canvasheight 200;")
        checks.equal("a canvas without a menu bar", peer.ask("querypixelwidth;querypixelheight;"), "300\n200\n")
        peer.send("exitdrovane;")
        checks.ended_cleanly(peer, "plain exitdrovane")
        checks.true("the unknown window name is not reported", 'no window with name "nosuch"' in peer.err)
        return peer


def links_and_messages(runtime, data, gen_cgm, checks):
    """Commands that edit, with the main window current and in a redline window; a hotspot's
    links followed by "executelink", one drawing redlines that its own "saveredlining" writes."""
    with RuntimePeer(runtime) as peer:
        drawing = os.path.join(peer.home, "valve.cgm")
        shutil.copy(os.path.join(data, "link_actions.cgm"), drawing)
        # The start-up opened no window: the main window is the link's current window.
        peer.send("addline -xy 1 1 -xy 2 2;setproperty -height 5;saveredlining;")
        peer.sync()
        peer.send("openwindow -redline -window w1;opencgm -file %s -sheet plan -type hotspot;" % drawing)
        checks.equal("executelink without -link", peer.ask("executelink -sheet plan -hotspot valve;"),
                     "valve-first\n!0!")
        peer.send("executelink -sheet plan -hotspot valve -link draw;")
        peer.sync()
        checks.true("the link's saveredlining wrote no valve.001", os.path.exists(os.path.join(peer.home, "valve.001")))
        peer.send("saveredlining;")
        peer.send("exitdrovane -force;")
        checks.ended_cleanly(peer, "exitdrovane -force")
        for handler in ("ZLCMD_AddLine] ***Target window must be an edit window",
                        "ZLCMD_SetProperty] ***Target window must be an author edit window",
                        "ZLCMD_SaveRedlining] ***Target window must be a redline edit window",
                        "ZLCMD_SaveRedlining] ***No redlines to save"):
            checks.true("standard error lacks [%s" % handler, "[" + handler in peer.err)
        checks.true("a main-window command said it had no target window", "Can't get current target window" not in peer.err)
        return peer


def exit_with_unsaved_redlines(runtime, data, gen_cgm, checks):
    """A plain "exitdrovane" keeps the runtime while redlines are unsaved and says why; once
    they are saved it ends the runtime."""
    with RuntimePeer(runtime) as peer:
        drawing = os.path.join(peer.home, "valve.cgm")
        shutil.copy(os.path.join(data, "link_actions.cgm"), drawing)
        peer.send("openwindow -redline -window w1;opencgm -file %s;addline -xy 100 100 -xy 900 900;" % drawing)
        peer.send("exitdrovane;")
        checks.equal("the window after a refused exit", peer.sync(), "w1")
        checks.true("the runtime ended with unsaved redlines", peer.process.poll() is None)
        peer.send("saveredlining;exitdrovane;")
        checks.ended_cleanly(peer, "exitdrovane after saveredlining")
        checks.true("the unanswered question is not on standard error",
                    'unanswered MessageBoxA caption="Close - Save?" text="Do you want to save redlines?"' in peer.err)
        checks.true("the refused exit is not explained", "[RTCMD_ExitDrovane] ***The runtime stays" in peer.err)
        checks.true("valve.001 was not written", os.path.exists(os.path.join(peer.home, "valve.001")))
        return peer


def hang_up_with_unsaved_redlines(runtime, data, gen_cgm, checks):
    """A peer that hangs up ends the runtime; redlines it left unsaved are named on the way."""
    with RuntimePeer(runtime) as peer:
        drawing = os.path.join(peer.home, "valve.cgm")
        shutil.copy(os.path.join(data, "link_actions.cgm"), drawing)
        peer.send("openwindow -redline -window w1;opencgm -file %s;addline -xy 100 100 -xy 900 900;" % drawing)
        peer.sync()
        peer.sock.close()
        peer.sock = None
        checks.ended_cleanly(peer, "the hang-up")
        checks.true("the lost redlines are not named",
                    'the unsaved redlines of window "w1" are lost' in peer.err)
        return peer


def port_in_use(runtime, data, gen_cgm, checks):
    """A server port another program holds: the reason, and a non-zero exit."""
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        port = holder.getsockname()[1]
        with RuntimePeer(runtime, port=port, connect=False) as peer:
            code = peer.wait(60)
            checks.equal("exit status with the port in use", code, 1)
            checks.true("the port in use is not named on standard error",
                        "cannot serve on 127.0.0.1 port %d: the port is in use" % port in peer.err)
            checks.true("a sanitizer report on standard error", not SANITIZER_REPORT.search(peer.err))
            return peer


def no_server(runtime, data, gen_cgm, checks):
    """A client link with nobody to connect to, and a companion that is not installed: each
    says why and the runtime exits with 1."""
    for options, reason in ((["-client", str(free_port()), "-nowindow"], "no server listens there"),
                            (["-stdin", "-nowindow"], "cannot start")):
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DROVANE=home, KARVELIN_REGISTRY=os.path.join(home, "registry.txt"))
            result = subprocess.run([os.path.abspath(runtime), *options], cwd=home, env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=60)
        err = result.stderr.decode("utf-8", "replace")
        checks.equal("exit status of %s" % " ".join(options), result.returncode, 1)
        checks.true("%s: no %r on standard error: %r" % (options, reason, err), reason in err)
        checks.true("a sanitizer report on standard error: %r" % err, not SANITIZER_REPORT.search(err))
    return None


SCENARIOS = {
    "redline_round_trip": redline_round_trip,
    "windows_and_sizes": windows_and_sizes,
    "links_and_messages": links_and_messages,
    "exit_with_unsaved_redlines": exit_with_unsaved_redlines,
    "hang_up_with_unsaved_redlines": hang_up_with_unsaved_redlines,
    "port_in_use": port_in_use,
    "no_server": no_server,
}


def main():
    scenario, runtime, data, gen_cgm = sys.argv[1:5]
    checks = Checks()
    peer = SCENARIOS[scenario](runtime, data, gen_cgm, checks)
    for failure in checks.failures:
        print("FAIL:", failure)
    if checks.failures:
        if peer:
            print(peer.report())
        return 1
    print("%s held" % scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
