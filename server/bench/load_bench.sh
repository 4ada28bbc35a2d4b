#!/usr/bin/env bash
# The installation under load, both ways, on this machine (loopback only):
#   (a) one zelvant-server on SQLite behind nginx,
#   (b) three zelvant-server processes on one PostgreSQL (fsync on) behind nginx, one of them
#       SIGKILLed half way through.
# Each: 200 devices (server_load_bench) for SECONDS, then the exactness checks.
#   server/bench/load_bench.sh [BUILD_DIR (build/ci)] [SECONDS (20)] [DEVICES (200)]
# Needs nginx and postgresql (scripts/packages.txt). Prints both tables; exits non-zero when a
# check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/ci}" && pwd)
seconds=${2:-20}
devices=${3:-200}
server=$build/server/zelvant-server
bench=$build/server/bench/server_load_bench
[ -x "$server" ] && [ -x "$bench" ] || { echo "build zelvant-server and server_load_bench first" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/zelvant-load.XXXXXX)
pg_dir=$(mktemp -d /tmp/zelvant-loadpg.XXXXXX)  # apart: PostgreSQL's own user must reach it
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  "$root/scripts/pg-cluster.sh" stop "$pg_dir" || true
  if [ -n "${ZELVANT_LOAD_KEEP:-}" ]; then echo "logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_server DB LOG: starts one process (its pid appended to pids); sets `port`.
start_server() {
  "$server" --db "$1" --data "$work/data" --port 0 --bind 127.0.0.1 --trusted-proxy 127.0.0.1 --outbox none >"$2" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 500); do
    if port=$(grep -oE 'listening on http://127\.0\.0\.1:[0-9]+' "$2" | grep -oE '[0-9]+$'); then
      return 0
    fi
    sleep 0.02
  done
  cat "$2" >&2; return 1
}

# start_front PORT...: nginx before those ports, as in server/deploy/nginx-zelvant.conf but on
# plain HTTP on loopback; prints the front's port.
start_front() {
  local front upstreams=""
  front=$(free_port)
  for p in "$@"; do upstreams+="    server 127.0.0.1:$p max_fails=3 fail_timeout=3s;"$'\n'; done
  mkdir -p "$work/ng"
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null && sleep 0.3
  cat >"$work/nginx.conf" <<EOF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/ng/body; proxy_temp_path $work/ng/proxy;
  fastcgi_temp_path $work/ng/fcgi; uwsgi_temp_path $work/ng/uwsgi; scgi_temp_path $work/ng/scgi;
  upstream zelvant {
$upstreams    keepalive 16;
    keepalive_timeout 1s;
  }
  server {
    listen 127.0.0.1:$front;
    client_max_body_size 64m;
    client_body_buffer_size 1m;
    location /api/v1/ {
      proxy_pass http://zelvant;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
      proxy_connect_timeout 5s;
      proxy_read_timeout 60s;
      proxy_buffering off;
    }
  }
}
EOF
  nginx -e "$work/nginx-error.log" -c "$work/nginx.conf" -p "$work" >&2
  for _ in $(seq 1 100); do
    [ -f "$work/nginx.pid" ] && python3 -c "import socket; socket.create_connection(('127.0.0.1', $front), 1)" 2>/dev/null && break
    sleep 0.05
  done
  echo "$front"
}

status=0
only=${ZELVANT_LOAD_ONLY:-}  # a or b: one of the two
if [ "$only" != b ]; then
echo "== (a) one server on SQLite behind nginx, $devices devices, ${seconds}s"
start_server "$work/a.db" "$work/a.log"
front=$(start_front "$port")
"$bench" --url "http://127.0.0.1:$front" --db "$work/a.db" --devices "$devices" --seconds "$seconds" \
  | tee "$work/a.out" || status=1
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
pids=()
fi
[ "$only" = a ] && exit $status

echo "== (b) three servers on PostgreSQL behind nginx, $devices devices, ${seconds}s, one SIGKILLed"
uri=$("$root/scripts/pg-cluster.sh" start "$pg_dir" --durable)
psql -X -q -d "$uri/postgres" -c "CREATE DATABASE zelvant" >/dev/null
ports=()
for n in 1 2 3; do start_server "$uri/zelvant" "$work/b$n.log"; ports+=("$port"); done
victim=${pids[1]}
front=$(start_front "${ports[@]}")
"$bench" --url "http://127.0.0.1:$front" --db "$uri/zelvant" --devices "$devices" --seconds "$seconds" \
  --kill "$victim" --kill-after "$(python3 -c "print($seconds / 2)")" | tee "$work/b.out" || status=1

echo "== summary (a) vs (b)"
a_rec=$(awk '/^pushed records\/s/ { print $3 }' "$work/a.out")
b_rec=$(awk '/^pushed records\/s/ { print $3 }' "$work/b.out")
python3 -c "print('pushed records/s ratio b/a %.2f' % ($b_rec / max($a_rec, 1)))"
exit $status
