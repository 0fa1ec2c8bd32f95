#!/usr/bin/python3
"""End to end for the installed game: `cmake --install` into a temporary
prefix, check the tree and validate its desktop entry and AppStream
metadata, move the prefix elsewhere, then start the installed launcher from
an unrelated working directory in a real X window (Xvfb) until the intro
menu shows, and close the window the way a window manager does.

Every wait polls for something observable with a timeout.
"""
import argparse
import configparser
import filecmp
import glob
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))
import intro_e2e as e2e  # noqa: E402
fail = e2e.fail

ICON_SIZES = (32, 64, 128, 256)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def check_tools():
    for tool in ("desktop-file-validate", "appstreamcli", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (tools/setup.sh installs it)")
    e2e.check_imagemagick()


def install(cmake, build, prefix):
    result = run([cmake, "--install", build, "--prefix", prefix])
    if result.returncode != 0:
        fail(f"cmake --install failed:\n{result.stdout}\n{result.stderr}")
    print(f"installed into {prefix}", flush=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def is_executable(path):
    mode = os.stat(path).st_mode
    return stat.S_ISREG(mode) and mode & stat.S_IXUSR and mode & stat.S_IXOTH


def all_files(root):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(found)


def check_tree(prefix, assets, app_id):
    """Everything lands where a desktop looks for it, and nothing is half copied."""
    launcher = os.path.join(prefix, "bin/dusklick")
    game = os.path.join(prefix, "libexec/dusklick/dusklick")
    for path in (launcher, game):
        if not os.path.isfile(path) or not is_executable(path):
            fail(f"{path} is missing or not executable for everyone")
    with open(launcher, "rb") as f:
        if not f.readline().startswith(b"#!/bin/sh"):
            fail("the launcher is not a /bin/sh script")
    syntax = run(["sh", "-n", launcher])
    if syntax.returncode != 0:
        fail(f"the launcher does not parse: {syntax.stderr}")
    with open(game, "rb") as f:
        if f.read(4) != b"\x7fELF":
            fail(f"{game} is not the game binary")

    installed = os.path.join(prefix, "share/dusklick/assets")
    wanted = all_files(assets)
    got = all_files(installed) if os.path.isdir(installed) else []
    if got != wanted:
        fail(f"installed assets differ from the build's: missing {sorted(set(wanted) - set(got))}, "
             f"extra {sorted(set(got) - set(wanted))}")
    _, mismatch, errors = filecmp.cmpfiles(assets, installed, wanted, shallow=False)
    if mismatch or errors:
        fail(f"installed assets differ in content: {mismatch + errors}")

    for size in ICON_SIZES:
        icon = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/dusklick.png")
        if not os.path.isfile(icon):
            fail(f"{icon} is missing")
        if png_size(icon) != (size, size):
            fail(f"{icon} is {png_size(icon)}, not {size}x{size}")

    desktop = os.path.join(prefix, "share/applications/dusklick.desktop")
    metainfo = os.path.join(prefix, f"share/metainfo/{app_id}.metainfo.xml")
    manual = os.path.join(prefix, "share/man/man6/dusklick.6")
    for path in (desktop, metainfo, manual):
        if not os.path.isfile(path):
            fail(f"{path} is missing")
    with open(manual) as f:
        if not f.readline().startswith(".TH DUSKLICK 6"):
            fail(f"{manual} is not the game's manual page")
    print(f"tree complete: launcher, game, {len(wanted)} asset files, "
          f"{len(ICON_SIZES)} icons, desktop entry, metainfo, manual page", flush=True)
    return launcher, desktop, metainfo


def validate(prefix, desktop, metainfo, app_id):
    result = run(["desktop-file-validate", desktop])
    if result.returncode != 0 or (result.stdout + result.stderr).strip():
        fail(f"desktop-file-validate {desktop}:\n{result.stdout}{result.stderr}")
    result = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
    report = result.stdout + result.stderr
    if result.returncode != 0 or any(line.startswith(("E:", "W:")) for line in report.splitlines()):
        fail(f"appstreamcli validate {metainfo}:\n{report}")
    print("desktop-file-validate and appstreamcli validate passed", flush=True)

    # The desktop entry, the metadata and the icons have to name each other.
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    section = entry["Desktop Entry"]
    categories = section.get("Categories", "").split(";")
    if "Game" not in categories or "ArcadeGame" not in categories:
        fail(f"desktop entry categories are {section.get('Categories')!r}")
    if section.get("Exec", "").split()[0] != "dusklick":
        fail(f"desktop entry runs {section.get('Exec')!r}, not the launcher")
    icon_name = section.get("Icon")
    if not os.path.isfile(os.path.join(prefix, f"share/icons/hicolor/64x64/apps/{icon_name}.png")):
        fail(f"desktop entry icon {icon_name!r} is not installed")

    component = ElementTree.parse(metainfo).getroot()
    if component.findtext("id") != app_id:
        fail(f"metainfo id is {component.findtext('id')!r}, not {app_id!r}")
    launchable = component.findtext("launchable[@type='desktop-id']")
    if launchable != os.path.basename(desktop):
        fail(f"metainfo launches {launchable!r}, not {os.path.basename(desktop)!r}")
    if component.findtext("icon[@type='stock']") != icon_name:
        fail(f"metainfo icon is {component.findtext('icon')!r}, the desktop entry's {icon_name!r}")
    if component.findtext("provides/binary") != "dusklick":
        fail("metainfo does not provide the dusklick binary")
    print(f"desktop entry, metainfo ({app_id}) and icon '{icon_name}' agree", flush=True)


def mp3_format(path):
    """(sample rate, channels) from the first MPEG audio frame header."""
    with open(path, "rb") as f:
        data = f.read(64 * 1024)
    pos = 0
    if data[:3] == b"ID3":
        size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
        pos = 10 + size
    while pos + 4 <= len(data):
        if data[pos] == 0xFF and data[pos + 1] & 0xE0 == 0xE0:
            version = (data[pos + 1] >> 3) & 3
            rate_index = (data[pos + 2] >> 2) & 3
            rates = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
            if version in rates and rate_index < 3:
                channels = 1 if data[pos + 3] >> 6 == 3 else 2
                return rates[version][rate_index], channels
        pos += 1
    fail(f"{path}: no MPEG audio frame found")


def wav_format(path):
    """(sample rate, channels, bits) from the fmt chunk."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(f"{path} is not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
            return rate, channels, bits
        pos += 8 + size + (size & 1)
    fail(f"{path}: no fmt chunk")


def check_audio_needs_no_conversion(prefix):
    """Every file is already in the mixer's 22050 Hz mono 16-bit format, so
    nothing is ever converted while the game plays."""
    sfx = os.path.join(prefix, "share/dusklick/assets/sfx")
    mp3s = sorted(glob.glob(os.path.join(sfx, "*.mp3")))
    wavs = sorted(glob.glob(os.path.join(sfx, "*.wav")))
    if not mp3s or not wavs:
        fail(f"no music or effects installed in {sfx}")
    for path in mp3s:
        if mp3_format(path) != (22050, 1):
            fail(f"{path} is {mp3_format(path)}, not 22050 Hz mono")
    for path in wavs:
        if wav_format(path) != (22050, 1, 16):
            fail(f"{path} is {wav_format(path)}, not 22050 Hz mono 16-bit")
    print(f"{len(mp3s)} MP3 and {len(wavs)} WAV files are all 22050 Hz mono", flush=True)


def check_launcher_refusals(launcher, workdir):
    """Bad arguments end the game before SDL starts (no display is even needed)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DUSKLICK_SCALE")}
    for args in (["--bogus"], ["--scale"], ["--scale", "0"], ["--scale", "two"], ["--scale=9"]):
        result = run([launcher, *args], cwd=workdir, env=env, timeout=10)
        if result.returncode != 2 or "usage: dusklick" not in result.stderr:
            fail(f"dusklick {' '.join(args)} ended with {result.returncode}: {result.stderr!r}")
    # With no home at all there is no log to divert the usage into.
    bare = {k: v for k, v in env.items() if k not in ("HOME", "XDG_STATE_HOME")}
    result = run([launcher, "--help"], cwd=workdir, env=bare, timeout=10)
    if result.returncode != 0 or "--scale auto" not in result.stdout:
        fail(f"dusklick --help ended with {result.returncode}: {result.stdout!r}")
    env["DUSKLICK_SCALE"] = "huge"
    result = run([launcher], cwd=workdir, env=env, timeout=10)
    if result.returncode != 2:
        fail(f"DUSKLICK_SCALE=huge ended with {result.returncode}, not 2")
    print("the launcher refuses bad arguments with status 2", flush=True)


def check_launcher_log(launcher, tmp):
    """A call that starts no game answers on the pipe it came from and starts
    no log (tests/launcher_e2e.py checks the log of game starts)."""
    state = os.path.join(tmp, "state home")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DUSKLICK_SCALE")}
    env["XDG_STATE_HOME"] = state
    result = run([launcher, "--help"], cwd=tmp, env=env, timeout=10)
    if result.returncode != 0 or "usage: dusklick" not in result.stdout:
        fail(f"dusklick --help | cat: status {result.returncode}, stdout {result.stdout!r}")
    if os.path.exists(os.path.join(state, "dusklick")):
        fail("dusklick --help | cat started a log")
    print("the launcher answers --help on a pipe without a log", flush=True)


def check_lonely_launcher(launcher, tmp):
    """A launcher copied away from its tree says so instead of starting a game without data."""
    lonely = os.path.join(tmp, "lonely", "bin")
    os.makedirs(lonely)
    copy = shutil.copy2(launcher, lonely)
    result = run([copy], cwd=tmp, timeout=10)
    if result.returncode != 1 or "no game data" not in result.stderr:
        fail(f"a launcher without its tree ended with {result.returncode}: {result.stderr!r}")
    print("a launcher without its tree stops with status 1", flush=True)


def play_until_intro_and_close(argv, workdir, assets, xserver, log, what, scale=1):
    """scale: how many times larger than 320x240 the window has to be."""
    grow = ["-sample", f"{scale * 100}%"] if scale != 1 else []
    intro_play = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)
    if grow:
        intro_play = e2e.Picture.from_file([
            os.path.join(assets, "bg/intro.bmp"),
            "(", os.path.join(assets, "osd/introbutton_play.bmp"), "-transparent", "#FF00FF", ")",
            "-geometry", "+25+110", "-composite", *grow])
    credits = e2e.Picture.from_file([os.path.join(assets, "bg/credits.bmp"), *grow])
    game = e2e.Game(argv, workdir, xserver, log)
    try:
        game.find_window()
        shot = game.wait_for_picture("the intro with Play highlighted", intro_play, timeout=20)
        if shot.mean_brightness() < 10:
            fail("the intro is black")
        print(f"{what}: the intro shows", flush=True)
        # A close request from the window manager leads to the credits, and a
        # touch there ends the game.
        game.request_close()
        game.wait_for_picture("the credits", credits, timeout=5)
        game.touch_move(160, 120)
        game.mouse("mousedown", "1")
        game.mouse("mouseup", "1")
        status = game.wait_exit(timeout=10)
        if status != 0:
            fail(f"{what}: closing the window ended with status {status}, not 0")
        print(f"{what}: window close showed the credits, a touch ended the game with status 0",
              flush=True)
    finally:
        game.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--app-id", required=True)
    args = parser.parse_args()
    check_tools()
    build = os.path.abspath(args.build)
    assets = os.path.abspath(args.assets)
    logs = os.path.join(build, "install-e2e")
    os.makedirs(logs, exist_ok=True)

    # Spaces in every path: the launcher has to quote what it builds.
    with tempfile.TemporaryDirectory(prefix="dusklick install ") as tmp:
        first = os.path.join(tmp, "first prefix")
        install(args.cmake, build, first)
        check_tree(first, assets, args.app_id)

        # Move the whole tree: the launcher must find its game relative to itself.
        prefix = os.path.join(tmp, "moved prefix")
        os.rename(first, prefix)
        launcher, desktop, metainfo = check_tree(prefix, assets, args.app_id)
        validate(prefix, desktop, metainfo, args.app_id)
        check_audio_needs_no_conversion(prefix)

        elsewhere = os.path.join(tmp, "some other folder")
        os.makedirs(elsewhere)
        check_launcher_refusals(launcher, elsewhere)
        check_launcher_log(launcher, tmp)
        check_lonely_launcher(launcher, tmp)

        # The way a desktop or a shell usually reaches it: a symlink on PATH.
        links = os.path.join(tmp, "on path")
        os.makedirs(links)
        linked = os.path.join(links, "dusklick")
        os.symlink(launcher, linked)

        xserver = e2e.Xserver()
        try:
            e2e.GAME_LOG[0] = os.path.join(logs, "game-output.txt")
            with open(e2e.GAME_LOG[0], "wb") as log:
                play_until_intro_and_close([launcher], elsewhere, assets, xserver, log,
                                           "installed launcher")
                # Asked for a larger window: the game scales its own picture.
                play_until_intro_and_close([linked, "--scale", "2"], elsewhere, assets, xserver,
                                           log, "launcher through a symlink, --scale 2", scale=2)
        finally:
            xserver.stop()
    print("install e2e: all checks passed")


if __name__ == "__main__":
    main()
