#!/usr/bin/env bash
# Resident memory of the real program, signed in, on the benchmarks' heavy store: seeds the store
# once (as scripts/cold-start.sh does), starts the program under Xvfb, waits WAIT seconds
# (default 8) and prints
#   resident_after_start <MiB> MiB
# With HEAPTRACK=<file prefix> the program runs under heaptrack instead and the profile is left
# at <prefix>.zst (read it with heaptrack_print; the figure is then heaptrack's, not the plain
# program's). SMAPS=<file> keeps the program's /proc smaps of that moment. TRIM_PROBE=<prefix>
# then asks the program through gdb to hand freed memory back (malloc_trim) and print its
# allocator's arenas (<prefix>.run), and prints resident_after_trim: live heap versus retained.
# RECORDS sets the store's size (default 100000).
# Needs an optimised build of zelvant and seed_store.
# Usage: scripts/resident-memory.sh [build folder, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
wait_s=${WAIT:-8}
records=${RECORDS:-100000}
. "$root/scripts/bench-home.sh"

"$root/tests/e2e/with-keyring.sh" bash -c '
  set -euo pipefail
  app=$1 seed=$2 work=$3 wait_s=$4 records=$5
  "$seed" "$ZELVANT_DOCUMENTS_DIR" "$records" >&2
  # The shell that writes the pid file becomes the program (or heaptrack, whose child it is).
  pidfile=$work/pid
  if [ -n "${HEAPTRACK:-}" ]; then
    xvfb-run -a -s "-screen 0 1400x1000x24" bash -c "echo \$\$ >$pidfile; exec heaptrack -o \"$HEAPTRACK\" \"\$0\"" "$app" >"$work/run.log" 2>&1 &
  else
    xvfb-run -a -s "-screen 0 1400x1000x24" bash -c "echo \$\$ >$pidfile; exec \"\$0\"" "$app" >"$work/run.log" 2>&1 &
  fi
  runner=$!
  pid=
  for _ in $(seq 600); do
    if [ -s "$pidfile" ]; then
      pid=$(cat "$pidfile")
      if [ -n "${HEAPTRACK:-}" ]; then pid=$(pgrep -x zelvant -P "$pid" || true); fi
      [ -n "$pid" ] && break
    fi
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the program did not start:" >&2; cat "$work/run.log" >&2; exit 1; }
  sleep "$wait_s"
  kb=$(awk "/^VmRSS:/ {print \$2}" "/proc/$pid/status")
  echo "resident_after_start $(( kb / 1024 )) MiB"
  # SMAPS=<file>: a copy of the mappings then, to tell the heap from the libraries.
  if [ -n "${SMAPS:-}" ]; then cp "/proc/$pid/smaps" "$SMAPS"; fi
  if [ -n "${TRIM_PROBE:-}" ]; then
    gdb -q -batch -p "$pid" -ex "call (int) malloc_trim(0)" -ex "call (void) malloc_stats()" >"$work/gdb.log" 2>&1 || true
    cp "$work/gdb.log" "$TRIM_PROBE.gdb"; sleep 1; cp "$work/run.log" "$TRIM_PROBE.run"
    kb=$(awk "/^VmRSS:/ {print \$2}" "/proc/$pid/status")
    echo "resident_after_trim $(( kb / 1024 )) MiB"
  fi
  kill -TERM "$pid"
  wait "$runner" || true
' _ "$app" "$seed" "$work" "$wait_s" "$records"
