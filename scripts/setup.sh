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

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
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

# `setup.sh win32`: also what the win32 build needs, 32-bit wine and a way
# for this kernel to run it. Only that build asks for it: with the i386
# handler on, every new 64-bit wine prefix also sets up its 32-bit half
# under emulation, minutes per prefix.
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
  binfmt=/proc/sys/fs/binfmt_misc
  i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  i386_handler_present() {
    local entry
    for entry in "$binfmt"/*; do
      case "${entry##*/}" in register | status) continue ;; esac
      grep -qx 'enabled' "$entry" 2>/dev/null \
        && grep -qx 'magic 7f454c4601010100000000000000000002000300' "$entry" 2>/dev/null \
        && return 0
    done
    return 1
  }
  if [ ! -e "$binfmt/register" ]; then
    $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  # Ours, switched off for a while by the win64 build, is switched on again.
  if [ -e "$binfmt/qemu-i386" ] && ! i386_handler_present; then
    echo 1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null
  fi
  if ! i386_handler_present; then
    printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386:F' "$i386_magic" "$i386_mask" \
      | $SUDO tee "$binfmt/register" >/dev/null
    i386_handler_present || { echo "setup: could not register the i386 handler" >&2; exit 1; }
  fi
fi
exit 0
