#!/usr/bin/env bash
# Throwaway Redis for the race service's many-node tests and benchmarks.
#   scripts/test-redis.sh start   -> prints "export VELMORA_TEST_REDIS=127.0.0.1:PORT"
#   scripts/test-redis.sh stop    -> stops it and deletes its folder
#   eval "$(scripts/test-redis.sh start)"   sets the variable in the calling shell
# It lives in $VELMORA_REDIS_DIR (default /tmp/velmora-redis-$UID), listens on 127.0.0.1
# only, keeps nothing on disk and runs in the background until stopped.
set -euo pipefail

DIR=${VELMORA_REDIS_DIR:-/tmp/velmora-redis-$(id -u)}
PORT=${VELMORA_REDIS_PORT:-56379}
REDIS_SERVER=${REDIS_SERVER:-redis-server}

ping() {
  redis-cli -h 127.0.0.1 -p "$PORT" ping 2>/dev/null | grep -q PONG
}

start() {
  command -v "$REDIS_SERVER" >/dev/null || { echo "test-redis: $REDIS_SERVER not installed" >&2; exit 1; }
  if [ -f "$DIR/redis.pid" ] && kill -0 "$(cat "$DIR/redis.pid")" 2>/dev/null && ping; then
    echo "export VELMORA_TEST_REDIS=127.0.0.1:$PORT"
    return
  fi
  rm -rf "$DIR"
  mkdir -p "$DIR"
  "$REDIS_SERVER" --bind 127.0.0.1 --port "$PORT" --dir "$DIR" --daemonize yes \
    --pidfile "$DIR/redis.pid" --logfile "$DIR/redis.log" --save "" --appendonly no \
    --protected-mode yes --maxclients 10000 >/dev/null
  for _ in $(seq 1 100); do
    ping && break
    sleep 0.05
  done
  ping || { cat "$DIR/redis.log" >&2; exit 1; }
  echo "export VELMORA_TEST_REDIS=127.0.0.1:$PORT"
}

stop() {
  if [ -f "$DIR/redis.pid" ]; then
    local pid
    pid=$(cat "$DIR/redis.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -rf "$DIR"
  echo "test-redis: stopped"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
