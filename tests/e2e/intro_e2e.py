#!/usr/bin/python3
"""End to end: the real dusklick binary in a real X window (Xvfb), driven by
real mouse events through xdotool and watched through screenshots.

Every wait polls for something observable (a window, a picture on screen, a
process exit) with a timeout; nothing sleeps blindly for long.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay, protocol

IMAGEMAGICK = {"convert": "/usr/bin/convert", "import": "/usr/bin/import"}


GAME_LOG = [None]

# The credits above their button: the button names the device in hand (the
# pad's B, the keyboard's ENTER, a click or a tap), and xdotool's pointer may
# read as either a mouse or a finger.
CREDITS_ABOVE_BUTTON = (0, 0, 320, 200)


def fail(message):
    print("FAIL: " + message, flush=True)
    if GAME_LOG[0] and os.path.exists(GAME_LOG[0]):
        with open(GAME_LOG[0], "rb") as log:
            tail = log.read()[-3000:].decode("latin-1")
        print("last output of the game:\n" + tail, flush=True)
    sys.exit(1)


def check_imagemagick():
    for tool, path in IMAGEMAGICK.items():
        out = subprocess.run([path, "-version"], capture_output=True, text=True).stdout
        if "ImageMagick" not in out:
            fail(f"{path} is not ImageMagick's {tool}")


def arguments():
    """The window tests' command line (--game, --assets), ImageMagick checked,
    and the folder the screenshots are kept in: (args, game, assets, shots),
    the paths absolute."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    args = parser.parse_args()
    check_imagemagick()
    assets = os.path.abspath(args.assets)
    shots = os.path.join(os.path.dirname(assets), "e2e-shots")
    os.makedirs(shots, exist_ok=True)
    return args, os.path.abspath(args.game), assets, shots


def wait_for(what, predicate, timeout, interval=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    fail(f"timed out after {timeout} s waiting for {what}")


def read_ppm(data):
    """Parses a binary PPM into (width, height, bytes)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit P6 PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


class Picture:
    def __init__(self, ppm_bytes):
        self.width, self.height, self.pixels = read_ppm(ppm_bytes)

    @staticmethod
    def from_file(args):
        """Renders files through ImageMagick: args are convert's arguments before the output."""
        out = subprocess.run([IMAGEMAGICK["convert"], *args, "-depth", "8", "ppm:-"],
                             check=True, capture_output=True).stdout
        return Picture(out)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def mean_brightness(self):
        return sum(self.pixels) / len(self.pixels)

    def mismatch(self, other, box=None, tolerance=12):
        """Share of pixels (within box = (x0, y0, x1, y1), exclusive) that differ
        by more than tolerance in a channel. The game draws on a 5-6-5 surface,
        so a colour may come back a few steps off."""
        if (self.width, self.height) != (other.width, other.height):
            return 1.0
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        bad = 0
        for y in range(y0, y1):
            row = y * self.width * 3
            for x in range(x0 * 3 + row, x1 * 3 + row, 3):
                a = self.pixels[x:x + 3]
                b = other.pixels[x:x + 3]
                if (abs(a[0] - b[0]) > tolerance or abs(a[1] - b[1]) > tolerance
                        or abs(a[2] - b[2]) > tolerance):
                    bad += 1
        return bad / ((x1 - x0) * (y1 - y0))

    def enlarged(self, factor):
        """Every pixel as a factor x factor block."""
        out = Picture.__new__(Picture)
        out.width, out.height = self.width * factor, self.height * factor
        rows = []
        for y in range(self.height):
            row = self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
            wide = b"".join(row[x:x + 3] * factor for x in range(0, len(row), 3))
            rows.append(wide * factor)
        out.pixels = b"".join(rows)
        return out

    def sample_down(self, factor, left=0, top=0, width=None, height=None):
        """One pixel from the middle of each factor x factor block of the
        width x height picture whose top-left block is at (left, top)."""
        out = Picture.__new__(Picture)
        out.width = width or self.width // factor
        out.height = height or self.height // factor
        half = factor // 2
        rows = []
        for y in range(out.height):
            sy = top + y * factor + half
            base = sy * self.width * 3
            rows.append(b"".join(
                self.pixels[base + (left + x * factor + half) * 3:
                            base + (left + x * factor + half) * 3 + 3]
                for x in range(out.width)))
        out.pixels = b"".join(rows)
        return out

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.pixels)


