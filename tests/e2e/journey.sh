#!/usr/bin/env bash
# e2e: the journey of tst_journey.cpp against a fresh account server, one phase a process:
# the first device, a second device (its own home folder and keyring), the first again after a
# restart (sign out), and once more (sign back in). Screenshots of every step go to <shots>.
#   journey.sh <tst_journey> <zelvant-server> <shots>
set -euo pipefail
test=$1
server=$2
shots=${3:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e_journey: FAIL: $*"; exit 1; }

rm -rf "$shots"
mkdir -p "$shots"
"$server" --db "$work/server.db" --data "$work/server-data" --port 0 --local >"$work/server.log" 2>&1 &
server_pid=$!
base=
for _ in $(seq 100); do
  base=$(sed -nE 's#.*listening on (http://127\.0\.0\.1:[0-9]+/api/v1/).*#\1#p' "$work/server.log" | head -n 1)
  [ -n "$base" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server exited: $(cat "$work/server.log")"
  sleep 0.1
done
[ -n "$base" ] || fail "the server did not start: $(cat "$work/server.log")"

export ZELVANT_API_BASE=$base ZELVANT_LANGUAGE=fa LC_ALL=C.UTF-8
export ZELVANT_JOURNEY_DIR=$work ZELVANT_JOURNEY_SHOTS=$shots
export ZELVANT_JOURNEY_OUTBOX=$work/server-data/outbox.jsonl
export KEYRING_PASSWORD=$(head -c 18 /dev/urandom | base64)

phase() {  # phase <device> <test function>
  local device=$1 fn=$2
  mkdir -p "$work/$device/home" "$work/$device/data" "$work/$device/config" "$work/$device/cache"
  echo "e2e_journey: $fn on device $device"
  # Display numbers from 150 on, clear of the other tests' xvfb-run (which start at 99).
  env HOME="$work/$device/home" XDG_DATA_HOME="$work/$device/data" XDG_CONFIG_HOME="$work/$device/config" \
      XDG_CACHE_HOME="$work/$device/cache" \
      "$here/with-keyring.sh" timeout 200 xvfb-run -a -n 150 -s "-screen 0 1400x1000x24" \
      "$test" "$fn" -maxwarnings 0 || fail "$fn (screenshots in $shots; server log below)
$(tail -n 40 "$work/server.log")"
}

phase a firstDevice
phase b secondDevice
phase a signOut
phase a signBackIn
echo "e2e_journey: ok, screenshots in $shots"
