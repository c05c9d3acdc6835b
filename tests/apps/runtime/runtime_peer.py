"""A loopback peer of karvelin-runtime, as another program drives it.

RuntimePeer starts `RUNTIME -server PORT ...` on a free loopback port with a folder of its own
as DROVANE and working folder, connects, sends command lines in small pieces with pauses, and
reads replies with a bounded wait. Whatever happens, the process is ended and reaped when the
peer is closed (use it as a context manager).
"""
import os
import socket
import subprocess
import tempfile
import time

PIECE = 7          # bytes sent at a time
PAUSE = 0.002      # seconds between pieces


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class RuntimePeer:
    def __init__(self, runtime, options=("-nowindow",), port=None, connect=True, env=None):
        self.folder = tempfile.TemporaryDirectory()
        self.home = self.folder.name
        self.port = port or free_port()
        environment = dict(os.environ, DROVANE=self.home,
                           KARVELIN_REGISTRY=os.path.join(self.home, "registry.txt"))
        environment.update(env or {})
        self.process = subprocess.Popen([os.path.abspath(runtime), "-server", str(self.port), *options], env=environment,
                                        cwd=self.home, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.sock = None
        self.out = self.err = ""
        if connect:
            self.sock = self._connect(time.time() + 30)

    def _connect(self, deadline):
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the runtime ended before it listened")
            try:
                return socket.create_connection(("127.0.0.1", self.port), timeout=2)
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the runtime never listened")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, text):
        """Sends the text in small pieces with short pauses, as a slow network brings it."""
        data = text.encode()
        for at in range(0, len(data), PIECE):
            self.sock.sendall(data[at:at + PIECE])
            time.sleep(PAUSE)

    def reply(self, wait=10.0, quiet=0.4):
        """What the runtime sends until it has been quiet for a moment after its first byte."""
        self.sock.settimeout(0.1)
        data = b""
        end = time.time() + wait
        last = None
        while time.time() < end:
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                if data and time.time() - last >= quiet:
                    break
                continue
            if not chunk:
                break
            data += chunk
            last = time.time()
        return data.decode("utf-8", "replace")

    def ask(self, text, wait=10.0):
        self.send(text)
        return self.reply(wait)

    def sync(self, wait=30.0):
        """Waits until every command sent so far has run: a query's reply comes after them."""
        return self.ask("querywindows;", wait)

    def wait(self, timeout=30):
        """The exit status once the runtime has ended by itself; None when it did not."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self._collect()
        return code

    def _collect(self):
        out, err = self.process.communicate()
        self.out += out.decode("utf-8", "replace")
        self.err += err.decode("utf-8", "replace")

    def close(self):
        if self.sock:
            self.sock.close()
            self.sock = None
        if self.process.poll() is None:
            self.process.kill()
        if self.process.returncode is None or self.process.stdout and not self.process.stdout.closed:
            self._collect()
        self.folder.cleanup()

    def report(self):
        return "runtime stdout:\n%s\nruntime stderr:\n%s" % (self.out, self.err)
