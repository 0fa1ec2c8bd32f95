#!/usr/bin/python3
"""Checks what the handheld port asks of the system it runs on.

    tools/port-closure.py --readelf READELF --port GAME_FOLDER [--report FILE]

GAME_FOLDER is the port's dusklick/ folder: the game and libs.aarch64/. The
ELF NEEDED closure of the game and of every bundled library must resolve
within libs.aarch64 and the few libraries every handheld system has (glibc's,
libgcc_s, the C++ runtime and SDL2), and every symbol version any of them
asks for must exist on the oldest of those systems (glibc 2.31 and GCC 10's
C++ runtime). Anything else would stop the loader before the game starts on
some handheld. Exits 1, saying what and why, when the port asks for more.

The report lists each library, whether the port brings it or the system
must, and the chain of NEEDED entries that reaches it; then each ELF file's
version needs, and the newest glibc needed as "glibc X.Y".
"""
import argparse
import os
import re
import subprocess
import sys

# What a handheld's system is counted on to provide, and no more.
SYSTEM_LIBRARIES = {
    "libc.so.6", "libm.so.6", "libdl.so.2", "libpthread.so.0", "librt.so.1",
    "ld-linux-aarch64.so.1", "libgcc_s.so.1", "libstdc++.so.6", "libSDL2-2.0.so.0",
}
# The newest version of each symbol set that the oldest of those systems
# has: glibc 2.31 and the runtimes of GCC 10.
NEWEST = {"GLIBC": (2, 31), "GLIBCXX": (3, 4, 28), "CXXABI": (1, 3, 12)}


def dynamic(readelf, path):
    """The NEEDED entries and the version needs of one ELF file."""
    section = subprocess.run([readelf, "-d", path], capture_output=True, text=True, check=True)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", section.stdout)
    versions = subprocess.run([readelf, "-V", path], capture_output=True, text=True,
                              check=True)
    needs = []
    part = versions.stdout.split("Version needs section", 1)
    if len(part) == 2:
        current = None
        for line in part[1].splitlines():
            m = re.search(r"File: (\S+)", line)
            if m:
                current = m.group(1)
                continue
            m = re.search(r"Name: (\S+)", line)
            if m and current:
                needs.append((current, m.group(1)))
    return needed, needs


def too_new(version):
    """Why a symbol version is newer than the oldest system has, or None."""
    m = re.fullmatch(r"([A-Z]+)_([0-9.]+)", version)
    if not m or m.group(1) not in NEWEST:
        return None
    number = tuple(int(x) for x in m.group(2).split("."))
    limit = NEWEST[m.group(1)]
    if number > limit:
        return f"{version} is newer than {m.group(1)}_{'.'.join(map(str, limit))}"
    return None


def check(readelf, port):
    """The report's lines and the faults found."""
    libs = os.path.join(port, "libs.aarch64")
    bundled = sorted(os.listdir(libs)) if os.path.isdir(libs) else []
    faults, lines, version_lines = [], [], []
    chain = {"dusklick": "dusklick"}
    queue = [("dusklick", os.path.join(port, "dusklick"))]
    # Bundled libraries nothing needs are still loaded by someone (at run
    # time), so they are held to the same rules.
    for name in bundled:
        queue.append((name, os.path.join(libs, name)))
        chain.setdefault(name, f"libs.aarch64/{name}")
    seen = set()
    glibc = (0,)
    while queue:
        name, path = queue.pop(0)
        if path in seen:
            continue
        seen.add(path)
        needed, needs = dynamic(readelf, path)
        for library in needed:
            via = f"{chain[name]} > {library}"
            if library in bundled:
                if library not in chain or chain[library].startswith("libs.aarch64/"):
                    chain[library] = via
                    lines.append(f"bundled {library:26} {via}")
                queue.append((library, os.path.join(libs, library)))
            elif library in SYSTEM_LIBRARIES:
                lines.append(f"system  {library:26} {via}")
            else:
                faults.append(f"{via}: {library} is neither in libs.aarch64 nor one of the "
                              f"libraries every handheld system has")
        wanted = sorted({v for _, v in needs})
        version_lines.append(f"versions {os.path.relpath(path, port):32} {' '.join(wanted)}")
        for _, version in needs:
            why = too_new(version)
            if why:
                faults.append(f"{os.path.relpath(path, port)} needs {why}")
            m = re.fullmatch(r"GLIBC_([0-9.]+)", version)
            if m:
                glibc = max(glibc, tuple(int(x) for x in m.group(1).split(".")))
    for name in bundled:
        if name in SYSTEM_LIBRARIES:
            faults.append(f"libs.aarch64/{name} is the system's to provide")
    lines = sorted(set(lines)) + version_lines + [f"glibc {'.'.join(map(str, glibc))}"]
    return lines, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--readelf", required=True)
    parser.add_argument("--port", required=True)
    parser.add_argument("--report")
    args = parser.parse_args()
    lines, faults = check(args.readelf, args.port)
    if args.report:
        with open(args.report, "w") as f:
            f.write("\n".join(lines) + "\n")
    for fault in faults:
        print(f"port-closure: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
