#!/usr/bin/python3
"""The port manager's release checks, applied to a built port.

    port_release_check.py PORT_DIR ZIP     # the port folder and its zip
    port_release_check.py --self-test SOURCE

PortMaster takes a port into its repository as a folder (ports/NAME/: the
launcher, README.md, screenshot.png, port.json, gameinfo.xml and the game's
folder NAME/), checks it and zips it for its release; on the handheld its
manager checks the zip again as it installs it. What those checks ask is
written here from how the manager's tools behave:

- the folder's name is already clean (lower case; letters, digits, '_', '-'
  and '.'), and so is every folder at its top; one of them has the port's
  name;
- at its top only folders, shell scripts, README.md, screenshot.png or
  .jpg, cover images, port.json and gameinfo.xml (anything else is an
  unknown file); all but the covers are required; no script inside the
  folders; no file the repository would have to split;
- port.json is version 4 (the manager refuses newer ones), names the zip
  after the folder, lists the scripts and folders as its items, and has the
  fields current ports fill, each of its kind, its genres among the
  manager's;
- gameinfo.xml is a gameList of games with only the tags the tools know,
  each with a path, name and image: the path is one of the scripts
  ("./Name.sh"), each script has its game, the image is
  "./FOLDER/FILE" with FILE at the top of the port; EmulationStation also
  shows desc, genre, developer and releasedate (YYYYMMDDTHHMMSS);
- the zip is laid out as the release tool lays it out: the scripts at its
  top, the port's folder beside them, the folder's top files moved into the
  port's folder (README.md as NAME.md), unknown top files left out, files
  only, in order of their lower-case names; every file's mode kept; nothing
  outside the ports folder; a port.json in the port's folder, so that an
  install by hand registers the port with its title.

check() answers the problems found, as text; none means the port passes.
"""
import argparse
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
import zlib

VERSION = 4
GENRES = {"action", "adventure", "arcade", "casino/card", "fps", "platformer", "puzzle",
          "racing", "rhythm", "rpg", "simulation", "sports", "strategy", "visual novel",
          "other"}
ARCHES = {"aarch64", "armhf", "x86_64"}
# The repository keeps a larger file in parts; a port would ship the parts.
LARGEST_FILE = 90 * 1024 * 1024
# attr's fields and the kinds each may be; None stands for JSON's null.
ATTR_KINDS = {
    "title": (str,), "porter": (list,), "desc": (str,), "desc_md": (str, type(None)),
    "inst": (str,), "inst_md": (str, type(None)), "genres": (list,),
    "image": (dict, type(None)), "rtr": (bool,), "exp": (bool,), "runtime": (list,),
    "store": (list,), "availability": (str,), "reqs": (list,), "arch": (list,),
    "min_glibc": (str,),
}
GAMEINFO_REQUIRED = ("path", "name", "image")
GAMEINFO_SHOWN = ("desc", "genre", "developer", "releasedate")
GAMEINFO_TAGS = set(GAMEINFO_REQUIRED + GAMEINFO_SHOWN + ("publisher", "players"))
SKIPPED = {".git", ".DS_Store", ".gitignore"}


def clean_name(text):
    """A name as the manager's tools write it: lower case, nothing but
    letters, digits, '_', '-', '.' and spaces, each run of spaces and dots
    one dot."""
    kept = re.sub(r"[^a-z0-9 _\-.]", "", text.strip().lower())
    return re.sub(r"[ .]+", ".", kept)


def kind_of(name, is_dir):
    """What the release tool takes a top-level entry of the port for."""
    if is_dir:
        return "folder"
    lower = name.lower()
    if lower == ".gitignore":
        return "gitignore"
    if lower == "readme.md":
        return "readme"
    if re.fullmatch(r"screenshot\.(png|jpg)", lower):
        return "screenshot"
    if re.fullmatch(r"cover\.([a-z0-9]+\.)?(png|jpg)", lower):
        return "cover"
    if lower == "port.json":
        return "port.json"
    if lower == "gameinfo.xml":
        return "gameinfo.xml"
    if lower.endswith(".sh"):
        return "script"
    return "unknown"


