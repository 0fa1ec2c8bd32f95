#!/usr/bin/python3
"""End to end: the mouse player's pointer in the real game under Xvfb.

On the intro a mouse move shows the game's own pixel-art pointer at the
pointer's place (seen in a screenshot, drawn pixel for pixel from its
picture); a key takes it away at once; moved again it shows, and a few idle
seconds take it away again; a click of the rested mouse, or a move and a
press at once, show it again. A new player's first Play then shows the
how-to-play card, whose controls follow the device: a key on it takes it
away and starts the shift.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail, wait_for  # noqa: E402

SPOT = (200, 60)  # on the intro's sky, away from both entries
OTHER_SPOT = (150, 40)


def pointer_shown(game, pointer, at):
    """Whether the screen shows the pointer's drawn pixels with its tip at at."""
    shot = game.screenshot()
    if shot is None:
        return False
    drawn = hits = 0
    for y in range(pointer.height):
        for x in range(pointer.width):
            colour = pointer.pixel(x, y)
            if colour == (255, 0, 255):
                continue
            drawn += 1
            seen = shot.pixel(at[0] + x, at[1] + y)
            hits += all(abs(a - b) <= 12 for a, b in zip(colour, seen))
    return hits >= drawn * 0.95


def main():
    args, _, assets, shots = e2e.arguments()
    pointer = Picture.from_file([os.path.join(assets, "osd/pointer.bmp")])
    intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    xserver = e2e.Xserver()
    e2e.GAME_LOG[0] = os.path.join(shots, "pointer-output.txt")
    try:
        with open(e2e.GAME_LOG[0], "wb") as log:
            game = e2e.Game(os.path.abspath(args.game), os.path.dirname(assets), xserver, log,
                            new_player=True)
            try:
                game.find_window()
                game.wait_for_picture("the intro", intro, timeout=20)
                if pointer_shown(game, pointer, SPOT):
                    fail("a pointer shows before the mouse was used")

                game.touch_move(*SPOT)
                wait_for("the pointer after a mouse move",
                         lambda: pointer_shown(game, pointer, SPOT), timeout=5)
                game.screenshot().save(os.path.join(shots, "pointer-1-moved.ppm"))
                print("a mouse move shows the pointer at its place", flush=True)

                game.mouse("key", "--window", game.window, "Down")
                game.wait_for_picture("the intro on Quit without the pointer",
                                      e2e.intro_with(assets, "introbutton_quit.bmp", 25, 138),
                                      timeout=5)
                game.screenshot().save(os.path.join(shots, "pointer-2-key.ppm"))
                print("a key hides it at once", flush=True)

                game.touch_move(*SPOT)
                wait_for("the pointer moved again", lambda: pointer_shown(game, pointer, SPOT),
                         timeout=5)
                start = time.monotonic()
                wait_for("the idle pointer to hide",
                         lambda: not pointer_shown(game, pointer, SPOT), timeout=8)
                idle = time.monotonic() - start
                if idle < 2:
                    fail(f"the pointer hid after {idle:.1f} s without a move, not a few seconds")
                print(f"left still, it hides after {idle:.1f} s", flush=True)

                # A desktop's mouse stays a mouse: clicked after resting, or
                # moved and pressed at once, its pointer shows again.
                game.mouse("mousedown", "1")
                game.mouse("mouseup", "1")
                wait_for("the pointer after a click of the rested mouse",
                         lambda: pointer_shown(game, pointer, SPOT), timeout=5)
                print("a click after resting shows the pointer again", flush=True)
                game.tap(OTHER_SPOT)
                wait_for("the pointer after a move and a press at once",
                         lambda: pointer_shown(game, pointer, OTHER_SPOT), timeout=5)
                print("a move and its press at once are the mouse's", flush=True)

                # A new player's first Play: the card, with the keyboard's
                # controls after a key; a key takes it away.
                # One key a frame counts: each waits to be seen.
                game.mouse("key", "--window", game.window, "Up")
                game.wait_for_picture("Play highlighted again", intro, timeout=5)
                game.mouse("key", "--window", game.window, "Return")
                card = Picture.from_file([os.path.join(assets, "osd/popup.bmp")])
                shot = game.wait_for_picture("the how-to-play card", card, timeout=10,
                                             box=(10, 12, 310, 60), limit=0.2)
                time.sleep(1.5)
                again = game.screenshot()
                if again.mismatch(shot) > 0.001:
                    fail("the level moved under the how-to-play card")
                shot.save(os.path.join(shots, "pointer-3-card.ppm"))
                game.mouse("key", "--window", game.window, "space")
                wait_for("the card to go", lambda: game.screenshot().mismatch(
                    card, (10, 12, 310, 60)) > 0.3, timeout=5)
                print("a new player's first Play shows the card; a key takes it away", flush=True)
            finally:
                game.kill()
    finally:
        xserver.stop()
    print("e2e pointer: all checks passed")


if __name__ == "__main__":
    main()
