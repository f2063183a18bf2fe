#!/usr/bin/env bash
# Frame time of a busy run in the window build under SDL's offscreen driver (Mesa's
# software renderer, every frame finished before the next): the bot plays SECONDS of a
# run at 540x960, and the game prints its --frame-stats line. Prints figures; asserts
# nothing. Pin it to two cores to compare with a phone-class machine:
#
# usage: taskset -c 0,1 bench/render/busy_run.sh [VELMORA_BINARY] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$here/build/src/app/velmora}"
seconds="${2:-30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null VELMORA_DATA_DIR="${VELMORA_DATA_DIR:-$here/data}"
# First a headless first launch through the guided run to its crash, so the measured run
# is a returning player's on the full track.
cat > "$work/guide.script" << 'END'
until scene == "Play" 30
wait 1.5
press TapToPlay
until modules.statusGame == 2 15
wait 1
swipe left
wait 0.8
swipe right
wait 0.8
swipe up
wait 2
swipe down
wait 1.5
doubletap
wait 0.6
press ButtonHeadStart
wait 2.5
until modules.useCable == false 40
until modules.statusGame == 5 || modules.gameGuide == "NO" 120
wait 2
END
"$bin" --headless --script "$work/guide.script" --prefs-dir "$work" --seed 1 --log-level error \
    --dump /dev/null
{
    echo 'until scene == "Play" 30'
    echo 'frames 10'
    echo 'press TapToPlay'
    echo 'until modules.statusGame == 2 10'
    echo "wait $seconds"
} > "$work/run.script"

"$bin" --script "$work/run.script" --prefs-dir "$work" --autoplay --seed "${SEED:-1}" \
    --log-level warn --frame-stats --dump /dev/null | grep '^frame-stats'
