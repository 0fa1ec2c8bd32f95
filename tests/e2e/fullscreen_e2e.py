#!/usr/bin/python3
"""End to end: the real dusklick binary with --fullscreen on a 1280 x 1024
screen shows the game at 4x, centred between black borders, and a click on a
border does nothing. On a screen smaller than the game it plays in a window
instead, saying so once. F11 switches a 2x window back and forth, one
switch at a time however fast it is pressed, Alt+Enter right after it
chooses nothing, and a keyboard player's switch brings no pointer; where the
plain window cannot switch, that is said once. With --scale fill on a
480 x 320 screen it fills 427 x 320, sharp with blended block edges, and a
tap lands on what the filled picture shows there.
"""
import math
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail  # noqa: E402

SCREEN = (1280, 1024)
FACTOR = 4
TOP = (SCREEN[1] - 240 * FACTOR) // 2  # 32: black above and below


class FullscreenGame(e2e.Game):
    """SDL draws a fullscreen game into a window of its own above the one
    the window manager sees: the screen itself is what shows."""

    def screenshot(self):
        out = subprocess.run([e2e.IMAGEMAGICK["import"], "-window", "root", "-depth", "8",
                              "ppm:-"], env=self.env, capture_output=True)
        if out.returncode != 0 or not out.stdout:
            return None
        return Picture(out.stdout)


