"""One editor in a pseudo-terminal (80x25 unless told): start it, type at
it, and see how many bytes it writes and when, and what its screen shows."""
import errno
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

from screen import Screen

ROWS, COLS = 25, 80


def _take_terminal():
    # The child leads a new session with the pty as its controlling
    # terminal, as a login shell would give it.
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Session:
    def __init__(self, argv, cwd, env, rows=ROWS, cols=COLS):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.screen = Screen(rows, cols)
        self.total = 0
        self.reads = []  # (time, byte count) of every read that gave data
        self.ended = False
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                                     preexec_fn=_take_terminal, close_fds=True)
        os.close(slave)

    # --- output ------------------------------------------------------------
    def pump(self, timeout):
        """Reads what the editor wrote within timeout seconds; the byte
        count (0 when nothing came)."""
        if self.ended:
            time.sleep(timeout)
            return 0
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return 0
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.ended = True  # the editor ended and closed the terminal
            return 0
        self.reads.append((time.monotonic(), len(data)))
        self.total += len(data)
        self.screen.feed(data)
        while self.screen.replies:
            self.send(self.screen.replies.pop(0))
        return len(data)

    def quiet(self, quiet_s, limit_s=20.0, until=None):
        """Reads until nothing came for quiet_s seconds (and until() holds,
        when given), or limit_s passed."""
        start = last = time.monotonic()
        while True:
            now = time.monotonic()
            if now - start > limit_s:
                return False
            if now - last >= quiet_s and (until is None or until()):
                return True
            if self.pump(min(quiet_s, 0.05)):
                last = time.monotonic()

    def wait_until(self, done, limit_s):
        """Reads until done() holds after a read; the time of that read, or
        None when it did not within limit_s."""
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            if self.pump(min(0.05, end - time.monotonic())) and done():
                return self.reads[-1][0]
        return None

    def wait_output(self, limit_s):
        """Waits for the next output; False when none came in limit_s."""
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            if self.pump(end - time.monotonic()):
                return True
        return False

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(end - time.monotonic())

    # --- input -------------------------------------------------------------
    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        os.write(self.master, data)

    # --- the process -------------------------------------------------------
    def status_kb(self, field):
        try:
            with open(f"/proc/{self.proc.pid}/status") as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def cpu_seconds(self):
        """The process's own user and system time."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_exit(self, limit_s):
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                return True
            self.pump(0.01)
        return self.proc.poll() is not None

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        os.close(self.master)
