#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless:
#   unit, integration, UI, end-to-end and portability (ctest, preset "ci"), the server's tests and
#   the program's tests against it once more on a throw-away PostgreSQL, the Debian package
#   (built, unpacked into a throw-away root and started), the core and store tests again
#   under AddressSanitizer + UBSan, qmllint over the QML, the exit checks under valgrind
#   (--self-test and one benchmark), one minute of fuzzing the frame reader, and the Windows
#   stage (scripts/windows-stage.sh: the cross build, its tests under Wine).
# Ends with one ctest-style summary line. Runs as root or with sudo (for apt-get only).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ZELVANT_JOBS:-2}
fuzz_seconds=${ZELVANT_FUZZ_SECONDS:-60}

./scripts/install-deps.sh || exit 1
df -h "$root" | tail -n 1 | awk '{ print "disk: " $4 " free of " $2 }'

passed=0; failed=0; failures=()
record() {  # record <name> <status>
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$1"); fi
}
count_ctest() {  # count_ctest <log>: adds ctest's own counts
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then record "$2" 1; return; fi
  local total fails
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + total - fails)); failed=$((failed + fails))
  [ "$fails" -eq 0 ] || failures+=("$2: $(grep -E '^\s+[0-9]+ - ' "$1" | sed -E 's/^\s+//' | tr '\n' ';')")
}
logs="$root/build/logs"
mkdir -p "$logs"

echo "== build (ci)"
cmake --preset ci >"$logs/configure-ci.log" 2>&1 && cmake --build --preset ci -j"$jobs" 2>&1 | tail -n 3
build_ok=${PIPESTATUS[0]}
[ -x build/ci/src/zelvant ] || build_ok=1
record "build (ci)" "$build_ok"

if [ "$build_ok" -eq 0 ]; then
  echo "== ctest (ci)"
  ctest --preset ci -j"$jobs" 2>&1 | tee "$logs/ctest-ci.log" | grep -E 'Test +#|tests passed|FAILED|Failed' 
  count_ctest "$logs/ctest-ci.log" "ctest (ci)"

  # The accessibility walk ran with the rest; its count of named controls per screen, from its log.
  echo "== accessibility tree (named controls per screen)"
  a11y_lines=$(grep -hE '^a11y_named_[a-z_]+ [0-9]+ controls$' build/ci/Testing/Temporary/LastTest.log 2>/dev/null)
  if [ -n "$a11y_lines" ] && ! grep -qE '^\s+[0-9]+ - tst_accessibility ' "$logs/ctest-ci.log"; then
    echo "$a11y_lines"; record "accessibility tree" 0
  else
    echo "no counts, or tst_accessibility failed"; record "accessibility tree" 1
  fi

  # The server's own suite and the program's tests that talk to it, again with the server on a
  # throw-away PostgreSQL (a database per test server), stopped at the end whatever happens.
  echo "== server and its peers on PostgreSQL"
  pg_dir=$(mktemp -d /tmp/zelvant-pg.XXXXXX)
  if pg_uri=$(./scripts/pg-cluster.sh start "$pg_dir" 2>"$logs/pg-cluster.log"); then
    trap './scripts/pg-cluster.sh stop "$pg_dir"' EXIT
    trap 'exit 130' INT TERM
    ZELVANT_TEST_POSTGRES="$pg_uri" ctest --preset ci -j"$jobs" -L 'server|against-reference' 2>&1 |
      tee "$logs/ctest-postgres.log" | grep -E 'Test +#|tests passed|FAILED|Failed'
    count_ctest "$logs/ctest-postgres.log" "ctest (PostgreSQL)"
    ./scripts/pg-cluster.sh stop "$pg_dir"
    trap - EXIT INT TERM
  else
    cat "$logs/pg-cluster.log"; record "PostgreSQL for tests" 1
  fi

  echo "== qmllint"
  if cmake --build build/ci --target all_qmllint >"$logs/qmllint.log" 2>&1; then record qmllint 0
  else grep -E 'Error|error' "$logs/qmllint.log" | head -n 20; record qmllint 1; fi

  # cpack -G DEB in build/ci, then the package unpacked (dpkg -x, never dpkg -i: CI does not
  # change the machine) into a throw-away root, its fields checked and its program started.
  echo "== debian package"
  ./scripts/check-deb.sh build/ci "$logs"
  record "debian package" $?

  # The program's --self-test and project_detail_bench under valgrind, through static
  # destruction: no memory error at exit, and the store closed before main returns.
  echo "== exit checks (valgrind)"
  ./scripts/exit-checks.sh build/ci "$logs"
  record "exit checks" $?
