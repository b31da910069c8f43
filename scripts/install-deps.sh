#!/usr/bin/env bash
# Installs the Debian packages textways builds and runs with; does nothing when all are present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ccache
  libfreetype-dev libfontconfig-dev libicu-dev libsdl2-dev libx11-dev libpng-dev
  libgtest-dev googletest libbenchmark-dev nlohmann-json3-dev
  fonts-unfonts-core fonts-liberation2 fonts-noto-cjk fonts-nanum
  fonts-dejavu-core libharfbuzz-dev
  python3-fonttools libosmesa6-dev libgl-dev libcairo2-dev clang libclang-rt-14-dev
  xvfb xauth openbox imagemagick chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
