#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, and checks it as a user would get
# it: its control fields, its files, its desktop entry, and the packaged program starting.
#   scripts/check-deb.sh [build dir] [log dir]      (defaults: build/ci, build/logs)
# The package is unpacked with dpkg -x into a throw-away folder, never installed with dpkg -i:
# CI must not change the machine's packages. The unpacked program still finds its libraries and
# QML modules in the system, which the build needed anyway.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
logs=${2:-build/logs}
mkdir -p "$logs"

fail() { echo "debian package: $*"; exit 1; }

rm -f "$build"/zelvant_*.deb
(cd "$build" && cpack -G DEB) >"$logs/cpack-deb.log" 2>&1 || { tail -n 20 "$logs/cpack-deb.log"; fail "cpack failed"; }
deb=$(ls "$build"/zelvant_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

info=$(dpkg-deb -I "$deb") || fail "dpkg-deb cannot read $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zelvant ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Version)" ] && [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] ||
  fail "Version, Maintainer or Description missing"
depends=$(field Depends)
# shlibdeps must have run (Qt's libraries) and the run-time QML modules must be named.
for want in libqt6core6 libqt6quick6 qml6-module-qtquick-controls qml6-module-qt-labs-folderlistmodel qt6-qpa-plugins; do
  grep -qE "(^|[ ,])$want([ (,]|$)" <<<"$depends" || fail "Depends lacks $want: $depends"
done

# A dry run of installing it: every dependency must be one the package sources can satisfy.
if command -v apt-get >/dev/null; then
  apt-get install -s "$(realpath "$deb")" >"$logs/deb-install-dry-run.log" 2>&1 ||
    { tail -n 20 "$logs/deb-install-dry-run.log"; fail "apt-get cannot install it"; }
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg -x "$deb" "$tmp" || fail "dpkg -x failed"
for f in usr/bin/zelvant usr/share/applications/zelvant.desktop \
         usr/share/icons/hicolor/scalable/apps/zelvant.svg usr/share/icons/hicolor/256x256/apps/zelvant.png; do
  [ -s "$tmp/$f" ] || fail "missing $f"
done
entry="$tmp/usr/share/applications/zelvant.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
fi
grep -qx 'Exec=zelvant' "$entry" && grep -qx 'Icon=zelvant' "$entry" || fail "Exec or Icon is not 'zelvant'"

# The packaged program, not the build tree's: loads every screen and fails on any QML warning.
QT_QPA_PLATFORM=offscreen timeout 120 "$tmp/usr/bin/zelvant" --self-test >"$logs/deb-self-test.log" 2>&1 ||
  { tail -n 20 "$logs/deb-self-test.log"; fail "the packaged zelvant --self-test failed"; }
echo "debian package: fields, files and desktop entry good; the packaged program's self-test passed"
