#!/usr/bin/python3
"""The Debian package: built by tools/make-deb.sh (which runs lintian), its
contents checked, installed on this machine with apt-get, started the way its
desktop entry says under Xvfb, and purged again so that the machine is left as
it was. Installing needs root; without it only the package is built and
checked (status 77 tells CTest the rest was skipped).

With --arch arm64 the package is cross-built for the handhelds. It cannot be
installed here; its contents are checked the same way, and the program it
ships is started under qemu-user from the unpacked package, against the arm64
sysroot, until its main loop runs and a SIGTERM ends it as it should.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
import intro_e2e as e2e  # noqa: E402
from intro_e2e import Picture, fail  # noqa: E402

SKIPPED = 77

# Everything but the assets, which must be exactly the build's.
EXPECTED = {
    "usr/games/dusklick",
    "usr/lib/games/dusklick/dusklick",
    "usr/share/applications/dusklick.desktop",
    "usr/share/doc/dusklick/changelog.Debian.gz",
    "usr/share/doc/dusklick/copyright",
    "usr/share/icons/hicolor/32x32/apps/dusklick.png",
    "usr/share/icons/hicolor/64x64/apps/dusklick.png",
    "usr/share/icons/hicolor/128x128/apps/dusklick.png",
    "usr/share/icons/hicolor/256x256/apps/dusklick.png",
    "usr/share/man/man6/dusklick.6.gz",
    "usr/share/metainfo/io.github.dusklick.Dusklick.metainfo.xml",
}
ASSETS = "usr/share/games/dusklick/assets/"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def installed():
    return run(["dpkg-query", "-W", "-f=${Status}", "dusklick"]).stdout.startswith(
        "install ok installed")


def elf_machine(path):
    """The e_machine field of an ELF program (62 is x86-64, 183 AArch64)."""
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF" or header[5] != 1:
        fail(f"{path} is not a little-endian ELF program")
    return struct.unpack_from("<H", header, 18)[0]


def check_contents(deb, assets):
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    out = subprocess.run(["tar", "-t"], stdin=tar.stdout, capture_output=True, text=True,
                         check=True).stdout.split("\n")
    tar.wait()
    paths = {p[2:] if p.startswith("./") else p for p in out if p and not p.endswith("/")}
    others = {p for p in paths if not p.startswith(ASSETS)}
    if others != EXPECTED:
        fail(f"package files: missing {sorted(EXPECTED - others)}, extra {sorted(others - EXPECTED)}")
    shipped = sorted(p[len(ASSETS):] for p in paths if p.startswith(ASSETS))
    built = sorted(os.path.relpath(os.path.join(d, f), assets)
                   for d, _, names in os.walk(assets) for f in names)
    if shipped != built:
        fail(f"package assets differ from the build's: missing {sorted(set(built) - set(shipped))}"
             f", extra {sorted(set(shipped) - set(built))}")
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    if "libsdl1.2debian" not in depends or "libsdl-mixer1.2" not in depends:
        fail(f"the dependencies were not worked out from the binary: {depends!r}")
    print(f"package contents: {len(others)} files and {len(shipped)} assets as expected; "
          f"depends on {depends.strip()}", flush=True)


def play_installed(assets, shots):
    """Starts the game as the desktop entry does, sees the intro, closes it."""
    with open("/usr/share/applications/dusklick.desktop") as f:
        exec_line = next(line for line in f if line.startswith("Exec="))[5:].split()
    if exec_line != ["dusklick", "--scale", "auto"]:
        fail(f"the desktop entry runs {exec_line}")
    xserver = e2e.Xserver("1280x1024")
    log_path = os.path.join(shots, "deb-output.txt")
    e2e.GAME_LOG[0] = log_path
    game = None
    try:
        with open(log_path, "wb") as log, \
                tempfile.TemporaryDirectory(prefix="dusklick-deb-") as work:
            env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/games"}
            game = e2e.Game(exec_line, work, xserver, log, env)
            game.find_window()
            # --scale auto on 1280 x 1024 leaves room for a 960 x 720 window.
            geometry = game.xdotool("getwindowgeometry", game.window).stdout
            if "Geometry: 960x720" not in geometry:
                fail(f"--scale auto on 1280 x 1024 opened {geometry!r}")
            intro = e2e.intro_with(assets, "introbutton_play.bmp", 25, 110)

            def shows_intro():
                shot = game.screenshot()
                return shot is not None and shot.sample_down(3).mismatch(intro) <= 0.005
            e2e.wait_for("the installed game's intro at 3x", shows_intro, timeout=20)
            game.request_close()
            credits = Picture.from_file([os.path.join(assets, "bg/credits.bmp")])

            def shows_credits():
                shot = game.screenshot()
                return shot is not None and shot.sample_down(3).mismatch(
                    credits, e2e.CREDITS_ABOVE_BUTTON) <= 0.005
            e2e.wait_for("the credits", shows_credits, timeout=5)
            game.touch_move(480, 360)
            game.mouse("mousedown", "1")
            game.mouse("mouseup", "1")
            status = game.wait_exit(timeout=10)
            if status != 0:
                fail(f"the installed game ended with status {status}")
            # Not a terminal: the commentary went to the log, not to us.
            logged = os.path.join(game.home, "state", "dusklick", "dusklick.log")
            if not os.path.getsize(logged):
                fail("the installed launcher wrote no log")
            print("installed: `dusklick --scale auto` showed the intro in a 960 x 720 window, "
                  "the close request the credits, a tap ended it with status 0; its output "
                  "went to " + logged, flush=True)
    finally:
        if game:
            game.kill()
        xserver.stop()


def run_unpacked_arm64(deb, build):
    """Starts the arm64 package's program under qemu-user, from the unpacked
    package's data folder as the launcher would, and ends it with SIGTERM."""
    sysroot = os.path.join(build, "arm64-sysroot")
    with tempfile.TemporaryDirectory(prefix="dusklick-arm64-") as work:
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, "usr/lib/games/dusklick/dusklick")
        if elf_machine(program) != 183:
            fail(f"the arm64 package's program is not an AArch64 one ({elf_machine(program)})")
        home = os.path.join(work, "home")
        env = dict(os.environ, QEMU_LD_PREFIX=sysroot,
                   LD_LIBRARY_PATH="/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu",
                   SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        game = subprocess.Popen(["qemu-aarch64", program],
                                cwd=os.path.join(root, "usr/share/games/dusklick"), env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Its standard output is a pipe, so it comes in one piece at the end:
        # give it time to open its window and run the intro, then send the
        # stop a desktop session sends. The handler that turns SIGTERM into
        # status 143 exists only once the game is up.
        try:
            time.sleep(6)
            if game.poll() is not None:
                fail(f"the arm64 program ended by itself with {game.returncode}: "
                     f"{game.stderr.read()[-1000:]!r}")
            game.send_signal(signal.SIGTERM)
            out, err = game.communicate(timeout=30)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        if game.returncode != 128 + signal.SIGTERM or b"GAME ENGINE: INIT - Done" not in out:
            fail(f"the arm64 program ended with {game.returncode} on SIGTERM, not 143: "
                 f"{out[-500:]!r} {err[-1000:]!r}")
    print("arm64: the packaged program started its game under qemu-user and ended on "
          "SIGTERM with status 143", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--arch", help="cross-build for this architecture (arm64)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    assets = os.path.abspath(args.assets)
    shots = os.path.join(build, "e2e-shots")
    os.makedirs(shots, exist_ok=True)
    native = run(["dpkg", "--print-architecture"]).stdout.strip()
    arch = args.arch or native
    if arch == native:
        e2e.check_imagemagick()

    started = time.monotonic()
    made = subprocess.run([os.path.join(args.source, "tools/make-deb.sh"), build]
                          + ([arch] if arch != native else []),
                          capture_output=True, text=True)
    print(made.stdout[-1500:], made.stderr[-3000:], flush=True)
    if made.returncode != 0:
        fail("tools/make-deb.sh failed")
    debs = [f for f in os.listdir(build) if f.startswith("dusklick_") and f.endswith(".deb")]
    debs = [f for f in debs if f.endswith(f"_{arch}.deb")]
    if len(debs) != 1:
        fail(f"expected one {arch} package in {build}, found {debs}")
    deb = os.path.join(build, debs[0])
    print(f"built {debs[0]} ({os.path.getsize(deb) // 1024} KiB) in "
          f"{time.monotonic() - started:.0f} s, lintian clean", flush=True)
    check_contents(deb, assets)
    field = run(["dpkg-deb", "-f", deb, "Architecture"]).stdout.strip()
    if field != arch:
        fail(f"the {arch} package says Architecture: {field}")
    if arch != native:
        run_unpacked_arm64(deb, build)
        print("deb e2e: all checks passed")
        return

    if os.geteuid() != 0 or shutil.which("apt-get") is None:
        print("not root: the package is not installed here", flush=True)
        sys.exit(SKIPPED)
    if installed():
        print("a dusklick package is already installed: left alone, not tested", flush=True)
        sys.exit(SKIPPED)
    try:
        result = run(["apt-get", "install", "-y", "--no-install-recommends", deb],
                     env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        if result.returncode != 0 or not installed():
            fail(f"apt-get install failed:\n{result.stdout[-2000:]}{result.stderr[-2000:]}")
        print("installed with apt-get", flush=True)
        play_installed(assets, shots)
    finally:
        if installed() or os.path.exists("/usr/games/dusklick"):
            result = run(["apt-get", "purge", "-y", "dusklick"],
                         env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
            if result.returncode != 0:
                print(result.stdout + result.stderr, flush=True)
    if installed() or os.path.exists("/usr/games/dusklick") or \
            os.path.exists("/usr/share/games/dusklick"):
        fail("the package was not removed again")
    print("purged: the machine is as it was", flush=True)
    print("deb e2e: all checks passed")


if __name__ == "__main__":
    main()