REQUIRED = {"readme": "README.md", "screenshot": "screenshot.{png|jpg}",
            "gameinfo.xml": "gameinfo.xml", "port.json": "port.json",
            "script": "a launcher script", "folder": "the game's folder"}


def top_entries(port_dir):
    return sorted((name, kind_of(name, os.path.isdir(os.path.join(port_dir, name))))
                  for name in os.listdir(port_dir) if name not in (".", "..", ".git", ".DS_Store"))


def walk_files(port_dir):
    """Every file the release tool would see, as paths relative to the port."""
    found = []
    for folder, dirs, files in os.walk(port_dir):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith("._"))
        for name in sorted(files):
            if name in SKIPPED or name.startswith("._"):
                continue
            found.append(os.path.relpath(os.path.join(folder, name), port_dir))
    return found


def release_layout(port_dir):
    """The zip the release tool makes of the folder: (name in the zip, path
    in the folder) in the order it writes them."""
    name = os.path.basename(os.path.normpath(port_dir))
    entries = dict(top_entries(port_dir))
    folders = sorted(n for n, k in entries.items() if k == "folder")
    home = name if name in folders else (folders[0] if folders else name)
    moved = {"screenshot": None, "cover": None, "readme": clean_name(name) + ".md",
             "port.json": "port.json", "gameinfo.xml": "gameinfo.xml"}
    layout = []
    for rel in walk_files(port_dir):
        if "/" in rel:
            layout.append((rel, rel))
            continue
        kind = entries.get(rel)
        if kind == "script":
            layout.append((rel, rel))
        elif kind in moved:
            layout.append((f"{home}/{moved[kind] or rel}", rel))
    return sorted(layout, key=lambda pair: pair[0].lower())


def unsafe(item):
    return item == "" or item.startswith("/") or item.startswith("../") or "/../" in item


def check_port_json(info, name, scripts, folders):
    problems = []
    if not isinstance(info, dict):
        return ["port.json: not a JSON object"]
    if info.get("version") != VERSION:
        problems.append(f"port.json: version {info.get('version')!r}, not {VERSION}")
    if info.get("name") != clean_name(name) + ".zip":
        problems.append(f"port.json: Bad port name {info.get('name')!r}, recommended name is "
                        f"{clean_name(name) + '.zip'!r}")
    items = info.get("items")
    if not isinstance(items, list) or any(not isinstance(i, str) or unsafe(i) for i in items):
        problems.append(f"port.json: bad items {items!r}")
    elif sorted(items) != sorted(scripts + [f + "/" for f in folders]):
        problems.append(f"port.json: items {items} are not the port's scripts and folders "
                        f"{scripts + [f + '/' for f in folders]}")
    opt = info.get("items_opt")
    if opt is not None and (not isinstance(opt, list)
                            or any(not isinstance(i, str) or unsafe(i) for i in opt)):
        problems.append(f"port.json: bad items_opt {opt!r}")
    attr = info.get("attr")
    if not isinstance(attr, dict):
        return problems + ["port.json: no attr"]
    for key, kinds in ATTR_KINDS.items():
        if key not in attr:
            problems.append(f"port.json: attr has no {key}")
        elif not isinstance(attr[key], kinds) or (bool in kinds) != isinstance(attr[key], bool):
            problems.append(f"port.json: attr.{key} is {attr[key]!r}")
    if not problems:
        for key in ("title", "desc"):
            if not attr[key].strip():
                problems.append(f"port.json: attr.{key} is empty")
        if attr["rtr"] and not attr["inst"].strip():
            problems.append("port.json: ready to run but attr.inst is empty")
        if not attr["porter"] or any(not isinstance(p, str) or not p.strip()
                                     for p in attr["porter"]):
            problems.append(f"port.json: bad porter {attr['porter']!r}")
        bad = [g for g in attr["genres"] if not isinstance(g, str) or g.casefold() not in GENRES]
        if bad or not attr["genres"]:
            problems.append(f"port.json: attr.genres contains bad genre {bad or 'none'}")
        if not attr["arch"] or any(a not in ARCHES for a in attr["arch"]):
            problems.append(f"port.json: bad arch {attr['arch']!r}")
        if attr["min_glibc"] and not re.fullmatch(r"\d+\.\d+", attr["min_glibc"]):
            problems.append(f"port.json: bad min_glibc {attr['min_glibc']!r}")
    return problems


