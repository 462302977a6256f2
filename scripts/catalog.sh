#!/usr/bin/env bash
# Sets up what is missing, builds, and then runs the program ("run"), every test ("test") or the
# catalogues' benchmarks ("bench").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev libxcb1-dev libqt6sql6-sqlite qt6-image-formats-plugins qtkeychain-qt6-dev
  libsqlite3-dev sqlite3 zlib1g-dev libcddb2-dev
  python3 python3-xlrd python3-stdnum poppler-utils dosfstools e2fsprogs fonts-dejavu-core fonts-liberation ffmpeg imagemagick xvfb xauth)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --parallel "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "There is no display. Run the program under a virtual one:" >&2
      echo "  xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/catalog" >&2
      exit 1
    fi
    exec build/bin/catalog
    ;;
  test)
    install_missing
    # Each folder includes only from the layers below it.
    python3 scripts/check-layers.py
    build
    export QT_QPA_PLATFORM=offscreen
    cd build
    ctest --output-on-failure --parallel "$(nproc)" --timeout 900
    ;;
  sanitize)
    # Every test built with gcc under the address and undefined-behaviour sanitizers into its own
    # folder; the first report stops the test that made it, so the run passes only with none.
    install_missing
    python3 scripts/check-layers.py
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATALOG_SANITIZE=ON \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
    cmake --build build-sanitize --parallel "$(nproc)"
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    # Each test's own time limit is six times the usual one in this build; so is each test
    # function's.
    export QTEST_FUNCTION_TIMEOUT=1800000
    cd build-sanitize
    ctest --output-on-failure --parallel "$(nproc)"
    ;;
  clang)
    # Everything built with clang into its own folder, for the warnings gcc does not give; the
    # count is printed and any warning fails the run. The build starts clean each time so that
    # every file is compiled (with ccache, when it is there, the unchanged ones come back from
    # the cache with their warnings).
    packages+=(clang)
    install_missing
    launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
    log=build-clang/build.log
    status=0
    cmake --build build-clang --clean-first --parallel "$(nproc)" >"$log" 2>&1 || status=$?
    warnings=$(grep -c "warning: " "$log" || true)
    grep "warning: " "$log" | sort -u || true
    echo "clang warnings: $warnings"
    if [ "$status" -ne 0 ]; then
      grep -m 20 "error: " "$log" || tail -20 "$log"
      echo "The clang build failed; see $log" >&2
      exit 1
    fi
    [ "$warnings" -eq 0 ] || exit 1
    ;;
  fuzz)
    # Every fuzz target under fuzz/ with the address and undefined-behaviour sanitizers, side by
    # side at the lowest priority, for the given number of seconds each (default 60). Each starts
    # from the project's own files of its kind and first runs its kept inputs
    # (fuzz/*/regressions), which must all pass. Logs and findings land in build-fuzz/findings.
    # A target's own libFuzzer settings (the longest input it is given) are in its .options file
    # beside it, "name = value" lines under [libfuzzer].
    packages+=(clang)
    install_missing
    seconds="${2:-60}"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCATALOG_FUZZ=ON >/dev/null
    mapfile -t targets < <(sed -n 's/^catalog_add_fuzz(\(fuzz_[a-z_]*\).*/\1/p' fuzz/*/CMakeLists.txt)
    cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
    mkdir -p build-fuzz/findings build-fuzz/made
    export QT_QPA_PLATFORM=offscreen
    # Media the project's own tools make, for the readers of volumes and films.
    made=build-fuzz/made
    [ -s $made/fat.img ] || { mkfs.fat -C $made/fat.full 1440 >/dev/null && head -c 65536 $made/fat.full >$made/fat.img; }
    [ -s $made/ext2.img ] || { truncate -s 1M $made/ext2.full && mkfs.ext2 -q -F $made/ext2.full && head -c 65536 $made/ext2.full >$made/ext2.img; }
    [ -s $made/film.avi ] || ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -t 0.4 -c:v mpeg4 $made/film.avi
    seeds() {
      case "$1" in
        fuzz_rtf | fuzz_rtf_round_trip) ls tests/platform/rtf/fixtures/*.rtf fuzz/rtf/seeds/* ;;
        fuzz_ini | fuzz_ini_write | fuzz_registry | fuzz_registry_write) ls data/*.ini data/*.lng ;;
        fuzz_xmcd_round_trip) ls fuzz/xmcd/seeds/* ;;
        fuzz_schema) ls data/*.ini ;;
        fuzz_volume) ls $made/*.img ;;
        fuzz_avi) ls $made/film.avi ;;
      esac
      ls fuzz/*/seeds/"$1"-* fuzz/*/regressions/"$1"-* 2>/dev/null || true
    }
    options() {
      sed -n 's/^ *\([a-z_]*\) *= *\([^ ]*\) *$/-\1=\2/p' fuzz/*/"$1".options 2>/dev/null || true
    }
    failed=0
    for t in "${targets[@]}"; do
      regressions=(fuzz/*/regressions/"$t"-*)
      [ -e "${regressions[0]}" ] || continue
      if ! build-fuzz/fuzz/"$t" -rss_limit_mb=1024 "${regressions[@]}" >build-fuzz/findings/"$t".regressions.log 2>&1; then
        echo "$t: a kept input fails again, see build-fuzz/findings/$t.regressions.log"
        failed=1
      fi
    done
    for t in "${targets[@]}"; do
      mkdir -p "build-fuzz/corpus/$t"
      seeds "$t" | while read -r f; do cp -n "$f" "build-fuzz/corpus/$t/" 2>/dev/null || true; done
      opts=$(options "$t") # read here: the run starts in the findings folder
      (cd build-fuzz/findings && nice -n 19 ../fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=1024 \
        -max_len=8192 $opts -artifact_prefix="$t-" ../corpus/"$t" >"$t.log" 2>&1; echo "$t: exit $?") &
    done
    wait
    # Per target: runs, inputs a second, coverage at the end, and what it found.
    for t in "${targets[@]}"; do
      log=build-fuzz/findings/"$t".log
      done_line=$(grep -o "^Done [0-9]* runs in [0-9]* second" "$log" | tail -1)
      runs=$(echo "$done_line" | awk '{print $2}')
      took=$(echo "$done_line" | awk '{print $5}')
      cov=$(grep -E "^#[0-9]+" "$log" | tail -1 | grep -o "cov: [0-9]*" | awk '{print $2}')
      found=$(find build-fuzz/findings -maxdepth 1 -name "$t-*" | wc -l)
      echo "$t: ${runs:-0} runs, $([ "${took:-0}" -gt 0 ] && echo $((runs / took)) || echo 0) inputs/s, coverage ${cov:-0}, findings $found"
    done
    grep -H "^==.*ERROR\|runtime error" build-fuzz/findings/*.log || true
    exit $failed
    ;;
  bench)
    # The four catalogues' benchmarks (first click, re-opening and sort of each window beside their
    # floors; list, filter and search beside the sqlite3 shell), with the load they ran under.
    # Further arguments are book counts the books benchmark runs again with (300000 1000000).
    install_missing
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --parallel "$(nproc)" --target bench_books bench_video bench_audio bench_disks
    export QT_QPA_PLATFORM=offscreen
    for b in books video audio disks; do
      uptime
      build/bench/bench_$b
    done
    for n in "${@:2}"; do
      uptime
      build/bench/bench_books --books "$n"
    done
    ;;
  *)
    echo "usage: $0 run|test|sanitize|clang|fuzz [seconds]|bench [book counts]" >&2
    exit 2
    ;;
esac
