#!/usr/bin/env bash
# Renders every page, dialog and run moment of the game into OUTDIR as PNGs, for review.
#
# usage: scripts/gallery.sh OUTDIR [VELMORA_BINARY]
#
# The window build runs under SDL's offscreen driver, driven by script steps; each group
# of moments is one game process with its own copy of the save store. A moment counts as
# reached when its picture was taken and the state dumped with it shows what the moment
# is about (the dialog on show, the power-up active, ...). Every moment is listed at the
# end as ok, WRONG (a picture, but not of that) or MISSING (not reached, with why); the
# exit code is 1 when any moment is not ok. GALLERY_JOBS (default 3) game processes run
# at a time; GALLERY_ONLY=regex keeps only the groups whose name matches.
set -uo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 OUTDIR [VELMORA_BINARY]" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
bin="${2:-$root/build/src/app/velmora}"
jobs="${GALLERY_JOBS:-3}"
only="${GALLERY_ONLY:-.}"
if [[ ! -x "$bin" ]]; then
    echo "no game binary at $bin (build first, or pass its path)" >&2
    exit 2
fi
command -v jq > /dev/null || { echo "jq is needed (apt-get install jq)" >&2; exit 2; }
command -v pngtopnm > /dev/null || { echo "netpbm is needed (apt-get install netpbm)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dumps="$out/dumps"
rm -rf "$dumps" "$out/logs" "$out"/*.png
mkdir -p "$dumps"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export VELMORA_DATA_DIR="${VELMORA_DATA_DIR:-$root/data}"

# ---- the script language of the groups --------------------------------------------
# group NAME PREFS [ARGS...]: starts a game process; PREFS is "fresh" (a first launch)
# or "player" (the store left by the first group, past the guided run).
# step LINE...: script lines. moment NAME EXPECT: a picture and a dump; EXPECT is
# "shown:NAME" (that page or dialog on show), "jq:EXPR" (true of the dump) or "changed"
# (something opened since the last "mark").
group() {
    cur="$1"
    script="$work/$cur.script"
    : > "$script"
    printf '%s\t%s\t%s\n' "$cur" "$2" "${*:3}" >> "$work/groups"
    # The opening transition closes in about a second.
    step 'until scene == "Play" 30' 'wait 1.5'
}
step() { printf '%s\n' "$@" >> "$script"; }
mark() { step "dump $dumps/$cur.mark.json"; }
moment() {
    step "screenshot $out/$1.png" "dump $dumps/$1.json"
    printf '%s\t%s\t%s\n' "$cur" "$1" "$2" >> "$work/moments"
}
: > "$work/groups"
: > "$work/moments"
play='press TapToPlay
until modules.statusGame == 2 15'

# ---- the moments ---------------------------------------------------------------------
# A first launch: the menu, the guided run (hoverboard and head start of the guide), the
# first crash with its offer, too few keys, the welcome bonus, the new high score, results.
group 01-first fresh --seed 3
moment 01-menu-first-launch "shown:MenuUI"
step "$play" 'wait 1'
moment 02-run-guide "shown:GuidePanel"
step 'swipe left' 'wait 0.8' 'swipe right' 'wait 0.8' 'swipe up' 'wait 2' 'swipe down' 'wait 1.5'
step 'doubletap' 'wait 0.6'
moment 03-power-hoverboard "jq:.modules.useSkis"
step 'press ButtonHeadStart' 'wait 2.5'
moment 04-power-headstart-cable "jq:.modules.useCable"
step 'until modules.useCable == false 40' 'until modules.statusGame == 5 120' 'wait 0.4'
moment 05-crash "jq:.modules.statusGame == 5"
step 'wait 1.5'
moment 06-save-me "shown:SaveMeBox"
step 'press ButtonSaveMe' 'frames 40'
moment 07-not-enough-keys "shown:NotEnoughKeyBox"
step 'press ButtonCancel' 'frames 60'
moment 08-welcome-bonus "shown:BonusFirstBox"
step 'press ButtonCloseBox' 'frames 90'
moment 09-new-high-score "shown:ContainHighScore"
step 'press ContainHighScore' 'frames 90'
moment 10-results "shown:ContainAchievement"

# The menu of a returning player and every dialog and page it opens.
group 11-menu player --seed 2
moment 11-menu "shown:MenuUI"
n=12
for button in ButtonSetting ButtonMissions ButtonChallenge ButtonTopRun ButtonSkisMenu \
    ButtonKeyMenu ButtonHero ButtonShop ButtonOnline ButtonShare; do
    group "$n-$button" player --seed 2
    mark
    step "press $button" 'frames 60'
    moment "$n-dialog-$button" changed
    step 'key back' 'frames 60'
    moment "$n-dialog-$button-back" "shown:MenuUI"
    n=$((n + 1))
done

# A run at speed with the bot steering, the pause dialog and the resume countdown.
group 30-run player --seed 3 --autoplay
step "$play" 'wait 15'
moment 30-run-at-speed "jq:.modules.statusGame == 2"
step 'press ButtonPause' 'frames 30'
moment 31-pause "shown:PauseOverlay"
step 'press ButtonResume' 'frames 20'
moment 32-resume-countdown "shown:CountTimeBox"

# Each power-up picked up on the track: the bot steers round barriers and goes for the
# pickups of the one wanted, until the runner has it (whatever the seed's track brings).
n=40
for power in "magnet:useMagnet:19" "shoes:usePower:7" "rocket:useRocket:8" \
    "multiplier:useXPoint:9" "trampoline:useJumper:10" "balloon:statusGame == 4:11" \
    "bonus-road:useBonus:1"; do
    IFS=: read -r name cond seed <<< "$power"
    group "$n-power-$name" player --seed "$seed" --autoplay-seek "$name"
    step "$play" "until modules.$cond 1200" 'wait 0.6'
    moment "$n-power-$name" "jq:.modules.$cond"
    n=$((n + 1))
done

# A later run: crash, save me (no keys at hand: the continue itself is not reachable
# from a script), refused, and the page the game over leads to.
group 50-over player --seed 13
step "$play" 'until modules.statusGame == 5 120' 'wait 1.5'
moment 50-save-me-again "shown:SaveMeBox"
step 'press PanelOutside' 'frames 90'
moment 51-game-over "jq:(.shown | index(\"ContainHighScore\")) or (.shown | index(\"ContainAchievement\"))"

# The interstitial a game over shows when an ad network has one (here the shipped one).
group 52-ad player --seed 13 --ads fallback
step "$play" 'until modules.statusGame == 5 120' 'wait 1.5' 'press PanelOutside' 'frames 60'
moment 52-interstitial "shown:AdPage"

# ---- running the groups -------------------------------------------------------------
run_group() {
    local name="$1" prefs="$2" args="$3"
    local dir="$work/prefs-$name"
    rm -rf "$dir"
    if [[ "$prefs" == player ]]; then
        cp -r "$work/prefs-player" "$dir"
    else
        mkdir -p "$dir"
    fi
    # The pages are shown without ads on top unless a group asks for a network.
    [[ " $args " == *" --ads "* ]] || args="$args --ads nofill"
    # shellcheck disable=SC2086
    "$bin" --script "$work/$name.script" --prefs-dir "$dir" --log-level warn $args \
        > "$work/$name.out" 2> "$work/$name.err"
    echo $? > "$work/$name.rc"
}

start=$(date +%s)
first=1
while IFS=$'\t' read -r name prefs args; do
    [[ "$name" =~ $only ]] || { [[ $first == 1 ]] || continue; }
    if [[ $first == 1 ]]; then
        # The first launch runs alone: its store is the returning player's.
        echo "rendering $name ..."
        run_group "$name" "$prefs" "$args"
        cp -r "$work/prefs-$name" "$work/prefs-player"
        first=0
        continue
    fi
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
    echo "rendering $name ..."
    run_group "$name" "$prefs" "$args" &
done < "$work/groups"
wait

# The model boards (data/scenes/board_*.json: characters, faces, hoverboards, worn
# power-ups, the barriers side by side), and the barriers again in grey: the jump, the
# roll and the change of lane read apart by shape and sign alone.
boards=()
n=60
for file in "$VELMORA_DATA_DIR"/scenes/board_*.json; do
    [[ -f "$file" ]] || continue
    board="$(basename "$file" .json)"
    moment="$n-${board#board_}"
    n=$((n + 1))
    [[ "$moment" =~ $only ]] || continue
    echo "rendering $moment ..."
    "$bin" --scene "$board" --screenshot "$out/$moment.png" --frames 3 --log-level warn \
        > "$work/$moment.out" 2> "$work/$moment.err"
    boards+=("$moment")
    if [[ "$board" == board_obstacles && -s "$out/$moment.png" ]]; then
        pngtopnm "$out/$moment.png" | ppmtopgm | pnmtopng > "$out/$moment-grey.png" 2>> "$work/$moment.err"
        boards+=("$moment-grey")
    fi
done

# ---- the report -----------------------------------------------------------------------
mkdir -p "$out/logs"
cp "$work"/*.err "$out/logs/" 2> /dev/null
bad=0
echo
echo "gallery in $out ($(( $(date +%s) - start )) s):"
while IFS=$'\t' read -r name moment expect; do
    [[ -f "$work/$name.rc" ]] || continue
    png="$out/$moment.png"
    dump="$dumps/$moment.json"
    why=""
    if [[ ! -s "$png" || ! -s "$dump" ]]; then
        err="$(grep -E 'error|timed out|no active control' "$work/$name.err" | tail -1)"
        printf 'MISSING %-36s group %s ended with %s: %s\n' "$moment" "$name" \
            "$(cat "$work/$name.rc")" "${err:-no error logged}"
        bad=1
        continue
    fi
    state="$(tail -1 "$dump")"
    case "$expect" in
        shown:*)
            echo "$state" | jq -e --arg n "${expect#shown:}" '.shown | index($n)' > /dev/null ||
                why="${expect#shown:} is not on show" ;;
        jq:*)
            echo "$state" | jq -e "${expect#jq:}" > /dev/null || why="not true: ${expect#jq:}" ;;
        changed)
            before="$(tail -1 "$dumps/$name.mark.json" 2> /dev/null | jq -c '.shown')"
            [[ "$(echo "$state" | jq -c '.shown')" != "$before" ]] || why="nothing opened" ;;
    esac
    if [[ -n "$why" ]]; then
        printf 'WRONG   %-36s %s (shown: %s)\n' "$moment" "$why" "$(echo "$state" | jq -c '.shown')"
        bad=1
    else
        printf 'ok      %-36s shown: %s\n' "$moment" "$(echo "$state" | jq -c '.shown')"
    fi
done < "$work/moments"
for moment in "${boards[@]}"; do
    if [[ -s "$out/$moment.png" ]]; then
        printf 'ok      %-36s a model board\n' "$moment"
    else
        printf 'MISSING %-36s %s\n' "$moment" "$(tail -1 "$work/${moment%-grey}.err" 2> /dev/null)"
        bad=1
    fi
done
exit $bad
