#!/usr/bin/env python3
"""Fails on a capturing lambda inside a co_await expression.

g++ 12 (Debian 12's compiler) destroys such a lambda twice, so its captures are released twice:
a QPointer corrupts the weak-reference count it shares with the QML engine, a shared_ptr or a
QString frees its data twice. Build the call in a statement of its own and co_await the task.

usage: check_coawait_lambdas.py <root> [files...] [--expect-hits N]
"""
import pathlib
import re
import sys

CAPTURING_LAMBDA = re.compile(r"\[[^\[\]]*[A-Za-z_&=][^\[\]]*\]\s*(\(|\{|mutable\b)")


def strip_comments(text):
    # Comments and string literals cannot hold code; blank them and keep the line count.
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', blank, text, flags=re.S)


def hits(path):
    text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
    for m in re.finditer(r"\bco_await\b", text):
        depth, i = 0, m.end()
        while i < len(text):
            c = text[i]
            if c in "({[":
                depth += 1
            elif c in ")}]":
                depth -= 1
                if depth < 0:
                    break
            elif c == ";" and depth == 0:
                break
            i += 1
        if CAPTURING_LAMBDA.search(text[m.end():i]):
            yield text.count("\n", 0, m.start()) + 1


def main(argv):
    expect = None
    if "--expect-hits" in argv:
        k = argv.index("--expect-hits")
        expect = int(argv[k + 1])
        del argv[k:k + 2]
    root = pathlib.Path(argv[1])
    if len(argv) > 2:
        files = [root / f for f in argv[2:]]
    else:
        files = [p for d in ("src", "server", "tools", "tests", "bench") for ext in ("cpp", "h")
                 for p in (root / d).rglob("*." + ext) if "fixtures" not in p.parts]
    found = [(f, line) for f in sorted(files) for line in hits(f)]
    for f, line in found:
        print(f"{f.relative_to(root)}:{line}: capturing lambda inside a co_await expression")
    if expect is not None:
        ok = len(found) == expect
        if not ok:
            print(f"expected {expect} hit(s), found {len(found)}")
        return 0 if ok else 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
