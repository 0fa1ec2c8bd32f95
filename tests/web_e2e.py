#!/usr/bin/python3
"""End to end: the web page in Debian's Chromium, headless, driven over the
DevTools protocol with real mouse events, beside the native game in Xvfb.

tools/web-build.sh builds the page from the native build tree; the page is
served from 127.0.0.1. The native intro and the page's intro must be the same
pixels; Play starts a level whose picture matches the native level's outside
the texts and the customers (who come at random); a customer's order is taken,
made and served by clicks, each step waited for through the page's test hook
(dusklick_test_state), never by a fixed sleep; the console stays free of
errors. The download size and the main thread's busy time are reported.
Last, on the reloaded page, a level is started by Enter and an order taken,
made and served by the keyboard alone.
"""
import argparse
import base64
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
from intro_e2e import (IMAGEMAGICK, Game, Picture, Xserver, fail, intro_with,  # noqa: E402
                       check_imagemagick, wait_for)
from keyboard_e2e import PAUSE_ARROW_SPOTS, Pictures, centred_share  # noqa: E402

SCREEN_INTRO = 0
SCREEN_PLAYING = 1
SCREEN_POPUP = 3
SCREEN_CREDITS = 4
# The tab emulates a touch screen (its touches are dispatched), so the page
# asks for a tap; crisp_on_every_screen tries a desktop's "Click to start".
START_LABEL = "Tap to start"
CONE_MACHINE = 10
SCOOP_MACHINE = 5
# Where a tap selects each place, and the selector's arrows by option slot.
PLACE_TAP = [(70, 60), (125, 60), (180, 60), (238, 60), (267, 95), (267, 130),
             (267, 170), (212, 195), (90, 185), (44, 180), (44, 136), (44, 100)]
SLOT_TAP = [(137, 145), (183, 145), (160, 122), (160, 169)]
PLAY_TAP = (60, 120)
# The level's texts (money, clock, end of shift, goal: the browser draws them
# with its own font engine) are compared loosely; the counter where customers
# come is left out, because the browser's C library draws other random
# numbers than the native one; everything else must be the same pixels.
LEVEL_TEXTS = [(64, 209, 132, 240), (138, 184, 206, 212), (142, 211, 210, 240),
               (251, 209, 319, 240)]
LEVEL_TEXT_LIMIT = 0.4
COUNTER = (0, 0, 320, 112)
PROGRESS_DIR = "/persist/data/dusklick"


