#!/usr/bin/env python3
"""Hostile and unlucky peers of karvelin-runtime's server link, as another program would be.

Usage: runtime_hostile_e2e.py RUNTIME DRAWING CASE

CASE is one of:
  hangup      an endless script, then the peer hangs up: the runtime stops the script and ends
  signal      an endless script, then SIGTERM: the runtime ends cleanly with 128 + 15
  toolong     a command over the 16 MiB limit is refused; the next command is answered
  secondpeer  a second peer while the first is served is closed at once; the first is still served
  busypeer    the same while the first peer's endless script runs
  savefails   a save into a path whose parent is a regular file says why on standard error

Each case starts `RUNTIME -server PORT -nowindow` on a free loopback port, sends its bytes in
small pieces, waits with bounds, and always kills and reaps the process. Exits 0 when the case
held, 1 otherwise.
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

ENDLESS = b"while test 1\ndo\nx = 1\ndone;"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port, deadline):
    while time.time() < deadline:
        try:
            peer = socket.create_connection(("127.0.0.1", port), timeout=2)
            # Sends may wait while the runtime is busy (a sanitizer build on a loaded machine).
            peer.settimeout(60)
            return peer
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("the runtime never listened")


def send_in_pieces(peer, data, piece=7, pause=0.01):
    for at in range(0, len(data), piece):
        peer.sendall(data[at:at + piece])
        time.sleep(pause)


def reply(peer, wait=5.0):
    """Everything the runtime sends until it has been quiet for a moment."""
    peer.settimeout(0.3)
    data = b""
    end = time.time() + wait
    while time.time() < end:
        try:
            chunk = peer.recv(65536)
        except socket.timeout:
            if data:
                break
            continue
        if not chunk:
            break
        data += chunk
    return data.decode("utf-8", "replace")


def closed_by_runtime(peer, wait):
    """True when the runtime closes the connection within the wait (nothing is sent first)."""
    peer.settimeout(wait)
    try:
        return peer.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def open_drawing(peer, drawing):
    send_in_pieces(peer, b"openwindow;")
    send_in_pieces(peer, ("opencgm -file %s -sheet base;" % drawing).encode(), piece=16)


def case_hangup(peer, process, drawing, home, failures):
    send_in_pieces(peer, ENDLESS, piece=5)
    time.sleep(1.0)  # the script is running now
    peer.close()
    try:
        code = process.wait(timeout=10)
        if code != 0:
            failures.append("the runtime ended with %d" % code)
    except subprocess.TimeoutExpired:
        failures.append("the runtime still ran 10 s after its peer hung up during an endless script")
    return "the peer hung up"


def case_signal(peer, process, drawing, home, failures):
    send_in_pieces(peer, ENDLESS, piece=5)
    time.sleep(1.0)
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(timeout=10)
        if code != 128 + signal.SIGTERM:
            failures.append("the runtime ended with %d after SIGTERM" % code)
    except subprocess.TimeoutExpired:
        failures.append("the runtime still ran 10 s after SIGTERM during an endless script")
    peer.close()
    return None


def peak_megabytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) // 1024
    return 0


def case_toolong(peer, process, drawing, home, failures):
    open_drawing(peer, drawing)
    block = b"h" * 65536
    for _ in range(64 * 16):  # 64 MiB without a ";"
        peer.sendall(block)
    send_in_pieces(peer, b" tail;querysheets;")
    sheets = reply(peer, wait=60)
    if "base" not in sheets.split("\n"):
        failures.append("querysheets after the long command answered %r" % sheets)
    # Holding the whole command took several times its size; dropping it takes at most the limit.
    peak = peak_megabytes(process.pid)
    if peak > 250:
        failures.append("the runtime's memory peaked at %d MB for a refused command" % peak)
    peer.close()
    process.wait(timeout=20)
    return "16777216 bytes (16 MiB) was refused"


def case_secondpeer(peer, process, drawing, home, failures):
    open_drawing(peer, drawing)
    second = connect(process.port, time.time() + 5)
    if not closed_by_runtime(second, 5):
        failures.append("the second peer was neither served nor closed within 5 s")
    second.close()
    send_in_pieces(peer, b"querysheets;")
    sheets = reply(peer)
    if "base" not in sheets.split("\n"):
        failures.append("the first peer's querysheets answered %r" % sheets)
    peer.close()
    process.wait(timeout=20)
    return "refused: one peer is served at a time"


def case_busypeer(peer, process, drawing, home, failures):
    # While the first peer's endless script runs, a second one is still closed at once.
    send_in_pieces(peer, ENDLESS, piece=5)
    time.sleep(1.0)
    second = connect(process.port, time.time() + 5)
    if not closed_by_runtime(second, 5):
        failures.append("during a running script the second peer was not closed within 5 s")
    second.close()
    peer.close()
    process.wait(timeout=10)
    return "refused: one peer is served at a time"


def case_savefails(peer, process, drawing, home, failures):
    # The root user may write into read-only folders; nobody can make a folder inside a file.
    blocker = os.path.join(home, "plain-file")
    with open(blocker, "w") as f:
        f.write("not a folder\n")
    open_drawing(peer, drawing)
    send_in_pieces(peer, ("savesinglecgm -as %s/saved.cgm;" % blocker).encode(), piece=16)
    send_in_pieces(peer, b"querysheets;")
    reply(peer)  # the save has run once the next command answered
    peer.close()
    process.wait(timeout=20)
    return "Not a directory"


CASES = {
    "hangup": case_hangup,
    "signal": case_signal,
    "toolong": case_toolong,
    "secondpeer": case_secondpeer,
    "busypeer": case_busypeer,
    "savefails": case_savefails,
}


def main():
    runtime, drawing, case = sys.argv[1], sys.argv[2], sys.argv[3]
    port = free_port()
    failures = []
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DROVANE=home, KARVELIN_REGISTRY=os.path.join(home, "registry.txt"))
        process = subprocess.Popen([runtime, "-server", str(port), "-nowindow"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        process.port = port
        expected = None
        try:
            peer = connect(port, time.time() + 20)
            expected = CASES[case](peer, process, drawing, home, failures)
        except Exception as error:  # a wait that ran out, a refused connection
            failures.append("%s: %s" % (type(error).__name__, error))
        finally:
            if process.poll() is None:
                process.kill()
                failures.append("the runtime had to be killed")
            out, err = process.communicate()
        said = err.decode("utf-8", "replace")
        if expected and expected not in said:
            failures.append("standard error does not say %r" % expected)
        if case == "savefails" and "unanswered MessageBoxA" not in said:
            failures.append("the failed save's box is not on standard error")
        for failure in failures:
            print("FAIL:", failure)
        if failures:
            print("runtime stdout:\n" + out.decode("utf-8", "replace")[-4000:])
            print("runtime stderr:\n" + said[-4000:])
            return 1
        print("%s held; the runtime said:\n%s" % (case, said[-2000:]))
        return 0


if __name__ == "__main__":
    sys.exit(main())
