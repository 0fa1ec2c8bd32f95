#!/usr/bin/python3
"""End to end: the real game under Xvfb played by the keyboard alone.

The pointer never moves and no button is pressed: the window is given the
keyboard focus and every input is a key sent through xdotool, as a player at
a desk types it. Alt+Enter on the intro must not start Play; Enter does. In
level 0 the cursor is walked with the arrow keys from the cone machine to the
waiting customer, whose order is taken with Enter and read from the bubble;
the cone is baked and scooped at the machines (the selector's option chosen
with an arrow key), the ice cream served and the money seen to change. Esc
pauses; Down held down moves the pause menu's arrow only once; Down and
Enter pick "Exit Game", Down and Enter on the intro choose Quit, the credits
show the keyboard's button, and Enter on them ends the game with status 0.

The game reads one key a frame (the last one pressed in it), so each key is
sent only once what the one before did can be seen: a highlight on screen, a
line in the game's output. Screenshots of each step are kept.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail, wait_for  # noqa: E402
from play_e2e import CUSTOMER_SPOTS, LoggedGame, find_customer, read_order  # noqa: E402

CONE_MACHINE = 10
SCOOP_MACHINE = 5
# Each machine's centre and the name of its pictures in assets/osd.
MACHINES = {CONE_MACHINE: ((42, 139), "machine_1"), SCOOP_MACHINE: ((277, 139), "machine_2")}
# The arrow key that picks each of the selector's option slots.
SLOT_KEYS = ["Left", "Right", "Up", "Down"]
# The pause menu's arrow, centred left of each of its three rows.
PAUSE_ARROW_SPOTS = [(60, 90), (60, 120), (60, 150)]
# Where the credits show the button that ends the game, drawn for the device in hand.
CREDITS_BUTTON_AT = (112, 203)

MAGENTA = (255, 0, 255)


class Pictures:
    """The game's own pictures, each read once."""

    def __init__(self, assets):
        self.assets = assets
        self.cache = {}

    def get(self, name):
        if name not in self.cache:
            self.cache[name] = Picture.from_file([os.path.join(self.assets, name)])
        return self.cache[name]


def drawn_pixels(picture):
    return [(x, y) for y in range(picture.height) for x in range(picture.width)
            if picture.pixel(x, y) != MAGENTA]


def share_shown(shot, picture, left, top, pixels=None):
    """The share of the picture's drawn pixels (or of pixels, a list of its
    own points) that the screen shows at (left, top)."""
    pixels = pixels if pixels is not None else drawn_pixels(picture)
    if not pixels:
        return 0.0
    hits = 0
    for x, y in pixels:
        sx, sy = left + x, top + y
        if 0 <= sx < shot.width and 0 <= sy < shot.height:
            hits += all(abs(a - b) <= 12 for a, b in zip(picture.pixel(x, y), shot.pixel(sx, sy)))
    return hits / len(pixels)


