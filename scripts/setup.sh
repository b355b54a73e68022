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
  gcc-multilib g++-multilib
  valgrind
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

# qemu-user (the m32 and win32 builds run their 32-bit programs under
# qemu-i386) comes from bookworm-backports: bookworm's 7.2 looks for free
# guest memory page by page, and 32-bit wine, which maps and unmaps memory
# all the time, spends minutes of CPU in that search for every process it
# starts. From 8.1 on the search is a tree lookup.
qemu_min=1:8.1
qemu_new_enough() {
  local v
  v="$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null)" || return 1
  [ -n "$v" ] && dpkg --compare-versions "$v" ge "$qemu_min"
}
if ! qemu_new_enough && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' \
    | $SUDO tee /etc/apt/sources.list.d/kit-bookworm-backports.sources >/dev/null
fi

if ((${#missing[@]})) || ! qemu_new_enough; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  if ((${#missing[@]})); then
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if ! qemu_new_enough; then
    $SUDO apt-get install -y -q --no-install-recommends qemu-user/bookworm-backports
    qemu_new_enough || { echo "setup: qemu-user $qemu_min or newer is needed" >&2; exit 1; }
  fi
fi

# The Debian FreeRADIUS package may start the system's own service; the tests
# run private servers on their own ports and never need it.
if command -v invoke-rc.d >/dev/null 2>&1; then
  invoke-rc.d freeradius stop >/dev/null 2>&1 || true
elif command -v service >/dev/null 2>&1; then
  service freeradius stop >/dev/null 2>&1 || true
fi

# `setup.sh win32`: also what the win32 build needs, 32-bit wine and a way
# for this kernel to run it. Only that build asks for it: the main job needs
# neither, and with the i386 handler on, every new 64-bit wine prefix also
# sets up its 32-bit half under emulation.
if [ "${1:-}" = win32 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends wine32:i386
  fi
  # This kernel runs no 32-bit programs by itself; binfmt_misc hands i386 ELF
  # programs (32-bit wine's loader among them) to qemu-i386. The F flag opens
  # the emulator once, here, so it is found whatever the caller's PATH. A
  # handler that is already there (any name) is left as it is, as are the
  # handlers for other formats.
  source "$(dirname "$0")/i386_handlers.sh"
  escaped() { sed 's/../\\x&/g' <<<"$1"; }
  i386_handler_present() { [ -n "$(i386_enabled_handlers)" ]; }
  if [ ! -e "$binfmt/register" ]; then
    $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  # Ours (this name, this emulator, flag F alone) is registered again: the
  # F flag holds the emulator file opened at registration, which an upgrade
  # of qemu-user replaces. That also switches it on again where the win64
  # build left it off.
  if [ -e "$binfmt/qemu-i386" ] && grep -qx 'interpreter /usr/bin/qemu-i386' "$binfmt/qemu-i386" \
      && grep -qx 'flags: F' "$binfmt/qemu-i386"; then
    echo -1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null
  fi
  if ! i386_handler_present; then
    printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386:F' "$(escaped $i386_elf_magic)" "$(escaped $i386_elf_mask)" \
      | $SUDO tee "$binfmt/register" >/dev/null
    i386_handler_present || { echo "setup: could not register the i386 handler" >&2; exit 1; }
  fi
fi
exit 0
