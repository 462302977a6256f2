#!/usr/bin/env bash
# Sets up what is missing, builds, and then runs the program ("run") or every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-image-formats-plugins qtkeychain-qt6-dev
  libsqlite3-dev sqlite3 zlib1g-dev libcddb2-dev
  python3 python3-xlrd python3-stdnum poppler-utils dosfstools e2fsprogs fonts-dejavu-core xvfb xauth)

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
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
