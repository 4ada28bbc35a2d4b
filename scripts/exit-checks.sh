#!/usr/bin/env bash
# The program's --self-test and one benchmark under valgrind: no memory error from start to the
# end of static destruction, and nothing logged once main has returned (a box closed too late
# says so about its lock file). usage: scripts/exit-checks.sh <build dir> <log dir>
set -uo pipefail
build=${1:-build/ci}
logs=${2:-build/logs}
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$logs"
status=0
check() {  # check <name> <command…>
  local name=$1; shift
  local log="$logs/exit-$name.log"
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    valgrind --error-exitcode=99 --leak-check=no --suppressions="$root/tests/valgrind.supp" -q \
    "$@" >"$log" 2>&1
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "exit check $name: exit status $rc"; grep -E '^==[0-9]+== ' "$log" | head -n 20; status=1
  elif grep -q 'lock file' "$log"; then
    echo "exit check $name: the store was closed after Qt's statics"; grep 'lock file' "$log" | head -n 3; status=1
  else
    echo "exit check $name: clean"
  fi
}
check self-test "$build/src/zelvant" --self-test
check project_detail_bench "$build/bench/project_detail_bench"
exit "$status"
