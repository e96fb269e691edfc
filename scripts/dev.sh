#!/usr/bin/env bash
# Sets up a Debian machine, builds the suite and runs the viewer or the tests.
#   bash scripts/dev.sh run    set up, build, start Vistrel
#   bash scripts/dev.sh test   set up, build, run every test
#   bash scripts/dev.sh build  set up and build only
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev libgl-dev libmagick++-dev
          qt6-image-formats-plugins libqt6sql6-sqlite qt6-multimedia-dev libsane-dev sane-utils
          googletest libgtest-dev libgmock-dev imagemagick libvips-tools libjpeg-turbo-progs
          libjpeg62-turbo-dev libtiff-dev netpbm
          xvfb xauth twm xdg-utils desktop-file-utils libxml2-utils ghostscript x11-utils)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y "${missing[@]}" || { $sudo apt-get update && $sudo apt-get install -y "${missing[@]}"; }
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    setup; build
    if [ -x build/bin/Vistrel ]; then exec build/bin/Vistrel; fi
    echo "Built everything; the viewer Vistrel is not part of this build yet."
    ;;
  test)
    setup; build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  build)
    setup; build
    ;;
  *)
    echo "usage: bash scripts/dev.sh run|test|build" >&2
    exit 2
    ;;
esac
