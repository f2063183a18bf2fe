#!/usr/bin/env bash
# Memory and pace of the window build under SDL's offscreen driver (Mesa's software
# renderer): a bot-driven run of FRAMES frames, with the resident size and the wall time
# of every 100 frames printed as they pass. Prints figures; asserts nothing.
#
# usage: bench/render/offscreen_memory.sh [VELMORA_BINARY] [FRAMES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$here/build/src/app/velmora}"
frames="${2:-1000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
    echo 'until scene == "Play" 20'
    echo 'frames 10'
    echo 'press TapToPlay'
    for ((i = 0; i < frames / 100; ++i)); do
        echo 'frames 100'
        echo 'dump'
    done
} > "$work/run.script"

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null VELMORA_DATA_DIR="${VELMORA_DATA_DIR:-$here/data}"
start=$(date +%s.%N)
"$bin" --script "$work/run.script" --prefs-dir "$work" --autoplay --log-level warn \
    > "$work/out.txt" 2> "$work/err.txt" &
pid=$!

rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status" 2> /dev/null || echo 0; }
seen=0
last=$start
peak=0
printf '%8s %10s %12s\n' frames rss_MB wall_s
while kill -0 "$pid" 2> /dev/null; do
    now_rss=$(rss)
    (( now_rss > peak )) && peak=$now_rss
    lines=$(grep -c '^{' "$work/out.txt" || true)
    while (( seen < lines )); do
        seen=$((seen + 1))
        now=$(date +%s.%N)
        printf '%8d %10d %12.2f\n' $((seen * 100)) "$now_rss" "$(echo "$now - $last" | bc)"
        last=$now
    done
    sleep 0.05
done
wait "$pid" || echo "the game exited with $? (see below)"
end=$(date +%s.%N)
lines=$(grep -c '^{' "$work/out.txt" || true)
(( seen < lines )) && printf '%8d %10s %12.2f\n' $((lines * 100)) "-" "$(echo "$end - $last" | bc)"
printf 'frames %d  peak rss %d MB  wall %.1f s\n' "$frames" "$peak" "$(echo "$end - $start" | bc)"
grep -v '^{' "$work/out.txt" | tail -5 || true
tail -5 "$work/err.txt" || true
