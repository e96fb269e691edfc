#!/usr/bin/env bash
# Sets up a Debian machine, builds the suite and runs the viewer or the tests.
#   bash scripts/dev.sh run    set up, build, start Vistrel
#   bash scripts/dev.sh test   set up, build, run every test
#   bash scripts/dev.sh build  set up and build only
#   bash scripts/dev.sh sanitize  the suite under ASan/UBSan (clang) and the fuzz targets
#   bash scripts/dev.sh shots  copy the screenshots the last test run took into docs/
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev libgl-dev libmagick++-dev
          qt6-image-formats-plugins libqt6sql6-sqlite qt6-multimedia-dev libsane-dev sane-utils
          googletest libgtest-dev libgmock-dev imagemagick libvips-tools libjpeg-turbo-progs
          libjpeg62-turbo-dev libtiff-dev netpbm clang libclang-rt-14-dev
          xvfb xauth twm xdg-utils desktop-file-utils libxml2-utils ghostscript x11-utils xdotool)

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

# The suite built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/, its tests, and each fuzz target for FUZZ_SECONDS (default
# 20) over its seed corpus.
sanitize() {
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_SANITIZE=ON
  cmake --build build-asan -j "$(nproc)"
  # Leaks are not checked: the Qt and ImageMagick libraries keep theirs.
  # A test that only ran out of time under the slower build gets one more run.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  # The window-manager tests and the journeys wait on a real X server's timing, and the
  # scanner tests hang in SANE's test backend far more often under the
  # sanitizer's allocator; they run in the main suite only.
  local skip='^(FramedWindow|AcquireScan|ViewerJourney)[.]'
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$skip" ||
    ctest --test-dir build-asan --output-on-failure --rerun-failed -E "$skip"
  export ASAN_OPTIONS=detect_leaks=0
  local scratch
  scratch=$(mktemp -d)
  for f in build-asan/fuzz/fuzz_*; do
    local name rc=0
    name=$(basename "$f")
    mkdir -p "$scratch/$name"
    "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=4096 -artifact_prefix="$scratch/$name-" \
      -print_final_stats=1 "$scratch/$name" "tests/fuzz/corpus/$name" > "$scratch/$name.log" 2>&1 || rc=$?
    echo "$name: $(grep -m1 '^stat::number_of_executed_units' "$scratch/$name.log" || echo 'no stats')"
    if [ "$rc" -ne 0 ]; then
      tail -40 "$scratch/$name.log"
      echo "fuzz target $name failed"
      return 1
    fi
  done
  rm -rf "$scratch"
}

case "${1:-}" in
  run)
    setup; build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display to show the viewer on; to run it on a virtual one: xvfb-run -a build/bin/Vistrel" >&2
      exit 1
    fi
    exec build/bin/Vistrel
    ;;
  test)
    setup; build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  build)
    setup; build
    ;;
  sanitize)
    setup; sanitize
    ;;
  shots)
    # The tests leave their screenshots in build/shots/; docs/ shows them.
    ls build/shots/*.png >/dev/null 2>&1 || { echo "No screenshots in build/shots/: run the tests first." >&2; exit 1; }
    cp -v build/shots/*.png docs/
    ;;
  *)
    echo "usage: bash scripts/dev.sh run|test|build|sanitize|shots" >&2
    exit 2
    ;;
esac
