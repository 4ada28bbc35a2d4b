#!/usr/bin/env bash
# Runs a program of the Windows build under wine64: the cross build's test launcher (CMake's
# CROSSCOMPILING_EMULATOR) and the Windows stage of scripts/test.sh.
#   wine-run.sh <program.exe> [args...]
# The Wine prefix is made on first use (ZELVANT_WINEPREFIX, default ~/.cache/zelvant/wine-prefix,
# under ZELVANT_CACHE when that is set).
# Wine drops every variable starting with QT_ from the Windows environment, so each one is handed
# over as WINEQT_..., which Wine turns back into QT_.... Qt's messages and a Qt Test program's
# log reach a pipe under Wine only with QT_FORCE_STDERR_LOGGING and "-o -,txt".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine=${ZELVANT_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEPREFIX=${ZELVANT_WINEPREFIX:-${ZELVANT_CACHE:-$HOME/.cache/zelvant}/wine-prefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEDEBUG=${WINEDEBUG:--all}
if [ ! -f "$WINEPREFIX/.zelvant-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.zelvant-ready" ]; then
      "$wine" wineboot -i >/dev/null 2>&1
      "$(dirname "$wine")/wineserver" -w 2>/dev/null
      touch "$WINEPREFIX/.zelvant-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# Wine links the user's Documents (and the other shell folders) to the Unix home, and may again
# when it updates the prefix; the programs and tests run here write into the prefix only.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
done
# A server started by the first program would hold that program's output pipes open (and the
# caller waiting) until it exits; one started here, detached, outlives them all by 30 s.
"$(dirname "$wine")/wineserver" -p30 </dev/null >/dev/null 2>&1 || true
if [ -z "${ZELVANT_SDK_ROOT:-}" ]; then
  ZELVANT_SDK_ROOT="$("$here/windows-sdk.sh")/zelvant-mingw-sdk" || exit 2
fi
# The build tree's programs find the SDK's DLLs, Qt plugins and QML modules through PATH.
if [ -z "${ZELVANT_WINE_DEPLOYED:-}" ]; then
  export WINEPATH="Z:${ZELVANT_SDK_ROOT//\//\\}\\bin"
fi
export QT_FORCE_STDERR_LOGGING=${QT_FORCE_STDERR_LOGGING:-1}
while IFS='=' read -r name _; do
  case "$name" in QT_*) export "WINE$name=${!name}" ;; esac
done < <(env)

program=$1; shift
extra=()
if x86_64-w64-mingw32-objdump -p "$program" 2>/dev/null | grep -c 'DLL Name: Qt6Test.dll' >/dev/null; then
  case " $* " in *" -o "*) ;; *) extra=(-o -,txt) ;; esac
fi
exec "$wine" "$program" "$@" "${extra[@]}"
