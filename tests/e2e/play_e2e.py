#!/usr/bin/python3
"""End to end: a level played by touch alone in the real game under Xvfb.

Play is tapped on the intro; the waiting customer is found on screen, tapped
to take its order (read from the game's own output as the ingredients are
drawn), a cone is baked and scooped by taps on the machines and the
selector's arrows, and the ice cream is served. Then a window-close request
shows the credits and a tap ends the game with status 0. Screenshots of each
step are kept. Every wait is on something the game shows or prints.
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail, wait_for  # noqa: E402

# Where a tap selects each place, and the selector's arrows by option slot.
CONE_MACHINE = (44, 136)
SCOOP_MACHINE = (267, 130)
CUSTOMER_SPOTS = [(70, 82), (126, 82), (180, 82), (237, 82)]
SLOT_ARROWS = [(137, 145), (183, 145), (160, 122), (160, 169)]  # left, right, up, down


class LoggedGame(e2e.Game):
    """The game with line-buffered output in a file that the test reads."""

    def __init__(self, binary, workdir, xserver, log_path, scale=1):
        self.log_path = log_path
        self.scale = scale
        e2e.GAME_LOG[0] = log_path
        # stdbuf works by preloading a library; a sanitizer build must accept
        # not being first in line.
        asan = os.environ.get("ASAN_OPTIONS", "")
        args = ["--scale", str(scale)] if scale != 1 else []
        super().__init__(["stdbuf", "-oL", binary, *args], workdir, xserver, open(log_path, "wb"),
                         {"ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"})

    # In a scaled window the test still thinks in game pixels: a touch goes
    # to the middle of the block that shows the game pixel, and a screenshot
    # is sampled back down to one pixel per game pixel.
    def touch_move(self, x, y):
        s = self.scale
        super().touch_move(x * s + s // 2, y * s + s // 2)

    def raw_screenshot(self):
        return super().screenshot()

    def screenshot(self):
        shot = super().screenshot()
        if shot is None or self.scale == 1:
            return shot
        return shot.sample_down(self.scale)

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("latin-1")

    def wait_output(self, what, pattern, start, timeout, action=None, interval=0.3):
        """Waits until pattern appears after offset start; action (a tap) may be
        repeated while waiting. Returns the match and the new offset."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if action:
                action()
            deadline = time.monotonic() + interval
            while time.monotonic() < deadline:
                text = self.output()
                match = re.compile(pattern).search(text, start)
                if match:
                    return match, match.end()
                if self.proc.poll() is not None:
                    fail(f"game ended while waiting for {what}")
                time.sleep(0.03)
        fail(f"timed out waiting for {what}")


def find_customer(game, assets):
    """The counter place whose picture differs most from the empty shop."""
    empty = Picture.from_file([
        os.path.join(assets, "bg/world1_0.bmp"),
        os.path.join(assets, "osd/world0.bmp"), "-geometry", "+36+14", "-composite"])

    last = {}

    def look():
        shot = game.screenshot()
        if shot is None:
            return None
        scores = [shot.mismatch(empty, (x - 12, y - 30, x + 12, y - 4)) for x, y in CUSTOMER_SPOTS]
        last["shot"], last["scores"] = shot, scores
        best = max(range(4), key=lambda i: scores[i])
        # Wrapped, because place 0 is a real answer and would read as "not yet".
        return [best] if scores[best] > 0.3 else None

    try:
        return wait_for("a customer at the counter", look, timeout=40, interval=0.2)[0]
    except SystemExit:
        # Keep what the test saw, for the next one to look at.
        if "shot" in last:
            last["shot"].save(os.path.join(os.path.dirname(game.log_path), "play-fail.ppm"))
            print(f"last scores per counter place: {last['scores']}", flush=True)
        raise


def icon_score(shot, picture, left, top):
    """How many of the picture's drawn pixels the screen shows at (left, top)."""
    hits = 0
    for y in range(picture.height):
        for x in range(picture.width):
            colour = picture.pixel(x, y)
            if colour == (255, 0, 255):
                continue
            sx, sy = left + x, top + y
            if 0 <= sx < shot.width and 0 <= sy < shot.height:
                seen = shot.pixel(sx, sy)
                hits += all(abs(a - b) <= 12 for a, b in zip(colour, seen))
    return hits


def read_order(shot, assets, place):
    """Reads a two-item order from the icons in the customer's speech bubble:
    a centred row, 13 pixels apart, each icon's middle-left point at y - 56."""
    x, y = CUSTOMER_SPOTS[place]
    offset = [-22, -8, 8, 22][place]
    left = x + offset - 13
    order = []
    for i, candidates in enumerate(([0, 1], [4, 5])):
        scores = {}
        for type_ in candidates:
            family, variant = (1, type_ + 1) if type_ < 4 else (2, type_ - 3)
            picture = Picture.from_file([os.path.join(assets, f"osd/ingredient_{family}_{variant}.bmp")])
            top = y - 56 - picture.height // 2
            scores[type_] = icon_score(shot, picture, left + 13 * i, top)
        best = max(scores, key=scores.get)
        if scores[best] == 0:
            fail(f"no icon found in the bubble at position {i}: {scores}")
        order.append(best)
    return order


