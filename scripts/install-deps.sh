#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Both README commands start here; it is safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libssl-dev libgcrypt20-dev libsodium-dev libargon2-dev
  qt6-base-dev libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev python3-cryptography-vectors python3-pycryptodome python3-cryptography
  openssl strace
  clang libclang-rt-14-dev clang-format-14
  dpkg-dev file lintian desktop-file-utils appstream
  xvfb xauth dbus at-spi2-core python3 python3-pyatspi python3-xlib python3-cryptography xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
