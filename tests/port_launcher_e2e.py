#!/usr/bin/python3
"""The handheld port's launcher (data/port/Dusklick.sh) run natively around a
stand-in for the game, in a temporary ports folder, with and without a
stand-in for the port manager's control folder (control.txt with
get_controls, $ESUDO, $GPTOKEYB, pm_message, pm_platform_helper, pm_finish).

Each case checks what the launcher promises: the launcher's standard output
is the game's, byte for byte, and log.txt holds everything it and the game
said; gptokeyb is started (through $ESUDO) with the game's name and ended,
the same way, once the game is gone, before pm_finish; SIGTERM, SIGINT,
SIGHUP and SIGQUIT reach the game, the launcher ends with its status and
leaves nothing of it running; a link to the launcher finds the game folder
beside the real script; a missing or broken game folder is said through the
message helper and on standard error.

HOME and every XDG folder are temporary; every wait polls with a timeout.
"""
import argparse
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GAME_OUT = b"GAME ENGINE: INIT - Done\nstand-in bytes \xff\xfe as they are\nno newline at the end"
GAME_ERR = "stand-in game: a word on standard error"
PAD = "03000000de2800000112000001000000,Stand-in pad,a:b1,b:b0,platform:Linux,"
STARTED = []

# Behaves like the game as the launcher sees it: SIGTERM, SIGINT and SIGHUP
# end it with 128 + the signal's number, SIGQUIT is left to its default.
STANDIN_GAME = r'''#!/usr/bin/python3
import json, os, signal, sys, time
events = os.environ["STANDIN_EVENTS"]
def note(line):
    with open(events, "a") as f:
        f.write(line + "\n")
ignored = [name for name in ("SIGINT", "SIGQUIT")
           if signal.getsignal(getattr(signal, name)) == signal.SIG_IGN]
with open(os.path.join(os.path.dirname(events), "game.json"), "w") as f:
    json.dump({"argv": sys.argv[1:], "cwd": os.getcwd(), "pid": os.getpid(),
               "env": dict(os.environ), "ignored": ignored}, f)
sys.stdout.buffer.write(%r)
sys.stdout.flush()
print(%r, file=sys.stderr, flush=True)
if os.environ.get("STANDIN_AFTER_GPTOKEYB"):
    # A real gptokeyb takes its time too; this one must be listening first.
    end = time.monotonic() + 20
    while "gptokeyb started" not in open(events).read():
        if time.monotonic() > end:
            sys.exit(99)
        time.sleep(0.02)
def stop(signum, frame):
    note("game got " + signal.Signals(signum).name)
    sys.exit(128 + signum)
for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(sig, stop)
note("game ready")
status = os.environ.get("STANDIN_EXIT", "wait")
if status != "wait":
    note("game ends " + status)
    sys.exit(int(status))
while True:
    signal.pause()
''' % (GAME_OUT, GAME_ERR)


def write_standin_gptokeyb(path, events):
    """A stand-in for the port manager's gptokeyb: notes its command line and,
    when a SIGTERM ends it, whether the game (a process in its folder started
    as ./dusklick, directly or under a wrapper) still runs."""
    with open(path, "w") as f:
        f.write(r'''#!/usr/bin/python3
import os, signal, sys
def note(line):
    with open(%r, "a") as f:
        f.write(line + "\n")
def game_running():
    here = os.getcwd()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            if os.readlink("/proc/%%s/cwd" %% entry) != here:
                continue
            with open("/proc/%%s/cmdline" %% entry, "rb") as f:
                if b"./dusklick" in f.read().split(b"\0"):
                    return True
        except OSError:
            pass
    return False
def ended(signum, frame):
    note("gptokeyb ended, the game " + ("still running" if game_running() else "gone"))
    sys.exit(0)
signal.signal(signal.SIGTERM, ended)
note("gptokeyb started " + " ".join(sys.argv[1:]))
while True:
    signal.pause()
''' % events)
    os.chmod(path, 0o755)


