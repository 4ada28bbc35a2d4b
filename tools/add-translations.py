#!/usr/bin/env python3
"""Adds or updates translation keys in the four language files.

usage: tools/add-translations.py KEYS.json
KEYS.json maps a dotted key to {"fa": ..., "en": ..., "tr": ..., "fr": ...}.
Keeps the files' existing order, appends new keys at the end of their group.
"""
import json, sys, pathlib

root = pathlib.Path(__file__).resolve().parent.parent / "assets" / "translations"
new = json.load(open(sys.argv[1], encoding="utf-8"))
for lang in ("fa", "en", "tr", "fr"):
    path = root / f"{lang}.json"
    data = json.load(open(path, encoding="utf-8"))
    for key, texts in new.items():
        node = data
        parts = key.split(".")
        for p in parts[:-1]:
            node = node.setdefault(p, {})
        node[parts[-1]] = texts[lang]
    path.write_text(json.dumps(data, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
