#!/usr/bin/env bash
# End to end under wine (wine64, or 32-bit wine for the i686 build): the
# Windows updater closes a running window of class "Pellacord", moves tmp
# over the installation folder and starts Pellacord.exe again, from a folder
# whose path holds a space. The 64-bit wineserver serves both.
# Usage: wine_end_to_end.sh UPDATER_EXE TEST_PROGRAM_EXE WINE PREFIX
#   PREFIX: a wine prefix of this test alone (set up on first use). In its own
#   prefix the updater can find no window but the test program's, and
#   stopping that prefix's wineserver at the end ends every program the test
#   started, even on failure.
# Exit 0 pass, 1 fail, 77 skipped.
# KIT_WINE_WAIT_SCALE (default 1) multiplies every wait: 32-bit wine under
# qemu-i386 takes tens of seconds to start each program.
#
# Wine's shell does not merge a subfolder that already exists at the
# destination (Windows does), so only replaced files and new subfolders are
# checked here; merging is covered by the Linux test.
set -uo pipefail

updater="$1" program="$2" wine="$3"
export WINEPREFIX="$4"
wineserver="$(dirname "$wine")/wineserver64"
[ -x "$wine" ] && [ -x "$wineserver" ] || { echo "SKIP: wine64 not found next to $wine"; exit 77; }

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/.kit-ready" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  # The server that set the prefix up tried to start its desktop before the
  # null display driver was chosen and keeps that failure: no program could
  # create a window until a new server starts.
  "$wineserver" -k </dev/null >/dev/null 2>&1
  "$wineserver" -w </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.kit-ready"
fi
# A detached, already running wineserver and services keep the test's
# output free of wine's background processes.
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1

fail() { echo "FAIL: $*"; exit 1; }

scale="${KIT_WINE_WAIT_SCALE:-1}"
wait_for() { # seconds command...
  local deadline=$((SECONDS + $1 * scale)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

work="$(mktemp -d)"
install="$work/Program Files/Pellacord"
log="$install/started.log"

count() { # event -> how many lines of the log record it
  local n
  n="$(grep -c "^$1 " "$log" 2>/dev/null)"
  echo "${n:-0}"
}
all_ended() { [ "$(count ended)" -ge "$(count started)" ]; }

# Every copy of the test program ends: first by its stop file, then by
# stopping this test's own wineserver, which ends whatever runs in the prefix.
cleanup() {
  if [ -d "$install" ]; then
    touch "$install/stop"
    wait_for 15 all_ended || echo "note: a test program ignored its stop file"
  fi
  "$wineserver" -k </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$install/tmp/lang"
cp "$updater" "$install/PellacordUpdate.exe"
cp "$program" "$install/Pellacord.exe"
echo old >"$install/data.txt"
echo kept >"$install/keep.txt"
echo new >"$install/tmp/data.txt"
echo added >"$install/tmp/added.txt"
echo en >"$install/tmp/lang/en.txt"

has_count() { [ "$(count "$1")" -ge "$2" ]; }

"$wine" "$install/Pellacord.exe" </dev/null >"$work/first.out" 2>&1 &
first=$!
first_shown_or_gone() { has_count started 1 || ! kill -0 "$first" 2>/dev/null; }
wait_for 60 first_shown_or_gone
has_count started 1 || fail "the test program did not show its window: $(cat "$work/first.out")"

timeout $((120 * scale)) "$wine" "$install/PellacordUpdate.exe" </dev/null >"$work/updater.out" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "updater exit code $rc: $(cat "$work/updater.out")"

has_count closed 1 || fail "the window did not get WM_CLOSE"
wait_for 10 has_count ended 1 || fail "the first test program did not end"
wait_for 30 has_count started 2 || fail "Pellacord.exe was not started again"
wait "$first" || fail "the first test program ended with an error"

check_file() { # path expected-text
  [ "$(cat "$install/$1" 2>/dev/null)" = "$2" ] || fail "$1: expected '$2', found '$(cat "$install/$1" 2>&1)'"
}
check_file data.txt new
check_file added.txt added
check_file keep.txt kept
check_file lang/en.txt en
[ -d "$install/tmp" ] || fail "tmp was removed"
[ -z "$(ls -A "$install/tmp")" ] || fail "tmp still holds: $(ls -A "$install/tmp")"

echo "PASS"
