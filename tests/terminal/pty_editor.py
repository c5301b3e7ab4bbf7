# Runs the editor on a pseudo-terminal of its own for the terminal tests
# that must know when the editor has read what was written to it: each
# write() is one write to the terminal, and wait_read() returns once the
# editor has read every byte written and sleeps (waits for more). (The
# kernel hands bytes written to the terminal on to its input queue a while
# later, on a loaded machine many milliseconds later: an empty queue alone
# does not tell that the editor has them, so the bytes the editor has read
# are counted too.) Signals go to the editor itself; "WINCH" resizes the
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


def feed_log(what):
    """With JUB_FEED_LOG naming a file (tests/replay_seeded.sh runs a seeded
    test twice and compares), adds what the editor was fed to it."""
    name = os.environ.get("JUB_FEED_LOG")
    if name:
        with open(name, "a") as f:
            f.write(what + "\n")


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
        self.last = b""
        self.status = None
        # bytes written that the editor may not have read yet, and how much
        # it had read in all before the first of them was written
        self.unconfirmed = 0
        self.read_before = 0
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

    def mark(self):
        """Where the output is now, for saw()."""
        with self._lock:
            return len(self.output)

    def saw(self, text, since=0):
        """Whether the editor has written the bytes text (after mark since)."""
        with self._lock:
            return self.output.find(text, since) >= 0

    def resize(self, rows, cols=80):
        """Gives the terminal a new size (the editor gets SIGWINCH)."""
        feed_log("resize %d %d" % (rows, cols))
        self.rows, self.cols = rows, cols
        self._size(rows, cols)

    def screen_tail(self):
        with self._lock:
            return bytes(self.output[-600:])

    def bytes_read(self):
        """All the editor has read so far (from the terminal and files);
        None when that cannot be known."""
        try:
            with open("/proc/%d/io" % self.pid) as f:
                for line in f:
                    if line.startswith("rchar:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def write(self, data):
        feed_log("write %r" % data)
        self.last = data[-1:] or self.last
        if self.unconfirmed == 0:
            self.read_before = self.bytes_read()
        self.unconfirmed += len(data)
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

    def until(self, cond, what, limit=None):
        end = time.monotonic() + (limit or WAIT_LIMIT)
        while time.monotonic() < end:
            if cond():
                return
            if not self.alive():
                if cond():   # it ended after the check: what was waited for may be the end
                    return
                raise AssertionError("the editor ended (status %r) while waiting until %s" % (self.status, what))
            time.sleep(0.002)
        raise AssertionError("timed out waiting until " + what)

    def unread(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def raw(self):
        return not (termios.tcgetattr(self.slave)[3] & termios.ICANON)

    def got_all(self):
        """Whether the editor has read as many bytes as were written since
        the last wait_read() (more when it read files meanwhile)."""
        now = self.bytes_read()
        return self.unconfirmed == 0 or now is None or self.read_before is None \
            or now - self.read_before >= self.unconfirmed

    def wait_read(self):
        """Until the editor has read all that was written and sleeps."""
        self.until(self.got_all, "the editor has taken the bytes written")
        self.unconfirmed = 0

        def idle():
            return self.unread() == 0 and self.state() == "S" and self.raw()
        # asked twice: it may sleep for a moment between reading and acting,
        # and after an Esc that came last it waits a moment for more
        settle = 0.06 if self.last == b"\x1b" else 0.01
        self.until(lambda: idle() and (time.sleep(settle) or idle()), "the editor has read its input")

    def pending(self, signum):
        """Whether the signal waits to be delivered to the editor."""
        try:
            with open("/proc/%d/status" % self.pid) as f:
                masks = [int(l.split()[1], 16) for l in f if l.startswith(("SigPnd:", "ShdPnd:"))]
        except OSError:
            return False
        return any(m & (1 << (signum - 1)) for m in masks)

    def signal(self, kind, then_idle=True):
        """Sends a signal and waits until the editor's handler took it (and,
        with then_idle, until it waits for input again)."""
        feed_log("signal " + kind)
        if kind in ("WINCH", "INT", "CONT"):
            signum = getattr(signal, "SIG" + kind)
            if kind == "WINCH":
                self.resize(23 if self.rows == 24 else 24, self.cols)
            else:
                os.kill(self.pid, signum)
            self.until(lambda: not self.pending(signum), "the editor took SIG" + kind)
        elif kind == "TSTP":
            # the editor leaves the terminal to stop and takes it back (with
            # the screen's enter code) when continued; it may not stop at
            # all (an orphaned process group), so SIGCONT follows either way
            before = self.mark()

            def entered():
                return self.saw(b"\x1b[?1049h", before)
            os.kill(self.pid, signal.SIGTSTP)
            self.until(lambda: self.state() == "T" or entered(), "the editor stopped")
            os.kill(self.pid, signal.SIGCONT)
            self.until(lambda: entered() and self.raw(), "the editor took the terminal back")
        else:
            raise ValueError(kind)
        if then_idle:
            self.wait_read()

    def wait_exit(self):
        self.until(lambda: not self.alive(), "the editor ends")
        return self.status

    def close(self):
        if self.alive():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        # with no slave side left the reader gets an error and ends; only
        # then the master goes (a reader on a reused descriptor would take
        # the output of the next editor)
        os.close(self.slave)
        self._reader.join()
        os.close(self.master)
