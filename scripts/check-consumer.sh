#!/usr/bin/env bash
# Builds tests/consumer, a project outside the tree, against an installed kit
# twice: through CMake's find_package (radlink::radlink, msgkit::msgkit) and
# through pkg-config. Natively it runs both programs and checks that they
# load the libraries by their versioned names; cross-built (--toolchain) it
# links them against the import libraries and checks that they import the
# two DLLs, without running them.
# Usage: scripts/check-consumer.sh [options] INSTALL_DIR WORK_DIR
#   --install-from=BUILD_DIR  install that build into INSTALL_DIR first
#   --toolchain=FILE          cross-build with this CMake toolchain file
#   --cc=COMPILER             C compiler for the pkg-config build (default cc)
#   --cflags=FLAGS            C flags of both builds (e.g. -m32)
#   --emulator=COMMAND        runs the programs (e.g. qemu-i386)
#   --generator=NAME          CMake generator (default Ninja)
# OBJDUMP names the cross objdump (default i686-w64-mingw32-objdump).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
from="" toolchain="" cc="cc" cflags="" emulator="" generator="Ninja"
while [ $# -gt 0 ]; do
  case "$1" in
    --install-from=*) from="${1#*=}" ;;
    --toolchain=*) toolchain="${1#*=}" ;;
    --cc=*) cc="${1#*=}" ;;
    --cflags=*) cflags="${1#*=}" ;;
    --emulator=*) emulator="${1#*=}" ;;
    --generator=*) generator="${1#*=}" ;;
    --*) echo "unknown option $1"; exit 2 ;;
    *) break ;;
  esac
  shift
done
[ $# -eq 2 ] || { sed -n '2,16p' "$0"; exit 2; }
prefix="$(realpath -m "$1")"
work="$(realpath -m "$2")"
fail() { echo "consumer: $*"; exit 1; }

if [ -n "$from" ]; then
  rm -rf "$prefix"
  cmake --install "$from" --prefix "$prefix" >/dev/null || fail "installing $from failed"
fi
pcdir="$(dirname "$(find "$prefix" -path '*/pkgconfig/radlink.pc' | head -n 1)")"
[ -f "$pcdir/radlink.pc" ] && [ -f "$pcdir/msgkit.pc" ] || fail "no radlink.pc and msgkit.pc under $prefix"
rm -rf "$work/cmake" "$work/pkgconfig"
mkdir -p "$work/pkgconfig"

# Checks what a built program loads: versioned shared objects natively, the
# two DLLs when cross-built.
check_links() { # program
  if [ -n "$toolchain" ]; then
    local dlls
    dlls="$("${OBJDUMP:-i686-w64-mingw32-objdump}" -p "$1" | sed -nE 's/.*DLL Name: (.*)/\1/p' | tr -d '\r')"
    for want in radlink.dll msgkit.dll; do
      echo "$dlls" | grep -qx "$want" || fail "$1 does not import $want (imports: $(echo $dlls))"
    done
  else
    local needed
    needed="$(readelf -d "$1" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')"
    for want in libradlink.so.1 libmsgkit.so.1; do
      echo "$needed" | grep -qx "$want" || fail "$1 does not load $want (loads: $(echo $needed))"
    done
  fi
}

run_program() { # program how
  if [ -n "$toolchain" ]; then
    echo "consumer ($2): built and linked (cross build, not run)"
    return 0
  fi
  local libdir
  libdir="$(dirname "$(find "$prefix" -name 'libradlink.so.1' | head -n 1)")"
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" $emulator "$1" \
    || fail "the program built with $2 failed"
  echo "consumer ($2): ran"
}

# 1. CMake: find_package through the prefix path, nothing else given.
args=(-S "$root/tests/consumer" -B "$work/cmake" -G "$generator" -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags")
if [ -n "$toolchain" ]; then
  args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
  args+=(-DCMAKE_C_COMPILER="$cc")
fi
cmake "${args[@]}" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "configuring with find_package failed"; }
cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "building with find_package failed"; }
program="$(find "$work/cmake" -maxdepth 1 \( -name kit_consumer -o -name kit_consumer.exe \) | head -n 1)"
check_links "$program"
run_program "$program" "find_package"

# 2. pkg-config: only the installed tree's modules are visible.
pc() { PKG_CONFIG_LIBDIR="$pcdir" PKG_CONFIG_PATH="" pkg-config "$@"; }
pc --exists radlink msgkit || fail "pkg-config does not find radlink and msgkit in $pcdir"
flags="$(pc --cflags --libs radlink msgkit)"
exe="$work/pkgconfig/kit_consumer"
[ -n "$toolchain" ] && exe="$exe.exe"
# shellcheck disable=SC2086  # the flags are words
"$cc" $cflags "$root/tests/consumer/consumer.c" $flags -o "$exe" \
  || fail "building with pkg-config ($flags) failed"
check_links "$exe"
run_program "$exe" "pkg-config radlink $(pc --modversion radlink), msgkit $(pc --modversion msgkit)"
