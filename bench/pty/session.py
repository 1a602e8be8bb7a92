"""One editor in a pseudo-terminal (80x25 unless told): start it, type at
it, and see how many bytes it writes and when, and what its screen shows."""
import errno
import fcntl
import os
import select
import shutil
import signal
import struct
import termios
import threading
import time

from screen import Screen

ROWS, COLS = 25, 80


# posix_spawn starts the child without copying this process's memory: a
# fork of the Python process costs a millisecond or two, and varies by as
# much, which would swamp the few milliseconds an editor takes to start.
# It has no working-folder action, so the parent moves there for the spawn.
_spawning = threading.Lock()


class _Child:
    """The started editor: its pid, and whether it has ended."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self):
        if self.returncode is None:
            self.returncode = os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])
        return self.returncode


def _inherited():
    fds = []
    for name in os.listdir("/proc/self/fd"):
        fd = int(name)
        try:
            if fd > 2 and os.get_inheritable(fd):
                fds.append(fd)
        except OSError:
            pass  # the listing's own descriptor, closed by now
    return fds


def _spawn_plan(argv, env, slave):
    """The program's path and the file actions that start it leading a new
    session, with the pty's slave as its standard files and its
    controlling terminal, as a login shell would give it: the slave is
    opened again after setsid, which makes it so."""
    path = shutil.which(argv[0], path=env.get("PATH")) or argv[0]
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    # Descriptors this process inherited stay out of the editor, as
    # subprocess's close_fds kept them.
    actions += [(os.POSIX_SPAWN_CLOSE, fd) for fd in _inherited()]
    return path, actions


def _spawn(path, argv, cwd, env, actions):
    with _spawning:
        back = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
        try:
            os.chdir(cwd)
            return _Child(os.posix_spawn(path, argv, env, file_actions=actions, setsid=True))
        finally:
            os.fchdir(back)
            os.close(back)


class Session:
    def __init__(self, argv, cwd, env, rows=ROWS, cols=COLS):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.screen = Screen(rows, cols)
        self.total = 0
        self.reads = []  # (time, byte count) of every read that gave data
        self.ended = False
        path, actions = _spawn_plan(argv, env, slave)
        self.started = time.monotonic()
        self.proc = _spawn(path, argv, cwd, env, actions)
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
            # The terminal closes a moment before the process is reaped:
            # from then on it is looked at closely.
            if self.ended:
                time.sleep(0.0001)
            else:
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
