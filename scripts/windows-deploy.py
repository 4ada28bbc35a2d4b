#!/usr/bin/env python3
"""Makes a Windows program's folder self-contained, as windeployqt does on Windows (it cannot run
here): every DLL the program and its plugins import that the Windows SDK provides, Qt's plugins
for a GUI and network program, the QML modules the program's QML imports, fontconfig's settings.

    windows-deploy.py --sdk SDK_ROOT [--qml QML_SOURCE_DIR]... PROGRAM.exe

Files go beside PROGRAM.exe; Qt finds plugins and qml/ there by itself (no qt.conf)."""
import argparse
import json
import os
import shutil
import subprocess
import sys

OBJDUMP = "x86_64-w64-mingw32-objdump"
SCANNER = "/usr/lib/qt6/libexec/qmlimportscanner"
# Plugin folders a Qt Quick program with Qt Network and the tray (Qt Widgets) loads.
GUI_PLUGINS = ["platforms", "imageformats", "iconengines"]
NETWORK_PLUGINS = ["tls", "networkinformation"]
# QML modules loaded at run time, which no import names: Qt Quick's own file dialog lists
# folders with Qt.labs.folderlistmodel.
RUNTIME_QML = ["Qt/labs/folderlistmodel"]


def imports(path):
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    return [l.split("DLL Name:", 1)[1].strip() for l in out.splitlines() if "DLL Name:" in l]


def pe_files(folder):
    for root, _, files in os.walk(folder):
        for f in files:
            if f.lower().endswith((".exe", ".dll")):
                yield os.path.join(root, f)


def close_dlls(out, sdk_bin):
    """Copies the SDK DLLs any PE file under out imports, until nothing new is needed."""
    available = {f.lower(): os.path.join(sdk_bin, f) for f in os.listdir(sdk_bin) if f.lower().endswith(".dll")}
    seen = set()
    while True:
        present = {f.lower() for f in os.listdir(out)}
        wanted = set()
        for f in pe_files(out):
            if f in seen:
                continue
            seen.add(f)
            wanted.update(d.lower() for d in imports(f))
        new = [d for d in wanted if d in available and d not in present]
        if not new:
            return
        for d in new:
            shutil.copy2(available[d], out)


def copy_plugins(sdk, out, kind):
    src = os.path.join(sdk, "plugins", kind)
    if os.path.isdir(src):
        dst = os.path.join(out, kind)
        os.makedirs(dst, exist_ok=True)
        for f in os.listdir(src):
            if f.endswith(".dll") and not (kind == "platforms" and f not in ("qwindows.dll", "qoffscreen.dll")):
                shutil.copy2(os.path.join(src, f), dst)


def copy_qml(sdk, out, qml_dirs):
    args = [SCANNER]
    for q in qml_dirs:
        args += ["-rootPath", q]
    args += ["-importPath", os.path.join(sdk, "qml")]
    modules = json.loads(subprocess.run(args, capture_output=True, text=True, check=True).stdout)
    sdk_qml = os.path.realpath(os.path.join(sdk, "qml"))
    done = set()
    for m in modules:
        p = m.get("path")
        if not p or not os.path.realpath(p).startswith(sdk_qml) or p in done:
            continue
        done.add(p)
        dst = os.path.join(out, "qml", os.path.relpath(os.path.realpath(p), sdk_qml))
        os.makedirs(dst, exist_ok=True)
        for name in os.listdir(p):
            s = os.path.join(p, name)
            if os.path.isdir(s):
                if not os.path.exists(os.path.join(s, "qmldir")):  # an asset folder, not a module
                    shutil.copytree(s, os.path.join(dst, name), dirs_exist_ok=True)
            else:
                shutil.copy2(s, dst)
    for rel in RUNTIME_QML:
        src = os.path.join(sdk_qml, rel)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(out, "qml", rel), dirs_exist_ok=True)
            done.add(src)
    return len(done)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sdk", required=True)
    ap.add_argument("--qml", action="append", default=[])
    ap.add_argument("program")
    a = ap.parse_args()
    out = os.path.dirname(os.path.abspath(a.program))
    sdk_bin = os.path.join(a.sdk, "bin")
    close_dlls(out, sdk_bin)
    present = {f.lower() for f in os.listdir(out)}
    if "qt6gui.dll" in present:
        for kind in GUI_PLUGINS + (["styles"] if "qt6widgets.dll" in present else []):
            copy_plugins(a.sdk, out, kind)
    if "qt6network.dll" in present:
        for kind in NETWORK_PLUGINS:
            copy_plugins(a.sdk, out, kind)
    modules = copy_qml(a.sdk, out, a.qml) if a.qml else 0
    close_dlls(out, sdk_bin)
    present = {f.lower() for f in os.listdir(out)}
    fonts = os.path.join(a.sdk, "etc", "fonts")
    if "libfontconfig-1.dll" in present and os.path.isdir(fonts):
        shutil.copytree(fonts, os.path.join(out, "etc", "fonts"), dirs_exist_ok=True, symlinks=False)
    dlls = sum(1 for f in pe_files(out) if f.lower().endswith(".dll"))
    print(f"deployed {os.path.basename(a.program)}: {dlls} DLLs, {modules} QML module folders")


if __name__ == "__main__":
    sys.exit(main())