class Xserver:
    def __init__(self, size="640x480"):
        read_fd, write_fd = os.pipe()
        # -noreset: by default the server resets when its last client leaves,
        # and SDL opens the display once to probe it, closes it and opens it
        # again; under load that second connection lands in the reset and is
        # dropped, and the game cannot start.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            number = r.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number.decode()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def private_home(folder):
    """HOME and the XDG folders, all inside folder."""
    return {"HOME": folder,
            "XDG_DATA_HOME": os.path.join(folder, "data"),
            "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "XDG_STATE_HOME": os.path.join(folder, "state"),
            "XDG_CACHE_HOME": os.path.join(folder, "cache")}


def check_sdl_library(pid):
    """The run that asks for one SDL 1.2 (DUSKLICK_EXPECT_SDL: classic, or
    compat for the library on SDL2) must have the game on it, not on whichever
    the loader happened to find. A launcher in front of the game is not
    judged."""
    expected = os.environ.get("DUSKLICK_EXPECT_SDL")
    if not expected:
        return
    try:
        with open(f"/proc/{pid}/maps") as f:
            libraries = {line.split()[-1] for line in f if "libSDL-1.2.so" in line}
    except OSError:
        return
    if not libraries:
        return
    on_compat = all("sdl12-compat" in path for path in libraries)
    if on_compat != (expected == "compat"):
        fail(f"the game runs on {', '.join(sorted(libraries))}, not the {expected} SDL 1.2")


def seen_how_to_play(data_home):
    """A profile that has had the first-time card: a test that plays level 1
    sees the level itself. Left alone where the test put a progress file."""
    folder = os.path.join(data_home, "dusklick")
    path = os.path.join(folder, "progress.txt")
    if not os.path.exists(path):
        os.makedirs(folder, exist_ok=True)
        with open(path, "w") as f:
            f.write("dusklick-progress 1\nlevel 1\nreached 1\nhow_to_play shown\n")


class Game:
    def __init__(self, argv, workdir, xserver, log, extra_env=None, new_player=False):
        """argv: the command that starts the game, or just the binary's path.
        new_player: nothing saved, so the first Play shows how to play."""
        self.env = dict(os.environ)
        self.env.pop("SDL_VIDEODRIVER", None)  # a real X window, not the dummy driver
        self.env.pop("DUSKLICK_SCALE", None)  # the launcher's; a stray one would resize the window
        self.env["SDL_AUDIODRIVER"] = "dummy"
        self.env["DISPLAY"] = xserver.display
        # The game keeps progress and settings under HOME: never the real one.
        self.home = tempfile.mkdtemp(prefix="dusklick-e2e-home-")
        self.env.update(private_home(self.home))
        self.env.update(extra_env or {})
        if not new_player:
            seen_how_to_play(self.env["XDG_DATA_HOME"])
        self.log = log
        self.proc = subprocess.Popen(argv if isinstance(argv, list) else [argv], cwd=workdir,
                                     env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.window = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)

    def find_window(self):
        def search():
            if self.proc.poll() is not None:
                fail(f"game ended early with status {self.proc.returncode}")
            out = self.xdotool("search", "--onlyvisible", "--name", "^Dusklick$").stdout.split()
            return out[0] if out else None
        self.window = wait_for("the Dusklick window", search, timeout=30)
        check_sdl_library(self.proc.pid)
        return self.window

    def screenshot(self):
        out = subprocess.run([IMAGEMAGICK["import"], "-window", self.window, "-depth", "8",
                              "ppm:-"], env=self.env, capture_output=True)
        if out.returncode != 0 or not out.stdout:
            return None
        return Picture(out.stdout)

    def wait_for_picture(self, what, expected, timeout, box=None, limit=0.005):
        last = [None]

        def shows():
            shot = self.screenshot()
            last[0] = shot
            return shot is not None and shot.mismatch(expected, box) <= limit

        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if shows():
                return last[0]
            time.sleep(0.05)
        if last[0] is not None:
            last[0].save(os.path.join(tempfile.gettempdir(), "dusklick-e2e-last.ppm"))
        fail(f"the screen never showed {what} (last screenshot in the temp folder)")

    def mouse(self, *args):
        result = self.xdotool(*args)
        if result.returncode != 0:
            fail(f"xdotool {' '.join(args)}: {result.stderr}")

    def touch_move(self, x, y):
        # A move to where the pointer already is sends no motion: step beside it first.
        self.mouse("mousemove", "--window", self.window, str(x + 1), str(y + 1))
        self.mouse("mousemove", "--window", self.window, str(x), str(y))

    def tap(self, point):
        """A finger down and up at point (x, y)."""
        self.touch_move(*point)
        self.mouse("mousedown", "1")
        self.mouse("mouseup", "1")

    def request_close(self):
        """Asks the window to close the way a window manager does."""
        d = xdisplay.Display(self.env["DISPLAY"])
        window = d.create_resource_object("window", int(self.window))
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        d.sync()  # a round trip: the server has handled the request before we hang up
        d.close()

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail(f"game did not end within {timeout} s")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def intro_with(assets, highlight, x, y):
    return Picture.from_file([
        os.path.join(assets, "bg/intro.bmp"),
        "(", os.path.join(assets, "osd", highlight), "-transparent", "#FF00FF", ")",
        "-geometry", f"+{x}+{y}", "-composite"])


