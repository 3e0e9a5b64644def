"""A private X server (Xvfb) with a Wine session on it: what the end-to-end
tests (test_viewer.Desktop) and the window benchmark (bench/win/window_bench.py)
start the same way.
"""

import os
import subprocess


class XSession:
    """Xvfb on a display number of its own, and the environment for Wine
    programs on it with the given prefix. close() ends the Wine session and
    the X server."""

    def __init__(self, prefix, screen=(1024, 768), env=None, xvfb_args=(), end_leftover="wait"):
        """env: more variables for the programs; xvfb_args: more options of
        Xvfb; end_leftover: what to do with a Wine session of this prefix
        left from before, which would keep its older display: "wait" for it
        to end, or "kill" it."""
        self.xvfb = None
        self.wine_started = False
        try:
            rfd, wfd = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % tuple(screen), "-nolisten", "tcp",
                 *xvfb_args], pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(wfd)
            with os.fdopen(rfd) as r:
                number = r.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            self.display = ":" + number
            self.env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                            **(env or {}))
            try:
                if end_leftover == "kill":
                    self.run(["wineserver", "-k"], check=False)
                self.run(["wineserver", "-w"], timeout=60 if end_leftover == "kill" else 30, check=False)
            except subprocess.TimeoutExpired:
                pass
            self.wine_started = True
        except BaseException:
            self.close()
            raise

    def run(self, args, timeout=60, check=True):
        """Runs a command on the display; its standard output as bytes."""
        return subprocess.run([str(a) for a in args], env=self.env, timeout=timeout, check=check,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout

    def close(self):
        if self.wine_started:
            self.wine_started = False
            try:
                self.run(["wineserver", "-k"], timeout=30, check=False)
                self.run(["wineserver", "-w"], timeout=60, check=False)
            except subprocess.TimeoutExpired:
                pass
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
            self.xvfb = None
