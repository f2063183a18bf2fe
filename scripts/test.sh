#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the whole test suite.
#   scripts/test.sh                 normal build in build/
#   VELMORA_SANITIZE=1 scripts/test.sh   address + undefined sanitizers in build-asan/, built
#                                        with clang together with the fuzz targets (which
#                                        scripts/fuzz.sh then runs from the same build)
#   VELMORA_TSAN=1 scripts/test.sh       thread sanitizer in build-tsan/: only the two servers
#                                        and their tests (the threaded parts)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
targets=()
# The sanitizer builds keep line tables only (-g1): reports and backtraces keep their files
# and lines, and the compiler and linker skip most of the debug info they would otherwise
# write.
lines_only=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
            "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ "${VELMORA_TSAN:-0}" = "1" ]; then
  dir=build-tsan
  extra=(-DVELMORA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF
         "${lines_only[@]}")
  targets=(--target velmora-server velmora-race test_leaderboard test_race_service)
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
elif [ "${VELMORA_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  # One clang build serves the sanitizer run of the suite and the fuzz targets.
  export CC=clang CXX=clang++
  extra=(-DVELMORA_SANITIZE=ON -DVELMORA_BUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
         -DVELMORA_BUILD_BENCH=OFF "${lines_only[@]}")
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
else
  dir=build
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # CI's gcc build is there for its warnings and the suite; the sanitizer build's reports are
  # the ones that need lines. -O1 without debug info compiles a quarter faster than -O2 -g1
  # (measured on seven of the heaviest files), which keeps all of CI inside its time on two
  # cores; the suite runs a few seconds longer.
  if [ "$dir" = build ]; then
    extra+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG")
  fi
fi

cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=$werror "${extra[@]}"
cmake --build "$dir" -j "$jobs" "${targets[@]}"

# A throwaway PostgreSQL for the leaderboard tests; they skip that backend without it.
pg_started=0
if [ -x scripts/test-postgres.sh ] && [ -z "${VELMORA_TEST_PG:-}" ]; then
  if pg_env=$(scripts/test-postgres.sh start); then
    eval "$pg_env"
    pg_started=1
  else
    echo "test: PostgreSQL could not be started; its tests will be skipped" >&2
  fi
fi
# A throwaway Redis for the race service's many-node tests; they skip without it.
redis_started=0
if [ -x scripts/test-redis.sh ] && [ -z "${VELMORA_TEST_REDIS:-}" ]; then
  if redis_env=$(scripts/test-redis.sh start); then
    eval "$redis_env"
    redis_started=1
  else
    echo "test: Redis could not be started; the many-node race tests will be skipped" >&2
  fi
fi
cleanup() {
  if [ "$pg_started" = 1 ]; then scripts/test-postgres.sh stop >/dev/null 2>&1 || true; fi
  if [ "$redis_started" = 1 ]; then scripts/test-redis.sh stop >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT

# Rendering tests use SDL's offscreen driver when there is no display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
fi
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

if [ "${VELMORA_TSAN:-0}" = "1" ]; then
  # Only the servers are built here: their test binaries run directly.
  "$dir/tests/server/race/test_race_service"
  "$dir/tests/server/leaderboard/test_leaderboard"
  exit 0
fi
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