def check_gameinfo(path, port_dir, scripts):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        return [f"gameinfo.xml: {err}"]
    problems = []
    if root.tag != "gameList":
        problems.append(f"gameinfo.xml: bad root level tag, got {root.tag!r} expected 'gameList'")
    unclaimed = list(scripts)
    for game in root:
        if game.tag != "game":
            problems.append(f"gameinfo.xml: Unknown tag {game.tag!r} found.")
            continue
        values = {}
        for item in game:
            if item.tag not in GAMEINFO_TAGS:
                problems.append(f"gameinfo.xml: Unknown tag {item.tag!r} found.")
            elif item.text and item.text.strip():
                values[item.tag] = item.text.strip()
        for tag in GAMEINFO_REQUIRED + GAMEINFO_SHOWN:
            if tag not in values:
                problems.append(f"gameinfo.xml: missing {tag!r}")
        path_value = values.get("path", "")
        script = path_value[2:]
        if not path_value.startswith("./") or "/" in script:
            problems.append(f"gameinfo.xml: bad value for 'path': {path_value!r}")
        elif script not in scripts:
            problems.append(f"gameinfo.xml: unknown script file {script!r}")
        elif script in unclaimed:
            unclaimed.remove(script)
        image = values.get("image", "")
        if not image.startswith("./") or "/" not in image[2:]:
            problems.append(f"gameinfo.xml: bad value for 'image': {image!r}")
        else:
            folder, file_name = image[2:].rsplit("/", 1)
            if not os.path.isdir(os.path.join(port_dir, folder)):
                problems.append(f"gameinfo.xml: bad value for 'image', unknown directory "
                                f"{folder!r}")
            elif not os.path.isfile(os.path.join(port_dir, file_name)):
                problems.append(f"gameinfo.xml: bad value for 'image', unknown file "
                                f"{file_name!r}")
        date = values.get("releasedate")
        if date is not None and not re.fullmatch(r"\d{8}T\d{6}", date):
            problems.append(f"gameinfo.xml: releasedate {date!r} is not YYYYMMDDTHHMMSS")
    for script in unclaimed:
        problems.append(f"gameinfo.xml: missing gameinfo entry for {script!r}")
    return problems


def check_folder(port_dir):
    name = os.path.basename(os.path.normpath(port_dir))
    problems = []
    if name != clean_name(name):
        return [f"Bad port directory name {name!r}, recommended name: {clean_name(name)}"]
    entries = top_entries(port_dir)
    kinds = {kind for _, kind in entries}
    for entry, kind in entries:
        if kind == "unknown":
            problems.append(f"Unknown file: {entry}")
    for kind, desc in REQUIRED.items():
        if kind not in kinds:
            problems.append(f"Missing {desc}.")
    scripts = [n for n, k in entries if k == "script"]
    folders = [n for n, k in entries if k == "folder"]
    if folders and name not in folders:
        problems.append(f"No port directory named {name}. Main port directory needs to be "
                        f"named {name}")
    for folder in folders:
        if folder != clean_name(folder):
            problems.append(f"Bad port directory {folder!r}, recommended name is "
                            f"{clean_name(folder)!r}")
    for rel in walk_files(port_dir):
        full = os.path.join(port_dir, rel)
        if "/" in rel and rel.lower().endswith(".sh"):
            problems.append(f"Script {rel} found in port directories, this can cause issues.")
        if os.path.islink(full) or not os.path.isfile(full):
            problems.append(f"Unknown file: {rel} (not a plain file)")
        elif os.path.getsize(full) >= LARGEST_FILE:
            problems.append(f"{rel} is larger than the repository takes in one piece")
    if "port.json" in kinds:
        try:
            with open(os.path.join(port_dir, "port.json")) as f:
                info = json.load(f)
        except (OSError, ValueError) as err:
            problems.append(f"Unable to load port.json: {err}")
        else:
            problems += check_port_json(info, name, scripts, folders)
    if "gameinfo.xml" in kinds:
        problems += check_gameinfo(os.path.join(port_dir, "gameinfo.xml"), port_dir, scripts)
    return problems


