#!/usr/bin/env bash
# Installs every Debian package Velmora Dash needs to build, run and test.
# Idempotent; works as root or through sudo.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

PACKAGES=(
  # toolchain
  build-essential g++ clang clang-14 libclang-rt-14-dev cmake ninja-build pkg-config git
  clang-tidy clang-format
  # engine: window, GL, math, physics, audio, text, pictures
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei
  # the UI skin's type: a rounded display face, text faces for every script (icons are drawn)
  fonts-comfortaa fonts-noto-core fonts-noto-cjk
  libfribidi-dev libutf8proc-dev
  libstb-dev libturbojpeg0-dev libgl1-mesa-dri libegl1 libgles2 mesa-utils
  # data, net, logging, command line
  libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev libtomlplusplus-dev
  libspdlog-dev libfmt-dev libcli11-dev libenet-dev
  # desktop services: location (GeoClue2) over D-Bus with sd-bus
  libsystemd-dev
  # servers
  libboost-dev libboost-system-dev libsqlite3-dev sqlite3 libpq-dev libpqxx-dev postgresql
  redis-server libhiredis-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev chromium xvfb curl python3 wrk jq netpbm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
