#!/usr/bin/env python3
"""Every asset file broken in turn, and the game played on it.

For each file under the assets folder, in a scratch copy of the folder, the
file is made missing, then cut to half its bytes, then replaced by garbage
(pseudo-random bytes drawn from its path, so every run breaks it the same
way). The autoplayer then starts the game on that copy and plays the first
level. The game must not crash: a signal, an exit status other than the
expected one, or a sanitizer report on stderr is a failure. A broken intro
background must end the start-up with status 252 (-4); anything else must
still let the first level be played to its end (or to the frame limit). Where
a sound cannot be loaded, the sound player must say so on stderr.

    broken_assets.py --autoplayer BUILD/dusklick_autoplayer --assets BUILD/assets
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

INTRO_BACKGROUND = "bg/intro.bmp"
STATUS_NO_INTRO = 252  # -4 as an exit status
STATUS_WON = 0
STATUS_FRAME_LIMIT = 3

WAV_MESSAGE = "dusklick: Unable to load WAV file: "
MUSIC_MESSAGE = "dusklick: ERROR, music not loaded..."
SANITIZER_MARKS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "AddressSanitizer:DEADLYSIGNAL",
    "runtime error:",
    "Assertion `",
)
VARIANTS = ("missing", "truncated", "garbage")


def garbage(relative, size):
    seed = int.from_bytes(hashlib.sha256(relative.encode()).digest()[:8], "little")
    return random.Random(seed).randbytes(size)


def break_file(path, relative, variant):
    with open(path, "rb") as original:
        data = original.read()
    # The copy is a hard link to the build's file: unlink, never write through it.
    os.unlink(path)
    if variant == "missing":
        return
    if variant == "truncated":
        data = data[: len(data) // 2]
    else:
        data = garbage(relative, len(data))
    with open(path, "wb") as broken:
        broken.write(data)


def link_or_copy(source, destination):
    try:
        os.link(source, destination)
    except OSError:
        shutil.copy2(source, destination)


def expected_messages(relative, variant):
    """The messages stderr must hold: only where the file certainly cannot load."""
    if relative.endswith(".wav") and variant != "truncated":
        return (WAV_MESSAGE,)  # half a sound may still load and play
    if relative.endswith(".mp3") and variant == "missing":
        # The mixer takes any data it cannot name for MP3 and "plays" it.
        return (MUSIC_MESSAGE,)
    return ()


def run_case(options, relative, variant):
    work = tempfile.mkdtemp(prefix="broken-assets-", dir=options.scratch)
    try:
        assets = os.path.join(work, "assets")
        shutil.copytree(options.assets, assets, copy_function=link_or_copy)
        break_file(os.path.join(assets, relative), relative, variant)
        command = [
            options.autoplayer,
            "--assets-dir", assets,
            "--levels", "1",
            "--frames-limit", str(options.frames_limit),
            "--seed", "1",
        ]
        started = time.monotonic()
        try:
            process = subprocess.run(command, capture_output=True, timeout=options.timeout)
        except subprocess.TimeoutExpired:
            return relative, variant, ["timed out"], None, time.monotonic() - started
        seconds = time.monotonic() - started
        stdout = process.stdout.decode("latin-1")
        stderr = process.stderr.decode("latin-1")
        problems = []
        status = process.returncode
        if status < 0:
            problems.append("killed by signal %d" % -status)
        elif relative == INTRO_BACKGROUND:
            if status != STATUS_NO_INTRO:
                problems.append("exit status %d, expected %d" % (status, STATUS_NO_INTRO))
        elif status not in (STATUS_WON, STATUS_FRAME_LIMIT):
            problems.append("exit status %d" % status)
        for mark in SANITIZER_MARKS:
            if mark in stderr:
                problems.append("stderr reports %r" % mark)
        for message in expected_messages(relative, variant):
            if message not in stderr:
                problems.append("no %r on stderr" % message)
        if problems:
            tail = [line for line in stderr.splitlines() if "No free channels" not in line]
            problems.append("stdout: " + " | ".join(stdout.splitlines()[-3:]))
            problems.append("stderr: " + " | ".join(tail[:12]))
        outcome = "won" if status == STATUS_WON else "status %d" % status
        return relative, variant, problems, outcome, seconds
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--autoplayer", required=True)
    parser.add_argument("--assets", required=True, help="the built assets folder")
    parser.add_argument("--scratch", help="where the copies go (default: beside --assets)")
    parser.add_argument("--variants", default=",".join(VARIANTS))
    parser.add_argument("--frames-limit", type=int, default=4000)
    parser.add_argument("--stride", type=int, default=1, help="every n-th file only")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=120)
    options = parser.parse_args()
    options.assets = os.path.abspath(options.assets)
    options.autoplayer = os.path.abspath(options.autoplayer)
    options.scratch = os.path.abspath(options.scratch or os.path.dirname(options.assets))
    variants = [v for v in options.variants.split(",") if v]
    for variant in variants:
        if variant not in VARIANTS:
            parser.error("unknown variant %s" % variant)

    files = []
    for root, _, names in os.walk(options.assets):
        for name in names:
            files.append(os.path.relpath(os.path.join(root, name), options.assets))
    files.sort()
    files = files[:: options.stride]
    if options.stride > 1 and INTRO_BACKGROUND not in files:
        files.append(INTRO_BACKGROUND)  # the one file with its own rule
    if not files:
        print("no asset files under %s" % options.assets)
        return 1

    cases = [(relative, variant) for variant in variants for relative in files]
    started = time.monotonic()
    failures = []
    outcomes = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = [pool.submit(run_case, options, r, v) for r, v in cases]
        for future in concurrent.futures.as_completed(futures):
            relative, variant, problems, outcome, seconds = future.result()
            outcomes.setdefault(variant, {}).setdefault(outcome, 0)
            outcomes[variant][outcome] += 1
            if problems:
                failures.append((relative, variant, problems))
    elapsed = time.monotonic() - started

    print("%d files x %d variants = %d runs in %.0f s (%d jobs, frame limit %d)"
          % (len(files), len(variants), len(cases), elapsed, options.jobs,
             options.frames_limit))
    for variant in variants:
        counts = ", ".join("%s %d" % (k, n) for k, n in sorted(outcomes.get(variant, {}).items(),
                                                             key=lambda item: str(item[0])))
        print("  %-9s %s" % (variant, counts))
    for relative, variant, problems in sorted(failures):
        print("FAIL %s %s:" % (variant, relative))
        for problem in problems:
            print("    " + problem)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