def run_intro(binary, assets, xserver, shots, log):
    splash = Picture.from_file([os.path.join(assets, "bg/splash.png")])
    intro_play = intro_with(assets, "introbutton_play.bmp", 25, 110)
    intro_quit = intro_with(assets, "introbutton_quit.bmp", 25, 138)
    plain_intro = Picture.from_file([os.path.join(assets, "bg/intro.bmp")])
    # The highlights must show: each composite differs from the plain intro where it is drawn.
    if intro_play.mismatch(plain_intro, (25, 110, 101, 134)) < 0.05:
        fail("the Play highlight is invisible on the intro")
    if intro_quit.mismatch(plain_intro, (25, 138, 101, 163)) < 0.05:
        fail("the Quit highlight is invisible on the intro")

    game = Game(binary, os.path.dirname(assets), xserver, log)
    try:
        game.find_window()
        shot = game.wait_for_picture("the splash", splash, timeout=2.5)
        shot.save(os.path.join(shots, "1-splash.ppm"))
        print("splash shown", flush=True)

        shot = game.wait_for_picture("the intro with Play highlighted", intro_play, timeout=15)
        shot.save(os.path.join(shots, "2-intro-play.ppm"))
        if shot.mean_brightness() < 10:
            fail("the intro is black")
        print("intro shown with Play highlighted", flush=True)

        # A touch held on Quit moves the highlight there without choosing it.
        game.touch_move(60, 150)
        game.mouse("mousedown", "1")
        shot = game.wait_for_picture("the Quit highlight", intro_quit, timeout=5)
        shot.save(os.path.join(shots, "3-intro-quit-held.ppm"))
        print("held touch on Quit moved the highlight", flush=True)

        # Lifting the finger away from both entries chooses nothing.
        game.touch_move(250, 20)
        game.mouse("mouseup", "1")
        time.sleep(0.2)  # a few frames for a wrong choice to show, if the game made one
        if game.proc.poll() is not None:
            fail("the game ended after a release outside the entries")
        shot = game.wait_for_picture("the intro still on Quit", intro_quit, timeout=2)

        # Closing the window shows the credits; a touch there ends the game.
        game.request_close()
        credits = Picture.from_file([os.path.join(assets, "bg/credits.bmp")])
        shot = game.wait_for_picture("the credits", credits, timeout=5, box=CREDITS_ABOVE_BUTTON)
        shot.save(os.path.join(shots, "4-credits.ppm"))
        game.touch_move(160, 120)
        game.mouse("mousedown", "1")
        game.mouse("mouseup", "1")
        status = game.wait_exit(timeout=10)
        if status != 0:
            fail(f"a touch on the credits ended the game with status {status}, not 0")
        print("window close showed the credits; a touch ended the game with status 0", flush=True)
    finally:
        game.kill()


def run_missing_intro(binary, assets, xserver, log):
    with tempfile.TemporaryDirectory(prefix="dusklick-e2e-") as work:
        shutil.copytree(assets, os.path.join(work, "assets"))
        os.remove(os.path.join(work, "assets/bg/intro.bmp"))
        game = Game(binary, work, xserver, log)
        try:
            status = game.wait_exit(timeout=30)
        finally:
            game.kill()
        if status != 252:
            fail(f"without intro.bmp the game ended with status {status}, not 252 (-4)")
        print("missing intro.bmp ends with status 252", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--shots", default=None, help="folder to keep the screenshots in")
    args = parser.parse_args()
    check_imagemagick()
    assets = os.path.abspath(args.assets)
    shots = args.shots or os.path.join(os.path.dirname(assets), "e2e-shots")
    os.makedirs(shots, exist_ok=True)

    xserver = Xserver()
    try:
        GAME_LOG[0] = os.path.join(shots, "game-output.txt")
        with open(GAME_LOG[0], "wb") as log:
            run_intro(os.path.abspath(args.game), assets, xserver, shots, log)
            run_missing_intro(os.path.abspath(args.game), assets, xserver, log)
    finally:
        xserver.stop()
    print("e2e intro: all checks passed")


if __name__ == "__main__":
    main()
