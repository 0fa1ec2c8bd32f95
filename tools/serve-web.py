#!/usr/bin/python3
"""A local testing server for the web page (build/web/, made by tools/web-build.sh):

    tools/serve-web.py [--port 8000] [--bind 127.0.0.1] [--idle-timeout 30] [FOLDER]

then open http://127.0.0.1:8000/. It is for trying the page on this machine
(or, with --bind, on a phone on the same trusted network), not for putting
it on the internet: any static web server does that better.

Beside each file the web build writes a brotli (.br) and a gzip (.gz) copy;
a browser that accepts one gets it, with Content-Encoding saying so, so the
page's data crosses the line a sixth of its size without compressing
anything on the fly. The music streams and is sent in ranges, so a browser
can fetch it in pieces and seek in it. Only what lies in the folder is
served: no dotfile, and no link that leads out of it. Python's standard
library only; requests are logged on stderr.
"""
import argparse
import calendar
import email.utils
import http.server
import ipaddress
import os
import re
import socket
import sys
import time
import urllib.parse

# The precompressed siblings, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# Every kind of file the page is made of. Sent with nosniff, so a browser
# takes each for what it says it is, never for what its bytes look like.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    # Browsers compile a module while it downloads only if it is sent as this.
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".ttf": "font/ttf",
    ".mp3": "audio/mpeg",
    ".wav": "audio/wav",
    ".txt": "text/plain; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/vnd.microsoft.icon",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
}
UNKNOWN_TYPE = "application/octet-stream"
IDLE_TIMEOUT = 30
# Enough for a page's burst of requests beside a few hundred other clients;
# the kernel trims it to net.core.somaxconn.
BACKLOG = 128
CHUNK = 64 * 1024

INT_RANGE = re.compile(r"([0-9]+)-([0-9]*)", re.ASCII)
SUFFIX_RANGE = re.compile(r"-([0-9]+)", re.ASCII)
RANGE_UNIT = re.compile(r"([!#$%&'*+.^_`|~0-9A-Za-z-]+)=(.*)", re.ASCII | re.DOTALL)


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            codings.add(name.strip().lower())
    return codings


def position(digits):
    """A byte position; one too long to be any file's is kept as one past any."""
    digits = digits.lstrip("0") or "0"
    # int() refuses strings of thousands of digits; no file is that long.
    return int(digits) if len(digits) <= 30 else 10 ** 30


def byte_range(header, size):
    """What a Range header asks of a file of size bytes: (first, last) of the
    one part to send, None to send it all (no header, one that is not a
    well-formed bytes range set, or several parts, which are not sent as
    multipart), or "unsatisfiable" when no part lies inside the file."""
    if header is None or size == 0:
        return None
    unit = RANGE_UNIT.fullmatch(header.strip())
    if not unit or unit.group(1).lower() != "bytes":
        return None
    parts = []
    for element in unit.group(2).split(","):
        element = element.strip(" \t")
        if not element:
            continue  # empty list elements are allowed
        whole = INT_RANGE.fullmatch(element)
        if whole:
            first = position(whole.group(1))
            last = position(whole.group(2)) if whole.group(2) else None
            if last is not None and last < first:
                return None  # an invalid range makes the whole header invalid
            if first < size:
                parts.append((first, size - 1 if last is None else min(last, size - 1)))
            continue
        suffix = SUFFIX_RANGE.fullmatch(element)
        if suffix:
            length = position(suffix.group(1))
            if length > 0:
                parts.append((max(0, size - length), size - 1))
            continue
        return None
    if not parts:
        # A list of nothing but empty elements is no range set at all.
        return "unsatisfiable" if unit.group(2).strip(" \t,") else None
    return parts[0] if len(parts) == 1 else None


def http_date(text):
    """The seconds since the epoch of an HTTP date, None if it is not one."""
    try:
        parsed = email.utils.parsedate_tz(text)
    except (TypeError, ValueError, IndexError):
        return None
    if not parsed or parsed[9] != 0:
        return None
    try:
        return calendar.timegm(parsed[:9])
    except (OverflowError, ValueError):
        return None


def opaque(tag):
    """An entity tag's quoted part, for the weak comparison."""
    return tag[2:] if tag.startswith("W/") else tag


