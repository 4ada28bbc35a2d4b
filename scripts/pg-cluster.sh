#!/usr/bin/env bash
# A throw-away PostgreSQL server for tests and benchmarks, on 127.0.0.1 on a free port.
#   scripts/pg-cluster.sh start DIR [--durable]   prints its URI, postgresql://zelvant@127.0.0.1:PORT
#   scripts/pg-cluster.sh stop DIR                stops it and removes DIR
# The cluster lives in DIR (created; short, the socket goes there too). PostgreSQL refuses to
# run as root, so under root it runs as the "postgres" user of Debian's package. Without
# --durable it skips fsync: a test database needs no crash safety, and creating one per test
# is then quick. Any user may connect from loopback without a password (trust): tests only.
set -euo pipefail
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [--durable]" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg-cluster: PostgreSQL is not installed (package postgresql)" >&2; exit 1; }

runuser=$(command -v runuser || echo /usr/sbin/runuser)  # root's PATH may lack /usr/sbin
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then "$runuser" -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  durable=${3:-}
  mkdir -p "$dir"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U zelvant --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  settings="-c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir -c max_connections=300"
  settings+=" -c shared_buffers=256MB"
  [ "$durable" = "--durable" ] || settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  # A free port can be taken between choosing and binding it: a few tries.
  for _ in 1 2 3 4 5; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
         -o "$settings -p $port" start >/dev/null 2>&1; then
      echo "postgresql://zelvant@127.0.0.1:$port"
      exit 0
    fi
  done
  tail -n 20 "$dir/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR [--durable]" >&2; exit 2
  ;;
esac
