#!/usr/bin/env bash
# e2e: start the real program twice, without and with a credential service, and keep
# screenshots of both screens in both directions for review.
set -euo pipefail
app=$1
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "e2e_startup: FAIL: $*"; exit 1; }

shot() {  # shot <name> <language> <WxH> [env...]
  local name=$1 lang=$2 size=$3; shift 3
  env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config-$lang" \
      ZELVANT_LANGUAGE="$lang" ZELVANT_SCREENSHOT="$shots/$name.png" ZELVANT_SCREENSHOT_SIZE="$size" "$@"
}

mkdir -p "$work/home" "$work/data"

# 1. No credential service reachable: the failure screen, and no store created.
for lang in fa en; do
  shot "startup-error-$lang" "$lang" 720x520 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    timeout 60 xvfb-run -a -s "-screen 0 1400x1000x24" "$app" >"$work/err-$lang.log" 2>&1 || fail "run without keyring: $(cat "$work/err-$lang.log")"
  grep -q "store could not be opened" "$work/err-$lang.log" || fail "no failure reported: $(cat "$work/err-$lang.log")"
  [ -s "$shots/startup-error-$lang.png" ] || fail "no screenshot of the failure screen"
done
[ ! -e "$work/home/Documents/zelvant/zv_settings.zvb" ] || fail "a store was created without a key"

# 2. With gnome-keyring: the store appears under Documents/zelvant and the sign-in screen shows.
password=$(head -c 18 /dev/urandom | base64)
here=$(cd "$(dirname "$0")" && pwd)
export KEYRING_PASSWORD=$password
for run in "fa 1280x800 wide" "en 1280x800 wide" "fa 420x780 narrow" "en 420x780 narrow"; do
  set -- $run
  shot "login-$1-$3" "$1" "$2" "$here/with-keyring.sh" timeout 90 xvfb-run -a -s "-screen 0 1400x1000x24" "$app" \
    >"$work/ok.log" 2>&1 || fail "run with keyring: $(cat "$work/ok.log")"
  if grep -q "store could not be opened" "$work/ok.log"; then fail "store did not open: $(cat "$work/ok.log")"; fi
  [ -s "$shots/login-$1-$3.png" ] || fail "no screenshot of the sign-in screen"
done
[ -s "$work/home/Documents/zelvant/zv_settings.zvb" ] || fail "no store under Documents/zelvant"
[ -e "$work/home/Documents/zelvant/col_project_templates.zvb" ] || fail "collection boxes missing"
echo "e2e_startup: ok, screenshots in $shots"
