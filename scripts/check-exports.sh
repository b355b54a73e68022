#!/usr/bin/env bash
# Compares each Windows DLL's export table with the exports its public header
# declares: every declared name must be exported undecorated, nothing else may be.
# Usage: scripts/check-exports.sh BUILD_DIR
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
rc=0

declared() { # header macro -> names, one a line
  # A declaration reads: MACRO <type> Name(...   (<type> may end in "*")
  grep -v '^[[:space:]]*#' "$1" | tr '\n' ' ' | grep -oE "$2 [^;(]*\(" | sed -E 's/\($//; s/.*[ *]//' | sort -u
}

exported() { # dll -> names, one a line
  "$objdump" -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^\t\[/{print $NF; next} on && !/^\t/{on=0}' | sort -u
}

check() { # dll header macro
  local dll="$1" header="$2" macro="$3"
  if [ ! -f "$dll" ]; then echo "missing $dll"; rc=1; return; fi
  local want got
  want="$(declared "$header" "$macro")"
  got="$(exported "$dll")"
  if [ -z "$want" ]; then echo "no exports declared in $header"; rc=1; return; fi
  local missing extra
  missing="$(comm -23 <(echo "$want") <(echo "$got"))"
  extra="$(comm -13 <(echo "$want") <(echo "$got"))"
  if [ -n "$missing" ]; then echo "$(basename "$dll"): declared but not exported:"; echo "$missing" | sed 's/^/  /'; rc=1; fi
  if [ -n "$extra" ]; then echo "$(basename "$dll"): exported but not declared:"; echo "$extra" | sed 's/^/  /'; rc=1; fi
  [ -z "$missing$extra" ] && echo "$(basename "$dll"): $(echo "$want" | wc -l) exports match $(basename "$header")"
}

find_one() { find "$build" -name "$1" -not -path '*/_gtest/*' | head -n 1; }

check "$(find_one radlink.dll)" "$root/radlink/radlink.h" RADLINK_API
if grep -q MSGKIT_API "$root/msgkit/msgkit.h" 2>/dev/null; then
  check "$(find_one msgkit.dll)" "$root/msgkit/msgkit.h" MSGKIT_API
fi
exit $rc