fi

# The asan build needs a few gigabytes; on a nearly full disk the ci build's objects, which no
# later step reads, make room for it (ctest's test list there stays).
free_kb() { df -Pk "$root/build" | awk 'NR == 2 { print $4 }'; }
if [ "$(free_kb)" -lt $((12 * 1024 * 1024)) ] && [ -d build/ci ]; then
  echo "== low on disk ($(( $(free_kb) / 1024 )) MB free): removing the ci build's object files"
  find build/ci -name '*.o' -delete
fi

echo "== sanitizers (asan preset: core and store tests)"
if cmake --preset asan >"$logs/configure-asan.log" 2>&1 &&
   cmake --build build/asan -j"$jobs" --target zelvant_core $(ctest --test-dir build/ci -L core -N 2>/dev/null | sed -nE 's/^ *Test +#[0-9]+: ([A-Za-z0-9_]+)$/\1/p') store_child zelvant-store >"$logs/build-asan.log" 2>&1; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    ctest --preset asan -j"$jobs" 2>&1 | tee "$logs/ctest-asan.log" | grep -E 'tests passed|FAILED'
  count_ctest "$logs/ctest-asan.log" "ctest (asan)"
else
  tail -n 30 "$logs/build-asan.log"; record "build (asan)" 1
fi

echo "== fuzzing the frame reader for ${fuzz_seconds}s"
if CXX=clang++-14 cmake -S tests/fuzz -B build/fuzz -G Ninja >"$logs/configure-fuzz.log" 2>&1 &&
   cmake --build build/fuzz -j"$jobs" >"$logs/build-fuzz.log" 2>&1; then
  mkdir -p build/fuzz/corpus build/fuzz/artifacts
  build/fuzz/fuzz_frames -max_total_time="$fuzz_seconds" -artifact_prefix=build/fuzz/artifacts/ \
    build/fuzz/corpus tests/fuzz/corpus >"$logs/fuzz.log" 2>&1
  status=$?
  tail -n 2 "$logs/fuzz.log"
  record "fuzz (frame reader)" "$status"
else
  tail -n 20 "$logs/build-fuzz.log"; record "build (fuzz)" 1
fi

echo "== windows (cross-built with mingw-w64, run under Wine)"
windows_start=$(date +%s)
./scripts/windows-stage.sh "$logs" "$jobs"
windows_status=$?
for part in core ui paths; do
  [ -f "$logs/ctest-windows-$part.log" ] && count_ctest "$logs/ctest-windows-$part.log" "ctest (windows $part)"
done
for step in build installer first-sync; do
  [ -f "$logs/windows-$step.status" ] && record "windows $step" "$(cat "$logs/windows-$step.status")"
done
[ "$windows_status" -eq 0 ] || [ -f "$logs/windows-build.status" ] || record "windows stage" 1
echo "windows stage: $(( $(date +%s) - windows_start )) s"

total=$((passed + failed))
pct=0; [ "$total" -gt 0 ] && pct=$((100 * passed / total))
echo
[ "${#failures[@]}" -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "${pct}% tests passed, ${failed} tests failed out of ${total}"
[ "$failed" -eq 0 ]