def slot_of(option, options):
    return SLOT_ARROWS[options.index(option)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--scale", type=int, default=1)
    args = parser.parse_args()
    e2e.check_imagemagick()
    assets = os.path.abspath(args.assets)
    shots = os.path.join(os.path.dirname(assets), "e2e-shots")
    os.makedirs(shots, exist_ok=True)
    xserver = e2e.Xserver("1280x1024" if args.scale != 1 else "640x480")
    game = None
    try:
        scale = args.scale
        prefix = "play" if scale == 1 else f"play-{scale}x"
        game = LoggedGame(os.path.abspath(args.game), os.path.dirname(assets), xserver,
                          os.path.join(shots, f"{prefix}-output.txt"), scale)
        game.find_window()
        intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
        game.wait_for_picture("the intro", intro, timeout=15)
        if scale != 1:
            # The window is the picture enlarged, pixel for pixel.
            geometry = game.xdotool("getwindowgeometry", game.window).stdout
            if f"Geometry: {320 * scale}x{240 * scale}" not in geometry:
                fail(f"--scale {scale} opened a window of {geometry!r}")
            big = intro.enlarged(scale)
            shot = game.raw_screenshot()
            if shot is None or shot.mismatch(big) > 0.005:
                fail(f"the {scale}x window is not the intro enlarged")
            print(f"--scale {scale}: a {320 * scale} x {240 * scale} window showing the intro "
                  "enlarged", flush=True)

        # Play by touch: the first level starts with its cone and scoop machines.
        _, pos = game.wait_output("the level to start", r"CREATE LEVEL - Done", 0, 10,
                                  action=lambda: game.tap((60, 120)), interval=1.0)
        place = find_customer(game, assets)
        game.screenshot().save(os.path.join(shots, f"{prefix}-1-level.ppm"))
        print(f"level 0 started; a customer waits at counter place {place}", flush=True)

        # Take the order: its ingredients are printed as they are drawn.
        customer = CUSTOMER_SPOTS[place]
        game.tap((customer[0], customer[1] - 20))
        _, pos = game.wait_output("the order", r"customers order taken", pos, 5)
        time.sleep(0.2)  # a few frames for the bubble to be drawn
        shot = game.screenshot()
        shot.save(os.path.join(shots, f"{prefix}-2-order.ppm"))
        order = read_order(shot, assets, place)
        print(f"the customer's bubble shows {order}", flush=True)

        # Bake the cone: cone 0 is on the left arrow, cone 1 on the right.
        game.tap(CONE_MACHINE)
        _, pos = game.wait_output("the cone selector", r"we are baking a cone", pos, 5)
        time.sleep(0.1)
        game.screenshot().save(os.path.join(shots, f"{prefix}-3-selector.ppm"))
        game.tap(slot_of(order[0], [0, 1]))
        _, pos = game.wait_output("baking to start", r"startProcessProduct", pos, 5)
        _, pos = game.wait_output("the baked cone", r"giving product to player", pos, 10,
                                  action=lambda: game.tap(CONE_MACHINE), interval=0.5)

        # Scoop it: scoops 4 and 5 on the left and right arrows.
        game.tap(SCOOP_MACHINE)
        _, pos = game.wait_output("the scoop selector",
                                  r"adding ingredient to product after giving", pos, 5)
        game.tap(slot_of(order[1], [4, 5]))
        _, pos = game.wait_output("scooping to start", r"startProcessProduct", pos, 5)
        _, pos = game.wait_output("the finished ice cream", r"giving product to player", pos, 10,
                                  action=lambda: game.tap(SCOOP_MACHINE), interval=0.5)
        time.sleep(0.1)
        before = game.screenshot()
        before.save(os.path.join(shots, f"{prefix}-4-holding.ppm"))

        # Serve: the money on the status bar changes from 0.
        game.tap((customer[0], customer[1] - 20))
        _, pos = game.wait_output("the serve", r"Comparing 2 products[^\n]*\n", pos, 5)

        def paid():
            shot = game.screenshot()
            return shot if shot and shot.mismatch(before, (60, 208, 110, 236)) > 0.02 else None

        shot = wait_for("the money to change", paid, timeout=5)
        shot.save(os.path.join(shots, f"{prefix}-5-served.ppm"))
        print("served by touch alone; the money changed", flush=True)

        # Closing the window during the level shows the credits; a tap ends the game.
        game.request_close()
        credits = Picture.from_file([os.path.join(assets, "bg/credits.bmp")])
        shot = game.wait_for_picture("the credits", credits, timeout=5,
                                     box=e2e.CREDITS_ABOVE_BUTTON)
        shot.save(os.path.join(shots, f"{prefix}-6-credits.ppm"))
        game.tap((160, 120))
        status = game.wait_exit(timeout=10)
        if status != 0:
            fail(f"the game ended with status {status}, not 0")
        print("credits after the close request; a tap ended the game with status 0", flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()
    print("e2e play: all checks passed")


if __name__ == "__main__":
    main()
