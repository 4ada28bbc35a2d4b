#!/usr/bin/env bash
# The Windows installer, built and exercised under Wine: cpack -G NSIS (Debian's makensis) in
# the cross build, then in a fresh Wine prefix a silent per-user install, the installed program's
# self-test on a virtual display (the installed folder alone, no SDK on the path), and a silent
# uninstall that must remove the program and leave the user's store folder.
#   windows-installer-check.sh <windows build dir> <log dir>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1; logs=$2
fail() { echo "installer check: FAIL: $*"; exit 1; }

(cd "$here/.." && cpack --preset windows-mingw) >"$logs/cpack-windows.log" 2>&1 ||
  { tail -n 20 "$logs/cpack-windows.log"; fail "cpack -G NSIS"; }
installer=$(ls "$build"/zelvant-*-win64.exe 2>/dev/null | head -n 1)
[ -n "$installer" ] || fail "no installer in $build"
echo "installer: $(basename "$installer"), $(( $(stat -c %s "$installer") / 1024 / 1024 )) MiB"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelvant-wine-XXXXXX")
cleanup() { WINEPREFIX="$prefix/p" /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$prefix"; }
trap cleanup EXIT
export ZELVANT_WINEPREFIX="$prefix/p" ZELVANT_WINE_DEPLOYED=1
run() { "$here/wine-run.sh" "$@"; }
waitwine() { WINEPREFIX="$ZELVANT_WINEPREFIX" /usr/lib/wine/wineserver -w; }

run "$installer" /S || fail "the silent install exited with $?"
waitwine
user=$(ls "$ZELVANT_WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
home="$ZELVANT_WINEPREFIX/drive_c/users/$user"
inst="$home/AppData/Local/Programs/Zelvant"
[ -f "$inst/bin/zelvant.exe" ] || fail "no bin/zelvant.exe under %LOCALAPPDATA%\\Programs\\Zelvant"
[ -f "$inst/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zelvant.lnk" ] ||
  fail "no Start-menu shortcut"
echo "installed: $(find "$inst" -type f | wc -l) files, $(du -sh "$inst" | cut -f1)"

# Qt Quick over Wine's OpenGL (Direct3D 11, Qt's default, does not render under Wine 8).
QSG_RHI_BACKEND=opengl QSG_RENDER_LOOP=basic timeout 300 xvfb-run -a -s "-screen 0 1280x900x24" \
  "$here/wine-run.sh" "$inst/bin/zelvant.exe" --self-test >"$logs/windows-installed-self-test.log" 2>&1
status=$?
grep -E 'self-test|QML|qml' "$logs/windows-installed-self-test.log" | head -n 20
[ "$status" -eq 0 ] || fail "the installed program's self-test exited with $status"
# Its throw-away store goes with it: a file still open at exit would keep it on Windows.
left=$(find "$home/Temp" "$home/AppData/Local/Temp" -mindepth 1 -maxdepth 1 -iname 'zelvant*' 2>/dev/null)
[ -z "$left" ] || fail "the self-test left its store behind: $left"
echo "installed program: self-test passed, its temporary store removed"

# The install links Documents to the Unix home again (Wine's shell folders): it must be the prefix's.
if [ -L "$home/Documents" ]; then rm -f "$home/Documents"; mkdir -p "$home/Documents"; fi
mkdir -p "$home/Documents/zelvant" && echo kept >"$home/Documents/zelvant/user-store-marker"
run "$inst/Uninstall.exe" /S || fail "the silent uninstall exited with $?"
waitwine
[ ! -e "$inst/bin/zelvant.exe" ] || fail "the uninstaller left the program"
[ -f "$home/Documents/zelvant/user-store-marker" ] || fail "the uninstaller removed the user's store"
echo "uninstalled: program removed, the user's store kept"
