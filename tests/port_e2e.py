#!/usr/bin/python3
"""The handheld port: built by tools/make-port.sh, its folder, port.json and
zip checked, then unpacked as the port manager installs it and started with
its own launcher under qemu-aarch64, on a root that holds only what a handheld
system can be counted on to have (tools/port-root.sh: glibc, the C++ runtime
and SDL2 with SDL2's dependencies).

The guest's loader reports every library it looks for (LD_DEBUG): each one the
program loads must come from the port's libs.aarch64 or from that root. The
game must reach its intro, a SIGTERM to the launcher must end it with status
143, and nothing may be written outside the port. A second run goes through a
stand-in for the port manager's control script.
"""
import argparse
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_e2e import elf_machine  # noqa: E402
from deb_e2e import fail  # noqa: E402
from port_closure import SYSTEM_LIBRARIES  # noqa: E402
from port_closure import check_closure  # noqa: E402
from port_launcher_e2e import write_standin_gptokeyb  # noqa: E402
from port_release_check import check as release_check  # noqa: E402

AARCH64 = 183
ZIP_BUDGET = 3 * 1000 * 1000
MULTIARCH = "/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu"
PAD_MAPPING = ("03000000de2800000112000001000000,Stand-in pad,a:b1,b:b0,back:b6,"
               "start:b7,leftshoulder:b4,rightshoulder:b5,leftx:a0,lefty:a1,platform:Linux,")
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def make_port(source, build):
    started = time.monotonic()
    made = subprocess.run([os.path.join(source, "tools/make-port.sh"), build],
                          capture_output=True, text=True)
    # The folder's sizes, each library and why it is there, the zip's size.
    report = made.stdout[made.stdout.find("make-port: /"):]
    print(report, made.stderr[-3000:], flush=True)
    if made.returncode != 0:
        fail("tools/make-port.sh failed")
    print(f"make-port took {time.monotonic() - started:.0f} s", flush=True)


