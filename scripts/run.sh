#!/usr/bin/env bash
# Installs what is missing, builds, starts the local account server with a demo account, and
# runs Zelvant against it. Stop with Ctrl+C (the server stops with the program).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ZELVANT_JOBS:-2}
port=${ZELVANT_SERVER_PORT:-8787}

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs"

state=${ZELVANT_DEV_HOME:-$HOME/.local/share/zelvant-dev}
mkdir -p "$state"
chmod 700 "$state"

server=build/release/server/zelvant-server
server_pid=
cleanup() { [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
# The demo account's sign-in; change them with these two variables.
demo_email=${ZELVANT_DEMO_EMAIL:-demo@zelvant.local}
demo_password=${ZELVANT_DEMO_PASSWORD:-zelvant-demo}
"$server" admin --db "$state/server.sqlite" seed-demo --email "$demo_email" --password "$demo_password" \
  >>"$state/server.log" 2>&1
"$server" --db "$state/server.sqlite" --data "$state/server-files" --port "$port" --local \
  >>"$state/server.log" 2>&1 &
server_pid=$!
export ZELVANT_API_BASE="http://127.0.0.1:$port/api/v1/"
echo "account server: $ZELVANT_API_BASE (log and e-mailed codes: $state/server.log)"
echo "demo account:   $demo_email / $demo_password"

app=build/release/src/zelvant
launch=("$app")
# A desktop session brings its own credential service; a bare machine gets a private one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  [ -s "$state/keyring-password" ] || (umask 077; head -c 24 /dev/urandom | base64 >"$state/keyring-password")
  export KEYRING_PASSWORD; KEYRING_PASSWORD=$(cat "$state/keyring-password")
  export XDG_DATA_HOME="$state/xdg-data"
  launch=("$root/tests/e2e/with-keyring.sh" "${launch[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found: running under Xvfb (nothing will be visible)"
  launch=(xvfb-run -a -s "-screen 0 1400x900x24" "${launch[@]}")
fi
"${launch[@]}"
