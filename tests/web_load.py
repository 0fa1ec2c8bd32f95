#!/usr/bin/python3
"""The web page's first load on a slow line, measured in headless Chromium.

tools/web-build.sh builds the page from the native build tree and
tools/serve-web.py serves it from 127.0.0.1, sending the precompressed
copies the browser accepts. Chromium loads it over the DevTools protocol with
its cache off and the line held to a slow mobile one (slow 3G unless told:
400 kbit/s each way, 400 ms round trip). What is printed:

- each file the page fetched: its encoding, its bytes on the wire (the
  encodedDataLength of Network.loadingFinished, headers included) and when
  it had come;
- ready: from the start of navigation to "Click to start" on the page
  ("Tap to start" on a touch screen, as the tab emulates one);
- first frame: the page is clicked the moment it is ready, then from the
  start of navigation to the game's first frame (the page's test probe
  reports phase "playing"; the game's splash and the black screen after it,
  3 s on every platform, are inside this figure);
- the first load: the bytes on the wire of every file the page waits for,
  all of which have come by the first frame. The music is streamed beside
  the page from when the game is ready, on the same line; its bytes, and
  how many of them came by the first frame, are printed apart once all have
  come;
- what the page's progress messages (Module.setStatus) said of the data.

The first load is checked against a budget, half as much again as it
measured when it was set; the times are printed, never checked. Before the
load, the page's data is checked against the native assets: every picture
must show the same pixels on the game's 16-bit screen, every other file must
be the same bytes, and an asset left out of the data must be served beside
the page as it is.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_e2e import Page, fail, wait_for  # noqa: E402

# About 1.5 x the first load measured when the page's data was last made
# smaller (535,817 bytes on the wire, brotli): generous, so that it catches
# an asset or a compressed copy gone astray, never a slower machine.
BUDGET = 800_000
LINES = {
    # bytes per second down and up, round trip in ms
    "slow3g": (400_000 // 8, 400_000 // 8, 400),
    "fast3g": (1_600_000 // 8, 750_000 // 8, 150),
    "none": (-1, -1, 0),
}
SERVED_AS = {"font/shlop.ttf": "shlop.ttf"}  # index.html asks for the font there

# Installed before the page's own scripts: records when the page said what,
# in the page's clock (0 is the start of navigation).
HOOKS = r"""
(() => {
  const marks = window.__dusklickLoad = { status: [] };
  const now = () => performance.now();
  // index.html's "var Module = {...}" sets the page's Module through this,
  // so every progress message is kept, whoever else shows it.
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      if (value && !value.__dusklickWatched) {
        value.__dusklickWatched = true;
        const own = value.setStatus;
        value.setStatus = function(text) {
          marks.status.push([now(), String(text)]);
          if (own) return own.apply(this, arguments);
        };
      }
    },
  });
  const look = () => {
    const start = document.getElementById('start');
    if (!start) return;
    // "Click to start", or "Tap to start" on a touch screen (as this tab is).
    if (marks.ready === undefined && !start.hidden && /to start$/.test(start.textContent.trim())) {
      marks.ready = now();
    }
    if (marks.ready !== undefined && marks.started === undefined && start.hidden) {
      marks.started = now();
    }
  };
  new MutationObserver(look).observe(document, {
    subtree: true, childList: true, characterData: true, attributes: true,
  });
  const frame = () => {
    if (module && module.calledRun && module._dusklick_test_state) {
      const state = JSON.parse(module.UTF8ToString(module._dusklick_test_state()));
      if (state.phase === 'playing') {
        marks.firstFrame = now();
        return;
      }
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();
"""


class LoadPage(Page):
    """A Chromium tab that also keeps what the network did."""

    def __init__(self, width, height):
        self.requests = {}
        super().__init__("about:blank", width, height)

    def event(self, message):
        method = message.get("method", "")
        params = message.get("params", {})
        if method.startswith("Network."):
            entry = self.requests.setdefault(params.get("requestId"), {"data": 0})
            if method == "Network.requestWillBeSent":
                entry.update(url=params["request"]["url"], sent=params["timestamp"])
            elif method == "Network.responseReceived":
                headers = {k.lower(): v for k, v in params["response"]["headers"].items()}
                entry.update(status=params["response"]["status"],
                             encoding=headers.get("content-encoding", "none"))
            elif method == "Network.dataReceived":
                entry["data"] += params.get("encodedDataLength", 0)
            elif method == "Network.loadingFinished":
                entry.update(wire=params["encodedDataLength"], done=params["timestamp"])
            elif method == "Network.loadingFailed":
                entry.update(failed=params.get("errorText", "failed"), done=params["timestamp"])
        super().event(message)

    def wire(self, entry):
        """Bytes on the wire: all of a finished request, what came of a cut one."""
        return entry.get("wire", entry["data"])


def read_bmp(data):
    """A 24-bit BMP's (width, height, rows of BGR bytes from the top)."""
    if data[:2] != b"BM":
        fail("a picture in the page's data is no BMP")
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0:
        fail(f"a picture in the page's data is {bits}-bit, compression {compression}")
    stride = (width * 3 + 3) & ~3
    rows = [data[offset + y * stride:offset + y * stride + width * 3] for y in range(abs(height))]
    return width, abs(height), rows if height < 0 else rows[::-1]


def screen_pixels(bmp):
    """What the page's conversion (web/webcompat.cpp) makes of a picture: each
    channel cut to 5-6-5, the magenta key transparent."""
    width, height, rows = read_bmp(bmp)
    out = bytearray()
    for row in rows:
        for x in range(0, width * 3, 3):
            b, g, r = row[x], row[x + 1], row[x + 2]
            key = r >> 3 == 31 and g >> 2 == 0 and b >> 3 == 31
            out += bytes((r & 0xF8, g & 0xFC, b & 0xF8, 0 if key else 255))
    return width, height, bytes(out)


def check_data(web, assets):
    """The page's data against the native assets; returns the files beside it."""
    with open(os.path.join(web, "dusklick.js"), encoding="utf-8") as f:
        script = f.read()
    at = script.find('loadPackage({"files"')
    if at < 0:
        fail("dusklick.js lists no packed files")
    package, _ = json.JSONDecoder().raw_decode(script, at + len("loadPackage("))
    with open(os.path.join(web, "dusklick.data"), "rb") as f:
        data = f.read()
    packed = {entry["filename"]: data[entry["start"]:entry["end"]]
              for entry in package["files"]}
    pictures = same = 0
    beside = []
    for folder, _, files in os.walk(assets):
        for file in sorted(files):
            path = os.path.join(folder, file)
            name = os.path.relpath(path, assets).replace(os.sep, "/")
            with open(path, "rb") as f:
                native = f.read()
            page = packed.pop("/assets/" + name, None)
            if page is None:
                served = os.path.join(web, SERVED_AS.get(name, "assets/" + name))
                if not os.path.isfile(served) or open(served, "rb").read() != native:
                    fail(f"{name} is neither in the page's data nor served beside it as it is")
                beside.append(name)
            elif name.endswith(".bmp"):
                if screen_pixels(page) != screen_pixels(native):
                    fail(f"the page's {name} shows other pixels on a 16-bit screen "
                         "than the game's")
                pictures += 1
            elif page != native:
                fail(f"the page's {name} is not the game's")
            else:
                same += 1
    if packed:
        fail(f"the page's data holds files the game does not have: {sorted(packed)}")
    print(f"page data: {pictures} pictures the same on the 16-bit screen, {same} files the "
          f"same bytes; beside the page: {', '.join(beside) or 'nothing'}", flush=True)
    return beside


def kb(count):
    return f"{count / 1000:.1f} kB"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the native build tree")
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    parser.add_argument("--prebuilt", action="store_true", help="use the page already in BUILD/web")
    parser.add_argument("--web", help="the page's folder (default BUILD/web)")
    parser.add_argument("--line", choices=sorted(LINES), default="slow3g")
    parser.add_argument("--no-check", action="store_true",
                        help="measure only (a page from before its data was checked)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not args.prebuilt:
        subprocess.run([os.path.join(args.source, "tools", "web-build.sh"), build], check=True,
                       stdout=subprocess.DEVNULL)
    web = os.path.abspath(args.web or os.path.join(build, "web"))
    beside = [] if args.no_check else check_data(web, os.path.join(build, "assets"))

    server = subprocess.Popen([sys.executable, os.path.join(args.source, "tools", "serve-web.py"),
                               "--port", "0", "--quiet", web],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    page = None
    try:
        found = re.search(r"at (http://\S+/)", server.stderr.readline())
        if not found:
            fail("tools/serve-web.py did not say where it serves")
        url = found.group(1) + "index.html"
        page = LoadPage(700, 540)
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", cacheDisabled=True)
        down, up, latency = LINES[args.line]
        page.call("Network.emulateNetworkConditions", offline=False, latency=latency,
                  downloadThroughput=down, uploadThroughput=up)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=HOOKS)
        page.requests.clear()
        page.call("Page.navigate", url=url)
        marks = lambda: page.evaluate("window.__dusklickLoad || {}")  # noqa: E731
        wait_for("the page ready to start", lambda: "ready" in marks(), timeout=240,
                 interval=0.02)
        page.click_page(350, 270)
        wait_for("the first frame", lambda: "firstFrame" in marks(), timeout=60, interval=0.05)
        loaded = marks()
        # What came from the server (the page also reads its own data's
        # pieces by blob: addresses, which cross no line).
        at_first_frame = {rid: dict(e) for rid, e in page.requests.items()
                          if e.get("url", "").startswith(found.group(1))}
        if page.errors:
            fail("the console shows errors:\n" + "\n".join(page.errors[:20]))

        def is_streamed(entry):
            return any(entry["url"].endswith("/assets/" + name) for name in beside)

        # The streamed files go on coming after the first frame; the browser's
        # reports are read while it is asked something.
        def streamed():
            page.evaluate("0")
            entries = [e for e in page.requests.values()
                       if e.get("url", "").startswith(found.group(1)) and is_streamed(e)]
            return entries if entries and all("done" in e for e in entries) else None
        stream = []
        if any(name.endswith(".mp3") for name in beside):
            stream = wait_for("the music streamed", streamed, timeout=240, interval=0.2)
    finally:
        if page:
            page.close()
        server.terminate()
        server.wait(timeout=10)

    def is_furniture(entry):
        return re.search(r"/(icon-\d+\.png|dusklick\.webmanifest|sw\.js)$", entry["url"])

    start = min(e["sent"] for e in at_first_frame.values())
    down, up, latency = LINES[args.line]
    print(f"line: {args.line} (down {down * 8 // 1000} kbit/s, up {up * 8 // 1000} kbit/s, "
          f"{latency} ms round trip), cache off", flush=True)
    total = streamed_early = 0
    for entry in sorted(at_first_frame.values(), key=lambda e: e["sent"]):
        size = page.wire(entry)
        name = entry["url"].rsplit("/", 1)[-1]
        if is_streamed(entry):
            streamed_early += size
            name += " (streamed)"
        elif is_furniture(entry):
            # Icons and the manifest: the browser asks for them when it has
            # time; the game does not wait for them, but they are counted.
            total += size
        else:
            if "done" not in entry:
                fail(f"{entry['url']} had not come by the first frame")
            total += size
        came = f"at {entry['done'] - start:5.1f} s" if "done" in entry else "still coming"
        print(f"  {name:30} {entry.get('encoding', '-'):5} {size:9} bytes  {came}", flush=True)
    ready, clicked, first = (loaded[k] / 1000 for k in ("ready", "started", "firstFrame"))
    print(f"ready (... to start): {ready:.1f} s; first frame {first:.1f} s "
          f"(clicked at {clicked:.1f} s, the splash and black screen included)", flush=True)
    status = [text for _, text in loaded.get("status", []) if text]
    progress = [text for text in status if text.startswith("Downloading data... (")]
    if status:
        print(f"progress messages: {len(status)}, the first {status[0]!r}, the last of the "
              f"data {progress[-1] if progress else None!r}", flush=True)
    if stream:
        music = sum(page.wire(e) for e in stream)
        came = max(e["done"] for e in stream) - start
        print(f"streamed beside the page: {music} bytes in {len(stream)} requests, "
              f"{streamed_early} of them by the first frame, all come at {came:.1f} s",
              flush=True)
    print(f"benchmark web.load: first load {total} bytes on the wire ({kb(total)}; "
          f"budget {kb(BUDGET)}), ready {ready:.1f} s, first frame {first:.1f} s on {args.line}",
          flush=True)
    if total > BUDGET:
        fail(f"the first load is {total} bytes on the wire, over its budget of {BUDGET}")


if __name__ == "__main__":
    main()
