#!/usr/bin/env bash
# Sets up what is missing, builds, and then runs the program ("run") or every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-image-formats-plugins qtkeychain-qt6-dev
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
  fuzz)
    # Every fuzz target under the address and undefined-behaviour sanitizers, side by side,
    # for the given number of seconds each (default 60). Findings land in build-fuzz/findings.
    packages+=(clang)
    install_missing
    seconds="${2:-60}"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCATALOG_FUZZ=ON >/dev/null
    targets=(fuzz_tree fuzz_volume fuzz_rtf fuzz_registry fuzz_ini fuzz_schema fuzz_filter)
    cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
    mkdir -p build-fuzz/findings
    export QT_QPA_PLATFORM=offscreen
    for t in "${targets[@]}"; do
      mkdir -p "build-fuzz/corpus/$t"
      (cd build-fuzz/findings && nice -n 19 ../fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=1024 \
        -max_len=8192 -artifact_prefix="$t-" ../corpus/"$t" >"$t.log" 2>&1; echo "$t: exit $?") &
    done
    wait
    grep -h "^Done\|^==.*ERROR\|runtime error" build-fuzz/findings/*.log || true
    ;;
  *)
    echo "usage: $0 run|test|fuzz [seconds]" >&2
    exit 2
    ;;
esac
