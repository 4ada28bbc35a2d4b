#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring (the Secret
# Service). The keyring lives under $XDG_DATA_HOME; its password comes from $KEYRING_PASSWORD.
set -euo pipefail
exec dbus-run-session -- bash -c '
  printf "%s" "${KEYRING_PASSWORD:?}" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$@"' _ "$@"