def write_control(control, roms, events):
    """The stand-in control folder; its functions and tools note what they
    are asked in events, and print on standard output, which must never
    reach the launcher's."""
    os.makedirs(control)
    with open(os.path.join(control, "control.txt"), "w") as f:
        f.write(f"""# A stand-in for the port manager's control script.
directory="{roms.lstrip('/')}"
CFW_NAME=standin
ESUDO="{control}/esudo"
GPTOKEYB="$ESUDO {control}/gptokeyb -sudokill"
echo "control.txt on standard output"
# Keeps the launcher in a function until the test lets it go on.
hold() {{
    if [ "${{STANDIN_HOLD:-}}" = "$1" ]; then
        echo "holding $1" >>"{events}"
        while [ ! -e "$STANDIN_HOLD_FILE" ]; do sleep 0.02; done
    fi
}}
get_controls() {{
    hold get_controls
    sdl_controllerconfig="{PAD}"
    echo "get_controls on standard output"
}}
pm_message() {{
    echo "message $1" >>"{events}"
}}
pm_platform_helper() {{
    hold pm_platform_helper
    echo "pm_platform_helper $1" >>"{events}"
    echo "pm_platform_helper on standard output"
}}
pm_finish() {{
    echo "pm_finish" >>"{events}"
    echo "pm_finish on standard output"
}}
""")
    with open(os.path.join(control, "mod_standin.txt"), "w") as f:
        f.write(f'echo "mod_standin sourced" >>"{events}"\n')
    with open(os.path.join(control, "esudo"), "w") as f:
        f.write(f'#!/bin/bash\necho "esudo $*" >>"{events}"\nexec "$@"\n')
    os.chmod(os.path.join(control, "esudo"), 0o755)
    write_standin_gptokeyb(os.path.join(control, "gptokeyb"), events)


def fail(message):
    print("FAIL: " + message, flush=True)
    cleanup()
    sys.exit(1)


def cleanup():
    # Each launcher leads a session of its own: whatever it left behind.
    for pid in STARTED:
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def wait_for(what, check, timeout=20):
    end = time.monotonic() + timeout
    while not check():
        if time.monotonic() > end:
            fail(f"timed out waiting for {what}")
        time.sleep(0.02)


def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def left(name, work):
    """What the launcher said before the log began is kept in a temporary
    file until then; none may be left behind."""
    if os.listdir(os.path.join(work, "tmp")):
        fail(f"{name}: the launcher left {os.listdir(os.path.join(work, 'tmp'))} in TMPDIR")


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


# name, control folder, how the game folder is (ok, missing, no-program,
# not-executable, no-assets), how the launcher is started (direct, link),
# what the game does (an exit status, or "wait" for a signal), the signal
# sent, the status the launcher ends with, extra environment.
CASES = [
    ("managed, the game ends", True, "ok", "direct", "0", None, 0, {}),
    ("managed, the game fails", True, "ok", "direct", "3", None, 3, {}),
    ("managed, SIGTERM", True, "ok", "direct", "wait", signal.SIGTERM, 143, {}),
    ("managed, SIGINT", True, "ok", "direct", "wait", signal.SIGINT, 130, {}),
    ("managed, SIGHUP", True, "ok", "direct", "wait", signal.SIGHUP, 129, {}),
    ("managed, SIGQUIT", True, "ok", "direct", "wait", signal.SIGQUIT, 131, {}),
    ("managed, under a wrapper", True, "ok", "direct", "0", None, 0,
     {"DUSKLICK_WRAPPER": "/usr/bin/env STANDIN_WRAPPED=yes"}),
    ("by hand, the game ends", False, "ok", "direct", "0", None, 0, {}),
    ("by hand, SIGTERM", False, "ok", "direct", "wait", signal.SIGTERM, 143, {}),
    ("by hand, SIGQUIT", False, "ok", "direct", "wait", signal.SIGQUIT, 131, {}),
    ("by hand, through a link", False, "ok", "link", "0", None, 0, {}),
    ("managed, through a link", True, "ok", "link", "0", None, 0, {}),
    ("managed, no game folder", True, "missing", "direct", None, None, 1, {}),
    ("by hand, no game folder", False, "missing", "direct", None, None, 1, {}),
    ("managed, no game program", True, "no-program", "direct", None, None, 1, {}),
    ("managed, game not executable", True, "not-executable", "direct", None, None, 1, {}),
    ("by hand, no assets", False, "no-assets", "direct", None, None, 1, {}),
]


def make_tree(work, source, control, layout):
    """work/roms/ports/{Dusklick.sh, dusklick/} and, for a managed case,
    the control folder in work/home/.local/share/PortMaster."""
    home = os.path.join(work, "home")
    roms = os.path.join(work, "roms")
    ports = os.path.join(roms, "ports")
    gamedir = os.path.join(ports, "dusklick")
    events = os.path.join(work, "events")
    os.makedirs(os.path.join(home, ".local/share"))
    os.makedirs(ports)
    os.makedirs(os.path.join(work, "tmp"))
    open(events, "w").close()
    launcher = os.path.join(ports, "Dusklick.sh")
    shutil.copy(os.path.join(source, "data/port/Dusklick.sh"), launcher)
    os.chmod(launcher, 0o755)
    if layout != "missing":
        os.makedirs(gamedir)
        if layout != "no-assets":
            os.makedirs(os.path.join(gamedir, "assets"))
        if layout != "no-program":
            with open(os.path.join(gamedir, "dusklick"), "w") as f:
                f.write(STANDIN_GAME)
            os.chmod(os.path.join(gamedir, "dusklick"),
                     0o644 if layout == "not-executable" else 0o755)
    if control:
        write_control(os.path.join(home, ".local/share/PortMaster"), roms, events)
    return home, launcher, gamedir, events


