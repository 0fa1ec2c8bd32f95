#!/usr/bin/python3
"""End to end: the real dusklick binary in a hostile environment. Stop
signals end it promptly and cleanly, a standard output nobody reads any more
does not kill it, and a start-up that cannot succeed says why on stderr.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import fail  # noqa: E402

PLAY = (60, 120)


def line_buffered(binary):
    """The command and the environment for a game whose every line of output
    is written at once (stdbuf preloads a library; a sanitizer build must
    accept not being first in line)."""
    asan = os.environ.get("ASAN_OPTIONS", "")
    return ["stdbuf", "-oL", binary], {
        "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}


def wait_in_level(game, log_path, timeout=15):
    """Taps Play until the level has been built."""
    def started():
        game.tap(PLAY)
        time.sleep(0.3)
        with open(log_path, "rb") as f:
            return b"CREATE LEVEL - Done" in f.read()
    e2e.wait_for("the level to start", started, timeout, interval=0.2)


def stop_with(game, sig, what):
    """Sends sig and expects the game to end within a few seconds with 128 + sig."""
    sent = time.monotonic()
    game.proc.send_signal(sig)
    status = game.wait_exit(timeout=5)
    took = time.monotonic() - sent
    if status != 128 + sig:
        fail(f"{what}: the game ended with status {status}, not {128 + sig}")
    print(f"{what}: ended with status {status} after {took:.2f} s", flush=True)


def run_signals(binary, assets, xserver, shots):
    workdir = os.path.dirname(assets)
    log_path = os.path.join(shots, "robust-signals-output.txt")
    intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)

    # SIGTERM on the intro (a logout, `timeout`).
    with open(log_path, "wb") as log:
        e2e.GAME_LOG[0] = log_path
        game = e2e.Game(binary, workdir, xserver, log)
        try:
            game.find_window()
            game.wait_for_picture("the intro", intro, timeout=15)
            stop_with(game, signal.SIGTERM, "SIGTERM on the intro")
        finally:
            game.kill()

    # SIGHUP on the intro (the terminal or the session it was started from
    # closed): it ends the game as SIGTERM does, not by the default action.
    with open(log_path, "wb") as log:
        game = e2e.Game(binary, workdir, xserver, log)
        try:
            game.find_window()
            game.wait_for_picture("the intro", intro, timeout=15)
            stop_with(game, signal.SIGHUP, "SIGHUP on the intro")
        finally:
            game.kill()

    # SIGINT in a running level (Ctrl-C in the terminal it was started from).
    command, env = line_buffered(binary)
    with open(log_path, "wb") as log:
        game = e2e.Game(command, workdir, xserver, log, env)
        try:
            game.find_window()
            game.wait_for_picture("the intro", intro, timeout=15)
            wait_in_level(game, log_path)
            stop_with(game, signal.SIGINT, "SIGINT in a level")
        finally:
            game.kill()

    # SIGTERM during the splash: no waiting out its three seconds.
    with open(log_path, "wb") as log:
        game = e2e.Game(binary, workdir, xserver, log)
        try:
            game.find_window()
            stop_with(game, signal.SIGTERM, "SIGTERM during the splash")
        finally:
            game.kill()


def run_second_close(binary, assets, xserver, shots):
    """The first close shows the credits; a second one ends the game at once."""
    workdir = os.path.dirname(assets)
    log_path = os.path.join(shots, "robust-close-output.txt")
    intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    credits = e2e.Picture.from_file([os.path.join(assets, "bg/credits.bmp")])
    with open(log_path, "wb") as log:
        game = e2e.Game(binary, workdir, xserver, log)
        try:
            game.find_window()
            game.wait_for_picture("the intro", intro, timeout=15)
            game.request_close()
            game.wait_for_picture("the credits after a close", credits, timeout=5,
                                  box=e2e.CREDITS_ABOVE_BUTTON)
            game.request_close()
            status = game.wait_exit(timeout=10)
            if status != 0:
                fail(f"a second window close ended the game with status {status}, not 0")
        finally:
            game.kill()
    print("a second window close ended the game with status 0", flush=True)


class PipedGame(e2e.Game):
    """The game writing its standard output into a pipe whose reader has gone."""

    def __init__(self, binary, workdir, xserver, err_log):
        command, extra = line_buffered(binary)
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody will ever read: every write fails
        self.env = dict(os.environ)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("DUSKLICK_SCALE", None)
        self.env["SDL_AUDIODRIVER"] = "dummy"
        self.env["DISPLAY"] = xserver.display
        self.home = tempfile.mkdtemp(prefix="dusklick-e2e-home-")
        self.env.update(e2e.private_home(self.home))
        self.env.update(extra)
        e2e.seen_how_to_play(self.env["XDG_DATA_HOME"])
        self.log = err_log
        self.proc = subprocess.Popen(command, cwd=workdir, env=self.env, stdout=write_end,
                                     stderr=err_log)
        os.close(write_end)
        self.window = None


def run_broken_pipe(binary, assets, xserver, shots):
    log_path = os.path.join(shots, "robust-pipe-stderr.txt")
    e2e.GAME_LOG[0] = log_path
    intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    with open(log_path, "wb") as log:
        game = PipedGame(binary, os.path.dirname(assets), xserver, log)
        try:
            game.find_window()
            # The engine's first lines are written after the splash.
            game.wait_for_picture("the intro", intro, timeout=15)
            # Play: a level writes many lines, every one of them into the broken pipe.
            before = game.screenshot()
            end = time.monotonic() + 15
            while time.monotonic() < end:
                game.tap(PLAY)
                time.sleep(0.5)
                shot = game.screenshot()
                if game.proc.poll() is not None:
                    break
                if shot is not None and shot.mismatch(before) > 0.3:
                    break
            time.sleep(3)  # a few seconds of play, customers coming and going
            if game.proc.poll() is not None:
                fail(f"with its output unread the game ended with status {game.proc.returncode}"
                     " (-13 is SIGPIPE)")
            print("a level ran with standard output going nowhere", flush=True)
            stop_with(game, signal.SIGTERM, "SIGTERM with a broken output pipe")
        finally:
            game.kill()


def run_startup_failures(binary, xserver, home):
    env = dict(os.environ)
    env.update(e2e.private_home(home))
    env.pop("SDL_VIDEODRIVER", None)
    env["SDL_AUDIODRIVER"] = "dummy"

    # No display at all and no driver asked for: refused, not drawn as letters
    # into the terminal, and said so.
    with tempfile.TemporaryDirectory(prefix="dusklick-e2e-") as work:
        no_display = dict(env)
        no_display.pop("DISPLAY", None)
        no_display["SDL_FBDEV"] = "/nonexistent/fb0"
        result = subprocess.run([binary], cwd=work, env=no_display, capture_output=True,
                                timeout=30)
        err = result.stderr.decode("latin-1")
        if result.returncode != 255 or "couldn't start SDL" not in err:
            fail(f"without a display: status {result.returncode}, stderr {err!r}")
        if result.stdout:
            fail(f"without a display the game wrote to stdout: {result.stdout[:200]!r}")
        print("no display: status 255 and " + err.strip().splitlines()[-1][:60] + "...",
              flush=True)

        # A folder without assets/: status 252, naming the folder and the picture.
        env["DISPLAY"] = xserver.display
        result = subprocess.run([binary], cwd=work, env=env, capture_output=True, timeout=60)
        err = result.stderr.decode("latin-1")
        if (result.returncode != 252 or "no assets folder in " + work not in err
                or "intro picture ./assets/bg/intro.bmp" not in err):
            fail(f"without assets/: status {result.returncode}, stderr {err!r}")
        print("no assets folder: status 252, the folder and the intro picture named",
              flush=True)


def run_show_controls(binary, xserver, shots):
    """The mode that shows what a pad reports: its window, its first lines, and
    a close request ending it."""
    log_path = os.path.join(shots, "robust-controls-output.txt")
    e2e.GAME_LOG[0] = log_path
    with open(log_path, "wb") as log, tempfile.TemporaryDirectory(prefix="dusklick-e2e-") as work:
        game = e2e.Game([binary, "--show-controls"], work, xserver, log)
        try:
            def window():
                if game.proc.poll() is not None:
                    fail(f"--show-controls ended early with status {game.proc.returncode}")
                found = game.xdotool("search", "--onlyvisible", "--name", "press the pad").stdout
                return found.split()[0] if found.split() else None
            game.window = e2e.wait_for("the controls window", window, timeout=30)
            game.request_close()
            status = game.wait_exit(timeout=10)
        finally:
            game.kill()
    with open(log_path, "rb") as f:
        said = f.read().decode("latin-1")
    if status != 0 or "joystick" not in said or "close the window to end" not in said:
        fail(f"--show-controls: status {status}, said {said!r}")
    print("--show-controls: its window opened, it listed the joysticks and a close ended it",
          flush=True)


def main():
    args, binary, assets, shots = e2e.arguments()
    xserver = e2e.Xserver()
    try:
        run_signals(binary, assets, xserver, shots)
        run_broken_pipe(binary, assets, xserver, shots)
        run_second_close(binary, assets, xserver, shots)
        run_show_controls(binary, xserver, shots)
        with tempfile.TemporaryDirectory(prefix="dusklick-e2e-home-") as home:
            run_startup_failures(binary, xserver, home)
    finally:
        xserver.stop()
    print("e2e robust: all checks passed")


if __name__ == "__main__":
    main()