def pointer_hidden(shot, pointer, intro):
    """Whether the fullscreen shot shows the intro where the classic SDL puts
    the pointer as it goes fullscreen (the middle of the screen), not the
    pointer's picture."""
    inner = shot.sample_down(FACTOR, 0, TOP, 320, 240)
    x0, y0 = (SCREEN[0] // 2) // FACTOR, (SCREEN[1] // 2 - TOP) // FACTOR
    box = (x0, y0, min(320, x0 + pointer.width), min(240, y0 + pointer.height))
    return inner.mismatch(intro, box) == 0


def game_point(x, y):
    """The screen position in the middle of game pixel (x, y)."""
    return x * FACTOR + FACTOR // 2, TOP + y * FACTOR + FACTOR // 2


def small_screen(args, assets, shots):
    """A screen smaller than the game cannot hold it fullscreen: a window, one
    line on stderr, and a game that plays on."""
    xserver = e2e.Xserver("320x200")
    log_path = os.path.join(shots, "fullscreen-small-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    try:
        with open(log_path, "wb") as log:
            game = e2e.Game([os.path.abspath(args.game), "--fullscreen"], os.path.dirname(assets),
                            xserver, log)
            game.find_window()
            # The window is taller than the screen: what shows is 200 rows of
            # the intro, its top (the classic SDL 1.2 puts the window at the
            # corner) or its middle (SDL2 centres it).
            intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
            slices = []
            for top in (0, 20):
                visible = Picture.__new__(Picture)
                visible.width, visible.height = 320, 200
                visible.pixels = intro.pixels[320 * top * 3:320 * (top + 200) * 3]
                slices.append(visible)

            def shows_intro():
                shot = game.screenshot()
                return shot is not None and any(shot.mismatch(v) <= 0.005 for v in slices)
            e2e.wait_for("the intro in a window", shows_intro, timeout=20)
            game.proc.send_signal(signal.SIGTERM)
            status = game.wait_exit(timeout=10)
            if status != 143:
                fail(f"the game on a 320 x 200 screen ended with status {status}, not 143")
        with open(log_path, "rb") as f:
            said = [line for line in f.read().decode(errors="replace").splitlines()
                    if "smaller than the game" in line]
        if len(said) != 1:
            fail(f"the small screen was reported {len(said)} times, not once")
        print("fullscreen on 320 x 200: " + said[0], flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()


def toggled(args, assets, shots):
    """F11 takes a 2x window to the whole screen at 4x, and back."""
    xserver = e2e.Xserver(f"{SCREEN[0]}x{SCREEN[1]}")
    log_path = os.path.join(shots, "fullscreen-f11-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)

    intro_quit = e2e.intro_with(assets, "introbutton_quit.bmp", 25, 138)
    pointer = Picture.from_file([os.path.join(assets, "osd/pointer.bmp")])

    def shows_intro_at(factor, top, picture=intro):
        # The classic SDL shows fullscreen in a window of its own over the
        # screen; SDL2 makes the game's window screen-sized, and where it
        # goes is a window manager's business (Xvfb has none): either must
        # show the whole screen's worth at 4x.
        def shows():
            # What a window manager would do with a screen-sized window.
            game.xdotool("windowmove", game.window, "0", "0")
            shot = game.screenshot()
            if shot is None or (shot.width, shot.height) != SCREEN:
                return None
            inner = shot.sample_down(factor, 0, top, 320, 240)
            return shot if inner.mismatch(picture) <= 0.005 else None
        return shows

    try:
        with open(log_path, "wb") as log:
            game = FullscreenGame([os.path.abspath(args.game), "--scale", "2"],
                                  os.path.dirname(assets), xserver, log)
            game.find_window()
            e2e.wait_for("the 2x window", lambda: "Geometry: 640x480" in game.xdotool(
                "getwindowgeometry", game.window).stdout, timeout=20)
            e2e.wait_for("the intro in the window", lambda: Picture(subprocess.run(
                [e2e.IMAGEMAGICK["import"], "-window", game.window, "-depth", "8", "ppm:-"],
                env=game.env, capture_output=True).stdout).sample_down(2).mismatch(intro) <= 0.005,
                timeout=20)

            def shows_window(picture):
                # Seen on the screen itself: the classic SDL's fullscreen
                # window lies over the game's own.
                def shows():
                    if "Geometry: 640x480" not in game.xdotool("getwindowgeometry",
                                                               game.window).stdout:
                        return False
                    game.xdotool("windowmove", game.window, "0", "0")
                    shot = game.screenshot()
                    return shot is not None and shot.sample_down(2, 0, 0, 320, 240).mismatch(
                        picture) <= 0.005
                return shows

            def marked(what, shows_with):
                """A key after the presses: once its highlight shows, every
                press before it has been read. The classic SDL throws away
                what arrives while it changes its window, so a key that left
                no mark is sent again, a few times at most."""
                for key, picture, name in (("Down", intro_quit, "Quit"), ("Up", intro, "Play")):
                    shows = shows_with(picture)
                    for _ in range(4):
                        game.mouse("key", "--window", game.window, key)
                        end = time.monotonic() + 5
                        while time.monotonic() < end and not shows():
                            time.sleep(0.05)
                        if shows():
                            break
                    else:
                        fail(f"the screen never showed {what}, {name} highlighted")

            # A keyboard player, the mouse left somewhere on the window.
            game.touch_move(100, 100)
            marked("the intro in the 2x window after a key", shows_window)
            game.mouse("key", "--window", game.window, "F11")
            shot = e2e.wait_for("the intro fullscreen at 4x after F11",
                                shows_intro_at(FACTOR, TOP), timeout=10)
            shot.save(os.path.join(shots, "fullscreen-f11.ppm"))
            print("F11: the 2x window went fullscreen at 4x", flush=True)
            # The classic SDL moves the pointer to the middle of the screen:
            # that is no use of the mouse. A few looks, in case it comes late.
            for _ in range(8):
                shot = game.screenshot()
                if shot is not None and not pointer_hidden(shot, pointer, intro):
                    shot.save(os.path.join(shots, "fullscreen-f11-pointer.ppm"))
                    fail("a keyboard player's F11 brought the mouse's pointer")
            print("F11 kept the keyboard player's game free of the pointer", flush=True)
            game.mouse("key", "--window", game.window, "F11")
            e2e.wait_for("the 2x window again", lambda: "Geometry: 640x480" in game.xdotool(
                "getwindowgeometry", game.window).stdout, timeout=10)
            print("F11 again: back to the 2x window", flush=True)

            # A key sent while the classic SDL brings its fullscreen window up
            # or down may go astray, so there the presses do not always leave
            # the window where their count says: the game must show, either
            # way. SDL2 loses none: there the window ends where the count says.
            counted = os.environ.get("DUSKLICK_EXPECT_SDL") == "compat"

            def shows_either(picture):
                windowed, full = shows_window(picture), shows_intro_at(FACTOR, TOP, picture)
                return lambda: windowed() or full()

            def shows_mode(fullscreen):
                if not counted:
                    return shows_either
                if fullscreen:
                    return lambda picture: shows_intro_at(FACTOR, TOP, picture)
                return shows_window

            # Alt+Enter hard on F11's heels: never a choice.
            for _ in range(5):
                game.mouse("key", "--window", game.window, "--delay", "15", "F11", "alt+Return")
                marked("the intro after F11 and Alt+Enter", shows_mode(False))
                if shows_intro_at(FACTOR, TOP)():
                    game.mouse("key", "--window", game.window, "F11")
                    e2e.wait_for("the 2x window after one more F11", shows_window(intro),
                                 timeout=20)
            print("F11 then Alt+Enter 15 ms later, five times: the intro, nothing chosen",
                  flush=True)

            # Presses faster than the window can switch: the game shows,
            # never a black window, and one more press switches it.
            fullscreen = False
            for count in (101, 100, 200):
                game.mouse("key", "--window", game.window, "--delay", "10", *(["F11"] * count))
                odd = count % 2 == 1
                marked(f"the intro after {count} quick F11", shows_mode(fullscreen != odd))
                fullscreen = bool(shows_intro_at(FACTOR, TOP)())
                game.mouse("key", "--window", game.window, "F11")
                e2e.wait_for(f"the other way after {count} quick F11 and one more",
                             shows_window(intro) if fullscreen else shows_intro_at(FACTOR, TOP),
                             timeout=20)
                print(f"{count} quick F11: the game {'fullscreen' if fullscreen else 'windowed'}; "
                      "one more switched it", flush=True)
                fullscreen = not fullscreen
            game.request_close()
            game.request_close()
            status = game.wait_exit(timeout=10)
            if status != 0:
                fail(f"two closes ended the game with status {status}, not 0")
    finally:
        if game:
            game.kill()
        xserver.stop()


def plain_window(args, assets, shots):
    """The plain 320 x 240 window on the compatibility library cannot go
    fullscreen: however often F11 is pressed, that is said once, and the
    game plays on. (The classic library switches it in place.)"""
    xserver = e2e.Xserver("640x480")
    log_path = os.path.join(shots, "fullscreen-plain-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    try:
        with open(log_path, "wb") as log:
            game = e2e.Game(os.path.abspath(args.game), os.path.dirname(assets), xserver, log)
            game.find_window()
            game.wait_for_picture("the intro", e2e.intro_with(assets, "introbutton_play.bmp",
                                                              25, 110), timeout=20)
            game.mouse("key", "--window", game.window, "--delay", "5", *(["F11"] * 200))
            if os.environ.get("DUSKLICK_EXPECT_SDL") == "compat":
                # Read up to the last press before the game is stopped.
                game.mouse("key", "--window", game.window, "Down")
                game.wait_for_picture("the intro on Quit after 200 F11",
                                      e2e.intro_with(assets, "introbutton_quit.bmp", 25, 138),
                                      timeout=20)
            game.proc.send_signal(signal.SIGTERM)
            status = game.wait_exit(timeout=20)
            if status != 143:
                fail(f"the game after 200 F11 ended with status {status}, not 143")
        with open(log_path, "rb") as f:
            said = [line for line in f.read().decode(errors="replace").splitlines()
                    if "can't go fullscreen" in line]
        expected = 1 if os.environ.get("DUSKLICK_EXPECT_SDL") == "compat" else len(said)
        if len(said) > 1 or len(said) != expected:
            fail(f"200 F11 on the plain window were reported {len(said)} times, not once")
        print(f"200 F11 on the plain window: {len(said)} line(s) on stderr", flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()


FILL_SCREEN = (480, 320)
FILL_PICTURE = (427, 320)  # the largest 4:3 picture on that screen
FILL_LEFT = (FILL_SCREEN[0] - FILL_PICTURE[0]) // 2


def fill_taps(target, source, size):
    """Per target pixel of one axis: the two source pixels and the second's
    weight, each source pixel first a block of the whole factor rounded up,
    sampled bilinearly at the target pixel's middle, clamped at the edges."""
    prescale = math.ceil(size / source)
    enlarged = source * prescale
    at = (target + 0.5) * enlarged / size - 0.5
    low = math.floor(at)
    first = min(max(low, 0), enlarged - 1) // prescale
    second = min(max(low + 1, 0), enlarged - 1) // prescale
    return first, second, at - low


def filled(picture, width, height):
    """The picture filled to width x height as a sharp-bilinear filter has it."""
    columns = [fill_taps(x, picture.width, width) for x in range(width)]
    rows = [fill_taps(y, picture.height, height) for y in range(height)]
    src = picture.pixels
    stride = picture.width * 3
    out = bytearray(width * height * 3)
    at = 0
    for top, bottom, wy in rows:
        above = top * stride
        below = bottom * stride
        for left, right, wx in columns:
            a, b = above + left * 3, above + right * 3
            c, d = below + left * 3, below + right * 3
            for k in range(3):
                upper = src[a + k] + (src[b + k] - src[a + k]) * wx
                lower = src[c + k] + (src[d + k] - src[c + k]) * wx
                out[at] = int(upper + (lower - upper) * wy + 0.5)
                at += 1
    result = Picture.__new__(Picture)
    result.width, result.height, result.pixels = width, height, bytes(out)
    return result


def fill_point(x, y):
    """The screen pixel whose middle shows the middle of game pixel (x, y)."""
    return (FILL_LEFT + int((x + 0.5) * FILL_PICTURE[0] / 320),
            int((y + 0.5) * FILL_PICTURE[1] / 240))


def fill_screen(args, assets, shots):
    """--scale fill --fullscreen on 480 x 320: the intro filled between black
    side borders, and a tap near the corner of Quit that only the fill's own
    mapping puts on Quit (a plain centred picture would take it for a spot
    below the button)."""
    xserver = e2e.Xserver(f"{FILL_SCREEN[0]}x{FILL_SCREEN[1]}")
    log_path = os.path.join(shots, "fullscreen-fill-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    intro = filled(e2e.intro_with(assets, "introbutton_play.bmp", 25, 110), *FILL_PICTURE)
    credits = filled(Picture.from_file([os.path.join(assets, "bg/credits.bmp")]), *FILL_PICTURE)
    # The credits above their button, in the filled picture.
    credits_box = (0, 0, FILL_PICTURE[0], e2e.CREDITS_ABOVE_BUTTON[3] * FILL_PICTURE[1] // 240)

    def picture_of(shot):
        if shot is None or (shot.width, shot.height) != FILL_SCREEN:
            return None
        inner = Picture.__new__(Picture)
        inner.width, inner.height = FILL_PICTURE
        inner.pixels = b"".join(
            shot.pixels[(y * FILL_SCREEN[0] + FILL_LEFT) * 3:
                        (y * FILL_SCREEN[0] + FILL_LEFT + FILL_PICTURE[0]) * 3]
            for y in range(FILL_PICTURE[1]))
        return inner

    try:
        with open(log_path, "wb") as log:
            game = FullscreenGame([os.path.abspath(args.game), "--scale", "fill", "--fullscreen"],
                                  os.path.dirname(assets), xserver, log)
            game.find_window()

            def shows_intro():
                shot = game.screenshot()
                inner = picture_of(shot)
                return shot if inner is not None and inner.mismatch(intro) <= 0.005 else None
            shot = e2e.wait_for("the intro filled to 427 x 320", shows_intro, timeout=20)
            shot.save(os.path.join(shots, "fullscreen-fill-intro.ppm"))
            borders = list(range(FILL_LEFT)) + list(range(FILL_LEFT + FILL_PICTURE[0],
                                                          FILL_SCREEN[0]))
            for x in borders:
                for y in range(0, FILL_SCREEN[1], 23):
                    if shot.pixel(x, y) != (0, 0, 0):
                        fail(f"the border is not black at ({x}, {y}): {shot.pixel(x, y)}")
            print("fill 480 x 320: the intro filled to 427 x 320 between black borders", flush=True)

            # Quit is x 26..99, y 140..162 on the game.
            game.tap(fill_point(96, 159))
            e2e.wait_for("the credits after a tap on Quit", lambda: (
                picture_of(game.screenshot()) or intro).mismatch(credits, credits_box) <= 0.005,
                timeout=5)
            print(f"a tap at {fill_point(96, 159)} chose Quit", flush=True)
            game.tap((FILL_LEFT // 2, 160))
            time.sleep(0.3)
            if game.proc.poll() is not None:
                fail("a tap on the border ended the credits")
            game.tap(fill_point(160, 120))
            status = game.wait_exit(timeout=10)
            if status != 0:
                fail(f"a tap on the credits ended the game with status {status}")
            print("a tap on the filled credits ended the game with status 0", flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()


def main():
    args, _, assets, shots = e2e.arguments()
    xserver = e2e.Xserver(f"{SCREEN[0]}x{SCREEN[1]}")
    log_path = os.path.join(shots, "fullscreen-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    try:
        with open(log_path, "wb") as log:
            game = FullscreenGame([os.path.abspath(args.game), "--fullscreen"], os.path.dirname(assets),
                            xserver, log)
            game.find_window()
            intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)

            def shows_intro():
                shot = game.screenshot()
                if shot is None or (shot.width, shot.height) != SCREEN:
                    return None
                inner = shot.sample_down(FACTOR, 0, TOP, 320, 240)
                return shot if inner.mismatch(intro) <= 0.005 else None

            shot = e2e.wait_for("the intro at 4x", shows_intro, timeout=20)
            shot.save(os.path.join(shots, "fullscreen-intro.ppm"))
            # Pixel for pixel the enlargement, and black borders.
            inner = Picture.__new__(Picture)
            inner.width, inner.height = SCREEN[0], 240 * FACTOR
            start = TOP * SCREEN[0] * 3
            inner.pixels = shot.pixels[start:start + inner.width * inner.height * 3]
            if inner.mismatch(intro.enlarged(FACTOR)) > 0.005:
                fail("the fullscreen picture is not the intro enlarged 4x")
            for y in list(range(TOP)) + list(range(TOP + 240 * FACTOR, SCREEN[1])):
                for x in range(0, SCREEN[0], 37):
                    if shot.pixel(x, y) != (0, 0, 0):
                        fail(f"the border is not black at ({x}, {y}): {shot.pixel(x, y)}")
            print("fullscreen 1280 x 1024: the game at 4x between black borders of 32 rows",
                  flush=True)

            # Quit, then the credits: a click anywhere on the picture ends them,
            # a click on a border does nothing.
            game.tap(game_point(60, 150))
            credits = Picture.from_file([os.path.join(assets, "bg/credits.bmp")])

            def shows_credits():
                shot = game.screenshot()
                if shot is None or (shot.width, shot.height) != SCREEN:
                    return None
                return shot.sample_down(FACTOR, 0, TOP, 320, 240).mismatch(
                    credits, e2e.CREDITS_ABOVE_BUTTON) <= 0.005
            e2e.wait_for("the credits", shows_credits, timeout=5)
            for x, y in ((640, 5), (100, SCREEN[1] - 5)):
                game.tap((x, y))
                time.sleep(0.3)
                if game.proc.poll() is not None:
                    fail(f"a click on the border at ({x}, {y}) ended the credits")
            print("clicks on the borders did nothing", flush=True)
            game.tap(game_point(160, 120))
            status = game.wait_exit(timeout=10)
            if status != 0:
                fail(f"a click on the credits ended the game with status {status}")
            print("a click on the picture ended the credits with status 0", flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()
    small_screen(args, assets, shots)
    toggled(args, assets, shots)
    plain_window(args, assets, shots)
    fill_screen(args, assets, shots)
    print("e2e fullscreen: all checks passed")


if __name__ == "__main__":
    main()