class Page:
    """One Chromium tab over the DevTools protocol."""

    def __init__(self, url, width, height):
        self.profile = tempfile.mkdtemp(prefix="dusklick-web-chromium-")
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--no-default-browser-check", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, f"--window-size={width},{height}",
             "--autoplay-policy=no-user-gesture-required", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            # Whatever the browser keeps for itself stays in its scratch profile.
            env={**os.environ, "HOME": self.profile,
                 "XDG_CONFIG_HOME": os.path.join(self.profile, "config"),
                 "XDG_CACHE_HOME": os.path.join(self.profile, "cache"),
                 "XDG_DATA_HOME": os.path.join(self.profile, "data")})
        port = None
        deadline = time.monotonic() + 60
        while port is None and time.monotonic() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                fail("Chromium ended before it listened")
            found = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            port = found.group(1) if found else None
        if port is None:
            fail("Chromium did not open its DevTools port")
        threading.Thread(target=self.proc.stderr.read, daemon=True).start()
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        tab = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(tab["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.errors = []
        self.console = []
        for domain in ("Runtime", "Log", "Page", "Performance"):
            self.call(domain + ".enable")
        # The window's inner size, whatever the headless browser's frame takes.
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        self.call("Page.navigate", url=url)

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    fail(f"{method}: {message['error']}")
                return message.get("result", {})
            self.event(message)

    def event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append(text)
            if params["type"] == "error":
                self.errors.append("console: " + text)
        elif method == "Runtime.exceptionThrown":
            self.errors.append("exception: " + json.dumps(params["exceptionDetails"])[:500])
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append("log: " + params["entry"]["text"])

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            fail(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def state(self):
        text = self.evaluate(
            "window.Module && Module.calledRun && Module._dusklick_test_state ? "
            "Module.UTF8ToString(Module._dusklick_test_state()) : null")
        return json.loads(text) if text else None

    def wait_state(self, what, predicate, timeout=30):
        return wait_for(what, lambda: (lambda s: s if s and predicate(s) else None)(self.state()),
                        timeout=timeout, interval=0.02)

    def canvas_box(self):
        return self.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                             " return [r.left, r.top, r.width / 320]; })()")

    def click_page(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def tap(self, point):
        """A click on game pixel (x, y), in the middle of its enlarged block."""
        left, top, factor = self.canvas_box()
        self.call("Input.dispatchMouseEvent", type="mouseMoved",
                  x=left + (point[0] + 0.5) * factor, y=top + (point[1] + 0.5) * factor)
        self.click_page(left + (point[0] + 0.5) * factor, top + (point[1] + 0.5) * factor)

    def touch(self, point):
        """A finger's tap on game pixel (x, y), as a touch screen sends it."""
        left, top, factor = self.canvas_box()
        spot = {"x": left + (point[0] + 0.5) * factor, "y": top + (point[1] + 0.5) * factor}
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[spot])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def picture(self):
        """The game's 320 x 240 picture as the canvas holds it."""
        data = self.evaluate(
            "(() => { const d = Module.canvas.getContext('2d').getImageData(0, 0, 320, 240).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 4)"
            " s += String.fromCharCode(d[i], d[i + 1], d[i + 2]); return btoa(s); })()")
        out = Picture.__new__(Picture)
        out.width, out.height, out.pixels = 320, 240, base64.b64decode(data)
        return out

    def busy_share(self, seconds):
        """The share of wall time the page's main thread spent on tasks."""
        def task():
            metrics = {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}
            return metrics["TaskDuration"]
        start_task, start = task(), time.monotonic()
        time.sleep(seconds)
        return (task() - start_task) / (time.monotonic() - start)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def compare(name, web, native, shots, loose_boxes=(), loose_limit=0.0, left_out=None):
    """Exact outside loose_boxes and left_out; inside loose_boxes at most
    loose_limit of the pixels differ."""
    web.save(os.path.join(shots, f"web-{name}.ppm"))
    native.save(os.path.join(shots, f"native-{name}.ppm"))
    exact_bad = 0
    loose_bad = loose_total = 0
    for y in range(240):
        for x in range(320):
            if left_out and left_out[0] <= x < left_out[2] and left_out[1] <= y < left_out[3]:
                continue
            i = (y * 320 + x) * 3
            same = web.pixels[i:i + 3] == native.pixels[i:i + 3]
            if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in loose_boxes):
                loose_total += 1
                loose_bad += not same
            elif not same:
                exact_bad += 1
    share = loose_bad / loose_total if loose_total else 0.0
    print(f"{name}: {exact_bad} pixels differ outside the texts; "
          f"{share:.1%} inside them (limit {loose_limit:.0%})", flush=True)
    if exact_bad:
        fail(f"the page's {name} differs from the native one in {exact_bad} pixels "
             f"(pictures in {shots})")
    if share > loose_limit:
        fail(f"the page's {name} differs from the native one in {share:.1%} of its texts "
             f"(pictures in {shots})")


def native_pictures(binary, assets, shots):
    """The native intro, and the first picture of level 1 after Play."""
    xserver = Xserver()
    log = open(os.path.join(shots, "native.log"), "wb")
    game = Game(binary, os.path.dirname(assets), xserver, log)
    try:
        game.find_window()
        intro = game.wait_for_picture("the native intro", intro_with(
            assets, "introbutton_play.bmp", 25, 110), timeout=20)
        # By a key, so that no mouse pointer is drawn in the picture.
        game.mouse("key", "--window", game.window, "Return")
        # The level's first picture, once its backdrop has replaced the intro
        # and two shots in a row agree on the shop floor.
        last = [None]

        def settled():
            shot = game.screenshot()
            steady = (shot and last[0] and shot.mismatch(intro, (0, 120, 320, 240)) > 0.3 and
                      shot.mismatch(last[0], (0, 112, 320, 212), tolerance=0) == 0 and
                      shot.mismatch(intro, (0, 0, 8, 240), tolerance=0) > 0.5)
            last[0] = shot
            return shot if steady else None
        level = wait_for("the native level", settled, timeout=15)
        return intro, level
    finally:
        game.kill()
        log.close()
        xserver.stop()


def serve_an_order(page):
    """Takes a customer's order and makes and serves it, by clicks alone."""
    state = page.wait_state("a customer at the counter", lambda s: any(
        not c["leaving"] and not c["ordered"] for c in s.get("customers", [])))
    customer = next(c for c in state["customers"] if not c["leaving"] and not c["ordered"])
    place = customer["place"]
    page.touch(PLACE_TAP[place])  # a finger, this once; clicks for the rest
    state = page.wait_state("the order taken", lambda s: any(
        c["place"] == place and c["ordered"] for c in s.get("customers", [])))
    order = next(c for c in state["customers"] if c["place"] == place)["order"]
    print(f"order taken from place {place}: {order}", flush=True)
    if len(order) != 2:
        fail(f"level 1 orders a cone and a scoop, not {order}")

    def make(machine, ingredient, held):
        page.tap(PLACE_TAP[machine])
        state = page.wait_state(f"the selector at place {machine}", lambda s: s["selector"])
        if ingredient not in state["options"]:
            fail(f"ingredient {ingredient} is not offered at place {machine}: {state['options']}")
        page.tap(SLOT_TAP[state["options"].index(ingredient)])
        page.wait_state(f"place {machine} done", lambda s: not s["selector"] and any(
            m["place"] == machine and not m["busy"] and not m["empty"] for m in s["machines"]))
        page.tap(PLACE_TAP[machine])
        page.wait_state(f"{held} in the hands", lambda s: s["held"] == held)

    make(CONE_MACHINE, order[0], order[:1])
    make(SCOOP_MACHINE, order[1], order)
    money = page.state()["money"]
    page.tap(PLACE_TAP[place])
    state = page.wait_state("the customer served", lambda s: s["held"] == [] and
                            s["money"] > money)
    print(f"served: money {money} -> {state['money']}", flush=True)


# Where a finger on the clock's plate pauses, and the pause menu's first row.
CLOCK_PLATE_TAP = (158, 212)
RETURN_TO_GAME_TAP = (130, 90)


def touch_prompts(page):
    """A finger on the clock pauses: the pause menu asks for taps, shows no
    pointer, and a tap on its first row goes back to the level."""
    page.touch(CLOCK_PLATE_TAP)
    state = page.wait_state("a tap on the clock to pause",
                            lambda s: s.get("screen") == SCREEN_POPUP, timeout=5)
    if state.get("device") != "touch" or state.get("prompt") != "Tap a choice.":
        fail(f"after a touch the pause menu thinks of {state.get('device')} and asks "
             f"{state.get('prompt')!r}")
    if state.get("pointer"):
        fail("a finger's tap shows the mouse pointer")
    page.touch(RETURN_TO_GAME_TAP)
    page.wait_state("a tap on Return to Game", lambda s: s.get("screen") == SCREEN_PLAYING,
                    timeout=5)
    print("after a touch: the clock's tap paused, the menu said 'Tap a choice.', "
          "its row was tapped", flush=True)


def set_hidden(page, hidden):
    """The page hidden or shown, as a switch of tabs does it (headless
    Chromium never hides a page by itself)."""
    state = "hidden" if hidden else "visible"
    page.evaluate("(() => {"
                  f"Object.defineProperty(document, 'hidden', {{value: {str(hidden).lower()}, "
                  "configurable: true});"
                  f"Object.defineProperty(document, 'visibilityState', {{value: '{state}', "
                  "configurable: true});"
                  "document.dispatchEvent(new Event('visibilitychange')); })()")


def hidden_tab(page):
    """A page hidden during a level: the pause menu and no sound, both still so
    when it is shown again; a tap on Return to Game brings back both."""
    if page.evaluate("Module.soundState()") != "running":
        fail(f"the sound is {page.evaluate('Module.soundState()')} before the page is hidden")
    set_hidden(page, True)
    page.wait_state("the pause menu in a hidden page", lambda s: s.get("screen") == SCREEN_POPUP,
                    timeout=5)
    wait_for("the sound held", lambda: page.evaluate("Module.soundState()") == "suspended",
             timeout=5)
    set_hidden(page, False)
    time.sleep(0.3)
    if page.state().get("screen") != SCREEN_POPUP or \
            page.evaluate("Module.soundState()") != "suspended":
        fail("showing the page again resumed the level or the sound without the player")
    page.touch(RETURN_TO_GAME_TAP)
    page.wait_state("a tap on Return to Game", lambda s: s.get("screen") == SCREEN_PLAYING,
                    timeout=5)
    wait_for("the sound back", lambda: page.evaluate("Module.soundState()") == "running",
             timeout=5)
    print("hidden page: the level paused and the sound held until the player's tap", flush=True)


def quit_back_to_intro(page):
    """From the pause menu: Exit Game, Quit, the credits, and the intro again.
    One key a frame counts, so each waits a few frames."""
    for key in ("ArrowDown", "ArrowDown", "Enter"):  # the last row, whichever was on
        press_key(page, key)
        time.sleep(0.15)
    page.wait_state("Exit Game", lambda s: s.get("screen") == SCREEN_INTRO, timeout=5)
    press_key(page, "ArrowDown")
    time.sleep(0.15)
    press_key(page, "Enter")
    page.wait_state("the credits", lambda s: s.get("screen") == SCREEN_CREDITS, timeout=5)
    press_key(page, "Enter")
    state = page.wait_state("the intro after the credits",
                            lambda s: s.get("screen") == SCREEN_INTRO, timeout=5)
    if state.get("phase") != "playing" or not page.evaluate(
            "document.getElementById('start').hidden"):
        fail(f"after the credits the page is {state} with its overlay up")
    press_key(page, "Enter")
    page.wait_state("Play again", lambda s: s.get("screen") == SCREEN_PLAYING, timeout=5)
    print("Quit: the credits led back to the intro, and Play plays again", flush=True)


# Screens the page is tried on: CSS size, device pixel ratio, whether it is a
# phone (a touch screen), and whether the page is loaded afresh on it; the
# 2.625 phone is then turned on its side with the game running.
SCREENS = [(700, 540, 1, False, True), (700, 540, 2, False, True),
           (412, 915, 2.625, True, True), (915, 412, 2.625, True, False)]


def screen_shot(page):
    """What the screen shows, in device pixels."""
    png = base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"])
    out = subprocess.run([IMAGEMAGICK["convert"], "png:-", "-depth", "8", "ppm:-"], input=png,
                         check=True, capture_output=True).stdout
    return Picture(out)


def crisp_on_every_screen(page, native_intro, shots):
    """On each screen the intro shows at the largest whole number of device
    pixels per game pixel that fits, every game pixel the same square of
    device pixels (the screen shot matches the native intro enlarged by that
    factor); a phone says "Tap to start". Each is loaded afresh."""
    seen = []
    for width, height, ratio, phone, fresh in SCREENS:
        what = f"{width} x {height} at {ratio}"
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=phone)
        if fresh:
            page.call("Emulation.setTouchEmulationEnabled", enabled=phone, maxTouchPoints=5)
            page.call("Page.reload")
            want = "Tap to start" if phone else "Click to start"
            wait_for(f"{want!r} on {what}", lambda: page.evaluate(
                "(document.getElementById('start') || {}).textContent") == want, timeout=60)
            press_key(page, "Enter")
            page.wait_state(f"the intro on {what}", lambda s: s.get("screen") == SCREEN_INTRO,
                            timeout=30)
        else:
            what += ", turned"
        time.sleep(0.3)
        left, top, shown, bar_hidden = page.evaluate(
            "(() => { const r = Module.canvas.getBoundingClientRect();"
            " return [r.left, r.top, r.width, document.getElementById('bar').hidden]; })()")
        factor = round(shown * ratio / 320)
        best = max(1, min(round(width * ratio) // 320, round(height * ratio) // 240))
        if factor != best:
            fail(f"on {what} a game pixel is {factor} device pixels, but {best} fit")
        shot = screen_shot(page)
        x0, y0 = round(left * ratio), round(top * ratio)
        region = Picture.__new__(Picture)
        region.width, region.height = 320 * factor, 240 * factor
        rows = []
        for y in range(y0, y0 + region.height):
            start = (y * shot.width + x0) * 3
            rows.append(shot.pixels[start:start + region.width * 3])
        region.pixels = b"".join(rows)
        uneven = region.mismatch(native_intro.enlarged(factor))
        name = f"crisp-{width}x{height}@{ratio}"
        if uneven > 0.005:
            region.save(os.path.join(shots, name + ".ppm"))
            fail(f"on {what} the intro is not the game's picture with every pixel "
                 f"{factor} x {factor} device pixels: {uneven:.2%} differ")
        seen.append(f"{width}x{height}@{ratio}: {factor} x {factor} device pixels per game "
                    f"pixel{'' if bar_hidden else ', controls line under it'}")
    # Back to the tab as it was opened.
    page.call("Emulation.setDeviceMetricsOverride", width=700, height=540, deviceScaleFactor=1,
              mobile=False)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    print("crisp: " + "; ".join(seen), flush=True)


def installable(page):
    """The manifest as the browser reads it, and the service worker in charge."""
    manifest = page.call("Page.getAppManifest")
    if manifest.get("errors"):
        fail(f"the manifest does not parse: {manifest['errors']}")
    data = json.loads(manifest.get("data") or "{}")
    sizes = {icon.get("sizes") for icon in data.get("icons", [])}
    if data.get("name") != "Dusklick" or not {"192x192", "512x512"} <= sizes:
        fail(f"the manifest lacks the name or the icons: {data}")
    wait_for("the service worker in charge", lambda: page.evaluate(
        "!!(navigator.serviceWorker && navigator.serviceWorker.controller)"), timeout=30)
    cache = page.evaluate("caches.keys().then((k) => k.join(' '))", await_promise=True)
    if not re.fullmatch(r"dusklick-[0-9a-f]{16}", cache or ""):
        fail(f"the worker's caches are {cache!r}, not one named by the build")
    print(f"installable: manifest {data['name']} with icons {sorted(sizes)}; worker cache "
          f"{cache}", flush=True)


def offline(page, server):
    """With the server gone, the page loads again from the worker's cache and
    a level starts."""
    server.shutdown()
    server.server_close()
    page.call("Page.reload")
    wait_for("the page with no server", lambda: page.evaluate(
        "(document.getElementById('start') || {}).textContent") == START_LABEL, timeout=60)
    press_key(page, "Enter")
    page.wait_state("the intro offline", lambda s: s.get("screen") == SCREEN_INTRO, timeout=30)
    press_key(page, "Enter")
    page.wait_state("a level offline", lambda s: s.get("screen") == SCREEN_PLAYING and
                    s.get("frame", 0) >= 5, timeout=30)
    print("offline: with the server stopped the page reloaded and a level plays", flush=True)


def fullscreen_keys(page):
    """F11 takes the page fullscreen and back, from the key itself."""
    f11 = {"key": "F11", "code": "F11", "windowsVirtualKeyCode": 122,
           "nativeVirtualKeyCode": 122}
    for want in (True, False):
        page.call("Input.dispatchKeyEvent", type="rawKeyDown", **f11)
        page.call("Input.dispatchKeyEvent", type="keyUp", **f11)
        wait_for(f"F11 to {'enter' if want else 'leave'} fullscreen", lambda: page.evaluate(
            "document.fullscreenElement !== null") == want, timeout=5)
    print("F11: the page went fullscreen and back", flush=True)


# The keys the level played by the keyboard types, as the browser reports
# them: key, code, keyCode and the text the key types, if any.
DOM_KEYS = {"Enter": ("Enter", "Enter", 13, "\r"), "Escape": ("Escape", "Escape", 27, None),
            "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, None),
            "ArrowUp": ("ArrowUp", "ArrowUp", 38, None),
            "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
            "ArrowDown": ("ArrowDown", "ArrowDown", 40, None)}
# The arrow key that picks each of the selector's option slots.
SLOT_KEY = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"]


def key_event(page, name, down, repeat=False):
    """A key going down (a repeat: the browser's own, of a key held down) or up."""
    key, code, key_code, text = DOM_KEYS[name]
    fields = {"key": key, "code": code, "windowsVirtualKeyCode": key_code,
              "nativeVirtualKeyCode": key_code}
    if not down:
        page.call("Input.dispatchKeyEvent", type="keyUp", **fields)
    elif text:
        page.call("Input.dispatchKeyEvent", type="keyDown", autoRepeat=repeat, text=text,
                  unmodifiedText=text, **fields)
    else:
        page.call("Input.dispatchKeyEvent", type="rawKeyDown", autoRepeat=repeat, **fields)


def press_key(page, name):
    key_event(page, name, True)
    key_event(page, name, False)


def play_by_keyboard(page, assets):
    """A level started from the intro by Enter and an order taken, made and
    served by the arrow keys and Enter, each key's effect waited for through
    the page's test hook before the next: the game reads one key a frame."""
    wait_for("the start button", lambda: page.evaluate(
        "(document.getElementById('start') || {}).textContent") == START_LABEL, timeout=60)
    # A player who has had the first-time card, so that Play goes straight
    # into the level, as the window tests' profile does.
    page.evaluate(f"Module.FS.mkdirTree('{PROGRESS_DIR}'), Module.FS.writeFile("
                  f"'{PROGRESS_DIR}/progress.txt', "
                  "'dusklick-progress 1\\nlevel 1\\nreached 1\\nhow_to_play shown\\n')")
    # The page starts by Enter as well as by a click (either lets it play sound).
    press_key(page, "Enter")
    page.wait_state("the intro", lambda s: s.get("screen") == SCREEN_INTRO, timeout=30)
    press_key(page, "Enter")
    state = page.wait_state("Enter to start the level", lambda s: s.get("screen") ==
                            SCREEN_PLAYING and s.get("frame", 0) >= 1, timeout=10)
    if state["cursor"] != CONE_MACHINE:
        fail(f"the level starts with the cursor on place {state['cursor']}, not the cone machine")

    def waiting(s):
        return [c for c in s.get("customers", []) if not c["leaving"] and not c["ordered"]]
    place = waiting(page.wait_state("a customer at the counter", waiting))[0]["place"]

    def move(key, source, target):
        press_key(page, key)
        page.wait_state(f"{key} to move the cursor from place {source} to place {target}",
                        lambda s: s["cursor"] == target, timeout=5)

    # Up from the cone machine, and from the scoop machine, goes round to the
    # counter; Left from the counter to the cone machine.
    move("ArrowUp", CONE_MACHINE, place)
    press_key(page, "Enter")
    state = page.wait_state("Enter to take the order", lambda s: any(
        c["place"] == place and c["ordered"] for c in s.get("customers", [])), timeout=5)
    order = next(c for c in state["customers"] if c["place"] == place)["order"]
    if len(order) != 2:
        fail(f"level 1 orders a cone and a scoop, not {order}")

    def make(machine, ingredient, held):
        press_key(page, "Enter")
        state = page.wait_state(f"Enter to open the selector at place {machine}",
                                lambda s: s["selector"], timeout=5)
        if ingredient not in state["options"]:
            fail(f"ingredient {ingredient} is not offered at place {machine}: {state['options']}")
        press_key(page, SLOT_KEY[state["options"].index(ingredient)])
        page.wait_state(f"place {machine} done", lambda s: not s["selector"] and any(
            m["place"] == machine and not m["busy"] and not m["empty"] for m in s["machines"]))
        press_key(page, "Enter")
        page.wait_state(f"{held} in the hands", lambda s: s["held"] == held, timeout=5)

    move("ArrowLeft", place, CONE_MACHINE)
    make(CONE_MACHINE, order[0], order[:1])
    move("ArrowRight", CONE_MACHINE, SCOOP_MACHINE)
    make(SCOOP_MACHINE, order[1], order)
    move("ArrowUp", SCOOP_MACHINE, place)
    money = page.state()["money"]
    press_key(page, "Enter")
    state = page.wait_state("Enter to serve", lambda s: s["held"] == [] and s["money"] > money,
                            timeout=5)
    if state.get("device") != "keyboard":
        fail(f"after keys alone the game thinks the device in hand is {state.get('device')}")
    print(f"by the keyboard: Enter on the intro started the level; order {order} from place "
          f"{place} taken, made and served; money {money} -> {state['money']}", flush=True)

    press_key(page, "Escape")
    state = page.wait_state("Esc to pause", lambda s: s.get("screen") == SCREEN_POPUP, timeout=5)
    if "ENTER" not in state.get("prompt", ""):
        fail(f"the pause menu asks a keyboard player {state.get('prompt')!r}")
    # The browser repeats a held key as new presses; the page drops them.
    held_key_acts_once(page, assets)
    if page.errors:
        fail("the console shows errors:\n" + "\n".join(page.errors[:20]))


def held_key_acts_once(page, assets):
    """Down held in the pause menu, with the browser repeating it, moves its arrow one row."""
    arrow = Pictures(assets).get("osd/popup_arrowright.bmp")

    def rows():
        picture = page.picture()
        return [i for i, spot in enumerate(PAUSE_ARROW_SPOTS)
                if centred_share(picture, arrow, spot) > 0.9]
    wait_for("the pause menu's arrow on its first row", lambda: rows() == [0], timeout=5)
    key_event(page, "ArrowDown", True)
    try:
        wait_for("Down to move the pause menu's arrow", lambda: rows() == [1], timeout=5)
        # Held on, the browser repeats the key many times a second: each
        # repeat that acted would take the arrow on to the last row.
        end = time.monotonic() + 0.8
        while time.monotonic() < end:
            key_event(page, "ArrowDown", True, repeat=True)
            if rows() != [1]:
                fail(f"Down held down moved the pause menu's arrow on to rows {rows()}: "
                     "the browser's repeats acted")
    finally:
        key_event(page, "ArrowDown", False)
    print("Down held in the pause menu moved its arrow one row", flush=True)


def gzip_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the native build tree")
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    parser.add_argument("--prebuilt", action="store_true", help="use the page already in BUILD/web")
    args = parser.parse_args()
    check_imagemagick()
    build = os.path.abspath(args.build)
    assets = os.path.join(build, "assets")
    shots = tempfile.mkdtemp(prefix="dusklick-web-e2e-")
    started = time.monotonic()

    if not args.prebuilt:
        subprocess.run([os.path.join(args.source, "tools", "web-build.sh"), build], check=True,
                       stdout=subprocess.DEVNULL)
    web = os.path.join(build, "web")
    print(f"page built in {time.monotonic() - started:.0f} s", flush=True)
    sizes = {name: (os.path.getsize(os.path.join(web, name)), gzip_size(os.path.join(web, name)))
             for name in ("index.html", "dusklick.js", "dusklick.wasm", "dusklick.data",
                          "shlop.ttf")}
    for name, (plain, packed) in sizes.items():
        print(f"  {name}: {plain} bytes, {packed} gzipped", flush=True)
    print(f"download: {sum(p for _, p in sizes.values())} bytes gzipped", flush=True)

    native_intro, native_level = native_pictures(os.path.join(build, "dusklick"), assets, shots)

    server = serve(web)
    page = Page(f"http://127.0.0.1:{server.server_address[1]}/index.html", 700, 540)
    try:
        wait_for("the start button", lambda: page.evaluate(
            "(document.getElementById('start') || {}).textContent") == START_LABEL, timeout=60)
        # A broken progress file in the browser's storage: the game must set
        # it aside and start afresh, as it does on a desktop.
        page.evaluate(f"Module.FS.mkdirTree('{PROGRESS_DIR}'), Module.FS.writeFile("
                      f"'{PROGRESS_DIR}/progress.txt', 'level three, please\\n')")
        left, top, factor = page.canvas_box()
        if factor != 2:
            fail(f"a 700 x 540 window shows the game at {factor} x, not 2 x")
        page.click_page(350, 270)
        page.wait_state("the intro", lambda s: s.get("screen") == SCREEN_INTRO, timeout=30)
        time.sleep(0.2)  # a few frames, so the intro is drawn whole
        compare("intro", page.picture(), native_intro, shots)
        if not page.evaluate(f"Module.FS.analyzePath('{PROGRESS_DIR}/progress.corrupt').exists"):
            fail("the broken progress file was not set aside as progress.corrupt")
        if not any("the file is kept as" in line for line in page.console):
            fail("the broken progress file was not reported")
        intro_busy = page.busy_share(3)
        heard = page.evaluate("Module.audioLog")
        music = [e for e in heard if e["what"] == "music"]
        if not music or not music[-1]["loop"]:
            fail(f"the intro's music does not play on and on: {heard}")

        page.touch(PLAY_TAP)  # a finger: no pointer in the picture compared
        page.wait_state("the level", lambda s: s.get("screen") == SCREEN_PLAYING and
                        s.get("frame", 0) >= 1)
        compare("level", page.picture(), native_level, shots, LEVEL_TEXTS, LEVEL_TEXT_LIMIT,
                COUNTER)
        heard = page.evaluate("Module.audioLog")
        freed = [i for i, e in enumerate(heard) if e["what"] == "free-music"]
        if not freed or not heard[freed[-1]]["halted"] or heard[freed[-1]]["stillPlaying"]:
            fail(f"the intro's music was not stopped when the level's began: {heard}")
        if not [e for e in heard[freed[-1]:] if e["what"] == "music" and e["loop"]]:
            fail(f"the level's music does not play on and on: {heard}")
        serve_an_order(page)
        touch_prompts(page)
        hidden_tab(page)
        heard = page.evaluate("Module.audioLog")
        music_volume = [e for e in heard if e["what"] == "music"][-1]["volume"]
        effects = [e for e in heard if e["what"] == "effect"]
        if not effects or any(abs(e["volume"] - music_volume) > 1e-6 for e in effects):
            fail(f"the effects do not play at the game's volume ({music_volume}): {effects}")
        if not 0 < music_volume < 1:
            fail(f"the game's volume reached the page as {music_volume}")
        print(f"sound: music on and on, stopped for the next; {len(effects)} effects at the "
              f"game's volume {music_volume:.2f}", flush=True)
        level_busy = page.busy_share(3)
        print(f"main thread busy: {intro_busy:.1%} of the time at the intro, "
              f"{level_busy:.1%} in a level", flush=True)
        # Nobody else is served: the shift ends short of the goal, and the
        # tune of a lost level plays once.
        state = page.wait_state("the level lost", lambda s: s.get("screen") == SCREEN_POPUP,
                                timeout=420)
        if state.get("prompt") != "Tap to retry.":
            fail(f"the lost level asks a finger {state.get('prompt')!r}")
        lost = [e for e in page.evaluate("Module.audioLog") if e["what"] == "music"][-1]
        if lost["loop"]:
            fail("the tune of a lost level plays on and on instead of once")
        print("level lost: its tune plays once", flush=True)
        if page.errors:
            fail("the console shows errors:\n" + "\n".join(page.errors[:20]))
        # What the game set aside outlives the page: kept in IndexedDB, read
        # back when the page loads again.
        page.evaluate("Module.keep()")
        wait_for("the storage written", lambda: page.evaluate("Module.kept") == "done",
                 timeout=20)
        page.call("Page.reload")
        wait_for("the reloaded page", lambda: page.evaluate(
            "(document.getElementById('start') || {}).textContent") == START_LABEL, timeout=60)
        if page.evaluate(f"Module.FS.readFile('{PROGRESS_DIR}/progress.corrupt', "
                         "{encoding: 'utf8'})") != "level three, please\n":
            fail("the browser's storage lost the game's files over a reload")
        print("progress kept in the browser's storage over a reload; a broken file set aside",
              flush=True)
        keyboard_started = time.monotonic()
        play_by_keyboard(page, assets)
        fullscreen_keys(page)
        quit_back_to_intro(page)
        crisp_on_every_screen(page, native_intro, shots)
        installable(page)
        offline(page, server)
        print(f"played by the keyboard in {time.monotonic() - keyboard_started:.0f} s",
              flush=True)
    finally:
        page.close()
        server.shutdown()
    shutil.rmtree(shots, ignore_errors=True)
    print(f"web page plays: {time.monotonic() - started:.0f} s", flush=True)


if __name__ == "__main__":
    main()
