#!/usr/bin/env bash
# Builds the game, the servers and every fuzz target with clang (instrumented; the test
# suite and benchmarks are the gcc build's job) and runs every fuzz target on its seeds.
#   scripts/fuzz.sh [SECONDS] [AT_ONCE]   each target SECONDS (default 25), AT_ONCE in parallel
#                                         (default: the number of cores, at most 6)
#   scripts/fuzz.sh build                 only build (VELMORA_BUILD_JOBS caps the build's jobs)
# The build is in build-fuzz/ (or VELMORA_FUZZ_BUILD_DIR). A target's corpus grows in
# build-fuzz/corpus/<name>/ beside its seeds in fuzz/corpus/<name>/ (<name> is the target
# without "fuzz_"; every target must have seeds); a crash leaves its input in
# build-fuzz/findings/<name>/ and makes the script fail. Logs: build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${VELMORA_FUZZ_BUILD_DIR:-build-fuzz}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
# A folder already configured (the sanitizer build of scripts/test.sh, which builds the
# fuzz targets too) is used as it is.
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF \
    -DVELMORA_WERROR=$werror >/dev/null
fi
cmake --build "$dir" -j "${VELMORA_BUILD_JOBS:-$(nproc)}"
if [ "${1:-}" = "build" ]; then exit 0; fi

seconds=${1:-25}
cores=$(nproc)
at_once=${2:-$((cores < 6 ? cores : 6))}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=()
while IFS= read -r t; do targets+=("$t"); done < <(find "$dir/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets built" >&2
  exit 1
fi
# Every target starts from seeds of its own: a target without them fails before any runs.
missing=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  name=${name#fuzz_}
  if [ -z "$(ls -A "fuzz/corpus/$name" 2>/dev/null)" ]; then
    echo "fuzz: fuzz_$name has no seeds in fuzz/corpus/$name/" >&2
    missing=1
  fi
done
if [ "$missing" = 1 ]; then exit 1; fi
mkdir -p "$dir/logs"

run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  name=${name#fuzz_}
  mkdir -p "$dir/corpus/$name" "$dir/findings/$name"
  local rc=0
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$name/" "$dir/corpus/$name" "fuzz/corpus/$name" \
    >"$dir/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$name.rc"
}

rm -f "$dir"/logs/*.rc
for bin in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  run_one "$bin" &
done
wait

failed=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  rc=$(cat "$dir/logs/${name#fuzz_}.rc" 2>/dev/null || echo missing)
  if [ "$rc" != 0 ]; then
    echo "fuzz: $name FAILED ($rc); see $dir/logs/${name#fuzz_}.log" >&2
    ls "$dir/findings/${name#fuzz_}"/* 2>/dev/null | sed 's/^/  input kept: /' >&2 || true
    failed=1
  fi
done

printf '%-24s %12s %8s %8s %8s\n' target execs cov ft corpus
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  log="$dir/logs/${name#fuzz_}.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1)
  cov=$(echo "$last" | awk '{print $2}')
  ft=$(echo "$last" | awk '{print $4}')
  corp=$(echo "$last" | awk '{print $6}')
  printf '%-24s %12s %8s %8s %8s\n' "$name" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}"
done
exit $failed
