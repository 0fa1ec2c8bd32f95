#!/usr/bin/python3
"""The installed launcher around the game: `cmake --install` into a temporary
prefix, then the launcher started the ways a desktop, a shell pipe and a
terminal start it, the game on SDL's dummy drivers.

A game start whose output is not a terminal is logged under XDG_STATE_HOME,
line by line, the last five runs kept, each cut at DUSKLICK_LOG_MAX_KIB (a
bad value is reported once and the default used); no resource limit reaches
the game, the game is what the launcher becomes (SIGTERM and SIGINT end it
with 143 and 130). A call that starts no game (--help, --version,
--show-controls, a bad command line) answers on the pipe it was asked from and
leaves the logs alone. A stand-in for the game shows that the log stops at
its size while the game writes on, unblocked.

HOME and every XDG folder are temporary; every wait polls with a timeout.
"""
import argparse
import os
import pty
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GAME_STARTED = b"GAME ENGINE: INIT - Done"
LIMIT_ENV = "DUSKLICK_LOG_MAX_KIB"
STARTED_PROCESSES = []


def fail(message):
    print("FAIL: " + message, flush=True)
    for proc in STARTED_PROCESSES:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    sys.exit(1)


def wait_for(what, check, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Home:
    """A temporary home with every XDG folder in it."""

    def __init__(self, root, name):
        self.home = os.path.join(root, name)
        self.state = os.path.join(self.home, "state")
        self.logdir = os.path.join(self.state, "dusklick")
        self.log = os.path.join(self.logdir, "dusklick.log")
        os.makedirs(self.home)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "SDL_", "DUSKLICK_")) and k != "DISPLAY"}
        self.env.update(HOME=self.home, XDG_STATE_HOME=self.state,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")

    def logs(self):
        """Every file in the log folder with its content."""
        if not os.path.isdir(self.logdir):
            return {}
        return {name: read(os.path.join(self.logdir, name)) for name in os.listdir(self.logdir)}


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read(f"/proc/{entry}/stat")
            if stat:
                ppid = int(stat.rsplit(b")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def alive(pid):
    stat = read(f"/proc/{pid}/stat")
    return stat is not None and stat.rsplit(b")", 1)[1].split()[0] != b"Z"


class Run:
    """One launcher started with its output to a pipe (or a terminal)."""

    def __init__(self, launcher, home, args=(), extra_env=None, stdout=subprocess.PIPE):
        env = dict(home.env, **(extra_env or {}))
        self.proc = subprocess.Popen([launcher, *args], cwd=home.home, env=env, stdout=stdout,
                                     stderr=subprocess.PIPE)
        STARTED_PROCESSES.append(self.proc)

    def wait_for_exec(self, program):
        """The launcher takes the game over: its process becomes the game."""
        def became():
            try:
                return os.readlink(f"/proc/{self.proc.pid}/exe") == program
            except OSError:
                return self.proc.poll() is not None and fail(
                    f"the launcher ended with {self.proc.returncode} before the game ran: "
                    f"{self.proc.stderr.read()!r}")
        wait_for("the launcher to become the game", became)
        return self.proc.pid

    def stop(self, sig=signal.SIGTERM, expected=143):
        """Ends the game with sig; returns its standard output and error.
        Whatever the launcher started beside the game ends with it."""
        helpers = descendants(self.proc.pid)
        self.proc.send_signal(sig)
        try:
            out, err = self.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            fail(f"the game did not end on signal {sig}")
        if self.proc.returncode != expected:
            fail(f"signal {sig} ended the launcher with {self.proc.returncode}, not {expected}: "
                 f"{err!r}")
        wait_for(f"the launcher's helpers {helpers} to end with the game",
                 lambda: not any(alive(pid) for pid in helpers), timeout=10)
        return out or b"", err or b""


def install(cmake, build, prefix):
    result = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"cmake --install failed:\n{result.stdout}\n{result.stderr}")
    print(f"installed into {prefix}", flush=True)


def check_answers_without_log(launcher, home, version):
    """--help, --version, --show-controls and mistakes answer on the pipe and
    rotate nothing away."""
    os.makedirs(home.logdir)
    for name, text in (("dusklick.log", b"the last game\n"), ("dusklick.log.1", b"before\n")):
        with open(os.path.join(home.logdir, name), "wb") as f:
            f.write(text)
    before = home.logs()
    cases = [
        # args, status, what stdout holds, what stderr holds
        (["--help"], 0, [b"usage: dusklick", b"--windowed", b"--version"], []),
        (["-h"], 0, [b"usage: dusklick"], []),
        (["--version"], 0, [f"dusklick {version}\n".encode()], []),
        (["--scale", "2", "--version"], 0, [f"dusklick {version}\n".encode()], []),
        (["--bogus"], 2, [], [b"usage: dusklick"]),
        (["--scale", "9"], 2, [], [b"usage: dusklick"]),
        (["--scale"], 2, [], [b"usage: dusklick"]),
        (["--windowed", "--scale=0"], 2, [], [b"usage: dusklick"]),
    ]
    for args, status, out_has, err_has in cases:
        # `dusklick --help | cat`: the launcher's output is a pipe.
        result = subprocess.run([launcher, *args], cwd=home.home, env=home.env,
                                capture_output=True, timeout=20)
        if result.returncode != status or not all(t in result.stdout for t in out_has) \
                or not all(t in result.stderr for t in err_has):
            fail(f"dusklick {' '.join(args)} | cat: status {result.returncode}, "
                 f"stdout {result.stdout[:300]!r}, stderr {result.stderr[:300]!r}")
        if args[-1] == "--version" and result.stdout != out_has[0]:
            fail(f"dusklick --version printed {result.stdout!r}")
        if home.logs() != before:
            fail(f"dusklick {' '.join(args)} changed the logs: {sorted(home.logs())}")

    # The controls mode talks to whoever started it, as it goes.
    run = Run(launcher, home, ["--show-controls"])
    line = wait_for("the controls mode's first line", lambda: run.proc.stdout.readline())
    if b"joystick" not in line:
        fail(f"--show-controls printed {line!r}")
    run.stop(expected=0)
    if home.logs() != before:
        fail(f"--show-controls changed the logs: {sorted(home.logs())}")
    print(f"{len(cases) + 1} calls that start no game answered on the pipe; "
          "the logs stayed as they were", flush=True)


def game_start(launcher, game, home, extra_env=None, sig=signal.SIGTERM, expected=143):
    """A game started with its output to a pipe: logged line by line, nothing
    of it on the pipe, no limit on the game. Returns its standard error."""
    run = Run(launcher, home, extra_env=extra_env)
    pid = run.wait_for_exec(game)
    # Whole lines while it runs, not a block cut wherever a buffer ended.
    log = wait_for(f"the game's first lines in the log (with {extra_env})",
                   lambda: GAME_STARTED in (read(home.log) or b"") and read(home.log))
    if not log.endswith(b"\n"):
        fail(f"the log ends mid-line while the game runs: {log[-100:]!r}")
    limits = read(f"/proc/{pid}/limits").decode()
    wanted = resource.getrlimit(resource.RLIMIT_FSIZE)[0]
    wanted = "unlimited" if wanted == resource.RLIM_INFINITY else str(wanted)
    for row in limits.splitlines():
        if row.startswith("Max file size"):
            if row.split()[3] != wanted:
                fail(f"the game runs with a file size limit: {row!r}")
            break
    else:
        fail(f"no file size row in /proc/{pid}/limits")
    out, err = run.stop(sig, expected)
    if out:
        fail(f"a logged game wrote to its pipe: {out[:200]!r}")
    return err.decode(errors="replace")


def check_logged_starts(launcher, game, root):
    """The size setting: good values quietly, bad ones with one line on
    standard error and the default; the game starts every time."""
    home = Home(root, "sizes")
    cases = [
        # DUSKLICK_LOG_MAX_KIB (None: unset), whether it is reported
        (None, False), ("1", False), ("4096", False), ("1048576", False),
        ("", True), ("0", True), ("-5", True), ("lots", True), ("2k", True),
        ("1048577", True), ("99999999999999999999999", True),
    ]
    for value, reported in cases:
        extra = {} if value is None else {LIMIT_ENV: value}
        err = game_start(launcher, game, home, extra)
        lines = [line for line in err.splitlines() if LIMIT_ENV in line]
        if len(lines) != (1 if reported else 0):
            fail(f"{LIMIT_ENV}={value!r}: standard error said {err!r}")
    kept = sorted(os.listdir(home.logdir))
    if kept != ["dusklick.log", "dusklick.log.1", "dusklick.log.2", "dusklick.log.3",
                "dusklick.log.4"]:
        fail(f"after {len(cases)} games the log folder holds {kept}")
    # Ctrl-C ends it the shell's way too.
    game_start(launcher, game, home, sig=signal.SIGINT, expected=130)
    print(f"{len(cases) + 1} logged game starts: whole lines while running, no file size "
          f"limit on the game, bad {LIMIT_ENV} reported once, five runs kept, "
          "SIGTERM 143 and SIGINT 130", flush=True)


def check_terminal_and_unusable_folder(launcher, game, root):
    """A terminal keeps the output and starts no log; a state folder that
    cannot be made leaves the output where it was."""
    home = Home(root, "terminal")
    master, slave = pty.openpty()
    run = Run(launcher, home, stdout=slave)
    os.close(slave)
    seen = b""
    while GAME_STARTED not in seen:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            chunk = b""
        if not chunk:
            fail(f"from a terminal the game said only {seen!r}")
        seen += chunk
    run.stop()
    os.close(master)
    if os.path.exists(home.logdir):
        fail("a game started from a terminal made a log")

    home = Home(root, "blocked")
    with open(home.state, "w") as f:
        f.write("not a folder")
    run = Run(launcher, home)
    run.wait_for_exec(game)
    line = wait_for("the game's output on its own pipe", lambda: run.proc.stdout.readline())
    if not line.startswith(b"*"):
        fail(f"with an unusable state folder the game said {line!r}")
    run.stop()
    print("from a terminal the output stays there; an unusable state folder changes nothing",
          flush=True)


STAND_IN = """#!/bin/sh
# Stands in for the game: far more commentary than the log keeps, then a
# file larger than the log may be, then it plays on until stopped.
trap 'exit 143' TERM
i=0
while [ $i -lt 6000 ]; do
    echo "stand-in commentary, line $i of 6000"
    i=$((i + 1))
done
head -c 65536 /dev/zero >"$XDG_DATA_HOME/large file"
: >"$XDG_DATA_HOME/written"
while :; do sleep 0.1; done
"""


def check_log_size(launcher, game, root):
    """The log stops at its size while the game writes on, never blocked."""
    home = Home(root, "stand-in")
    os.makedirs(home.env["XDG_DATA_HOME"])
    shutil.move(game, game + ".real")
    try:
        with open(game, "w") as f:
            f.write(STAND_IN)
        os.chmod(game, 0o755)
        run = Run(launcher, home, extra_env={LIMIT_ENV: "1"})
        written = os.path.join(home.env["XDG_DATA_HOME"], "written")
        wait_for("the stand-in to write all its output and its file",
                 lambda: os.path.exists(written) or (run.proc.poll() is not None and fail(
                     f"the stand-in ended with {run.proc.returncode}")))
        if os.path.getsize(os.path.join(home.env["XDG_DATA_HOME"], "large file")) != 65536:
            fail("the stand-in could not write a 64 KiB file")
        log = wait_for("1 KiB in the log", lambda: len(read(home.log) or b"") >= 1024 and read(
            home.log))
        time.sleep(0.3)
        log = read(home.log)
        if len(log) != 1024 or not log.startswith(b"stand-in commentary, line 0 of 6000\n"):
            fail(f"with {LIMIT_ENV}=1 the log holds {len(log)} bytes: {log[:80]!r}")
        if run.proc.poll() is not None:
            fail(f"the stand-in ended with {run.proc.returncode} after the log was full")
        run.stop()
    finally:
        os.replace(game + ".real", game)
    print(f"with {LIMIT_ENV}=1 the log stopped at 1024 bytes while the game wrote ~200 KB "
          "more and a 64 KiB file", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    # Spaces in every path: the launcher has to quote what it builds.
    with tempfile.TemporaryDirectory(prefix="dusklick launcher ") as tmp:
        prefix = os.path.join(tmp, "prefix")
        install(args.cmake, os.path.abspath(args.build), prefix)
        launcher = os.path.join(prefix, "bin/dusklick")
        game = os.path.realpath(os.path.join(prefix, "libexec/dusklick/dusklick"))
        check_answers_without_log(launcher, Home(tmp, "answers"), args.version)
        check_logged_starts(launcher, game, tmp)
        check_terminal_and_unusable_folder(launcher, game, tmp)
        check_log_size(launcher, game, tmp)
    print("launcher e2e: all checks passed")


if __name__ == "__main__":
    main()
