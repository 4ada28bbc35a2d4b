#!/usr/bin/env python3
"""Compiles sources for Windows x64 without building them: each file's own flags from the build's
compile_commands.json, with clang for the x86_64-w64-mingw32 target over mingw-w64's Windows and
C++ library headers. Qt's Linux headers decide Q_OS_WIN from the compiler's _WIN32, so the
Windows branches are the ones parsed.

usage: mingw_syntax.py <build dir> <source dir> <file or folder, relative to the source dir>...
Exits 0 when every file parses, 1 on any error, 77 (skipped) when the tools are missing.
"""
import glob
import json
import os
import shlex
import shutil
import subprocess
import sys

SKIP = 77


def mingw_cxx_headers():
    # Debian's g++-mingw-w64-x86-64-posix: /usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++
    found = sorted(glob.glob("/usr/lib/gcc/x86_64-w64-mingw32/*/include/c++"))
    if not found:
        return None
    root = found[-1]
    return [root, os.path.join(root, "x86_64-w64-mingw32"), os.path.join(root, "backward")]


def windows_flags(command, qt_root):
    """The Linux compile line turned into a Windows syntax check of the same file."""
    args = shlex.split(command)[1:]  # drop the compiler (and ccache's launcher words below)
    while args and not args[0].startswith("-"):
        args.pop(0)
    out, i = [], 0
    while i < len(args):
        a = args[i]
        if a in ("-o", "-c"):
            i += 2
            continue
        if a == "-isystem" and "mkspecs" in args[i + 1]:
            i += 2  # the linux-g++ platform definitions must not stand in for Windows ones
            continue
        if a in ("-fcoroutines", "-Werror", "-fPIC", "-Wno-maybe-uninitialized") or a.startswith("-fsanitize"):
            i += 1
            continue
        out.append(a)
        i += 1
    # The tray notifier uses QSystemTrayIcon, linked on Windows only.
    out += ["-isystem", os.path.join(qt_root, "QtWidgets")]
    return out


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    clang = shutil.which("clang++-14") or shutil.which("clang++")
    cxx = mingw_cxx_headers()
    if not clang or not cxx or not os.path.isfile("/usr/x86_64-w64-mingw32/include/windows.h"):
        print("skipped: needs clang++-14, mingw-w64-x86-64-dev and g++-mingw-w64-x86-64-posix")
        return SKIP
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = {os.path.realpath(e["file"]): e for e in json.load(f)}

    wanted = []
    for item in sys.argv[3:]:
        path = os.path.join(source, item)
        if os.path.isdir(path):
            wanted += sorted(glob.glob(os.path.join(path, "*.cpp")))
        else:
            wanted.append(path)

    qt_root = None
    failures = 0
    stubs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "winrt-stubs")
    # OpenSSL keeps its two configuration headers in the Linux multiarch folder; only those are
    # lent to the Windows parse, so no other Linux-only header can slip in through that folder.
    lent = os.path.join(build, "portability-include")
    os.makedirs(lent, exist_ok=True)
    link = os.path.join(lent, "openssl")
    if not os.path.exists(link) and os.path.isdir("/usr/include/x86_64-linux-gnu/openssl"):
        os.symlink("/usr/include/x86_64-linux-gnu/openssl", link)
    for path in wanted:
        entry = entries.get(os.path.realpath(path))
        if entry is None:
            print(f"FAIL {os.path.relpath(path, source)}: not in compile_commands.json (not built?)")
            failures += 1
            continue
        if qt_root is None:
            words = shlex.split(entry["command"])
            qt_root = next((w for w in words if w.endswith("/qt6")), "/usr/include/x86_64-linux-gnu/qt6")
        flags = windows_flags(entry["command"], qt_root)
        cmd = [clang, "--target=x86_64-w64-mingw32", "-fsyntax-only", "-nostdinc++"]
        for d in cxx:
            cmd += ["-isystem", d]
        cmd += flags
        # Last, so the real Windows SDK headers win wherever mingw-w64 has them.
        cmd += ["-idirafter", lent, "-idirafter", stubs, path]
        result = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
        rel = os.path.relpath(path, source)
        if result.returncode != 0:
            failures += 1
            print(f"FAIL {rel}")
            print(result.stderr[-6000:])
        else:
            print(f"ok   {rel}")
    print(f"{len(wanted) - failures} of {len(wanted)} files parse for x86_64-w64-mingw32")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
