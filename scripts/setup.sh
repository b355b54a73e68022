#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev googletest
  clang-14 libclang-rt-14-dev
  freeradius freeradius-utils python3-pyrad
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64
  gcc-multilib g++-multilib qemu-user
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Debian FreeRADIUS package may start the system's own service; the tests
# run private servers on their own ports and never need it.
if command -v invoke-rc.d >/dev/null 2>&1; then
  invoke-rc.d freeradius stop >/dev/null 2>&1 || true
elif command -v service >/dev/null 2>&1; then
  service freeradius stop >/dev/null 2>&1 || true
fi
exit 0
