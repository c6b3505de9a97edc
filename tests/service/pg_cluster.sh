#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the service's tests.
#   pg_cluster.sh start STATE_DIR   initdb into a fresh temporary folder, start it on a free
#                                   port on 127.0.0.1 and write STATE_DIR/url, the address
#                                   of its "postgres" database
#   pg_cluster.sh stop STATE_DIR    stop it and remove its folder
# PostgreSQL refuses to run as root; under root the cluster runs as the user "nobody".
# Where no PostgreSQL server is installed, start writes STATE_DIR/unavailable with the
# reason and the PostgreSQL tests skip themselves.
set -euo pipefail

action="${1:?start or stop}"
state="${2:?state folder}"
mkdir -p "$state"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  if [ -f "$state/folder" ]; then
    local folder
    folder="$(cat "$state/folder")"
    if [ -d "$folder/data" ]; then
      as_owner "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
  fi
  rm -f "$state/folder" "$state/url" "$state/unavailable"
}

bindir="${TUNESHELF_PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  for candidate in /usr/lib/postgresql/*/bin; do
    if [ -x "$candidate/initdb" ]; then bindir="$candidate"; fi
  done
fi

if [ "$action" = stop ]; then
  stop_cluster
  exit 0
fi

stop_cluster # a cluster left over by an interrupted run
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "no PostgreSQL server is installed (initdb not found)" >"$state/unavailable"
  echo "pg_cluster: $(cat "$state/unavailable"); the PostgreSQL tests will be skipped"
  exit 0
fi

# Under root the folder must be one that "nobody" can reach: /tmp itself.
parent="${TMPDIR:-/tmp}"
if [ "$(id -u)" -eq 0 ]; then parent=/tmp; fi
folder="$(mktemp -d "$parent/tuneshelf-pg-XXXXXX")"
echo "$folder" >"$state/folder"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$folder"
fi
cd "$folder"
as_owner "$bindir/initdb" -D "$folder/data" -U tuneshelf --auth=trust -E UTF8 --locale=C \
  --no-sync >"$folder/initdb.log" 2>&1 || {
  cat "$folder/initdb.log" >&2
  exit 1
}

# The tests need no crash safety of the cluster itself (it is never killed); the bench
# (TUNESHELF_PG_DURABLE=1) keeps PostgreSQL's own, to compare fairly with SQLite's
# synchronous=FULL.
durability="-c fsync=off -c full_page_writes=off"
if [ "${TUNESHELF_PG_DURABLE:-0}" = 1 ]; then durability=""; fi

# A free port: try random ones until the server starts on one.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  port=$((20000 + RANDOM % 40000))
  if as_owner "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$folder \
        -c max_connections=400 -c shared_buffers=64MB $durability" \
    start >/dev/null 2>&1; then
    echo "postgresql://tuneshelf@127.0.0.1:$port/postgres" >"$state/url"
    echo "pg_cluster: PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on 127.0.0.1:$port"
    exit 0
  fi
done
cat "$folder/server.log" >&2
exit 1
