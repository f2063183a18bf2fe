#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it in a window.
# Extra arguments go to the game (for example --lang Russian, or --headless --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velmora

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  cat >&2 <<'MSG'
No display found. Run the game headless instead, for example:
  build/src/app/velmora --headless --seconds 20
or render off-screen and save a picture:
  SDL_VIDEODRIVER=offscreen build/src/app/velmora --screenshot shot.png --frames 120
MSG
  exit 1
fi
exec build/src/app/velmora "$@"
