#!/usr/bin/env bash
# Checks the shipped install folder of the 32-bit Windows build: every
# artifact is there (package files for CMake and pkg-config included), each
# program and DLL is a 32-bit Windows image that needs no MinGW runtime DLL,
# each DLL's version resource names the version its package gives, and the
# updater carries its manifest.
# Usage: scripts/check-install.sh INSTALL_DIR
set -uo pipefail
dir="$1"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
rc=0
for f in bin/radlink.dll bin/msgkit.dll bin/PellacordUpdate.exe lib/libradlink.dll.a lib/libmsgkit.dll.a \
         include/radlink.h include/msgkit.h include/msgkit_export.h; do
  if [ ! -f "$dir/$f" ]; then echo "install folder lacks $f"; rc=1; fi
done
for lib in radlink msgkit; do
  for f in "lib/cmake/$lib/${lib}Config.cmake" "lib/cmake/$lib/${lib}ConfigVersion.cmake" \
           "lib/cmake/$lib/${lib}Targets.cmake" "lib/pkgconfig/$lib.pc"; do
    if [ ! -f "$dir/$f" ]; then echo "install folder lacks $f"; rc=1; fi
  done
done
for f in bin/radlink.dll bin/msgkit.dll bin/PellacordUpdate.exe; do
  [ -f "$dir/$f" ] || continue
  if ! "$objdump" -f "$dir/$f" | grep -q 'file format pei-i386'; then
    echo "$f is not a 32-bit Windows image"; rc=1
  fi
  if "$objdump" -p "$dir/$f" | grep -Ei 'DLL Name: (libgcc|libstdc|libwinpthread)'; then
    echo "$f needs a MinGW runtime DLL"; rc=1
  fi
done
# The version resource's strings are UTF-16; "FileVersion" is followed by its value.
for lib in radlink msgkit; do
  dll="$dir/bin/$lib.dll" pc="$dir/lib/pkgconfig/$lib.pc"
  [ -f "$dll" ] && [ -f "$pc" ] || continue
  want="$(sed -n 's/^Version: *//p' "$pc")"
  got="$(strings -el "$dll" | grep -A1 -x FileVersion | tail -n 1)"
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "$lib.dll: version resource says '${got}', its package '${want}'"; rc=1
  fi
done
if [ -f "$dir/bin/PellacordUpdate.exe" ]; then
  python3 "$(dirname "$0")/../tests/updater/check_manifest.py" "$dir/bin/PellacordUpdate.exe" \
    requireAdministrator || rc=1
fi
[ $rc -eq 0 ] && echo "install folder complete: $(cd "$dir" && find . -type f | sort | tr '\n' ' ')"
exit $rc
