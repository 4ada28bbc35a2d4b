#!/usr/bin/env bash
# The Windows stage of scripts/test.sh: cross-builds the program and its tests (preset
# windows-mingw, ccache like the Linux build) and runs under wine64: the core tests, the screen
# tests and the program's self-test, the store tests under a Persian-named folder, the installer
# (silent install into a fresh prefix, the installed program's self-test, silent uninstall), and
# the first sync of a Windows device against the Linux reference server, read back by the Linux
# store inspector and a Linux second device.
#   windows-stage.sh <log-dir> <jobs>
# Writes ctest-windows-*.log (counted by the caller) and windows-<step>.status files.
set -uo pipefail
cd "$(dirname "$0")/.."
logs=$1; jobs=$2
rm -f "$logs"/ctest-windows-*.log "$logs"/windows-*.status
stamp() { echo "  $1: $(( $(date +%s) - t0 )) s"; }

t0=$(date +%s)
if ! { cmake --preset windows-mingw >"$logs/configure-windows.log" 2>&1 &&
       cmake --build --preset windows-mingw -j"$jobs" >"$logs/build-windows.log" 2>&1; }; then
  tail -n 30 "$logs/configure-windows.log" "$logs/build-windows.log"
  echo 1 >"$logs/windows-build.status"
  exit 1
fi
echo 0 >"$logs/windows-build.status"
stamp "cross build"

# The tests' Wine prefix is made once and kept (~/.cache/zelvant/wine-prefix).
t0=$(date +%s)
# Tests that need the reference server get the Linux build's (the ci stage before this one),
# started for each of them by the broker on loopback.
broker_pid=
server=build/ci/server/zelvant-server
if [ -x "$server" ]; then
  rm -f "$logs/server-broker.port"
  python3 scripts/server-broker.py "$server" "$logs/server-broker.port" 2>"$logs/server-broker.log" &
  broker_pid=$!
  for _ in $(seq 50); do [ -s "$logs/server-broker.port" ] && break; sleep 0.1; done
  export ZELVANT_TEST_SERVER_BROKER=$(cat "$logs/server-broker.port" 2>/dev/null)
else
  echo "  no Linux reference server ($server): the tests that need one skip"
fi
ctest --preset windows-mingw -j"$jobs" -L core -LE integration 2>&1 | tee "$logs/ctest-windows-core.log" |
  grep -E 'tests passed|\*\*\*|Not Run'
ctest --preset windows-mingw -j"$jobs" -L integration 2>&1 | tee "$logs/ctest-windows-integration.log" |
  grep -E 'tests passed|\*\*\*|Not Run'
# The screen tests and the program's self-test (label ui).
ctest --preset windows-mingw -j"$jobs" -L ui 2>&1 |
  tee "$logs/ctest-windows-ui.log" | grep -E 'tests passed|\*\*\*|Not Run'
[ -n "$broker_pid" ] && { kill "$broker_pid"; wait "$broker_pid" 2>/dev/null; }
unset ZELVANT_TEST_SERVER_BROKER

# The store, its lock files, compaction and attachments in a folder with Persian letters and a
# space: a prefix of its own whose user temporary folder (where the tests keep their stores) is one.
persian=$(mktemp -d "${TMPDIR:-/tmp}/zelvant-wine-fa-XXXXXX")
folder='C:\users\Public\اسناد من\موقت'
ZELVANT_WINEPREFIX="$persian/p" ./scripts/wine-run.sh reg add 'HKCU\Environment' /v TEMP /d "$folder" /f >/dev/null 2>&1
ZELVANT_WINEPREFIX="$persian/p" ./scripts/wine-run.sh reg add 'HKCU\Environment' /v TMP /d "$folder" /f >/dev/null 2>&1
mkdir -p "$persian/p/drive_c/users/Public/اسناد من/موقت"
ZELVANT_WINEPREFIX="$persian/p" ctest --preset windows-mingw -j"$jobs" \
  -R '^(tst_box|tst_local_store|tst_entity_repo|tst_attachment_service|tst_keychain_storage)$' 2>&1 |
  tee "$logs/ctest-windows-paths.log" | grep -E 'tests passed|\*\*\*'
WINEPREFIX="$persian/p" /usr/lib/wine/wineserver -k 2>/dev/null
rm -rf "$persian"
stamp "tests under Wine"

t0=$(date +%s)
./scripts/windows-installer-check.sh build/windows-mingw "$logs" >"$logs/windows-installer.log" 2>&1
echo $? >"$logs/windows-installer.status"
tail -n 5 "$logs/windows-installer.log"
stamp "installer"

# Needs the Linux build's server, store inspector and journey (the ci stage before this one).
t0=$(date +%s)
./scripts/windows-first-sync.sh build/windows-mingw build/ci "$logs" >"$logs/windows-first-sync.log" 2>&1
echo $? >"$logs/windows-first-sync.status"
tail -n 4 "$logs/windows-first-sync.log"
stamp "first sync"