def run_case(case, source, top):
    name, control, layout, how, exit_with, sig, want, extra = case
    work = os.path.join(top, name.replace(" ", "_").replace(",", ""))
    home, launcher, gamedir, events = make_tree(work, source, control, layout)
    if how == "link":
        # A relative link elsewhere, as a menu folder would hold it.
        menu = os.path.join(work, "menu")
        os.makedirs(menu)
        os.symlink(os.path.relpath(launcher, menu), os.path.join(menu, "Dusklick.sh"))
        launcher = os.path.join(menu, "Dusklick.sh")
    env = {"PATH": "/usr/bin:/bin", "HOME": home,
           "XDG_DATA_HOME": os.path.join(home, ".local/share"),
           "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_STATE_HOME": os.path.join(home, ".local/state"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"),
           "TMPDIR": os.path.join(work, "tmp"), "STANDIN_EVENTS": events,
           "DUSKLICK_MESSAGE_SECONDS": "0", **extra}
    if exit_with is not None:
        env["STANDIN_EXIT"] = exit_with
    if control:
        env["STANDIN_AFTER_GPTOKEYB"] = "1"
    proc = subprocess.Popen([launcher], cwd=work, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True,
                            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    STARTED.append(proc.pid)
    if sig is not None:
        wait_for(f"{name}: the game to be ready", lambda: "game ready" in read_text(events))
        proc.send_signal(sig)
    try:
        out, err = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        fail(f"{name}: the launcher did not end")
    err = err.decode(errors="replace")
    said = f"{out[-300:]!r} {err[-2000:]!r} events {read_text(events)!r}"
    if proc.returncode != want:
        fail(f"{name}: the launcher ended with {proc.returncode}, not {want}: {said}")
    left(name, work)

    if layout != "ok":
        check_refused(name, control, layout, gamedir, events, out, err, said)
        return
    if control:
        # Its own end comes after the launcher's, at the launcher's signal.
        wait_for(f"{name}: gptokeyb to end", lambda: "gptokeyb ended" in read_text(events))
    lines = read_text(events).splitlines()
    with open(os.path.join(os.path.dirname(events), "game.json")) as f:
        game = json.load(f)

    if out != GAME_OUT:
        fail(f"{name}: the launcher's standard output is not the game's: {out!r}")
    ended = f"Dusklick.sh: the game ended with status {want}"
    if GAME_ERR not in err or ended not in err:
        fail(f"{name}: standard error lacks the game's words or the end: {err!r}")
    log = read_text(os.path.join(gamedir, "log.txt"))
    wanted = GAME_OUT.decode(errors="replace").splitlines() + \
        [GAME_ERR, "Dusklick.sh: the game folder is " + gamedir, ended]
    if control:
        wanted += ["control.txt on standard output", "get_controls on standard output",
                   "pm_platform_helper on standard output"]
    for line in wanted:
        if line not in log:
            fail(f"{name}: log.txt lacks {line!r}: {log!r}")

    saves = os.path.join(gamedir, "saves")
    env_wanted = {"XDG_DATA_HOME": saves, "XDG_CONFIG_HOME": saves,
                  "SDL12COMPAT_USE_GAME_CONTROLLERS": "1",
                  "SDL_GAMECONTROLLERCONFIG": PAD if control else None,
                  "STANDIN_WRAPPED": "yes" if "DUSKLICK_WRAPPER" in extra else None}
    for key, value in env_wanted.items():
        if game["env"].get(key) != value:
            fail(f"{name}: the game ran with {key}={game['env'].get(key)!r}, not {value!r}")
    if game["argv"] != ["--fullscreen"] or game["cwd"] != os.path.realpath(gamedir) \
            or not game["env"].get("LD_LIBRARY_PATH", "").startswith(gamedir + "/libs.aarch64") \
            or game["ignored"]:
        fail(f"{name}: the game started as {game['argv']} in {game['cwd']}, LD_LIBRARY_PATH "
             f"{game['env'].get('LD_LIBRARY_PATH')!r}, ignoring {game['ignored']}")
    if alive(game["pid"]):
        fail(f"{name}: the game outlived the launcher")

    if sig is not None and sig != signal.SIGQUIT:
        end_line = "game got " + sig.name
    elif sig is None:
        end_line = "game ends " + exit_with
    else:
        end_line = "game ready"  # the default action leaves no word
    if end_line not in lines:
        fail(f"{name}: the game did not note {end_line!r}: {lines}")
    if not control:
        if any(line.startswith(("gptokeyb", "esudo", "pm_", "mod_")) for line in lines):
            fail(f"{name}: without the port manager its tools ran: {lines}")
        print(f"{name}: status {want}, output and log as expected, no gptokeyb", flush=True)
        return

    started = f"esudo {os.path.join(home, '.local/share/PortMaster')}/gptokeyb -sudokill dusklick"
    killed = [i for i, line in enumerate(lines) if line.startswith("esudo kill -s TERM ")]
    for line in ("mod_standin sourced", started, "gptokeyb started -sudokill dusklick",
                 "pm_platform_helper " + os.path.join(gamedir, "dusklick"), "pm_finish",
                 "gptokeyb ended, the game gone"):
        if line not in lines:
            fail(f"{name}: no {line!r} among {lines}")
    if len(killed) != 1 or not lines.index(end_line) < killed[0] < lines.index("pm_finish"):
        fail(f"{name}: gptokeyb was not ended through $ESUDO between the game's end and "
             f"pm_finish: {lines}")
    print(f"{name}: status {want}, output and log as expected; gptokeyb started with the "
          f"game's name and ended after it", flush=True)


# A signal while the launcher is still in the control script's functions:
# name, the function it arrives in, the signal, the status, and whether
# gptokeyb was started by then (and is ended, and pm_finish run). Either
# way the game is never started.
EARLY = [
    ("SIGTERM while the pad is looked up", "get_controls", signal.SIGTERM, 143, False),
    ("SIGHUP while the game is being started", "pm_platform_helper", signal.SIGHUP, 129, True),
]


def run_early(case, source, top):
    name, function, sig, want, keys = case
    work = os.path.join(top, function)
    home, launcher, gamedir, events = make_tree(work, source, True, "ok")
    release = os.path.join(work, "release")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "TMPDIR": os.path.join(work, "tmp"),
           "XDG_DATA_HOME": os.path.join(home, ".local/share"), "STANDIN_EVENTS": events,
           "STANDIN_HOLD": function, "STANDIN_HOLD_FILE": release}
    proc = subprocess.Popen([launcher], cwd=work, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True)
    STARTED.append(proc.pid)
    wait_for(f"{name}: the launcher to reach {function}",
             lambda: "holding " + function in read_text(events))
    proc.send_signal(sig)
    if keys:
        # Let go only here: a launcher that did not take the signal would
        # start the game, which waits for a signal that never comes.
        open(release, "w").close()
    try:
        out, err = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        fail(f"{name}: the launcher did not end")
    if keys:
        wait_for(f"{name}: gptokeyb to end", lambda: "gptokeyb ended" in read_text(events))
    left(name, work)
    lines = read_text(events).splitlines()
    ran = {"gptokeyb started -sudokill dusklick", "gptokeyb ended, the game gone", "pm_finish"}
    if proc.returncode != want or out or "game ready" in lines \
            or os.path.exists(os.path.join(work, "game.json")) \
            or (ran <= set(lines)) != keys or (not keys and ran & set(lines)):
        fail(f"{name}: ended with {proc.returncode}, not {want}, started the game, or "
             f"gptokeyb and pm_finish went wrong: {out!r} {err!r} {lines}")
    print(f"{name}: status {want}, the game never started"
          f"{', gptokeyb ended and pm_finish run' if keys else ''}", flush=True)


def check_refused(name, control, layout, gamedir, events, out, err, said):
    words = "no game folder at" if layout == "missing" else "lacks the game or its assets"
    lines = read_text(events).splitlines()
    if words not in err or out:
        fail(f"{name}: standard error does not say {words!r}, or something reached "
             f"standard output: {said}")
    if os.path.exists(os.path.join(os.path.dirname(events), "game.json")):
        fail(f"{name}: a game started")
    said_on_screen = [line for line in lines if line.startswith("message ") and words in line]
    if control and (len(said_on_screen) != 1 or lines[-1] != "pm_finish"):
        fail(f"{name}: the message helper was not asked, or pm_finish did not end it: {lines}")
    print(f"{name}: refused with 1, said on standard error"
          f"{' and through pm_message' if control else ''}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    for folder in ("/opt/system/Tools/PortMaster", "/opt/tools/PortMaster",
                   "/roms/ports/PortMaster"):
        if os.path.exists(folder):
            fail(f"this machine has {folder}: the launcher would take it for the port manager's")
    with tempfile.TemporaryDirectory(prefix="dusklick-launcher-") as top:
        top = os.path.realpath(top)
        try:
            for case in CASES:
                run_case(case, source, top)
            for case in EARLY:
                run_early(case, source, top)
        finally:
            cleanup()
    print(f"port launcher: all {len(CASES) + len(EARLY)} cases passed")


if __name__ == "__main__":
    main()
