#!/usr/bin/env python3
"""The program's icons are asked for by name (Theme.iconUrl): the Windows build carries PNGs, not
the SVG files, so a QML file naming "qrc:/icons/....svg" itself shows nothing there.
    check_icon_urls.py <source root> [--expect-hits N file...]"""
import pathlib
import re
import sys

PATTERN = re.compile(r'qrc:/icons/')
ALLOWED = {"src/ui/controls/Theme.qml"}


def hits(root, files):
    found = []
    for f in files:
        rel = f.relative_to(root).as_posix()
        if rel in ALLOWED:
            continue
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            if PATTERN.search(line):
                found.append(f"{rel}:{n}: {line.strip()}")
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    args = sys.argv[2:]
    if args and args[0] == "--expect-hits":
        want = int(args[1])
        found = hits(root, [root / a for a in args[2:]])
        print("\n".join(found))
        return 0 if len(found) == want else 1
    files = [p for d in ("src", "tools", "tests") for p in (root / d).rglob("*.qml")
             if "fixtures" not in p.parts]
    found = hits(root, files)
    if found:
        print("icons named by file instead of Theme.iconUrl(name):\n" + "\n".join(found))
        return 1
    print(f"{len(files)} QML files ask for icons by name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
