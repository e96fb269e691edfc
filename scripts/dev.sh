#!/usr/bin/env bash
# Sets up a Debian machine, builds the suite and runs the viewer or the tests.
#   bash scripts/dev.sh run    set up, build, start Vistrel
#   bash scripts/dev.sh test   set up, build, run every test
#   bash scripts/dev.sh build  set up and build only
#   bash scripts/dev.sh sanitize  the suite under ASan/UBSan (clang) and the fuzz targets
#   bash scripts/dev.sh tsan   the tests of work on other threads under ThreadSanitizer (clang)
#   bash scripts/dev.sh shots  refresh docs/'s screenshots from the last test run
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev libgl-dev libmagick++-dev
          qt6-image-formats-plugins libqt6sql6-sqlite qt6-multimedia-dev libsane-dev sane-utils
          googletest libgtest-dev libgmock-dev imagemagick libvips-tools libjpeg-turbo-progs
          libjpeg62-turbo-dev libtiff-dev zlib1g-dev netpbm clang libclang-rt-14-dev lld
          libx11-dev libxi-dev xvfb xauth twm xdg-utils desktop-file-utils libxml2-utils ghostscript x11-utils
          xdotool fonts-dejavu-core fonts-droid-fallback pngcheck poppler-utils python3 tidy)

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

# The sanitizer builds: line tables are enough for their reports, -O1
# builds much faster than -O2 while keeping the sanitizers' usual speed, and
# the Qt headers are precompiled once a target (VISTREL_PCH).
SANITIZER_FLAGS="-O1 -gline-tables-only -DNDEBUG"

# A CI run (CI set, as .ci/run does) builds each tree once from nothing:
# its sources are compiled in batches (unity builds), and the main build keeps
# no debug information (the sanitizer builds keep line tables for their
# reports).
CI_BUILD=()
CI_MAIN_BUILD=()
if [ -n "${CI:-}" ]; then
  CI_BUILD=(-DCMAKE_UNITY_BUILD=ON)
  CI_MAIN_BUILD=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
fi

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CI_BUILD[@]}" "${CI_MAIN_BUILD[@]}"
  cmake --build build -j "$(nproc)"
}

# The suite built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ (no benchmarks: they are not run there), its tests, and the
# fuzz targets for FUZZ_SECONDS each (default 60), two at a time, over their
# seed corpora.
sanitize() {
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_SANITIZE=ON \
    -DVISTREL_BENCHMARKS=OFF -DVISTREL_PCH=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$SANITIZER_FLAGS" "${CI_BUILD[@]}"
  cmake --build build-asan -j "$(nproc)"
  # Leaks are not checked: the Qt and ImageMagick libraries keep theirs.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  # The window-manager tests and the journeys wait on a real X server's
  # timing, the scanner tests hang in SANE's test backend far more often
  # under the sanitizer's allocator, and the desktop-defaults table spends
  # its minutes in xdg-mime's shell, the viewer's end while large pictures
  # decode times their decodes, and the photo-sized PSDs hold gigabytes
  # to weigh the decodes' processor time against their budget: they run in
  # the main suite only.
  local skip='^(FramedWindow|AcquireScan|SystemDefaultsIn/DesktopDefaultsProcess)[.]|(^|/)[A-Za-z]*Journey[.]|^VistrelProcess[.]TerminationWhileLargePicturesDecodeEndsAtOnce$|^DecodeBudget[.]LayeredPhotosDecodeInHalfTheirBudget$'
  # A test that only ran out of time under the slower build gets one more
  # run; any other failure stands. The run's log stays in build-asan/.
  local log=build-asan/ctest.log
  if ! ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$skip" 2>&1 | tee "$log"; then
    local failed timed_out
    failed=$(failed_tests "$log")
    timed_out=$(sed -n 's/ (Timeout)$//p' <<< "$failed")
    if [ -z "$timed_out" ] || grep -qv ' (Timeout)$' <<< "$failed"; then
      return 1
    fi
    echo "Running again the tests that timed out:"
    echo "$timed_out"
    ctest --test-dir build-asan --output-on-failure -R "^($(names_regex <<< "$timed_out"))\$"
  fi
  fuzz
}

# The tests a ctest log lists as failed, one a line: "name (Failed)",
# "name (Timeout)", ...
failed_tests() {
  awk '/^The following tests FAILED:/ { list = 1; next }
       list && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); print }' "$1"
}

