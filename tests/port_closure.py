"""The static half of the port test: what the built port asks of a
handheld's system, read from its ELF files by tools/port-closure.py. The
built port must pass; a copy with one library planted that a handheld may
lack, or that wants a newer glibc, or that is the system's own, must fail,
each for its own reason."""
import importlib.util
import os
import shutil
import subprocess
import tempfile

from deb_e2e import fail

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_spec = importlib.util.spec_from_file_location(
    "port_closure_tool", os.path.join(SOURCE, "tools/port-closure.py"))
_tool = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_tool)
SYSTEM_LIBRARIES = _tool.SYSTEM_LIBRARIES


def run_check(readelf, port):
    return subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/port-closure.py"),
                           "--readelf", readelf, "--port", port],
                          capture_output=True, text=True)


def build_library(compiler, folder, name, code, links=()):
    """A shared library with the given SONAME, linked against the others."""
    source = os.path.join(folder, name + ".c")
    with open(source, "w") as f:
        f.write(code)
    out = os.path.join(folder, name)
    subprocess.run([compiler, "-shared", "-fPIC", "-o", out, source, f"-Wl,-soname,{name}",
                    "-Wl,--no-as-needed", *links], check=True, capture_output=True)
    return out


def check_closure(build):
    toolchain = os.path.join(build, "handheld-toolchain/bin")
    readelf = os.path.join(toolchain, "aarch64-linux-gnu-readelf")
    port = os.path.join(build, "ports/dusklick/dusklick")
    result = run_check(readelf, port)
    if result.returncode != 0:
        fail(f"the built port asks for more than a handheld has: {result.stderr}")

    with tempfile.TemporaryDirectory(prefix="dusklick-closure-") as work:
        stubs = os.path.join(work, "stubs")
        os.makedirs(stubs)
        handheld = os.path.join(toolchain, "aarch64-linux-gnu-gcc")
        # A sound library the port's root has only because its SDL2 wants
        # it; nothing of the port's may need it.
        asound = build_library(handheld, stubs, "libasound.so.2", "int snd_stub(void) { return 0; }\n")
        cases = [
            ("a bundled library needs the system's libasound",
             lambda: build_library(handheld, stubs, "libplanted.so.1",
                                   "int snd_stub(void);\nint planted(void) { return snd_stub(); }\n",
                                   [asound]),
             "libasound.so.2 is neither in libs.aarch64"),
            # Debian 12's own cross compiler links against glibc 2.36, whose
            # pthread_create is GLIBC_2.34.
            ("a bundled library built for a newer glibc",
             lambda: build_library("aarch64-linux-gnu-gcc", stubs, "libnewer.so.1",
                                   "#include <pthread.h>\nstatic void* run(void* p) { return p; }\n"
                                   "int newer(void) { pthread_t t; return pthread_create(&t, 0, "
                                   "run, 0); }\n", ["-pthread"]),
             "needs GLIBC_2.34 is newer than GLIBC_2.31"),
            ("the system's SDL2 in the port",
             lambda: build_library(handheld, stubs, "libSDL2-2.0.so.0", "int sdl2(void) { return 0; }\n"),
             "libs.aarch64/libSDL2-2.0.so.0 is the system's to provide"),
        ]
        for label, make, reason in cases:
            planted = os.path.join(work, "port")
            shutil.rmtree(planted, ignore_errors=True)
            shutil.copytree(os.path.join(port, "libs.aarch64"),
                            os.path.join(planted, "libs.aarch64"))
            shutil.copy(os.path.join(port, "dusklick"), planted)
            shutil.copy(make(), os.path.join(planted, "libs.aarch64"))
            result = run_check(readelf, planted)
            if result.returncode != 1 or reason not in result.stderr:
                fail(f"the closure check let {label} pass (status {result.returncode}): "
                     f"{result.stderr!r}")
    print("closure: the port needs only libs.aarch64, glibc 2.31, GCC 10's runtimes and SDL2; "
          f"{len(cases)} planted faults each failed the check", flush=True)
