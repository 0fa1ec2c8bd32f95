#!/usr/bin/python3
"""What the game costs a battery, against the least a program like it can cost.

    tools/battery.py --build BUILD_DIR [--game PROGRAM] [--seconds N]
                     [--max-wakeup-ratio R] [--max-cpu-ratio R]

Starts an Xvfb of its own and in it, side by side, the real game (from the
build tree, or PROGRAM) and dusklick_bareloop, a bare SDL program that only
fills and flips a 320 x 240 16-bit window 25 times a second. Both open the
mixer the same way and play the same MP3 (the game's music), through SDL's
dummy audio driver, which paces its thread as a sound card would. For N
seconds at the game's intro, then N seconds into a running level (Play
tapped with real mouse events), it reads /proc for both and prints, per
thread, the wake-ups a second (voluntary context switches: the thread slept
and was woken) and the preemptions, and per program the share of one core;
and each as a ratio to the bare program's, from the same seconds.

--max-wakeup-ratio fails (status 1) when the game's main thread wakes more
than R times as often as the bare program's on either screen (how often a
main thread wakes at all is the SDL library's and the display's: SDL2
presenting through software OpenGL under Xvfb wakes both far more often than
the classic library); --max-cpu-ratio, when its core share is more than R
times the bare program's. Needs Xvfb and xdotool.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

MUSIC = "assets/sfx/music_world0.mp3"
# On the intro's Play button, and on no place of the shop floor: taps that
# come after the level has started change nothing in it.
PLAY_TAP = (80, 112)


def fail(message):
    print(f"battery: {message}", file=sys.stderr, flush=True)
    sys.exit(1)


class Xserver:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "640x480x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as r:
            number = r.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number.decode()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def task_counts(pid):
    """Per thread: (voluntary switches, involuntary switches, ns on a CPU)."""
    counts = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        fail(f"process {pid} is gone")
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(base + "/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            with open(base + "/schedstat") as f:
                on_cpu = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue  # a thread that ended just now
        counts[int(tid)] = (int(fields["voluntary_ctxt_switches"]),
                            int(fields["nonvoluntary_ctxt_switches"]), on_cpu)
    return counts


def measure(programs, seconds):
    """programs: {name: pid}. Returns {name: {"threads": [...], "cpu": share}}."""
    before = {name: task_counts(pid) for name, pid in programs.items()}
    started = time.monotonic()
    time.sleep(seconds)
    after = {name: task_counts(pid) for name, pid in programs.items()}
    elapsed = time.monotonic() - started
    result = {}
    for name, pid in programs.items():
        threads = []
        cpu_ns = 0
        for number, tid in enumerate(sorted(set(before[name]) & set(after[name]))):
            v0, i0, c0 = before[name][tid]
            v1, i1, c1 = after[name][tid]
            label = "main" if tid == pid else f"thread {number + 1}"
            threads.append((label, (v1 - v0) / elapsed, (i1 - i0) / elapsed))
            cpu_ns += c1 - c0
        result[name] = {"threads": threads, "cpu": cpu_ns / 1e9 / elapsed}
    return result


def find_window(display, name, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                             env=dict(os.environ, DISPLAY=display), capture_output=True,
                             text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.2)
    fail(f"no window named {name} appeared")


def tap(display, window, point):
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1])],
                   env=env, check=True)
    subprocess.run(["xdotool", "mousedown", "1"], env=env, check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)


def report(screen, figures):
    game, bare = figures["game"], figures["bare"]
    print(f"\n{screen}: {'program':8} {'thread':10} {'wake-ups/s':>11} {'preempted/s':>12}")
    for name in ("bare", "game"):
        for label, woken, preempted in figures[name]["threads"]:
            print(f"{'':{len(screen) + 2}}{name:8} {label:10} {woken:11.1f} {preempted:12.1f}")
    main = {name: next(t[1] for t in figures[name]["threads"] if t[0] == "main")
            for name in ("bare", "game")}
    total = {name: sum(t[1] for t in figures[name]["threads"]) for name in ("bare", "game")}
    print(f"{'':{len(screen) + 2}}core share: bare {bare['cpu'] * 100:.2f} %, "
          f"game {game['cpu'] * 100:.2f} %, ratio {game['cpu'] / bare['cpu']:.2f}")
    print(f"{'':{len(screen) + 2}}main thread wake-ups: ratio {main['game'] / main['bare']:.2f}; "
          f"all threads: bare {total['bare']:.1f}/s, game {total['game']:.1f}/s, "
          f"ratio {total['game'] / total['bare']:.2f}", flush=True)
    return main["game"] / main["bare"], game["cpu"] / bare["cpu"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build tree (assets, bareloop)")
    parser.add_argument("--game", help="the game program (default: BUILD/dusklick)")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--max-wakeup-ratio", type=float)
    parser.add_argument("--max-cpu-ratio", type=float)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    game_program = os.path.abspath(args.game or os.path.join(build, "dusklick"))
    bare_program = os.path.join(build, "dusklick_bareloop")
    for tool in ("Xvfb", "xdotool", "stdbuf"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (tools/setup.sh installs it)")
    for program in (game_program, bare_program):
        if not os.access(program, os.X_OK):
            fail(f"{program} is not built")

    xserver = Xserver()
    processes = []
    try:
        with tempfile.TemporaryDirectory(prefix="dusklick-battery-") as home:
            env = dict(os.environ, DISPLAY=xserver.display, SDL_AUDIODRIVER="dummy", HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_STATE_HOME=os.path.join(home, "state"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
            env.pop("SDL_VIDEODRIVER", None)
            log_path = os.path.join(home, "game-output.txt")
            with open(log_path, "wb") as log:
                # Line-buffered, so that the level's start shows at once; a
                # level left to itself prints a line or two a second.
                game = subprocess.Popen(["stdbuf", "-oL", game_program], cwd=build, env=env,
                                        stdout=log, stderr=subprocess.DEVNULL)
            processes.append(game)
            bare = subprocess.Popen([bare_program, MUSIC], cwd=build, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(bare)
            window = find_window(xserver.display, "Dusklick")
            bare_window = find_window(xserver.display, "bareloop")
            # Side by side: without a window manager both open at the corner,
            # and a tap must reach the game, not the window above it.
            subprocess.run(["xdotool", "windowmove", bare_window, "320", "0"],
                           env=dict(os.environ, DISPLAY=xserver.display), check=True)
            time.sleep(4)  # the splash and the black screen, then the intro
            programs = {"game": game.pid, "bare": bare.pid}
            intro = measure(programs, args.seconds)

            deadline = time.monotonic() + 40
            while True:
                with open(log_path, "rb") as f:
                    if b"CREATE LEVEL - Done" in f.read():
                        break
                if time.monotonic() > deadline or game.poll() is not None:
                    with open(log_path, "rb") as f:
                        tail = f.read()[-600:].decode(errors="replace")
                    fail(f"the level did not start; the game's last output:\n{tail}")
                tap(xserver.display, window, PLAY_TAP)
                time.sleep(1)
            time.sleep(2)  # the first customers walk in
            level = measure(programs, args.seconds)
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        xserver.stop()

    print(f"{args.seconds:g} s on each screen, under Xvfb, both playing {MUSIC} "
          "through the dummy audio driver")
    failed = False
    for screen, figures in (("intro", intro), ("level", level)):
        woken, ratio = report(screen, figures)
        if args.max_wakeup_ratio is not None and woken > args.max_wakeup_ratio:
            print(f"battery: the game's main thread woke {woken:.2f} times as often as the "
                  f"bare program's at the {screen}, over {args.max_wakeup_ratio:g}",
                  file=sys.stderr)
            failed = True
        if args.max_cpu_ratio is not None and ratio > args.max_cpu_ratio:
            print(f"battery: the game used {ratio:.2f} times the bare program's core share at "
                  f"the {screen}, over {args.max_cpu_ratio:g}", file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