def check_zip(port_dir, zip_path):
    try:
        z = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile) as err:
        return [f"{zip_path}: {err}"]
    problems = []
    with z:
        infos = z.infolist()
        dirs, scripts, info_files = [], [], []
        for info in infos:
            name = info.filename
            if unsafe(name):
                problems.append(f"the zip has an illegal file {name!r}")
                continue
            if "/" in name:
                parts = name.split("/")
                if parts[0] not in dirs:
                    dirs.append(parts[0])
                if len(parts) == 2 and (parts[1] == "port.json"
                                        or parts[1].lower().endswith(".port.json")):
                    info_files.append(name)
                if name.lower().endswith(".sh"):
                    problems.append(f"the zip has {name} inside a folder, this can cause issues")
            elif name.lower().endswith(".sh"):
                scripts.append(name)
            else:
                problems.append(f"the zip has {name} at the top level, but it is not a shell "
                                f"script")
        if not dirs or not scripts:
            problems.append("the zip has no folder or no script")
        if not info_files:
            problems.append(f"No port info file found in the zip: an install registers it "
                            f"without its title (wanted {dirs[0] if dirs else '?'}/port.json)")
        elif len(info_files) > 1:
            problems.append(f"the zip has several port info files: {info_files}")
        else:
            try:
                info = json.loads(z.read(info_files[0]).decode("utf-8"))
            except ValueError as err:
                problems.append(f"Unable to load {info_files[0]}: {err}")
            else:
                if not isinstance(info, dict) or not isinstance(info.get("version"), int) \
                        or info["version"] > VERSION:
                    problems.append(f"{info_files[0]}: the manager cannot load it")

        layout = release_layout(port_dir)
        expected = [n for n, _ in layout]
        got = [i.filename for i in infos]
        if got != expected:
            missing = sorted(set(expected) - set(got))
            extra = sorted(set(got) - set(expected))
            problems.append(f"the zip is not laid out as the release tool lays it out: "
                            f"missing {missing[:10]}, not expected {extra[:10]}"
                            + ("" if missing or extra else ", out of order"))
        by_name = {i.filename: i for i in infos}
        for zip_name, rel in layout:
            info = by_name.get(zip_name)
            if info is None:
                continue
            full = os.path.join(port_dir, rel)
            with open(full, "rb") as f:
                want = f.read()
            data = z.read(info)
            if rel == "port.json":
                try:
                    same = json.loads(data) == json.loads(want)
                except ValueError:
                    same = False
            else:
                same = data == want
            if not same:
                problems.append(f"the zip's {zip_name} is not the folder's {rel}")
            mode = (info.external_attr >> 16) & 0o777
            if mode != os.stat(full).st_mode & 0o777:
                problems.append(f"the zip's {zip_name} has mode {oct(mode)}, the folder's "
                                f"{oct(os.stat(full).st_mode & 0o777)}")
    return problems


def check(port_dir, zip_path):
    """The problems the release checks find in a port folder and its zip."""
    problems = check_folder(port_dir)
    if zip_path is not None:
        problems += check_zip(port_dir, zip_path)
    return problems


