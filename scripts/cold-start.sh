#!/usr/bin/env bash
# Cold start of the real program, signed in, on a store of 100,000 records: the time from the
# program's process start to the first frame of the home shell. Seeds the store once (under a
# key in a private gnome-keyring, as the shipped program keeps it), then starts the program
# RUNS times (default 3) under Xvfb and prints each figure and the median:
#   cold_start_first_frame <ms> ms
# Needs an optimised build of zelvant and seed_store: cmake --preset release &&
#   cmake --build --preset release --target zelvant seed_store
# RECORDS sets the store's size (default 100000, every collection scaled alike).
# Usage: scripts/cold-start.sh [build folder, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-3}
. "$root/scripts/bench-home.sh"
export ZELVANT_STARTUP_TIMING=exit

# One D-Bus session and keyring for the seeding and every run, so each run finds the key.
"$root/tests/e2e/with-keyring.sh" bash -c '
  set -euo pipefail
  app=$1 seed=$2 runs=$3 work=$4
  "$seed" "$ZELVANT_DOCUMENTS_DIR" "${RECORDS:-100000}" >&2
  for i in $(seq "$runs"); do
    # The mark is taken in the shell that then becomes the program (exec keeps the process).
    timeout 60 xvfb-run -a -s "-screen 0 1400x1000x24" \
      bash -c "echo exec_us=\${EPOCHREALTIME/./}; exec \"\$0\"" "$app" \
      >"$work/run-$i.log" 2>&1 || { echo "run $i failed:" >&2; cat "$work/run-$i.log" >&2; exit 1; }
  done' _ "$app" "$seed" "$runs" "$work"

figures=()
for i in $(seq "$runs"); do
  line=$(grep -m1 '^startup_timing' "$work/run-$i.log" || true)
  [ -n "$line" ] || { echo "run $i printed no timing:" >&2; cat "$work/run-$i.log" >&2; exit 1; }
  case $line in *screen=home*) ;; *) echo "run $i did not start signed in: $line" >&2; exit 1 ;; esac
  exec_us=$(grep -m1 '^exec_us=' "$work/run-$i.log" | cut -d= -f2)
  frame_us=$(sed -E 's/.*first_frame_epoch_us=([0-9]+).*/\1/' <<<"$line")
  ms=$(awk -v a="$exec_us" -v b="$frame_us" 'BEGIN { printf "%.0f", (b - a) / 1000 }')
  echo "run $i: ${ms} ms from exec; $line" >&2
  figures+=("$ms")
done
median=$(printf '%s\n' "${figures[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "cold_start_first_frame $median ms"
