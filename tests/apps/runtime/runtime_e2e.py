#!/usr/bin/env python3
"""Drives karvelin-runtime over its server link as a peer program would.

Usage: runtime_e2e.py RUNTIME DRAWING

Starts `RUNTIME -server PORT -nowindow` on a free loopback port, connects, opens a window and
the drawing, asks for its sheets and hotspots, and checks the replies; then hangs up and checks
that the runtime ended by itself. Exits 0 when everything held, 1 otherwise.
"""
import os
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port, deadline):
    while time.time() < deadline:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=2)
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("the runtime never listened")


def reply(peer, wait=3.0):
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


def main():
    runtime, drawing = sys.argv[1], sys.argv[2]
    port = free_port()
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DROVANE=home, KARVELIN_REGISTRY=os.path.join(home, "registry.txt"))
        process = subprocess.Popen([runtime, "-server", str(port), "-nowindow"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        failures = []
        try:
            peer = connect(port, time.time() + 20)
            peer.sendall(b"openwindow;")
            peer.sendall(("opencgm -file %s -sheet base;" % drawing).encode())
            peer.sendall(b"querysheets;")
            sheets = reply(peer)
            if "base" not in sheets.split("\n"):
                failures.append("querysheets answered %r" % sheets)
            peer.sendall(b"queryhotspots -sheet base;")
            hotspots = reply(peer)
            if not hotspots.strip():
                failures.append("queryhotspots answered nothing")
            peer.close()
            code = process.wait(timeout=20)
            if code != 0:
                failures.append("the runtime ended with %d" % code)
        finally:
            if process.poll() is None:
                process.kill()
                failures.append("the runtime did not end when its peer hung up")
            out, err = process.communicate()
        for failure in failures:
            print("FAIL:", failure)
        if failures:
            print("runtime stdout:\n" + out.decode("utf-8", "replace"))
            print("runtime stderr:\n" + err.decode("utf-8", "replace"))
            return 1
        print("the runtime answered over its link: sheets %r, hotspots %r" % (sheets, hotspots))
        return 0


if __name__ == "__main__":
    sys.exit(main())