# Test names, one a line, as one regular expression of alternatives with
# their special characters escaped.
names_regex() {
  sed 's/[][\\.*^$+?(){}|]/\\&/g' | paste -sd '|'
}

# Runs one fuzz target over its corpus; its log goes to $2.log.
fuzz_one() {
  local f=$1 out=$2 name rc=0
  name=$(basename "$f")
  mkdir -p "$out/$name"
  "$f" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=4096 -artifact_prefix="$out/$name-" \
    -print_final_stats=1 "$out/$name" "tests/fuzz/corpus/$name" > "$out/$name.log" 2>&1 || rc=$?
  echo "$name: $(grep -m1 '^stat::number_of_executed_units' "$out/$name.log" || echo 'no stats')"
  if [ "$rc" -ne 0 ]; then
    tail -40 "$out/$name.log"
    echo "fuzz target $name failed"
  fi
  return "$rc"
}

# Every fuzz target of build-asan/, two at a time.
fuzz() {
  export ASAN_OPTIONS=detect_leaks=0
  local scratch failed=0
  scratch=$(mktemp -d)
  local targets=(build-asan/fuzz/fuzz_*)
  for ((i = 0; i < ${#targets[@]}; i += 2)); do
    local pids=()
    for f in "${targets[@]:i:2}"; do
      fuzz_one "$f" "$scratch" & pids+=($!)
    done
    for p in "${pids[@]}"; do
      wait "$p" || failed=1
    done
  done
  [ "$failed" -eq 0 ] || return 1
  rm -rf "$scratch"
}

# What runs work on other threads, built by clang with ThreadSanitizer in
# build-tsan/: the threads helper, the thumbnail reader, the converter's
# writers, the clipboard's saved copy, page prefaulting, the PNG writer's
# pieces, the JPEG bands, the single-instance exchange and the web
# animation's decode; their tests and
# the thumbnail and converter benchmarks. Qt, GLib and ImageMagick
# are not built with the sanitizer: scripts/tsan.supp names them, and the
# memory operations they make themselves are passed over.
TSAN_TARGETS=(platform_threads_tests viewer_thumbnails_tests viewer_dialogs_tests platform_clipboard_tests clipboard_tool
              codecs_tests platform_picture_tests platform_dde_tests gif_tests thumbs_bench basket_bench thumb_icons assets)
TSAN_TESTS='^((Thread|DiskShares|DecodeFolder|ThumbFixture|ThumbHover|ThumbChanges|ThumbLoader|ThumbNailListProperties|GalleryFixture|SheetFixture|HtmlGalleryPages|BasketTest|AlbumTest|Clipboard|BmpFile|StdPicture|PixelPrefault|PngWriter|JpegFile|Dde|Animate)[.]|Metafile[.]EmfFixtures$)'
tsan() {
  # The build runs programs of its own (the pictures it draws): they too.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_TSAN=ON \
    -DVISTREL_PCH=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$SANITIZER_FLAGS" "${CI_BUILD[@]}"
  cmake --build build-tsan -j "$(nproc)" --target "${TSAN_TARGETS[@]}"
  # ThreadSanitizer's runtime stops with an internal check in a child that
  # QProcess starts (by clone): the tests that start other programs run in
  # the other builds only.
  local skip='^(Clipboard[.]APictureOutlivesTheProgramThatPutItThere|PngWriter[.]TextKeysFollowTheKeywordRules|GalleryFixture[.](AlbumOfAwkwardNamesIsCompleteAndValid|AlbumTitleIsTheTypedText)|SheetFixture[.](TwelvePicturesOnOneSheetInFiveColumns|EverySheetIsAPrintedPage))$'
  ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -R "$TSAN_TESTS" -E "$skip" --no-tests=error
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
  tsan)
    setup; tsan
    ;;
  shots)
    # The tests leave their screenshots in build/shots/; the ones docs/ shows
    # are taken again from there (a new one is added to docs/ by hand).
    ls build/shots/*.png >/dev/null 2>&1 || { echo "No screenshots in build/shots/: run the tests first." >&2; exit 1; }
    for shot in docs/*.png; do
      if [ -f "build/shots/$(basename "$shot")" ]; then cp -v "build/shots/$(basename "$shot")" "$shot"; fi
    done
    ;;
  *)
    echo "usage: bash scripts/dev.sh run|test|build|sanitize|tsan|shots" >&2
    exit 2
    ;;
esac
