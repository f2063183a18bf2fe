#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the leaderboard tests and benchmarks.
#   scripts/test-postgres.sh start   -> prints "export VELMORA_TEST_PG=postgresql://…"
#   scripts/test-postgres.sh stop    -> stops the cluster and deletes it
#   eval "$(scripts/test-postgres.sh start)"   sets the variable in the calling shell
# The cluster lives in $VELMORA_PG_DIR (default /tmp/velmora-pg-$UID), listens on
# 127.0.0.1 only, and takes a random password generated at start.
set -euo pipefail

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
DIR=${VELMORA_PG_DIR:-/tmp/velmora-pg-$(id -u)}
PORT=${VELMORA_PG_PORT:-55432}

# postgres refuses to run as root: then it runs as the postgres user.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

start() {
  if [ -f "$DIR/url" ] && as_pg "$PG_BIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1; then
    echo "export VELMORA_TEST_PG=$(cat "$DIR/url")"
    return
  fi
  rm -rf "$DIR"
  mkdir -p "$DIR"
  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  umask 077
  printf '%s\n' "$password" >"$DIR/pwfile"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres:postgres "$DIR"
  fi
  as_pg "$PG_BIN/initdb" -D "$DIR/data" -U velmora --pwfile="$DIR/pwfile" \
    -A scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1 ||
    { cat "$DIR/initdb.log" >&2; exit 1; }
  rm -f "$DIR/pwfile"
  # Loopback TCP only; the socket directory stays inside the cluster's own folder.
  as_pg "$PG_BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1 -p $PORT -k $DIR -c fsync=on -c max_connections=200" \
    start >/dev/null || { cat "$DIR/server.log" >&2; exit 1; }
  local url="postgresql://velmora:${password}@127.0.0.1:${PORT}/postgres"
  printf '%s\n' "$url" >"$DIR/url"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$DIR/url"
  echo "export VELMORA_TEST_PG=$url"
}

stop() {
  if [ -d "$DIR/data" ]; then
    as_pg "$PG_BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$DIR"
  echo "test-postgres: stopped"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
