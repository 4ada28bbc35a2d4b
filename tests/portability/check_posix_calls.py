#!/usr/bin/env python3
"""Fails on a POSIX-only header or call in code that is also built for Windows.

Everything under src/, tools/, tests/ and bench/ is scanned except src/platform (the operating
system layers) and server/ (the reference server, built on Linux only). A hit is allowed when
it sits inside a preprocessor branch that names the platform (Q_OS_WIN, _WIN32, Q_OS_LINUX,
Q_OS_UNIX, __linux__, __GLIBC__, ...), because then the other platform has its own branch.

usage: check_posix_calls.py [--expect-hits N] <source dir> [folder or file...]
With --expect-hits it passes only when exactly N hits are found (for checking the scan itself).
"""
import os
import re
import sys

SCANNED = ["src", "tools", "tests", "bench"]
EXEMPT = ["src/platform", "server", "tests/portability"]
EXTENSIONS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hpp")

# Headers the Windows C runtime does not have. sys/types.h, sys/stat.h, sys/timeb.h and
# sys/utime.h exist there, so they pass.
HEADERS = re.compile(
    r"#\s*include\s*<(unistd\.h|pthread\.h|dlfcn\.h|pwd\.h|grp\.h|poll\.h|termios\.h|syslog\.h|"
    r"dirent\.h|spawn\.h|netdb\.h|arpa/[^>]+|netinet/[^>]+|"
    r"sys/(?!types\.h|stat\.h|timeb\.h|utime\.h)[^>]+)>")
CALLS = [
    "fork", "vfork", "execv", "execvp", "execve", "execl", "execlp", "waitpid", "kill", "pipe",
    "dup2", "setenv", "unsetenv", "tzset", "fsync", "fdatasync", "mmap", "munmap", "msync",
    "flock", "lockf", "fcntl", "getuid", "geteuid", "getpwuid", "getpwnam", "usleep", "nanosleep",
    "localtime_r", "gmtime_r", "timegm", "strptime", "realpath", "readlink", "symlink", "mkstemp",
    "posix_spawn", "prctl", "sigaction", "ioctl", "getrusage",
]
# A bare call: not a member (x.kill(), p->kill()) nor another class's (QProcess::kill()).
CALL = re.compile(r"(?<![\w.>:])(?:::)?(" + "|".join(CALLS) + r")\s*\(")
SIGNALS = re.compile(r"\b(SIGPIPE|SIGKILL|SIGHUP|SIGUSR1|SIGUSR2|SIGCHLD|SIGALRM|PR_SET_PDEATHSIG)\b")
PLATFORM = re.compile(
    r"\b(Q_OS_WIN|Q_OS_WIN32|Q_OS_WIN64|_WIN32|_WIN64|_MSC_VER|Q_OS_UNIX|Q_OS_LINUX|Q_OS_MACOS|"
    r"Q_OS_DARWIN|__linux__|__unix__|__APPLE__|__GLIBC__)\b")


def strip(line, in_block):
    """The line without comments and string or character literals."""
    out, i = [], 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            i, in_block = end + 2, False
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            in_block, i = True, i + 2
        elif line[i] in "\"'":
            quote, i = line[i], i + 1
            while i < len(line) and line[i] != quote:
                i += 2 if line[i] == "\\" else 1
            i += 1
            out.append('""')
        else:
            out.append(line[i])
            i += 1
    return "".join(out), in_block


def scan(path):
    """(line number, text) of every unguarded hit in one file."""
    hits = []
    stack = []  # one flag per open #if: does its condition name the platform?
    in_block = False
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        directive = re.match(r"\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)", raw)
        if directive and not in_block:
            kind, cond = directive.groups()
            if kind in ("if", "ifdef", "ifndef"):
                stack.append(bool(PLATFORM.search(cond)))
            elif kind == "elif" and stack:
                stack[-1] = stack[-1] or bool(PLATFORM.search(cond))
            elif kind == "endif" and stack:
                stack.pop()
            continue
        guarded = any(stack)
        header = HEADERS.search(raw) if not in_block else None
        code, in_block = strip(raw, in_block)
        if guarded:
            continue
        if header or CALL.search(code) or SIGNALS.search(code):
            hits.append((number, raw.strip()))
    return hits


def main():
    args = sys.argv[1:]
    expect = None
    if args[:1] == ["--expect-hits"]:
        expect, args = int(args[1]), args[2:]
    if not args:
        print(__doc__)
        return 2
    root = os.path.abspath(args[0])
    targets = args[1:] or SCANNED
    found = 0
    for target in targets:
        top = os.path.join(root, target)
        named = os.path.isfile(top)  # a file named on the command line is scanned regardless
        files = [top] if named else [
            os.path.join(d, n) for d, _, names in os.walk(top) for n in names if n.endswith(EXTENSIONS)]
        for path in sorted(files):
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if not named and any(rel == e or rel.startswith(e + "/") for e in EXEMPT):
                continue
            for number, text in scan(path):
                print(f"{rel}:{number}: {text}")
                found += 1
    if expect is not None:
        print(f"{found} hit(s), {expect} expected")
        return 0 if found == expect else 1
    if found:
        print(f"{found} POSIX-only use(s) outside src/platform and server/ without a Windows branch")
        return 1
    print("no unguarded POSIX-only header or call")
    return 0


if __name__ == "__main__":
    sys.exit(main())
