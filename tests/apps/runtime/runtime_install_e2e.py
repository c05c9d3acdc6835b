#!/usr/bin/env python3
"""The installation of a build, used as the README shows it.

Usage: runtime_install_e2e.py BUILD_FOLDER DRAWING

Installs the build into a folder of its own (`cmake --install BUILD --prefix FOLDER`), checks
that the programs, libkarvelin.so, the companion, the menu files and the cursors lie where
DROVANE expects them, then pipes command lines into the installed runtime's standard input with
-stdin, as the README does, and checks the replies the companion shows (on standard error: the
runtime runs in a session of its own, without a terminal). Exits 0 when everything held.
"""
import os
import subprocess
import sys
import tempfile

LAYOUT = ["bin/karvelin-runtime", "bin/karvelin-view", "lib/libkarvelin.so", "runtime/karvelin-cmdln",
          "runtime/runtime.men", "runtime/runtredl.men", "runtime/cursors/pencil.cur",
          "runtime/cursors/hot.cur", "runtime/cursors/null.cur"]


def main():
    build, drawing = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        for path in LAYOUT:
            if not os.path.exists(os.path.join(prefix, path)):
                failures.append("the installation lacks %s" % path)
        commands = "openwindow;\nopencgm -file %s -sheet base;\nquerysheets;\nquerywindows;\n" % drawing
        env = dict(os.environ, DROVANE=prefix, KARVELIN_REGISTRY=os.path.join(prefix, "registry.txt"))
        env.pop("CURSORS", None)
        result = subprocess.run([os.path.join(prefix, "bin/karvelin-runtime"), "-stdin", "-nowindow"],
                                input=commands.encode(), capture_output=True, timeout=120, env=env, cwd=prefix,
                                start_new_session=True)
        err = result.stderr.decode("utf-8", "replace")
        if result.returncode != 0:
            failures.append("the installed runtime ended with %d" % result.returncode)
        for reply in ("base", "default"):
            if reply not in err.split("\n"):
                failures.append("the companion did not show the reply %r" % reply)
        if "unanswered" in err:
            failures.append("a question nobody answered (a menu file that did not parse?)")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print("runtime stdout:\n%s\nruntime stderr:\n%s" % (result.stdout.decode("utf-8", "replace"), err))
        return 1
    print("the installed runtime answered its piped standard input: %r" % err)
    return 0


if __name__ == "__main__":
    sys.exit(main())
