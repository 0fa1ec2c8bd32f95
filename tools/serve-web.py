#!/usr/bin/python3
"""Serves the web page (build/web/, made by tools/web-build.sh) on this machine:

    tools/serve-web.py [--port 8000] [--bind 127.0.0.1] [FOLDER]

then open http://127.0.0.1:8000/. Beside each file the web build writes a
brotli (.br) and a gzip (.gz) copy; a browser that accepts one gets it, with
Content-Encoding saying so, so the page's data crosses the line a sixth of
its size without compressing anything on the fly. The music streams and is
sent in ranges, so a browser can fetch it in pieces and seek in it.
Python's standard library only; requests are logged on stderr.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

# The precompressed siblings, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    # Browsers compile a module while it downloads only if it is sent as this.
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".ttf": "font/ttf",
    ".mp3": "audio/mpeg",
    ".txt": "text/plain; charset=utf-8",
}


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


def byte_range(header, size):
    """(first, last) of a single "bytes=" range inside size, None without one,
    or "bad" for a range that cannot be met."""
    if not header or not header.startswith("bytes=") or "," in header:
        return None
    first, _, last = header[len("bytes="):].strip().partition("-")
    try:
        if first == "":
            length = int(last)
            if length <= 0:
                return "bad"
            return max(0, size - length), size - 1
        start = int(first)
        end = int(last) if last else size - 1
    except ValueError:
        return None
    if start >= size or end < start:
        return "bad"
    return start, min(end, size - 1)


class Handler(http.server.SimpleHTTPRequestHandler):
    # Connections kept open: on a slow line each new one costs round trips.
    protocol_version = "HTTP/1.1"
    quiet = False

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not urllib.parse.urlsplit(self.path).path.endswith("/"):
                return super().send_head()  # the redirect to the folder's slash
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        body, coding = path, None
        codings = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in codings and os.path.isfile(path + suffix):
                body, coding = path + suffix, name
                break
        stat = os.stat(body)
        size = stat.st_size
        # A rebuilt page must never be mixed with a cached half of the old
        # one: the browser keeps the files but asks each time whether they
        # changed.
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        tag = f'"{stat.st_mtime_ns:x}-{size:x}{"-" + coding if coding else ""}"'
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        span = None if coding else byte_range(self.headers.get("Range"), size)
        if span == "bad":
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{size}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        handle = open(body, "rb")
        if span:
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {span[0]}-{span[1]}/{size}")
            handle.seek(span[0])
            length = span[1] - span[0] + 1
        else:
            self.send_response(200)
            length = size
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1],
                                                   "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        else:
            self.send_header("Accept-Ranges", "bytes")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(length))
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.remaining = length
        return handle

    def copyfile(self, source, outputfile):
        # A range ends before the file does.
        while self.remaining > 0:
            chunk = source.read(min(self.remaining, 64 * 1024))
            if not chunk:
                break
            outputfile.write(chunk)
            self.remaining -= len(chunk)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    default = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                           "build", "web")
    parser = argparse.ArgumentParser(description="Serves the Dusklick web page.")
    parser.add_argument("folder", nargs="?", default=default,
                        help="the page's folder (default: build/web)")
    parser.add_argument("--port", type=int, default=8000, help="0 picks a free port")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve-web: no page in {args.folder}; tools/web-build.sh build makes it")
    Handler.quiet = args.quiet

    def handler(*handler_args, **kwargs):
        return Handler(*handler_args, directory=args.folder, **kwargs)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"serve-web: {args.folder} at http://{shown}:{port}/ (Ctrl+C ends)", file=sys.stderr,
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