def centred_share(shot, picture, centre):
    return share_shown(shot, picture, centre[0] - picture.width // 2,
                       centre[1] - picture.height // 2)


class Highlights:
    """Where the cursor is, as the screen shows it: a machine is drawn with
    its highlight picture over it, a customer stands in front of a glowing
    rim (the highlight picture drawn behind them)."""

    def __init__(self, pictures):
        self.pictures = pictures
        self.rims = {}

    def machine(self, shot, place):
        centre, name = MACHINES[place]
        return centred_share(shot, self.pictures.get(f"osd/{name}_highlight.bmp"), centre) > 0.9

    def customer(self, shot, place):
        x, y = CUSTOMER_SPOTS[place]
        # Which customer stands there, in which mood: the picture the screen shows best.
        best, kind = -1.0, None
        for type_ in range(1, 6):
            for mood in ("happy", "normal", "angry"):
                picture = self.pictures.get(f"osd/customer{type_}_{mood}.bmp")
                share = share_shown(shot, picture, x - picture.width // 2, y - picture.height)
                if share > best:
                    best, kind = share, (type_, mood)
        if best < 0.8:
            return False
        highlight = self.pictures.get(f"osd/customer{kind[0]}_highlight.bmp")
        if kind not in self.rims:
            body = self.pictures.get(f"osd/customer{kind[0]}_{kind[1]}.bmp")
            self.rims[kind] = [(px, py) for px, py in drawn_pixels(highlight)
                               if body.pixel(px, py) == MAGENTA]
        return share_shown(shot, highlight, x - highlight.width // 2, y - highlight.height,
                           self.rims[kind]) > 0.7

    def at(self, shot, place):
        return self.machine(shot, place) if place in MACHINES else self.customer(shot, place)


class KeyboardGame(LoggedGame):
    """The game, typed at: the keyboard focus on its window and keys sent to
    whatever holds it, the way a keyboard's own keys arrive."""

    def run(self, *args):
        result = self.xdotool(*args)
        if result.returncode != 0:
            fail(f"xdotool {' '.join(args)}: {result.stderr}")

    def take_focus(self):
        self.run("windowfocus", "--sync", self.window)
        focused = self.xdotool("getwindowfocus").stdout.strip()
        if focused != self.window:
            fail(f"the keyboard focus is on window {focused}, not the game's {self.window}")

    def key(self, name):
        self.run("key", name)

    def save_shot(self, shots, name):
        shot = self.screenshot()
        if shot is None:
            fail(f"no screenshot for {name}")
        shot.save(os.path.join(shots, f"keyboard-{name}.ppm"))
        return shot


def move_cursor(game, highlights, key, source, target):
    """One arrow key on the shop floor: the highlight must leave source and show at target."""
    game.key(key)

    def moved():
        shot = game.screenshot()
        return shot if shot and highlights.at(shot, target) and not highlights.at(shot, source) \
            else None
    return wait_for(f"{key} to move the cursor from place {source} to place {target}", moved,
                    timeout=5)


def make(game, machine, option, options, pos, what):
    """At the highlighted machine: Enter opens its selector, the arrow key of
    option's slot starts it, and once it is done Enter takes the product."""
    game.key("Return")
    opened = {CONE_MACHINE: r"we are baking a cone",
              SCOOP_MACHINE: r"adding ingredient to product after giving"}[machine]
    _, pos = game.wait_output(f"the selector at place {machine}", opened, pos, 5)
    key = SLOT_KEYS[options.index(option)]
    game.key(key)
    match, pos = game.wait_output(f"{key} to choose in the selector", r"Ingredient type: (\d+)",
                                  pos, 5)
    if int(match.group(1)) != option:
        fail(f"{key} chose ingredient {match.group(1)} at place {machine}, not {option}")
    _, pos = game.wait_output(f"place {machine} to start", r"startProcessProduct", pos, 5)
    _, pos = game.wait_output(f"place {machine} to finish", r"going to set product shapes", pos,
                              15)
    game.key("Return")
    _, pos = game.wait_output(f"{what} in the hands", r"giving product to player", pos, 5)
    return pos


def start_play(game, assets, shots):
    """On the intro: Alt+Enter chooses nothing; Down and Up move the
    highlight; Enter starts level 0."""
    intro_play = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    intro_quit = e2e.intro_with(assets, "introbutton_quit.bmp", 25, 138)
    game.wait_for_picture("the intro with Play highlighted", intro_play, timeout=15)
    game.take_focus()

    # Alt+Enter is the desktop's fullscreen chord, never a choice. Each is
    # watched alone for a second (a key pressed in the same frame would
    # stand in for whatever it chose): a level would print its start within
    # a frame or two. The second takes the window back from fullscreen where
    # the first took it there, so the intro is compared in the window again.
    for _ in range(2):
        game.key("alt+Return")
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            if "CREATE LEVEL" in game.output():
                fail("Alt+Enter on the intro started Play")
            time.sleep(0.05)
    game.key("Down")
    game.wait_for_picture("Down to highlight Quit after Alt+Enter", intro_quit, timeout=5)
    if "CREATE LEVEL" in game.output():
        fail("Alt+Enter on the intro started Play")
    game.save_shot(shots, "1-intro-quit")
    print("Alt+Enter on the intro, twice, chose nothing; Down highlighted Quit", flush=True)

    game.key("Up")
    game.wait_for_picture("Up to highlight Play", intro_play, timeout=5)
    game.key("Return")
    _, pos = game.wait_output("Enter to start the level", r"CREATE LEVEL - Done", 0, 10)
    return pos


def serve_an_order(game, assets, shots, highlights, pos):
    """The level's first customer served by keys alone; returns the output offset."""
    place = find_customer(game, assets)
    # The cursor starts on the cone machine; Up from there goes round to the
    # counter, where the one customer of level 0 stands.
    move_cursor(game, highlights, "Up", CONE_MACHINE, place)
    game.save_shot(shots, "2-customer-highlighted")
    print(f"level 0 started; Up moved the cursor to the customer at place {place}", flush=True)

    before = game.screenshot()
    game.key("Return")
    _, pos = game.wait_output("Enter to take the order", r"customers order taken", pos, 5)

    def order_shown():
        shot = game.screenshot()
        if shot is None:
            return None
        # The bubble comes with the order: its icons are read once it shows.
        x, y = CUSTOMER_SPOTS[place]
        return shot if shot.mismatch(before, (x - 40, y - 70, x + 40, y - 44)) > 0.05 else None
    shot = wait_for("the order's bubble", order_shown, timeout=5)
    shot.save(os.path.join(shots, "keyboard-3-order.ppm"))
    order = read_order(shot, assets, place)
    print(f"Enter took the order; the bubble shows {order}", flush=True)

    # Left from any place at the counter goes round to the cone machine.
    move_cursor(game, highlights, "Left", place, CONE_MACHINE)
    pos = make(game, CONE_MACHINE, order[0], [0, 1], pos, "the cone")
    print(f"cone {order[0]} baked and taken", flush=True)

    move_cursor(game, highlights, "Right", CONE_MACHINE, SCOOP_MACHINE)
    pos = make(game, SCOOP_MACHINE, order[1], [4, 5], pos, "the ice cream")
    print(f"scoop {order[1]} added and the ice cream taken", flush=True)

    # Up from the scoop machine goes round to the counter too.
    move_cursor(game, highlights, "Up", SCOOP_MACHINE, place)
    before = game.save_shot(shots, "4-holding")
    game.key("Return")
    _, pos = game.wait_output("Enter to serve", r"Comparing 2 products[^\n]*\n", pos, 5)

    def paid():
        shot = game.screenshot()
        return shot if shot and shot.mismatch(before, (60, 208, 110, 236)) > 0.02 else None
    shot = wait_for("the money to change", paid, timeout=5)
    shot.save(os.path.join(shots, "keyboard-5-served.ppm"))
    if "player giving product to customer" not in game.output()[:pos]:
        fail("the serve did not give the ice cream to the customer")
    print("served by keys alone; the money changed", flush=True)
    return pos


def exit_by_pause_menu(game, assets, shots, pictures):
    """Esc pauses; Down, Down and Enter pick "Exit Game", back to the intro."""
    arrow = pictures.get("osd/popup_arrowright.bmp")

    def arrow_row():
        shot = game.screenshot()
        if shot is None:
            return None
        rows = [i for i, spot in enumerate(PAUSE_ARROW_SPOTS)
                if centred_share(shot, arrow, spot) > 0.9]
        return rows[0] if len(rows) == 1 else None

    game.key("Escape")
    wait_for("Esc to open the pause menu", lambda: arrow_row() == 0, timeout=5)
    game.save_shot(shots, "6-paused")

    # A held key acts once. The X server repeats a held key after about half a
    # second, many times a second: held for 1.5 s, a repeat that got through
    # would take the arrow on to the last row.
    game.run("keydown", "Down")
    try:
        wait_for("Down to move the pause menu's arrow to row 1", lambda: arrow_row() == 1,
                 timeout=5)
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            if arrow_row() == 2:
                fail("Down held down moved the pause menu's arrow twice: the key repeated")
    finally:
        game.run("keyup", "Down")
    print("Down held for 1.5 s moved the arrow once", flush=True)

    game.key("Down")
    wait_for("Down to move the pause menu's arrow to row 2", lambda: arrow_row() == 2, timeout=5)
    game.save_shot(shots, "7-exit-game")
    game.key("Return")
    intro_play = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    game.wait_for_picture("Enter on Exit Game to show the intro", intro_play, timeout=5)
    print("Esc paused; Down, Down and Enter on Exit Game went back to the intro", flush=True)


def quit_from_intro(game, assets, shots):
    """Down and Enter choose Quit; Enter on the credits ends the game."""
    game.key("Down")
    game.wait_for_picture("Down to highlight Quit",
                          e2e.intro_with(assets, "introbutton_quit.bmp", 25, 138), timeout=5)
    game.key("Return")
    credits = Picture.from_file([os.path.join(assets, "bg/credits.bmp")])
    game.wait_for_picture("Enter on Quit to show the credits", credits, timeout=5,
                          box=e2e.CREDITS_ABOVE_BUTTON)
    shot = game.save_shot(shots, "8-credits")
    # A player who has only typed is shown the keyboard's button.
    button = Picture.from_file([os.path.join(assets, "osd/credits_key.bmp")])
    if share_shown(shot, button, *CREDITS_BUTTON_AT) < 0.9:
        fail("the credits do not show the keyboard's button to a player who only typed")
    game.key("Return")
    status = game.wait_exit(timeout=10)
    if status != 0:
        fail(f"Enter on the credits ended the game with status {status}, not 0")
    print("Down and Enter chose Quit, the credits showing the keyboard's button; Enter on "
          "them ended the game with status 0", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    args = parser.parse_args()
    e2e.check_imagemagick()
    assets = os.path.abspath(args.assets)
    shots = os.path.join(os.path.dirname(assets), "e2e-shots")
    os.makedirs(shots, exist_ok=True)
    pictures = Pictures(assets)
    highlights = Highlights(pictures)
    xserver = e2e.Xserver()
    game = None
    started = time.monotonic()
    try:
        game = KeyboardGame(os.path.abspath(args.game), os.path.dirname(assets), xserver,
                            os.path.join(shots, "keyboard-output.txt"))
        game.find_window()
        pos = start_play(game, assets, shots)
        serve_an_order(game, assets, shots, highlights, pos)
        exit_by_pause_menu(game, assets, shots, pictures)
        quit_from_intro(game, assets, shots)
        # Not one pointer event was sent: the game was typed at from first to last.
    finally:
        if game:
            game.kill()
        xserver.stop()
    print(f"e2e keyboard: all checks passed in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
