# Runs the editor on a pseudo-terminal of its own for the terminal tests
# that must know when the editor has read what was written to it: each
# write() is one write to the terminal, and wait_read() returns once the
# editor has taken every byte from the terminal's input queue and sleeps
# (waits for more). Signals go to the editor itself; "WINCH" resizes the
# terminal (which sends SIGWINCH), "TSTP" is SIGTSTP and SIGCONT after it.
#
#   ed = Editor(jub, scratch, ["-N", "-u", "NONE", "t.txt"])
#   ed.write(b"\x1b[1"); ed.wait_read(); ed.signal("INT"); ed.write(b";5A")
import fcntl
import os
import signal
import struct
import termios
import threading
import time

SIGNALS = ("WINCH", "INT", "TSTP", "CONT")
WAIT_LIMIT = 60.0   # seconds: a loaded machine with the sanitizers is slow


class Editor:
    def __init__(self, jub, scratch, args, rows=24, cols=80):
        self.scratch = scratch
        self.rows, self.cols = rows, cols
        master, slave = os.openpty()
        self.master, self.slave = master, slave
        self._size(rows, cols)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(scratch, "home"),
               "TMPDIR": os.path.join(scratch, "tmp"), "TERM": "xterm-256color", "LANG": "C", "LC_ALL": "C",
               "TZ": "UTC", "SHELL": "/bin/sh", "JUB_BACKEND": "terminal",
               "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
               "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}
        jub = os.path.abspath(jub)
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.closerange(3, 256)
                os.chdir(scratch)
                os.execve(jub, [jub, "--cmd", "set go-=r go-=L go+=M"] + args, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.output = bytearray()
        self.status = None
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read_output, daemon=True)
        self._reader.start()

    def _size(self, rows, cols):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def _read_output(self):
        # the editor must never block on a full terminal: read all it writes
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._lock:
                self.output += data

    def screen_tail(self):
        with self._lock:
            return bytes(self.output[-600:])

    def write(self, data):
        while data:
            n = os.write(self.master, data)
            data = data[n:]

    def state(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return "X"

    def alive(self):
        if self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = st
        return self.status is None

    def _until(self, cond, what):
        end = time.monotonic() + WAIT_LIMIT
        while time.monotonic() < end:
            if cond():
                return
            if not self.alive():
                raise AssertionError("the editor ended (status %r) while waiting until %s" % (self.status, what))
            time.sleep(0.002)
        raise AssertionError("timed out waiting until " + what)

    def unread(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def raw(self):
        return not (termios.tcgetattr(self.slave)[3] & termios.ICANON)

    def wait_read(self):
        """Until the editor has read all that was written and sleeps."""
        def idle():
            return self.unread() == 0 and self.state() == "S" and self.raw()
        # asked twice: it may sleep for a moment between reading and acting
        self._until(lambda: idle() and (time.sleep(0.01) or idle()), "the editor has read its input")

    def pending(self, signum):
        """Whether the signal waits to be delivered to the editor."""
        try:
            with open("/proc/%d/status" % self.pid) as f:
                masks = [int(l.split()[1], 16) for l in f if l.startswith(("SigPnd:", "ShdPnd:"))]
        except OSError:
            return False
        return any(m & (1 << (signum - 1)) for m in masks)

    def signal(self, kind):
        """Sends a signal and waits until the editor's handler took it."""
        if kind in ("WINCH", "INT", "CONT"):
            signum = getattr(signal, "SIG" + kind)
            if kind == "WINCH":
                self.rows = 23 if self.rows == 24 else 24
                self._size(self.rows, self.cols)
            else:
                os.kill(self.pid, signum)
            self._until(lambda: not self.pending(signum), "the editor took SIG" + kind)
        elif kind == "TSTP":
            # the editor leaves the terminal to stop and takes it back (with
            # the screen's enter code) when continued; it may not stop at
            # all (an orphaned process group), so SIGCONT follows either way
            enter = b"\x1b[?1049h"
            with self._lock:
                before = self.output.count(enter)

            def entered():
                with self._lock:
                    return self.output.count(enter) > before
            os.kill(self.pid, signal.SIGTSTP)
            self._until(lambda: self.state() == "T" or entered(), "the editor stopped")
            os.kill(self.pid, signal.SIGCONT)
            self._until(lambda: entered() and self.raw(), "the editor took the terminal back")
        else:
            raise ValueError(kind)
        # the wait it ended goes on
        self.wait_read()

    def wait_file(self, name, want=None):
        """Until the file NAME exists (and holds the bytes want); its bytes."""
        path = os.path.join(self.scratch, name)

        def ok():
            if not os.path.exists(path):
                return False
            return want is None or open(path, "rb").read() == want
        self._until(ok, "%s is written" % name)
        return open(path, "rb").read()

    def wait_exit(self):
        self._until(lambda: not self.alive(), "the editor ends")
        return self.status

    def close(self):
        if self.alive():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
