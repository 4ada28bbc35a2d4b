#!/usr/bin/env python3
"""Every colour of the screens comes from Theme, which follows the light and dark theme: a
colour literal in a QML file ("#C2410C", "white", Qt.rgba(...)) stays the same in both themes.
"transparent" is not a colour of its own and is allowed.
    check_qml_colours.py <source root> [--expect-hits N file...]"""
import pathlib
import re
import sys

NAMED = ("white|black|red|green|blue|yellow|orange|gray|grey|purple|pink|cyan|magenta|"
         "darkgray|darkgrey|lightgray|lightgrey")
PATTERNS = [
    re.compile(r'"#[0-9a-fA-F]{3,8}"'),
    re.compile(r'\bQt\.(rgba|rgb|hsla|hsva)\s*\('),
    re.compile(r'(?i)\b(color|foreground|background|accent)\s*:\s*"(' + NAMED + r')"'),
]
ALLOWED = {"src/ui/controls/Theme.qml"}


def hits(root, files):
    found = []
    for f in files:
        rel = f.relative_to(root).as_posix()
        if rel in ALLOWED:
            continue
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            text = line.strip()
            if text.startswith("//"):
                continue
            if any(p.search(text) for p in PATTERNS):
                found.append(f"{rel}:{n}: {text}")
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    args = sys.argv[2:]
    if args and args[0] == "--expect-hits":
        want = int(args[1])
        found = hits(root, [root / a for a in args[2:]])
        print("\n".join(found))
        return 0 if len(found) == want else 1
    files = [p for p in (root / "src").rglob("*.qml")]
    found = hits(root, files)
    if found:
        print("colours outside Theme (they ignore the dark theme):\n" + "\n".join(found))
        return 1
    print(f"{len(files)} QML files take their colours from Theme")
    return 0


if __name__ == "__main__":
    sys.exit(main())
