#!/usr/bin/python3
"""End to end: the real dusklick binary keeps the player's place and volume
between runs, in XDG folders of the test's own, and survives a garbage
progress file.
"""
import os
import shutil
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail  # noqa: E402

PLAY = (60, 120)
# The shop's back wall, between the counter and the floor front, where no
# actor stands.
WORLD_BOX = (100, 100, 240, 135)


def world_picture(assets, world):
    """The screen of a level of that world, as far as the shop picture goes."""
    return Picture.from_file([
        os.path.join(assets, "bg/world1_0.bmp"),
        "(", os.path.join(assets, f"osd/world{world}.bmp"), "-transparent", "#FF00FF", ")",
        "-geometry", "+36+14", "-composite"])


def start_level_and_see_world(game, assets, timeout=15):
    """Taps Play until a level shows; returns the world (0..3) it belongs to."""
    worlds = [world_picture(assets, w) for w in range(4)]
    end = time.monotonic() + timeout
    last = (None, None)
    while time.monotonic() < end:
        game.tap(PLAY)
        time.sleep(0.4)
        shot = game.screenshot()
        if shot is None:
            continue
        scores = [shot.mismatch(w, WORLD_BOX) for w in worlds]
        best = min(range(4), key=lambda w: scores[w])
        if scores[best] < 0.5 and all(scores[best] * 2 < scores[w] for w in range(4) if w != best):
            return best
        last = (shot, scores)
    last[0].save(os.path.join(tempfile.gettempdir(), "dusklick-e2e-last.ppm"))
    fail(f"no level appeared after tapping Play (shop picture mismatches {last[1]})")


def end_through_credits(game):
    game.request_close()
    time.sleep(0.3)
    game.tap((160, 120))
    status = game.wait_exit(timeout=10)
    if status != 0:
        fail(f"the game ended with status {status}, not 0")


def audio_level(raw_path):
    """The loudest sample of the game's first seconds of sound (16-bit mono)."""
    with open(raw_path, "rb") as f:
        data = f.read()
    count = len(data) // 2
    if count == 0:
        return None
    samples = struct.unpack(f"<{count}h", data[:count * 2])
    return max(abs(s) for s in samples)


def run_volume(binary, workdir, xserver, home, shots, volume):
    """Starts the game with a stored volume, lets the intro music play into a
    file through SDL's disk driver, and returns how loud it was."""
    config = os.path.join(home, "config", "dusklick")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "settings.txt"), "w") as f:
        f.write(f"dusklick-settings 1\nvolume {volume}\n")
    raw = os.path.join(home, "audio.raw")
    log_path = os.path.join(shots, f"progress-volume-{volume}.txt")
    with open(log_path, "wb") as log:
        e2e.GAME_LOG[0] = log_path
        game = e2e.Game(binary, workdir, xserver, log,
                        dict(e2e.private_home(home), SDL_AUDIODRIVER="disk",
                             SDL_DISKAUDIOFILE=raw, SDL_DISKAUDIODELAY="0"))
        try:
            game.find_window()
            intro = e2e.intro_with(os.path.join(workdir, "assets"), "introbutton_play.bmp", 25, 110)
            game.wait_for_picture("the intro", intro, timeout=15)
            time.sleep(1.0)  # the intro music plays
            end_through_credits(game)
        finally:
            game.kill()
    level = audio_level(raw)
    if level is None:
        fail(f"the disk audio driver wrote nothing at volume {volume}")
    return level


def main():
    args, binary, assets, shots = e2e.arguments()
    xserver = e2e.Xserver()
    try:
        with tempfile.TemporaryDirectory(prefix="dusklick-e2e-") as work, \
                tempfile.TemporaryDirectory(prefix="dusklick-e2e-home-") as home:
            shutil.copytree(assets, os.path.join(work, "assets"))
            homes = e2e.private_home(home)
            intro = e2e.intro_with(os.path.join(work, "assets"), "introbutton_play.bmp", 25, 110)
            log_path = os.path.join(shots, "progress-output.txt")

            # Run 1: the start-level file takes the player to level 6 (world 1).
            start_file = os.path.join(work, "assets", "start_level.txt")
            with open(start_file, "w") as f:
                f.write("5\n")
            with open(log_path, "wb") as log:
                e2e.GAME_LOG[0] = log_path
                game = e2e.Game(binary, work, xserver, log, homes)
                try:
                    game.find_window()
                    shot = game.wait_for_picture("the first launch's plain intro", intro,
                                                 timeout=15)
                    world = start_level_and_see_world(game, assets)
                    if world != 1:
                        fail(f"the start-level file 5 started a level of world {world}")
                    end_through_credits(game)
                finally:
                    game.kill()
            os.remove(start_file)
            progress = os.path.join(homes["XDG_DATA_HOME"], "dusklick", "progress.txt")
            with open(progress) as f:
                saved = f.read()
            if "level 6\n" not in saved or "reached 6\n" not in saved:
                fail(f"the progress file after run 1 reads {saved!r}")
            print("run 1: level 6 started and kept in " + progress, flush=True)

            # Run 2: the intro carries the level sign, and Play continues at level 6.
            with open(log_path, "wb") as log:
                game = e2e.Game(binary, work, xserver, log, homes)
                try:
                    game.find_window()
                    time.sleep(3.5)  # past the splash
                    shot = game.screenshot()
                    if shot is None or shot.mismatch(intro, (14, 179, 112, 205)) < 0.3:
                        fail("the intro of a player past level 1 shows no level sign")
                    if shot.mismatch(intro, (0, 0, 320, 175)) > 0.005:
                        fail("the level sign changed the intro above it")
                    shot.save(os.path.join(shots, "progress-intro-sign.ppm"))
                    world = start_level_and_see_world(game, assets)
                    if world != 1:
                        fail(f"the second run's Play started a level of world {world}, not 1")
                    end_through_credits(game)
                finally:
                    game.kill()
            print("run 2: the intro shows the level sign and Play continues at level 6",
                  flush=True)

            # A garbage progress file: one line on stderr, a playable game from level 1.
            with open(progress, "wb") as f:
                f.write(b"\x00\xff garbage \x01")
            with open(log_path, "wb") as log:
                game = e2e.Game(binary, work, xserver, log, homes)
                try:
                    game.find_window()
                    game.wait_for_picture("the plain intro", intro, timeout=15)
                    world = start_level_and_see_world(game, assets)
                    if world != 0:
                        fail(f"after a garbage progress file Play started world {world}")
                    end_through_credits(game)
                finally:
                    game.kill()
            with open(log_path, "rb") as f:
                output = f.read().decode("latin-1")
            if "progress.txt is not a dusklick-progress file" not in output:
                fail("no message about the garbage progress file")
            corrupt = os.path.join(homes["XDG_DATA_HOME"], "dusklick", "progress.corrupt")
            with open(corrupt, "rb") as f:
                if f.read() != b"\x00\xff garbage \x01":
                    fail("the garbage file was not kept aside as it was")
            print("garbage progress: reported, kept aside, and level 1 plays", flush=True)

            # The stored volume is the volume heard.
            quiet = run_volume(binary, work, xserver, home, shots, 0)
            loud = run_volume(binary, work, xserver, home, shots, 128)
            if quiet != 0 or loud < 1000:
                fail(f"stored volumes 0 and 128 gave peaks {quiet} and {loud}")
            print(f"stored volume: 0 is silent, 128 peaks at {loud}", flush=True)
    finally:
        xserver.stop()
    print("e2e progress: all checks passed")


if __name__ == "__main__":
    main()