class Handler(http.server.SimpleHTTPRequestHandler):
    # Connections kept open: on a slow line each new one costs round trips.
    protocol_version = "HTTP/1.1"
    quiet = False
    # Both the wait for a request and a client that takes nothing of an
    # answer: a socket idle that long is closed, so that idle clients
    # cannot hold threads for ever.
    timeout = IDLE_TIMEOUT
    root = None  # the served folder, links resolved

    def send_response(self, code, message=None):
        super().send_response(code, message)
        self.send_header("X-Content-Type-Options", "nosniff")

    def handle(self):
        self.close_connection = True
        try:
            while self.next_request():
                self.requestline = ""
                self.handle_one_request()
                if self.close_connection:
                    break
        except ConnectionError as error:
            # A browser drops requests it no longer needs (a media element
            # seeking, a page closed): worth a line, not a traceback.
            self.close_connection = True
            cut = f'"{self.requestline}" cut short: ' if self.requestline else ""
            self.log_message("%sthe client went away (%s)", cut, error.__class__.__name__)

    def next_request(self):
        """Whether another request has begun; a connection that closes or
        stays idle between requests ends without a word."""
        try:
            return bool(self.rfile.peek(1))
        except TimeoutError:
            return False

    def locate(self, segments):
        """The file or folder the path's segments name inside the served
        folder, links resolved, or None for anything else: a dotfile or a
        dot-folder, a name the file system cannot hold, or a link that leads
        out of the folder or into a dotfile."""
        if any(s.startswith(".") or "\0" in s for s in segments):
            return None
        try:
            real = os.path.realpath(os.path.join(self.root, *segments))
        except (ValueError, OSError):
            return None
        if real == self.root:
            return real
        if not real.startswith(self.root + os.sep):
            return None
        inside = os.path.relpath(real, self.root).split(os.sep)
        return None if any(s.startswith(".") for s in inside) else real

    def send_head(self):
        try:
            wanted = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path,
                                          errors="strict")
        except (UnicodeDecodeError, ValueError):
            wanted = None
        segments = [s for s in wanted.split("/") if s] if wanted else []
        path = self.locate(segments) if wanted is not None else None
        if path and os.path.isdir(path):
            if not wanted.endswith("/"):
                # Built from the segments, never from the raw target, so that
                # "//host" cannot become an address elsewhere.
                self.send_response(301)
                self.send_header("Location", "/" + "".join(
                    urllib.parse.quote(s) + "/" for s in segments))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            segments = segments + ["index.html"]
            path = self.locate(segments)
        if not path or not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        body, coding = path, None
        codings = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in codings:
                sibling = self.sibling(segments, suffix)
                if sibling:
                    body, coding = sibling, name
                    break
        try:
            handle = open(body, "rb")
            stat = os.fstat(handle.fileno())
        except OSError:
            self.send_error(404, "File not found")
            return None
        size = stat.st_size
        # A date later than the answer's own is not given out (nor taken as a
        # strong validator below).
        now = time.time()
        changed = min(int(stat.st_mtime), int(now))
        modified = email.utils.formatdate(changed, usegmt=True)
        # A rebuilt page must never be mixed with a cached half of the old
        # one: the browser keeps the files but asks each time whether they
        # changed.
        tag = f'"{stat.st_mtime_ns:x}-{size:x}{"-" + coding if coding else ""}"'

        def common():
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")

        match = self.headers.get("If-None-Match")
        if match is not None and (match.strip() == "*" or opaque(tag) in
                                  (opaque(t.strip()) for t in match.split(","))):
            handle.close()
            self.send_response(304)
            common()
            self.end_headers()
            return None
        span = None
        if self.command == "GET" and not coding and self.if_range(tag, changed,
                                                                  now - stat.st_mtime >= 1):
            span = byte_range(self.single("Range"), size)
        if span == "unsatisfiable":
            handle.close()
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{size}")
            self.send_header("Content-Length", "0")
            common()
            self.end_headers()
            return None
        if span:
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {span[0]}-{span[1]}/{size}")
            handle.seek(span[0])
            length = span[1] - span[0] + 1
        else:
            self.send_response(200)
            length = size
        # By the name asked for, as any static server types a link.
        self.send_header("Content-Type", TYPES.get(os.path.splitext(segments[-1])[1].lower(),
                                                   UNKNOWN_TYPE))
        if coding:
            self.send_header("Content-Encoding", coding)
        else:
            self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(length))
        common()
        self.end_headers()
        self.remaining = length
        return handle

    def sibling(self, segments, suffix):
        """The compressed copy of the file asked for, if there is one inside
        the folder."""
        found = self.locate(segments[:-1] + [segments[-1] + suffix])
        return found if found and os.path.isfile(found) else None

    def single(self, name):
        """A header that may be given once, None if it is not: two Range
        lines, or two If-Range lines, make no well-formed one."""
        values = self.headers.get_all(name) or []
        return values[0] if len(values) == 1 else None

    def if_range(self, tag, changed, settled):
        """Whether a Range may be honoured: with no If-Range, or with one that
        names this very file by its strong entity tag, or by its date when
        that is a strong validator (settled: the file last changed a second
        or more before this answer)."""
        if "If-Range" not in self.headers:
            return True
        condition = self.single("If-Range")
        if condition is None:
            return False
        condition = condition.strip()
        if condition.startswith('"'):
            return condition == tag
        if condition.startswith("W/"):
            return False  # a weak tag never matches
        date = http_date(condition)
        return settled and date == changed

    def copyfile(self, source, outputfile):
        # A range ends before the file does.
        while self.remaining > 0:
            chunk = source.read(min(self.remaining, CHUNK))
            if not chunk:
                break
            outputfile.write(chunk)
            self.remaining -= len(chunk)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    request_queue_size = BACKLOG
    daemon_threads = True

    def server_bind(self):
        if self.address_family == socket.AF_INET6:
            host = self.server_address[0]
            if ipaddress.ip_address(host.partition("%")[0]).is_unspecified:
                # "::" takes IPv4 clients too, where the system lets it.
                try:
                    self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
                except OSError:
                    pass
        # HTTPServer's own would look the host's name up, which can hang on
        # a machine without a network.
        super(http.server.HTTPServer, self).server_bind()
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            print(f"serve-web: {client_address[0]} went away ({error.__class__.__name__})",
                  file=sys.stderr, flush=True)
        else:
            super().handle_error(request, client_address)


