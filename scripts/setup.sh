#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-motoya-l-maruberi
  libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont
  libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev
  libgif-dev libcairo2-dev libpango1.0-dev libjpeg-dev libpng-dev dosfstools
  xvfb xauth xdotool x11-apps xfonts-base python3
  desktop-file-utils appstream mandoc man-db dpkg-dev file lintian
  # The Windows build (scripts/windows.sh) and its tests under Wine (scripts/windows-test.sh).
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine64 nsis zip unzip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
