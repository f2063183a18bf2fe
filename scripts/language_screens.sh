#!/usr/bin/env bash
# Screenshots of the menu, the settings dialog, a run's heads-up display, the save-me
# dialog and the results page in each of the game's eleven languages, from the window
# build on SDL's offscreen driver. Usage: scripts/language_screens.sh OUTDIR [VELMORA]
set -euo pipefail
out=${1:?usage: language_screens.sh OUTDIR [VELMORA_BINARY]}
bin=${2:-build/src/app/velmora}
mkdir -p "$out"
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
languages=(English Russian French German Spanish Portuguese Arabic Japanese Korean Chinese Vietnamese)
codes=(en ru fr de es pt ar ja ko zh vi)
for i in "${!languages[@]}"; do
  lang=${languages[$i]} code=${codes[$i]}
  prefs=$(mktemp -d)
  script=$(mktemp)
  # A first start on a device in this language: the guided first run, a crash, the
  # welcome gift, the new best score, then the results.
  cat > "$script" <<STEPS
until scene == "Play" 20
frames 20
screenshot $out/$code-menu.png
press ButtonSetting
wait 0.6
screenshot $out/$code-settings.png
press ButtonLanguage
wait 0.6
screenshot $out/$code-languages.png
key back
wait 0.6
key back
wait 0.6
press TapToPlay
until modules.statusGame == 2 10
wait 1
swipe left
wait 1.5
swipe right
wait 1.5
swipe up
wait 1.5
swipe down
wait 1.5
doubletap
wait 1.5
press ButtonHeadStart
wait 2
screenshot $out/$code-hud.png
until modules.statusGame == 5 120
wait 1.1
screenshot $out/$code-saveme.png
wait 4
press ButtonCloseBox
frames 30
wait 2
press ContainHighScore
frames 30
wait 1
press RateBox/ButtonClose
frames 30
screenshot $out/$code-results.png
STEPS
  "$bin" --script "$script" --prefs-dir "$prefs" --seed 12 --lang "$lang" > /dev/null 2> "$out/$code.log" ||
    echo "$lang: the run stopped early (see $out/$code.log)" >&2
  rm -rf "$prefs" "$script"
done
echo "screenshots in $out"
