#!/usr/bin/env bash
# The first sync of the Windows build: a fresh reference server (the Linux build's) on loopback;
# under Wine + Xvfb the journey's first device (tst_journey.exe firstDevice: register, verify with
# the mailed code, clients, projects, tasks, time, invoices, payments, a sync) in a fresh Wine
# prefix; the Linux store inspector then verifies and reads the store the Windows program wrote
# (its key handed over by store_key_export.exe); and the Linux journey's second device signs in
# to the same account and must see the Windows device's records.
#   windows-first-sync.sh <windows build dir> <linux build dir> <log dir>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd); linux=$(cd "$2" && pwd); logs=$3
fail() { echo "windows first sync: FAIL: $*"; exit 1; }
server=$linux/server/zelvant-server
inspector=$linux/tools/store-inspector/zelvant-store
[ -x "$server" ] && [ -x "$inspector" ] && [ -x "$linux/tests/e2e/tst_journey" ] ||
  fail "the Linux build's server, store inspector and journey are needed"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvant-win-sync-XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$server" --db "$work/server.db" --data "$work/server-data" --port 0 --local >"$work/server.log" 2>&1 &
server_pid=$!
base=
for _ in $(seq 100); do
  base=$(sed -nE 's#.*listening on (http://127\.0\.0\.1:[0-9]+/api/v1/).*#\1#p' "$work/server.log" | head -n 1)
  [ -n "$base" ] && break
  sleep 0.1
done
[ -n "$base" ] || fail "the server did not start: $(cat "$work/server.log")"

export ZELVANT_API_BASE=$base ZELVANT_LANGUAGE=fa LC_ALL=C.UTF-8
export ZELVANT_JOURNEY_DIR=$work ZELVANT_JOURNEY_SHOTS=$logs/windows-journey-shots
export ZELVANT_JOURNEY_OUTBOX=$work/server-data/outbox.jsonl
export ZELVANT_WINEPREFIX=$work/prefix
rm -rf "$ZELVANT_JOURNEY_SHOTS"

echo "windows first sync: the first device under Wine"
QSG_RHI_BACKEND=opengl QSG_RENDER_LOOP=basic timeout 400 xvfb-run -a -n 150 -s "-screen 0 1400x1000x24" \
  "$here/wine-run.sh" "$win/tst_journey.exe" firstDevice -maxwarnings 0 >"$logs/windows-journey.log" 2>&1 ||
  fail "firstDevice under Wine (log: $logs/windows-journey.log): $(grep -E '^FAIL' -A1 "$logs/windows-journey.log" | head -n 4)"

user=$(ls "$work/prefix/drive_c/users" | grep -vx Public | head -n 1)
store="$work/prefix/drive_c/users/$user/Documents/zelvant"
[ -d "$store" ] || fail "no store in the Wine user's Documents\\zelvant"
"$here/wine-run.sh" "$win/store_key_export.exe" 'C:\store.key' >/dev/null 2>&1 ||
  fail "the store's key could not be read from Wine's credential manager"
"$inspector" verify "$store" --key-file "$work/prefix/drive_c/store.key" >"$logs/windows-store-verify.log" 2>&1 ||
  fail "the Linux inspector does not accept the Windows store: $(tail -n 5 "$logs/windows-store-verify.log")"
"$inspector" dump "$store" --key-file "$work/prefix/drive_c/store.key" >"$work/dump.txt" 2>&1 ||
  fail "the Linux inspector cannot dump the Windows store"
grep -q 'استودیو نیلگون' "$work/dump.txt" || fail "the journey's client is not in the inspector's dump"
echo "windows first sync: the Linux inspector reads the Windows store ($(grep -c . "$logs/windows-store-verify.log") lines of verify)"

echo "windows first sync: a Linux second device on the same account"
device=$work/linux-b
mkdir -p "$device/home" "$device/data" "$device/config" "$device/cache"
KEYRING_PASSWORD=$(head -c 18 /dev/urandom | base64) HOME="$device/home" XDG_DATA_HOME="$device/data" \
  XDG_CONFIG_HOME="$device/config" XDG_CACHE_HOME="$device/cache" \
  "$here/../tests/e2e/with-keyring.sh" timeout 200 xvfb-run -a -n 150 -s "-screen 0 1400x1000x24" \
  "$linux/tests/e2e/tst_journey" secondDevice -maxwarnings 0 >"$logs/windows-journey-linux.log" 2>&1 ||
  fail "the Linux second device (log: $logs/windows-journey-linux.log): $(grep -E '^FAIL' -A1 "$logs/windows-journey-linux.log" | head -n 4)"
echo "windows first sync: ok, the Linux device sees the Windows device's records"
