#!/usr/bin/env bash
# Leaderboard throughput and latency on loopback with wrk: the server on 4 cores
# (taskset 0-3), wrk on the next cores. For SQLite and, when VELMORA_TEST_PG is set
# (scripts/test-postgres.sh start), PostgreSQL:
#   1. country top-30 reads/s and score posts/s at full load, with p50/p99;
#   2. p50/p99 at half of the goal rates (25,000 reads/s, 10,000 posts/s).
# usage: bench/leaderboard/run.sh [path/to/velmora-server] [seconds per run]
# BENCH_SQLITE_DIR puts the SQLite file elsewhere, e.g. /dev/shm to see the server's own
# post path without the disk's sync time (posts are then not durable: for measuring only).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
SERVER=${1:-$HERE/../../build-lb/src/server/leaderboard/velmora-server}
SECONDS_PER_RUN=${2:-10}
PORT=${BENCH_PORT:-18090}
CONNS=64
WORK=$(mktemp -d /tmp/velmora-bench.XXXXXX)
SERVER_PID=""
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/setup.sh)"; exit 1; }
[ "$(nproc)" -ge 8 ] || echo "note: fewer than 8 cores; server and wrk share cores"

cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

cat >"$WORK/bench.toml" <<TOML
[rate]
device_posts_per_minute = 0
address_posts_per_minute = 0
[limits]
max_connections_per_address = 100000
TOML

start_server() {
  taskset -c 0-3 "$SERVER" --listen "127.0.0.1:$PORT" --db "$1" --threads 4 \
    --config "$WORK/bench.toml" --log-level warn >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && return
    sleep 0.1
  done
  echo "server did not start"; cat "$WORK/server.log"; exit 1
}

stop_server() {
  kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""
}

# wrk [args] -> "rate p50 p99 errors"
measure() {
  local out
  out=$(taskset -c 4-7 wrk -t4 -c$CONNS -d"${SECONDS_PER_RUN}s" --latency "$@" "http://127.0.0.1:$PORT/")
  local rps p50 p99 errs
  rps=$(awk '/Requests\/sec/ {printf "%d", $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errs=$(awk -F': ' '/non-2xx or socket errors/ {print $2}' <<<"$out")
  printf '%-10s %-34s %10s req/s   p50 %8s   p99 %8s   errors %s\n' "$BACKEND" "$LABEL" "$rps" "$p50" "$p99" "${errs:-?}"
}

run_backend() {
  BACKEND=$1
  start_server "$2"
  # Seed some 50,000 rows first so reads rank a realistic table.
  LABEL="seed posts (full load)"; measure -s "$HERE/post.lua" >/dev/null
  LABEL="country top-30 reads, full load"; measure -s "$HERE/country.lua"
  LABEL="score posts, full load"; measure -s "$HERE/post.lua"
  LABEL="country reads at 25,000/s"; RATE=25000 CONNS=$CONNS MODE=country measure -s "$HERE/paced.lua"
  LABEL="score posts at 10,000/s"; RATE=10000 CONNS=$CONNS MODE=post measure -s "$HERE/paced.lua"
  stop_server
}

echo "velmora-server benchmark: server on cores 0-3, wrk -t4 -c$CONNS on cores 4-7, ${SECONDS_PER_RUN}s per run"
SQLITE_DIR=${BENCH_SQLITE_DIR:-$WORK}
SQLITE_DB="$SQLITE_DIR/velmora-bench-$$.db"
trap 'cleanup; rm -f "$SQLITE_DB" "$SQLITE_DB-wal" "$SQLITE_DB-shm"' EXIT
run_backend sqlite "$SQLITE_DB"
if [ -n "${VELMORA_TEST_PG:-}" ]; then
  run_backend postgresql "$VELMORA_TEST_PG"
else
  echo "postgresql: skipped (set VELMORA_TEST_PG, e.g. eval \"\$(scripts/test-postgres.sh start)\")"
fi