def check_folder(port):
    """The port folder as the port manager's repository lays it out."""
    for name in ("port.json", "README.md", "screenshot.png", "gameinfo.xml", "Dusklick.sh",
                 "dusklick/dusklick", "dusklick/LICENSE", "dusklick/LICENSE-ASSETS",
                 "dusklick/assets/font/LICENSE.txt", "dusklick/assets/bg/intro.bmp",
                 "dusklick/libs.aarch64"):
        if not os.path.exists(os.path.join(port, name)):
            fail(f"the port has no {name}")
    for name in ("Dusklick.sh", "dusklick/dusklick"):
        if not os.access(os.path.join(port, name), os.X_OK):
            fail(f"{name} is not executable")
    if elf_machine(os.path.join(port, "dusklick/dusklick")) != AARCH64:
        fail("the port's game is not an AArch64 program")
    with open(os.path.join(port, "screenshot.png"), "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (640, 480):
        fail(f"screenshot.png is not a 640 x 480 PNG: {head!r}")

    # The release checks see to the kinds and the layout; these are the
    # port's own values: data/port/port.json with the glibc the build found.
    with open(os.path.join(port, "port.json")) as f:
        meta = json.load(f)
    with open(os.path.join(SOURCE, "data/port/port.json")) as f:
        wanted = json.load(f)
    min_glibc = meta.get("attr", {}).get("min_glibc", "")
    wanted["attr"]["min_glibc"] = min_glibc
    if meta != wanted or meta["version"] != 4 or not re.fullmatch(r"2\.\d+", min_glibc):
        fail(f"port.json is not data/port/port.json with a min_glibc: {meta}")
    # EmulationStation's entry says what port.json says, and the release's
    # date is the one the desktop metadata gives.
    tree = ET.parse(os.path.join(port, "gameinfo.xml")).getroot()
    with open(os.path.join(SOURCE, "data/io.github.dusklick.Dusklick.metainfo.xml")) as f:
        released = re.search(r'<release version="[^"]*" date="(\d+)-(\d+)-(\d+)"', f.read())
    if tree.findtext("game/desc") != meta["attr"]["desc"] \
            or tree.findtext("game/name") != meta["attr"]["title"] \
            or tree.findtext("game/releasedate") != "".join(released.groups()) + "T000000":
        fail("gameinfo.xml: name, desc or releasedate differ from port.json and the metainfo")
    for name, origin in (("dusklick/LICENSE", "LICENSE"),
                         ("dusklick/LICENSE-ASSETS", "LICENSE-ASSETS"),
                         ("dusklick/assets/font/LICENSE.txt", "assets-src/font/LICENSE.txt")):
        with open(os.path.join(port, name), "rb") as f, \
                open(os.path.join(SOURCE, origin), "rb") as g:
            if f.read() != g.read():
                fail(f"the port's {name} is not the game's {origin}")

    with open(os.path.join(port, "README.md")) as f:
        # Words may be wrapped across lines.
        readme = " ".join(f.read().split())
    for words in ("| A, B | 0, 1 | select |", "| Start, Select (Back) | 6, 4 |",
                  "| D-pad up/down/left/right | 11, 12, 13, 14 | move |",
                  "--show-controls", "SDL12COMPAT_USE_GAME_CONTROLLERS=0", "settings.txt",
                  "saves/dusklick", "DUSKLICK_WRAPPER", "MIT", "CC BY 4.0", "Apache License 2.0",
                  "Roboto Condensed"):
        if words not in readme:
            fail(f"README.md does not say {words!r}")

    libs = os.path.join(port, "dusklick/libs.aarch64")
    names = sorted(os.listdir(libs))
    for name in names:
        path = os.path.join(libs, name)
        if os.path.islink(path) or elf_machine(path) != AARCH64:
            fail(f"libs.aarch64/{name} is not a plain AArch64 library")
    # The SDL 1.2 layer is the one shared library the port brings: the
    # picture, font and sound libraries are linked into the game.
    if names != ["libSDL-1.2.so.0"]:
        fail(f"libs.aarch64 holds {names}, not just libSDL-1.2.so.0")
    with open(os.path.join(libs, "libSDL-1.2.so.0"), "rb") as f:
        if b"SDL12COMPAT" not in f.read():
            fail("libs.aarch64/libSDL-1.2.so.0 is not sdl12-compat")
    print(f"port folder, port.json and README as expected; {len(names)} bundled libraries",
          flush=True)


def install_zip(zip_path, ports):
    """Unpacks the zip as the port manager does (Python's zipfile), keeping
    the modes it records."""
    # A handheld's card and its players' downloads are small: ports of this
    # kind weigh one to two megabytes.
    if os.path.getsize(zip_path) > ZIP_BUDGET:
        fail(f"dusklick.zip is {os.path.getsize(zip_path)} bytes, over {ZIP_BUDGET}")
    with zipfile.ZipFile(zip_path) as z:
        tops = {n.split("/")[0] for n in z.namelist()}
        if tops != {"Dusklick.sh", "dusklick"}:
            fail(f"the zip holds {sorted(tops)}, not Dusklick.sh and dusklick/")
        for info in z.infolist():
            path = z.extract(info, ports)
            mode = (info.external_attr >> 16) & 0o777
            if mode and not info.is_dir():
                os.chmod(path, mode)
    # What the manager registers the port by: the info file in its folder.
    info = os.path.join(ports, "dusklick/port.json")
    if not os.path.isfile(info):
        fail("the unpacked zip has no dusklick/port.json: the port would have no title")
    with open(info) as f:
        title = json.load(f)["attr"]["title"]
    print(f"dusklick.zip: {os.path.getsize(zip_path) // 1024} KiB, unpacked into {ports}, "
          f"registered as {title!r}", flush=True)


def snapshot(folders):
    found = set()
    for top in folders:
        for folder, dirs, files in os.walk(top):
            found.add(folder)
            found.update(os.path.join(folder, f) for f in files)
    return found


def children(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in brackets and may hold spaces.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def qemu_child(launcher, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for kid in children(launcher.pid):
            try:
                if os.path.basename(os.readlink(f"/proc/{kid}/exe")).startswith("qemu-aarch64"):
                    return kid
            except OSError:
                pass
        if launcher.poll() is not None:
            break
        time.sleep(0.2)
    return None


def wait_for_intro(launcher, qemu, timeout):
    """The intro plays its music: the game holds the music file open."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            for fd in os.listdir(f"/proc/{qemu}/fd"):
                target = os.readlink(f"/proc/{qemu}/fd/{fd}")
                if "/assets/sfx/music_" in target:
                    return True
        except OSError:
            pass
        if launcher.poll() is not None:
            return False
        time.sleep(0.5)
    return False


def machine_of(path):
    """The ELF machine of a file, None for anything else."""
    try:
        with open(path, "rb") as f:
            header = f.read(20)
    except OSError:
        return None
    if len(header) < 20 or header[:4] != b"\x7fELF" or header[5] != 1:
        return None
    return struct.unpack_from("<H", header, 18)[0]


def host_path(root, guest):
    """Where qemu-aarch64 -L root finds a guest's path: under the root first."""
    for candidate in (root + guest, guest):
        if os.path.exists(candidate):
            return os.path.realpath(candidate)
    return None


def parse_trace(text):
    """The libraries of an LD_DEBUG=libs:files trace: for each search, its
    name, who asked (needed by / dynamically loaded by), how, and the guest
    path it was found at (None when it was found nowhere)."""
    asked = {}
    searches = []
    current = None
    loaded = []
    for raw in text.splitlines():
        line = raw.split(":\t", 1)[1].strip() if ":\t" in raw else raw.strip()
        # A symbol bound across libraries already loaded is reported as a
        # "relocation dependency"; it loads nothing.
        m = re.match(r"file=(\S+) \[\d+\];\s+(needed by|dynamically loaded by) (\S+)", line)
        if m and "(relocation dependency)" not in line:
            asked[m.group(1)] = (m.group(2), m.group(3))
            if m.group(1).startswith("/"):
                current = {"name": m.group(1), "how": m.group(2), "by": m.group(3),
                           "tried": [m.group(1)], "found": None}
                searches.append(current)
            continue
        m = re.match(r"find library=(\S+) \[\d+\]; searching", line)
        if m:
            how, by = asked.get(m.group(1), ("?", "?"))
            current = {"name": m.group(1), "how": how, "by": by, "tried": [], "found": None}
            searches.append(current)
            continue
        m = re.match(r"trying file=(\S+)", line)
        if m and current is not None:
            current["tried"].append(m.group(1))
            continue
        m = re.match(r"file=(\S+) \[\d+\];\s+generating link map", line)
        if m and current is not None and current["name"] == m.group(1):
            current["found"] = current["tried"][-1] if current["tried"] else m.group(1)
            current = None
            continue
        m = re.match(r"calling init: (\S+)", line)
        if m:
            loaded.append(m.group(1))
    return searches, loaded


def check_libraries(trace_dir, root, gamedir, maps):
    libs = os.path.realpath(os.path.join(gamedir, "libs.aarch64"))
    game = os.path.realpath(os.path.join(gamedir, "dusklick"))
    root = os.path.realpath(root)

    def inside(path):
        return path is not None and (path.startswith(libs + "/") or path.startswith(root + "/")
                                     or path == game)

    traces = [os.path.join(trace_dir, f) for f in os.listdir(trace_dir)]
    if not traces:
        fail("the guest's loader wrote no trace")
    text = "".join(open(t, errors="replace").read() for t in traces)
    searches, loaded = parse_trace(text)
    if not searches or not loaded:
        fail(f"the loader's trace names no library: {text[:1000]!r}")
    from_port, from_root, optional = set(), set(), set()
    # Who asked for each library: a library outside the few every handheld
    # has may only come from the root when SDL2, or a library loaded on its
    # behalf, asked for it; that is the system's SDL2 and its business.
    asker = {os.path.basename(s["name"]): os.path.basename(s["by"]) for s in searches}

    def for_sdl2(name, depth=0):
        by = asker.get(name)
        if by is None or depth > 20:
            return False
        if by.startswith("libSDL2-2.0.so"):
            return True
        return by not in SYSTEM_LIBRARIES and by in asker and for_sdl2(by, depth + 1)

    for search in searches:
        by = host_path(root, search["by"]) if search["by"].startswith("/") else game
        if search["found"] is None:
            # SDL2 probes for what it can use (libudev, say) and does without;
            # that is the system's business. Anything the game or a bundled
            # library asks for must be there.
            if search["how"] == "dynamically loaded by" and by and by.startswith(root + "/"):
                optional.add(f"{search['name']} (tried by {os.path.basename(by)})")
                continue
            fail(f"{search['name']}, {search['how']} {search['by']}, was found nowhere: "
                 f"tried {search['tried']}")
        found = host_path(root, search["found"])
        if not inside(found):
            fail(f"{search['name']} ({search['how']} {search['by']}) was loaded from {found}, "
                 f"neither the port's libraries nor the root")
        name = os.path.basename(search["name"])
        if not found.startswith(libs + "/") and found != game and \
                name not in SYSTEM_LIBRARIES and not for_sdl2(name):
            fail(f"{search['name']} ({search['how']} {search['by']}) came from the system, "
                 f"which handhelds are not counted on to have, and not on SDL2's behalf")
        (from_port if found.startswith(libs + "/") else from_root).add(os.path.basename(found))
    for path in loaded:
        if not inside(host_path(root, path)):
            fail(f"the loader ran {path}, which lies outside the port and the root")
    # What qemu has mapped for the guest: every AArch64 file.
    for path in maps:
        if machine_of(path) == AARCH64 and not inside(os.path.realpath(path)):
            fail(f"the game has {path} mapped, outside the port and the root")
    bundled = set(os.listdir(libs))
    unused = bundled - from_port
    print(f"libraries: {len(from_port)} loaded from the port's libs.aarch64, "
          f"{len(from_root)} from the root, none from elsewhere", flush=True)
    if unused:
        print(f"  bundled but not loaded in this run: {sorted(unused)}", flush=True)
    if optional:
        print(f"  optional libraries the system's SDL2 looked for and did without: "
              f"{sorted(optional)}", flush=True)


def run_port(launcher_path, gamedir, root, work, extra_env, label):
    """Starts the launcher, waits for the intro, ends it with SIGTERM."""
    home = os.path.join(work, "home")
    xdg = {name: os.path.join(home, folder) for name, folder in (
        ("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
        ("XDG_STATE_HOME", ".local/state"), ("XDG_CACHE_HOME", ".cache"))}
    xdg["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
    for folder in list(xdg.values()) + [home]:
        os.makedirs(folder, exist_ok=True)
    os.chmod(xdg["XDG_RUNTIME_DIR"], 0o700)
    trace_dir = os.path.join(work, "ld-trace")
    os.makedirs(trace_dir)
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home, **xdg,
           "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
           # The guest's loader looks in the root's multiarch folders (qemu
           # maps them under the root); the host's programs find nothing
           # there for them.
           "LD_LIBRARY_PATH": MULTIARCH,
           # LD_DEBUG for the guest only: the launcher's own tools are the
           # host's. Its options are split at commas by qemu, at colons by
           # the loader.
           "DUSKLICK_WRAPPER": f"qemu-aarch64 -L {root} -E LD_DEBUG=libs:files "
                               f"-E LD_DEBUG_OUTPUT={trace_dir}/ld"}
    env.update(extra_env)
    outside = [home] + [v for v in xdg.values() if not v.startswith(home + "/")]
    before = snapshot(outside)
    started = time.monotonic()
    launcher = subprocess.Popen(["bash", launcher_path], cwd=work, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        qemu = qemu_child(launcher, 30)
        if qemu is None:
            out, err = launcher.communicate(timeout=30)
            fail(f"{label}: the launcher started no qemu-aarch64 (status {launcher.returncode}): "
                 f"{out[-500:]!r} {err[-2000:]!r}")
        if not wait_for_intro(launcher, qemu, 120):
            launcher.send_signal(signal.SIGTERM)
            out, err = launcher.communicate(timeout=30)
            fail(f"{label}: the game never started its intro music (status "
                 f"{launcher.returncode}): {out[-500:]!r} {err[-2000:]!r}")
        intro = time.monotonic() - started
        with open(f"/proc/{qemu}/environ", "rb") as f:
            environ = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        maps = set()
        with open(f"/proc/{qemu}/maps") as f:
            for line in f:
                fields = line.split(None, 5)
                if len(fields) == 6 and fields[5].startswith("/"):
                    maps.add(fields[5].strip())
        time.sleep(1)
        launcher.send_signal(signal.SIGTERM)
        out, err = launcher.communicate(timeout=60)
    finally:
        if launcher.poll() is None:
            launcher.kill()
            launcher.wait()
    if launcher.returncode != 128 + signal.SIGTERM:
        fail(f"{label}: the launcher ended with {launcher.returncode} on SIGTERM, not 143: "
             f"{out[-500:]!r} {err[-2000:]!r}")
    if b"GAME ENGINE: INIT - Done" not in out:
        fail(f"{label}: the game's output does not reach the launcher's: {out[-500:]!r}")
    print(f"{label}: the intro came after {intro:.0f} s under qemu-aarch64; a SIGTERM to the "
          f"launcher ended it with 143, the game's output on the launcher's", flush=True)

    saves = os.path.join(gamedir, "saves")
    wanted = {b"XDG_DATA_HOME": saves.encode(), b"XDG_CONFIG_HOME": saves.encode(),
              b"SDL12COMPAT_USE_GAME_CONTROLLERS": b"1"}
    for key, value in wanted.items():
        if environ.get(key) != value:
            fail(f"{label}: the game ran with {key.decode()}={environ.get(key)!r}, not {value!r}")
    if not environ.get(b"LD_LIBRARY_PATH", b"").startswith(
            os.path.join(gamedir, "libs.aarch64").encode() + b":"):
        fail(f"{label}: LD_LIBRARY_PATH is {environ.get(b'LD_LIBRARY_PATH')!r}")
    if not os.path.isdir(saves):
        fail(f"{label}: the launcher made no saves folder in the port")
    after = snapshot(outside)
    if after != before:
        fail(f"{label}: written outside the port: {sorted(after - before)}")
    print(f"{label}: saves and settings in {saves}, nothing written to HOME or the XDG "
          f"folders", flush=True)
    check_libraries(trace_dir, root, gamedir, maps)
    return environ


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    build = os.path.abspath(args.build)
    for program in ("qemu-aarch64", "aarch64-linux-gnu-g++"):
        if shutil.which(program) is None:
            fail(f"{program} is missing (tools/setup.sh installs it)")
    for folder in ("/opt/system/Tools/PortMaster", "/opt/tools/PortMaster",
                   "/roms/ports/PortMaster"):
        if os.path.exists(folder):
            fail(f"this machine has {folder}: the launcher would take it for the port manager's")

    started = time.monotonic()
    make_port(source, build)
    port = os.path.join(build, "ports/dusklick")
    root = os.path.join(build, "port-root")
    check_folder(port)
    problems = release_check(port, os.path.join(build, "ports/dusklick.zip"))
    if problems:
        fail("the port manager's release checks: " + "; ".join(problems))
    print("the port folder and its zip pass the port manager's release checks", flush=True)
    check_closure(build)
    subprocess.run([os.path.join(source, "tools/port-root.sh"), build], check=True)

    with tempfile.TemporaryDirectory(prefix="dusklick-port-") as work:
        # Without the port manager: copied by hand beside the script.
        plain = os.path.join(work, "plain")
        ports = os.path.join(plain, "ports")
        install_zip(os.path.join(build, "ports/dusklick.zip"), ports)
        run_port(os.path.join(ports, "Dusklick.sh"), os.path.join(ports, "dusklick"), root, plain,
                 {}, "without PortMaster")

        # With a stand-in for the port manager's control script, found in
        # $XDG_DATA_HOME/PortMaster; the ports live in /$directory/ports.
        managed = os.path.join(work, "managed")
        roms = os.path.join(managed, "roms")
        ports = os.path.join(roms, "ports")
        install_zip(os.path.join(build, "ports/dusklick.zip"), ports)
        control = os.path.join(managed, "home", ".local/share/PortMaster")
        os.makedirs(control)
        marks = os.path.join(managed, "marks")
        os.makedirs(marks)
        with open(os.path.join(control, "control.txt"), "w") as f:
            f.write(f"""# A stand-in for the port manager's control script.
directory="{roms.lstrip('/')}"
CFW_NAME=standin
ESUDO="{control}/esudo"
GPTOKEYB="$ESUDO {control}/gptokeyb -sudokill"
get_controls() {{
    sdl_controllerconfig="{PAD_MAPPING}"
}}
pm_platform_helper() {{
    echo "$1" >"{marks}/pm_platform_helper"
}}
pm_finish() {{
    echo finished >"{marks}/pm_finish"
}}
""")
        with open(os.path.join(control, "mod_standin.txt"), "w") as f:
            f.write(f'echo sourced >"{marks}/mod_standin"\n')
        with open(os.path.join(control, "esudo"), "w") as f:
            f.write(f'#!/bin/bash\necho "$1" >>"{marks}/esudo"\nexec "$@"\n')
        os.chmod(os.path.join(control, "esudo"), 0o755)
        write_standin_gptokeyb(os.path.join(control, "gptokeyb"), os.path.join(marks, "gptokeyb"))
        gamedir = os.path.join(ports, "dusklick")
        # A copy of the launcher away from the game: only the control
        # script's $directory can lead it there. The control folder lies in
        # HOME, which run_port sees unchanged.
        elsewhere = os.path.join(managed, "elsewhere")
        os.makedirs(elsewhere)
        shutil.copy(os.path.join(ports, "Dusklick.sh"), elsewhere)
        environ = run_port(os.path.join(elsewhere, "Dusklick.sh"), gamedir, root, managed, {},
                           "with PortMaster")
        if environ.get(b"SDL_GAMECONTROLLERCONFIG") != PAD_MAPPING.encode():
            fail("with PortMaster: SDL_GAMECONTROLLERCONFIG did not reach the game: "
                 f"{environ.get(b'SDL_GAMECONTROLLERCONFIG')!r}")
        for mark, content in (("mod_standin", "sourced"), ("pm_finish", "finished"),
                              ("pm_platform_helper", os.path.join(gamedir, "dusklick"))):
            path = os.path.join(marks, mark)
            if not os.path.exists(path) or open(path).read().strip() != content:
                fail(f"with PortMaster: {mark} did not run as it should")
        # gptokeyb, for the exit hotkey, watches the game by its name, and
        # is ended through $ESUDO once the game has gone.
        with open(os.path.join(marks, "gptokeyb")) as f:
            keys = f.read().splitlines()
        with open(os.path.join(marks, "esudo")) as f:
            through = f.read().splitlines()
        if keys != ["gptokeyb started -sudokill dusklick", "gptokeyb ended, the game gone"] \
                or through != [os.path.join(control, "gptokeyb"), "kill"]:
            fail(f"with PortMaster: gptokeyb did not watch the game and end after it: {keys}, "
                 f"$ESUDO ran {through}")
        print("with PortMaster: control.txt and mod_standin.txt sourced, the pad's mapping "
              "reached the game as SDL_GAMECONTROLLERCONFIG, pm_platform_helper and pm_finish "
              "ran, gptokeyb watched the game and ended after it", flush=True)
    print(f"port e2e: all checks passed in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