def address(bind, port):
    """The family and socket address --bind and --port name."""
    try:
        found = socket.getaddrinfo(bind or None, port, socket.AF_UNSPEC, socket.SOCK_STREAM,
                                   0, socket.AI_PASSIVE)
    except socket.gaierror as error:
        sys.exit(f"serve-web: cannot listen on {bind}: {error.strerror}")
    family, _, _, _, sockaddr = found[0]
    return family, sockaddr


def main():
    default = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                           "build", "web")
    parser = argparse.ArgumentParser(
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="""\
A local testing server for the Dusklick web page. It serves the folder
tools/web-build.sh makes, sending the browser the brotli or gzip copy it
accepts, the music in byte ranges and every file with its type, so that the
page can be tried on this machine as a web server would send it.

It is a testing server, not for serving it on the internet: it listens on
the loopback address unless --bind says otherwise, and warns when other
machines can reach it.""")
    parser.add_argument("folder", nargs="?", default=default,
                        help="the page's folder (default: the checkout's build/web)")
    parser.add_argument("--port", type=int, default=8000,
                        help="the port (default: 8000); 0 picks a free one")
    parser.add_argument("--bind", default="127.0.0.1", metavar="ADDRESS",
                        help="the address to listen on, IPv4 or IPv6 such as ::1 (default: "
                        "127.0.0.1); anything but a loopback address lets other machines in")
    parser.add_argument("--idle-timeout", type=float, default=IDLE_TIMEOUT, metavar="SECONDS",
                        help="close a connection that sends no request, or takes nothing of "
                        f"an answer, for this long (default: {IDLE_TIMEOUT})")
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error(f"--port {args.port} is no port")
    if not 0 < args.idle_timeout < float("inf"):
        parser.error("--idle-timeout must be a number of seconds more than 0")
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve-web: no page in {args.folder}; tools/web-build.sh build makes it")
    Handler.quiet = args.quiet
    Handler.timeout = args.idle_timeout
    Handler.root = os.path.realpath(args.folder)

    family, sockaddr = address(args.bind, args.port)
    Server.address_family = family
    try:
        server = Server(sockaddr, Handler)
    except OSError as error:
        sys.exit(f"serve-web: cannot listen on {args.bind} port {args.port}: "
                 f"{error.strerror or error}")
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"serve-web: {args.folder} at http://{shown}:{port}/ (Ctrl+C ends)", file=sys.stderr,
          flush=True)
    if not ipaddress.ip_address(host.partition("%")[0]).is_loopback:
        print(f"serve-web: warning: listening on {host}, so other machines can reach the page "
              "and everything in its folder; this is a testing server, not one for a network "
              "you do not trust", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
