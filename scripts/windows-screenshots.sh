#!/usr/bin/env bash
# Review pictures of the Windows build under Wine (not part of CI): sign-in, the home shell
# (dashboard) and the invoice form, in Persian and English, drawn by Qt's Windows platform over
# Wine's OpenGL on a virtual display.
#   windows-screenshots.sh [out-dir]      (default build/windows-mingw/screenshots)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/windows-mingw"
out=$(mkdir -p "${1:-$build/screenshots}" && cd "${1:-$build/screenshots}" && pwd)
export QSG_RHI_BACKEND=opengl QSG_RENDER_LOOP=basic
shot() { timeout 600 xvfb-run -a -s "-screen 0 1400x1000x24" "$here/wine-run.sh" "$@"; }
status=0
for lang in fa en; do
  shot "$build/auth_shots.exe" --lang "$lang" --out "$out/sign-in" >"$out/auth-$lang.log" 2>&1 || status=1
done
ZELVANT_SHOTS="$out/shell" shot "$build/tst_home_shell.exe" shots >"$out/shell.log" 2>&1 || status=1
# Wine keeps a window within about 1028x753 on Xvfb, and the invoice pictures need 1280x900:
# they are drawn by the Windows build's offscreen platform instead.
ZELVANT_INVOICES_SHOTS="$out/invoices" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  "$here/wine-run.sh" "$build/tst_invoices_screen.exe" screenshots >"$out/invoices.log" 2>&1 || status=1
find "$out" -name '*.png' | sort
exit "$status"
