#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the hall need.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  gsoap libgsoap-dev
  libsqlite3-dev
  libssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-translations-l10n
  libqt6opengl6-dev libgl-dev
  libcpp-httplib-dev libpugixml-dev
  mingw-w64-tools
  fonts-arphic-uming fonts-wqy-microhei fonts-dejavu-extra
  xvfb xauth x11-apps
  libxcb1-dev libxcb-xtest0-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update </dev/null
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
