#!/usr/bin/python3
"""tools/serve-web.py against 127.0.0.1, on a folder of stand-in page files.

Each table of cases is checked in turn and every case that fails is named,
so that one run shows all of what is wrong:

- the type each of the page's files goes out as, and nosniff on every answer
  of the whole run (errors, redirects and 304s too);
- the brotli and gzip copies and the caching headers the page relies on;
- what may be served: no dotfile, no link out of the folder, no listing;
- Range, strictly: well-formed ranges answered with 206, anything else
  ignored (the whole file, 200), ranges outside the file refused with 416;
  If-Range by strong entity tag or by a date that is a strong validator;
- an idle connection closed after --idle-timeout; a listen queue of 64 or
  more, counted while the server is stopped; a client that drops its
  connection costs one line on stderr, not a traceback;
- --bind with an IPv6 address (skipped without an IPv6 loopback), a
  warning when it listens beyond the loopback, and --help.

Every wait is bounded; nothing is timed.

    tests/serve_web_test.py [--source TOP] [--server tools/serve-web.py]
"""
import argparse
import gzip
import http.client
import os
import queue
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

OLD = 1577836800  # 2020-01-01 00:00:00 GMT, the fixtures' time
OLD_DATE = "Wed, 01 Jan 2020 00:00:00 GMT"
MUSIC = bytes((i * 7 + i // 256) % 256 for i in range(10000))
BIG = bytes(range(256)) * 65536  # 16 MiB: more than loopback's buffers hold
SECRET = b"SECRET outside the page"
BROTLI = b"stand-in brotli copy"
INDEX = b"<!doctype html><title>stand-in</title>\n" * 20
REQUEST_LOG = re.compile(r'"[A-Z]+ \S+ HTTP/[0-9.]+" \d{3} ')

failures = []
skipped = []
sniffed = []  # answers without nosniff, over the whole run


def check(case, ok, detail=""):
    if ok:
        print(f"ok   {case}", flush=True)
    else:
        print(f"FAIL {case}" + (f": {detail}" if detail else ""), flush=True)
        failures.append(case)


def make_page(top):
    """The stand-in page, a secret beside it and the links that try to reach it."""
    page = os.path.join(top, "page")
    outside = os.path.join(top, "outside")
    os.makedirs(os.path.join(page, "assets", "sfx"))
    os.makedirs(os.path.join(page, "assets", "font"))
    os.makedirs(os.path.join(page, ".git"))
    os.makedirs(outside)
    files = {
        "index.html": INDEX,
        "index.html.br": BROTLI,
        "index.html.gz": gzip.compress(INDEX, mtime=0),
        "dusklick.js": b"var Module = {};\n",
        "sw.js": b"self.addEventListener('fetch', () => {});\n",
        "dusklick.wasm": b"\0asm\1\0\0\0",
        "dusklick.data": BIG,
        "shlop.ttf": b"\0\1\0\0stand-in font",
        "icon-32.png": b"\x89PNG\r\n\x1a\nstand-in",
        "shout.PNG": b"\x89PNG\r\n\x1a\nstand-in",
        "dusklick.webmanifest": b'{"name": "Dusklick"}\n',
        "manifest.json": b'{"name": "Dusklick"}\n',
        "assets/sfx/music.mp3": MUSIC,
        "assets/sfx/fresh.mp3": MUSIC,
        "assets/font/LICENSE.txt": b"licence\n",
        "assets/.hidden": b"hidden\n",
        "leak.txt": b"plain\n",
        ".env": b"dotfile\n",
        ".git/config": b"dotfile\n",
    }
    for name, data in files.items():
        path = os.path.join(page, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (OLD, OLD))
    # Its date lies ahead of the server's clock: no strong validator.
    fresh = os.path.join(page, "assets", "sfx", "fresh.mp3")
    os.utime(fresh, (time.time() + 3600,) * 2)
    with open(os.path.join(outside, "secret.txt"), "wb") as f:
        f.write(SECRET)
    links = {
        "outside.txt": "../outside/secret.txt",
        "outlink": "../outside",
        "leak.txt.gz": "../outside/secret.txt",
        "inside.mp3": "assets/sfx/music.mp3",
        "shown.txt": ".env",
    }
    for name, target in links.items():
        os.symlink(target, os.path.join(page, name))
    return page


class Served:
    """The server under test in a process of its own, its stderr kept."""

    def __init__(self, ctx, *options):
        self.lines = []
        self.fresh = queue.Queue()
        self.proc = subprocess.Popen(
            [sys.executable, ctx.server, "--port", "0", *options, ctx.page],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True, env=ctx.env)
        threading.Thread(target=self.read, daemon=True).start()
        line = self.wait_line(lambda line: "http://" in line, 20)
        found = re.search(r"http://(\[[^]]+\]|[^:/]+):(\d+)/", line or "")
        if not found:
            self.stop()
            raise RuntimeError("the server did not say where it serves: "
                               + " | ".join(self.lines[-5:]))
        self.host = found.group(1).strip("[]")
        self.port = int(found.group(2))

    def read(self):
        for line in self.proc.stderr:
            self.lines.append(line.rstrip("\n"))
            self.fresh.put(line.rstrip("\n"))
        self.fresh.put(None)

    def wait_line(self, wanted, timeout):
        """The next line that is wanted, None once the timeout is over or the
        server has ended."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.fresh.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if wanted(line):
                return line

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.kill(self.proc.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
            self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def fetch(served, path, headers=(), method="GET", host=None):
    """(status, headers with lower-case names, body) of one request."""
    conn = http.client.HTTPConnection(host or served.host, served.port, timeout=15)
    try:
        # Header by header, so that one may be given twice.
        conn.putrequest(method, path, skip_accept_encoding=any(
            name.lower() == "accept-encoding" for name, _ in headers))
        for name, value in headers:
            conn.putheader(name, value)
        conn.endheaders()
        answer = conn.getresponse()
        body = answer.read()
        fields = {k.lower(): v for k, v in answer.getheaders()}
    finally:
        conn.close()
    if fields.get("x-content-type-options") != "nosniff":
        sniffed.append(f"{method} {path} {dict(headers)} -> {answer.status}")
    if SECRET in body:
        check(f"{path}: nothing from outside the folder", False, "the secret was sent")
    return answer.status, fields, body


def test_help(ctx):
    run = subprocess.run([sys.executable, ctx.server, "--help"], capture_output=True,
                         text=True, timeout=30, env=ctx.env)
    text = " ".join(run.stdout.split())
    check("--help exits 0", run.returncode == 0, run.stderr.strip())
    for words in ("testing server", "not for serving it on the internet", "--idle-timeout",
                  "--bind", "IPv6", "other machines"):
        check(f"--help says {words!r}", words in text, text[:200])


def test_types(ctx, served):
    cases = [
        ("/", "text/html; charset=utf-8"),
        ("/index.html", "text/html; charset=utf-8"),
        ("/dusklick.js", "text/javascript; charset=utf-8"),
        ("/sw.js", "text/javascript; charset=utf-8"),
        ("/dusklick.wasm", "application/wasm"),
        ("/dusklick.data", "application/octet-stream"),
        ("/shlop.ttf", "font/ttf"),
        ("/icon-32.png", "image/png"),
        ("/shout.PNG", "image/png"),
        ("/dusklick.webmanifest", "application/manifest+json"),
        ("/manifest.json", "application/json"),
        ("/assets/sfx/music.mp3", "audio/mpeg"),
        ("/assets/font/LICENSE.txt", "text/plain; charset=utf-8"),
    ]
    for path, kind in cases:
        status, fields, _ = fetch(served, path)
        check(f"type of {path}", status == 200 and fields.get("content-type") == kind,
              f"{status} {fields.get('content-type')}")


def test_compressed(ctx, served):
    plain = fetch(served, "/index.html", [("Accept-Encoding", "identity")])
    cases = [
        ("br, gzip", [], BROTLI, "br"),
        ("gzip, br;q=0", [], gzip.compress(INDEX, mtime=0), "gzip"),
        ("gzip", [], gzip.compress(INDEX, mtime=0), "gzip"),
        ("identity", [], INDEX, None),
        # The copies are sent whole, ranges or not.
        ("gzip", [("Range", "bytes=0-3")], gzip.compress(INDEX, mtime=0), "gzip"),
    ]
    for accept, more, body, coding in cases:
        status, fields, got = fetch(served, "/index.html", [("Accept-Encoding", accept)] + more)
        ok = (status == 200 and got == body and fields.get("content-encoding") == coding
              and fields.get("vary") == "Accept-Encoding"
              and fields.get("content-type") == "text/html; charset=utf-8"
              and (coding is not None or fields.get("accept-ranges") == "bytes"))
        check(f"Accept-Encoding {accept!r} {more}", ok,
              f"{status} {fields.get('content-encoding')} {len(got)} bytes")
        if coding:
            check(f"the {coding} copy has a tag of its own",
                  fields.get("etag") != plain[1].get("etag"))


def test_caching(ctx, served):
    status, fields, _ = fetch(served, "/index.html")
    tag = fields.get("etag", "")
    check("a file has a strong ETag, a date and no-cache",
          status == 200 and tag.startswith('"') and fields.get("last-modified") == OLD_DATE
          and fields.get("cache-control") == "no-cache", str(fields))
    cases = [
        (tag, 304),
        (f'"other", {tag}', 304),
        ("W/" + tag, 304),
        ("*", 304),
        ('"other"', 200),
    ]
    for match, expected in cases:
        status, fields, body = fetch(served, "/index.html", [("If-None-Match", match)])
        ok = status == expected and (expected == 200 or (
            body == b"" and fields.get("etag") == tag
            and fields.get("cache-control") == "no-cache"))
        check(f"If-None-Match {match}", ok, f"{status}, wanted {expected}")


def test_files(ctx, served):
    cases = [
        ("/.env", 404),
        ("/%2eenv", 404),
        ("/.git/config", 404),
        ("/assets/.hidden", 404),
        ("/shown.txt", 404),  # a link to a dotfile
        ("/outside.txt", 404),  # a link out of the folder
        ("/outlink/secret.txt", 404),  # a folder linked from outside
        ("/../outside/secret.txt", 404),
        ("/%2e%2e/outside/secret.txt", 404),
        ("/assets/..%2f..%2foutside/secret.txt", 404),
        ("/index.html%00", 404),
        ("/%ff", 404),
        ("/assets/", 404),  # no listing
        ("/index.html?v=2", 200),
    ]
    for path, expected in cases:
        status, _, _ = fetch(served, path)
        check(f"GET {path} is {expected}", status == expected, str(status))
    status, _, body = fetch(served, "/inside.mp3")
    check("a link inside to a file inside is served", status == 200 and body == MUSIC,
          str(status))
    status, fields, body = fetch(served, "/leak.txt", [("Accept-Encoding", "gzip")])
    check("a compressed copy that links out is not sent",
          status == 200 and body == b"plain\n" and "content-encoding" not in fields,
          f"{status} {fields.get('content-encoding')}")
    for path in ("/assets", "//assets"):
        status, fields, _ = fetch(served, path)
        check(f"GET {path} is sent to /assets/",
              status == 301 and fields.get("location") == "/assets/",
              f"{status} {fields.get('location')}")


def test_ranges(ctx, served):
    size = len(MUSIC)
    cases = [
        ("bytes=0-9", (0, 9)),
        ("bytes=5-", (5, size - 1)),
        ("bytes=-5", (size - 5, size - 1)),
        ("bytes=9990-20000", (9990, size - 1)),
        ("bytes=-20000", (0, size - 1)),
        ("bytes=007-008", (7, 8)),
        ("BYTES=0-0", (0, 0)),
        ("bytes=0-9, 20000-", (0, 9)),  # the one part inside the file
        # Not well-formed: ignored, the whole file.
        ("bytes=1_0-2_0", None),
        ("bytes=+5-", None),
        ("bytes=+5", None),
        ("bytes=-+5", None),
        ("bytes=0x5-9", None),
        ("bytes=1.5-2", None),
        ("bytes=5", None),
        ("bytes=-", None),
        ("bytes=--5", None),
        ("bytes=9-5", None),
        ("bytes=0-9;x", None),
        ("bytes=0-9-", None),
        ("bytes =0-9", None),
        ("bytes=0 -9", None),
        ("bytes=0-9,x", None),
        ("bytes=", None),
        ("bytes=,", None),
        ("items=0-9", None),
        ("bytes=0-1,4-5", None),  # several parts: the whole file, not multipart
        # Well-formed, but nothing of it inside the file.
        ("bytes=10000-", 416),
        ("bytes=20000-30000", 416),
        ("bytes=-0", 416),
        ("bytes=10000-, 20000-", 416),
        ("bytes=" + "9" * 5000 + "-", 416),
    ]
    for header, expected in cases:
        status, fields, body = fetch(served, "/assets/sfx/music.mp3", [("Range", header)])
        shown = header if len(header) < 40 else header[:20] + "..."
        if expected is None:
            ok = status == 200 and body == MUSIC and "content-range" not in fields
        elif expected == 416:
            ok = status == 416 and fields.get("content-range") == f"bytes */{size}"
        else:
            first, last = expected
            ok = (status == 206 and body == MUSIC[first:last + 1]
                  and fields.get("content-range") == f"bytes {first}-{last}/{size}"
                  and fields.get("content-type") == "audio/mpeg")
        check(f"Range {shown!r}", ok, f"{status} {fields.get('content-range')} "
              f"{len(body)} bytes")
    status, _, body = fetch(served, "/assets/sfx/music.mp3",
                            [("Range", "bytes=0-9"), ("Range", "bytes=0-9")])
    check("Range given twice is ignored", status == 200 and body == MUSIC, str(status))
    status, fields, body = fetch(served, "/assets/sfx/music.mp3", [("Range", "bytes=0-9")],
                                 method="HEAD")
    check("HEAD ignores Range", status == 200 and body == b""
          and fields.get("content-length") == str(size), f"{status}")


def test_if_range(ctx, served):
    _, fields, _ = fetch(served, "/assets/sfx/music.mp3")
    tag = fields.get("etag", '"none"')
    _, fresh, _ = fetch(served, "/assets/sfx/fresh.mp3", method="HEAD")
    cases = [
        ("music.mp3", tag, True),
        ("music.mp3", '"other"', False),
        ("music.mp3", "W/" + tag, False),
        ("music.mp3", OLD_DATE, True),
        ("music.mp3", "Wednesday, 01-Jan-20 00:00:00 GMT", True),
        ("music.mp3", "Wed, 01 Jan 2020 00:00:01 GMT", False),
        ("music.mp3", "Tue, 31 Dec 2019 23:59:59 GMT", False),
        ("music.mp3", "Wed, 01 Jan 2020 01:00:00 +0100", False),
        ("music.mp3", "yesterday", False),
        # Changed within the second the answer is given: its date is weak.
        ("fresh.mp3", fresh.get("last-modified", ""), False),
        ("fresh.mp3", fresh.get("etag", ""), True),
    ]
    for name, condition, honoured in cases:
        status, _, body = fetch(served, f"/assets/sfx/{name}",
                                [("Range", "bytes=0-9"), ("If-Range", condition)])
        ok = (status == 206 and body == MUSIC[:10]) if honoured else \
            (status == 200 and body == MUSIC)
        check(f"If-Range {condition} on {name}: {'206' if honoured else '200'}", ok,
              f"{status}, {len(body)} bytes")
    status, _, body = fetch(served, "/assets/sfx/music.mp3", [
        ("Range", "bytes=0-9"), ("If-Range", tag), ("If-Range", tag)])
    check("If-Range given twice: the whole file", status == 200 and body == MUSIC,
          str(status))
    status, _, body = fetch(served, "/assets/sfx/music.mp3", [("If-Range", tag)])
    check("If-Range without Range: the whole file", status == 200 and body == MUSIC,
          str(status))


def closed_within(sock, timeout):
    """Whether the server closes sock, reading away what it still sends."""
    sock.settimeout(timeout)
    try:
        while sock.recv(65536):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_idle(ctx, main):
    # The test's own timeout; a server that never closes fails after it.
    wait = 15
    with Served(ctx, "--idle-timeout", "1") as served:
        sock = socket.create_connection(("127.0.0.1", served.port), timeout=10)
        check("a connection that sends nothing is closed", closed_within(sock, wait))
        sock.close()

        sock = socket.create_connection(("127.0.0.1", served.port), timeout=10)
        sock.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
        check("a connection that stops halfway through a request is closed",
              closed_within(sock, wait))
        sock.close()

        conn = http.client.HTTPConnection("127.0.0.1", served.port, timeout=10)
        conn.request("GET", "/index.html")
        answer = conn.getresponse()
        answer.read()
        check("a kept connection idle after an answer is closed",
              answer.status == 200 and closed_within(conn.sock, wait))
        conn.close()

        # A client that asks for a large file and takes none of it.
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.settimeout(10)
        sock.connect(("127.0.0.1", served.port))
        sock.sendall(b"GET /dusklick.data HTTP/1.1\r\nHost: x\r\n\r\n")
        gave_up = served.wait_line(lambda line: "timed out" in line, wait)
        check("a connection that takes nothing of an answer is closed",
              gave_up is not None and closed_within(sock, wait), " | ".join(served.lines[-3:]))
        sock.close()


def test_backlog(ctx, main):
    """Connections the kernel completes while the server accepts none."""
    attempts, wanted = 80, 64
    with Served(ctx, "--quiet") as served:
        os.kill(served.proc.pid, signal.SIGSTOP)
        socks = []
        try:
            for _ in range(attempts):
                sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                sock.setblocking(False)
                sock.connect_ex(("127.0.0.1", served.port))
                socks.append(sock)
            pending, connected = set(socks), 0
            deadline = time.monotonic() + 3
            while pending and time.monotonic() < deadline:
                _, ready, _ = select.select([], list(pending), [],
                                            max(0, deadline - time.monotonic()))
                for sock in ready:
                    pending.discard(sock)
                    if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                        connected += 1
        finally:
            for sock in socks:
                sock.close()
            os.kill(served.proc.pid, signal.SIGCONT)
        check(f"the listen queue holds {wanted} or more", connected >= wanted,
              f"{connected} of {attempts} connected")
        status, _, _ = fetch(served, "/index.html")
        check("the server serves on after the queue was full", status == 200, str(status))


def reset(sock):
    """Closes sock with a reset, as a client that is killed does."""
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


def drop_mid_answer(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.settimeout(10)
    sock.connect(("127.0.0.1", port))
    sock.sendall(b"GET /dusklick.data HTTP/1.1\r\nHost: x\r\n\r\n")
    sock.recv(1024)
    reset(sock)


def drop_mid_request(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    sock.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
    reset(sock)


def test_dropped(ctx, main):
    for name, drop in (("while its answer is sent", drop_mid_answer),
                       ("while its request comes", drop_mid_request)):
        with Served(ctx) as served:
            drop(served.port)

            def said(line):
                return not REQUEST_LOG.search(line)
            first = served.wait_line(said, 10)
            # Whatever else the server says of it comes at once; a second
            # is long enough to collect it.
            time.sleep(1)
            served.stop()
            told = [line for line in served.lines[1:] if said(line)]
            check(f"a client that goes away {name}: one line, no traceback",
                  first is not None and len(told) == 1
                  and not any("Traceback" in line for line in served.lines),
                  f"{len(told)} lines: " + " | ".join(told[:4]))


def ipv6_loopback():
    if not socket.has_ipv6:
        return False
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as sock:
            sock.bind(("::1", 0))
        return True
    except OSError:
        return False


def warned(served):
    """Whether the server warns, beside saying where it serves."""
    return served.wait_line(lambda line: "warning" in line.lower(), 5) is not None


def test_bind(ctx, main):
    check("--bind 127.0.0.1 gives no warning",
          not any("warning" in line.lower() for line in main.lines), " | ".join(main.lines))
    if ipv6_loopback():
        try:
            with Served(ctx, "--bind", "::1") as served:
                status, _, body = fetch(served, "/index.html", host="::1")
                check("--bind ::1 serves over IPv6",
                      served.host == "::1" and status == 200 and body == INDEX, str(status))
                served.stop()
                check("--bind ::1 gives no warning",
                      not any("warning" in line.lower() for line in served.lines))
        except RuntimeError as error:
            check("--bind ::1 serves over IPv6", False, str(error))
    else:
        print("skip --bind ::1: this machine has no IPv6 loopback", flush=True)
        skipped.append("--bind ::1")
    with Served(ctx, "--bind", "0.0.0.0") as served:
        check("--bind 0.0.0.0 warns on stderr", warned(served), " | ".join(served.lines))
        status, _, _ = fetch(served, "/index.html", host="127.0.0.1")
        check("--bind 0.0.0.0 serves", status == 200, str(status))


class Context:
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), help="the top of the source tree")
    parser.add_argument("--server", help="the server to test (default: SOURCE/tools/serve-web.py)")
    args = parser.parse_args()
    top = tempfile.mkdtemp(prefix="serve-web-test.")
    ctx = Context()
    ctx.server = os.path.abspath(args.server or os.path.join(args.source, "tools",
                                                              "serve-web.py"))
    try:
        ctx.page = make_page(top)
        home = os.path.join(top, "home")
        os.makedirs(home)
        ctx.env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_STATE_HOME=os.path.join(home, "state"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"),
                       TMPDIR=top, PYTHONDONTWRITEBYTECODE="1")
        test_help(ctx)
        with Served(ctx) as main_server:
            for test in (test_types, test_compressed, test_caching, test_files, test_ranges,
                         test_if_range):
                # One broken table must not hide the others.
                try:
                    test(ctx, main_server)
                except Exception as error:
                    check(test.__name__, False, f"{error.__class__.__name__}: {error}")
            # Each of these starts servers of its own.
            for test in (test_idle, test_backlog, test_dropped, test_bind):
                try:
                    test(ctx, main_server)
                except Exception as error:
                    check(test.__name__, False, f"{error.__class__.__name__}: {error}")
        check("nosniff on every answer", not sniffed,
              f"{len(sniffed)} without: " + " | ".join(sniffed[:5]))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print(f"{len(failures)} failed" + (f", skipped: {', '.join(skipped)}" if skipped else ""),
          flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