# ---- the checks' own test ----------------------------------------------------
def write_release_zip(port_dir, zip_path, transform=None):
    """The release tool's zip of the folder; transform(name, data, mode)
    may change an entry or drop it (None)."""
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as z:
        for zip_name, rel in release_layout(port_dir):
            full = os.path.join(port_dir, rel)
            with open(full, "rb") as f:
                entry = (zip_name, f.read(), os.stat(full).st_mode & 0o777)
            if transform is not None:
                entry = transform(*entry)
            if entry is None:
                continue
            info = zipfile.ZipInfo(entry[0], date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = (entry[2] | 0o100000) << 16
            z.writestr(info, entry[1])


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\0\0\0" * width for _ in range(height))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                             0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def assemble(source, top):
    """A port folder as tools/make-port.sh lays it out, from the project's
    own port files, with a stand-in for the game."""
    port = os.path.join(top, "dusklick")
    os.makedirs(os.path.join(port, "dusklick/assets/font"))
    os.makedirs(os.path.join(port, "dusklick/libs.aarch64"))
    for name in ("Dusklick.sh", "README.md", "gameinfo.xml"):
        shutil.copy(os.path.join(source, "data/port", name), port)
    os.chmod(os.path.join(port, "Dusklick.sh"), 0o755)
    with open(os.path.join(source, "data/port/port.json")) as f:
        info = json.load(f)
    info["attr"]["min_glibc"] = "2.17"
    with open(os.path.join(port, "port.json"), "w") as f:
        json.dump(info, f, indent=4)
    with open(os.path.join(port, "screenshot.png"), "wb") as f:
        f.write(png(640, 480))
    with open(os.path.join(port, "dusklick/dusklick"), "wb") as f:
        f.write(b"\x7fELF stand-in")
    os.chmod(os.path.join(port, "dusklick/dusklick"), 0o755)
    for name in ("LICENSE", "LICENSE-ASSETS"):
        shutil.copy(os.path.join(source, name), os.path.join(port, "dusklick"))
    shutil.copy(os.path.join(source, "assets-src/font/LICENSE.txt"),
                os.path.join(port, "dusklick/assets/font/LICENSE.txt"))
    with open(os.path.join(port, "dusklick/libs.aarch64/libSDL-1.2.so.0"), "wb") as f:
        f.write(b"stand-in library")
    return port


def edit_json(port, change):
    path = os.path.join(port, "port.json")
    with open(path) as f:
        info = json.load(f)
    change(info)
    with open(path, "w") as f:
        json.dump(info, f)


def edit_text(port, name, old, new):
    path = os.path.join(port, name)
    with open(path) as f:
        text = f.read()
    assert old in text, (name, old)
    with open(path, "w") as f:
        f.write(text.replace(old, new))


def write(port, name, text, mode=0o644):
    with open(os.path.join(port, name), "w") as f:
        f.write(text)
    os.chmod(os.path.join(port, name), mode)


# name, what breaks the folder (before its zip is made), what breaks the zip
# (an entry transform), words the problems must hold.
BREAKS = [
    ("no gameinfo.xml", lambda p: os.remove(os.path.join(p, "gameinfo.xml")), None,
     "Missing gameinfo.xml."),
    ("no screenshot", lambda p: os.remove(os.path.join(p, "screenshot.png")), None,
     "Missing screenshot"),
    ("no README", lambda p: os.remove(os.path.join(p, "README.md")), None, "Missing README.md."),
    ("an unknown file", lambda p: write(p, "notes.txt", "x"), None, "Unknown file: notes.txt"),
    ("a script in the folder", lambda p: write(p, "dusklick/run.sh", "x", 0o755), None,
     "Script dusklick/run.sh found in port directories"),
    ("a folder not clean", lambda p: os.makedirs(os.path.join(p, "Big Folder")), None,
     "Bad port directory 'Big Folder'"),
    ("port.json version 3", lambda p: edit_json(p, lambda i: i.update(version=3)), None,
     "version 3, not 4"),
    ("port.json named otherwise", lambda p: edit_json(p, lambda i: i.update(name="Dusk.zip")),
     None, "Bad port name 'Dusk.zip'"),
    ("port.json items", lambda p: edit_json(p, lambda i: i.update(items=["Dusklick.sh"])), None,
     "are not the port's scripts and folders"),
    ("port.json without store", lambda p: edit_json(p, lambda i: i["attr"].pop("store")), None,
     "attr has no store"),
    ("port.json rtr as text", lambda p: edit_json(p, lambda i: i["attr"].update(rtr="yes")),
     None, "attr.rtr is 'yes'"),
    ("port.json unknown genre", lambda p: edit_json(
        p, lambda i: i["attr"].update(genres=["horror"])), None, "bad genre ['horror']"),
    ("gameinfo unknown tag", lambda p: edit_text(p, "gameinfo.xml", "<players>",
                                                 "<rating>1</rating><players>"), None,
     "Unknown tag 'rating'"),
    ("gameinfo path", lambda p: edit_text(p, "gameinfo.xml", "./Dusklick.sh", "./Other.sh"),
     None, "unknown script file 'Other.sh'"),
    ("gameinfo image", lambda p: edit_text(p, "gameinfo.xml", "./dusklick/screenshot.png",
                                           "screenshot.png"), None,
     "bad value for 'image': 'screenshot.png'"),
    ("gameinfo image file", lambda p: edit_text(p, "gameinfo.xml", "./dusklick/screenshot.png",
                                                "./dusklick/cover.png"), None,
     "unknown file 'cover.png'"),
    ("gameinfo without developer", lambda p: edit_text(
        p, "gameinfo.xml", "<developer>The Dusklick developers</developer>", ""), None,
     "missing 'developer'"),
    ("gameinfo date", lambda p: edit_text(p, "gameinfo.xml", "T000000<", "<"), None,
     "is not YYYYMMDDTHHMMSS"),
    ("zip without port.json", None, lambda n, d, m: None if n == "dusklick/port.json"
     else (n, d, m), "No port info file found"),
    ("zip without the screenshot", None, lambda n, d, m: None if n == "dusklick/screenshot.png"
     else (n, d, m), "missing ['dusklick/screenshot.png']"),
    ("zip with the README on top", None, lambda n, d, m: ("README.md", d, m)
     if n == "dusklick/dusklick.md" else (n, d, m), "README.md at the top level"),
    ("zip with the launcher not executable", None, lambda n, d, m: (n, d, 0o644)
     if n == "Dusklick.sh" else (n, d, m), "Dusklick.sh has mode 0o644"),
    ("zip with another game", None, lambda n, d, m: (n, b"other", m)
     if n == "dusklick/dusklick" else (n, d, m), "dusklick/dusklick is not the folder's"),
    ("zip escaping the ports folder", None, lambda n, d, m: ("../" + n, d, m)
     if n == "dusklick/assets/font/LICENSE.txt" else (n, d, m), "illegal file"),
]


def self_test(source):
    with tempfile.TemporaryDirectory(prefix="dusklick-release-") as top:
        good = assemble(source, os.path.join(top, "good"))
        write_release_zip(good, os.path.join(top, "good.zip"))
        problems = check(good, os.path.join(top, "good.zip"))
        if problems:
            print("FAIL: the project's own port files do not pass:\n  " + "\n  ".join(problems))
            return 1
        print("the port assembled from data/port passes the release checks")
        failed = 0
        for name, break_folder, break_zip, words in BREAKS:
            case = os.path.join(top, name.replace(" ", "_"))
            port = os.path.join(case, "dusklick")
            shutil.copytree(good, port, symlinks=True)
            if break_folder is not None:
                break_folder(port)
            zip_path = os.path.join(case, "dusklick.zip")
            write_release_zip(port, zip_path, break_zip)
            problems = check(port, zip_path)
            if not any(words in p for p in problems):
                print(f"FAIL: {name}: no problem says {words!r}: {problems}")
                failed += 1
            else:
                print(f"{name}: found")
        # Zips as the release tool would not make them: renamed folders.
        bad = os.path.join(top, "Dusk Lick")
        shutil.copytree(good, bad, symlinks=True)
        if not any("Bad port directory name" in p for p in check(bad, None)):
            print("FAIL: a folder named 'Dusk Lick' passes")
            failed += 1
    if failed:
        return 1
    print(f"release checks: all {len(BREAKS) + 1} broken ports caught")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--self-test", metavar="SOURCE")
    parser.add_argument("port", nargs="?")
    parser.add_argument("zip", nargs="?")
    args = parser.parse_args()
    if args.self_test:
        sys.exit(self_test(os.path.abspath(args.self_test)))
    if not args.port or not args.zip:
        parser.error("give PORT_DIR and ZIP, or --self-test SOURCE")
    problems = check(args.port, args.zip)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"{args.port} and {args.zip} pass the release checks")


if __name__ == "__main__":
    main()
