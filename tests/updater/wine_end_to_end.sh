#!/usr/bin/env bash
# End to end under wine (wine64, or 32-bit wine for the i686 build): the
# Windows updater closes a running window of class "Pellacord", moves tmp
# over the installation folder and starts Pellacord.exe again, from a folder
# whose path holds a space. The 64-bit wineserver serves both.
# Usage: wine_end_to_end.sh UPDATER_EXE TEST_PROGRAM_EXE WINE PREFIX [SCENARIO [HOLD_FILE_EXE]]
#   PREFIX: a wine prefix of this test alone (set up on first use). In its own
#   prefix the updater can find no window but the test program's, and
#   stopping that prefix's wineserver at the end ends every program the test
#   started, even on failure.
#   SCENARIO:
#     full            (the default) replaced files and new subfolders
#     link-tmp        tmp is a link to a folder elsewhere: nothing moved,
#                     exit code 1
#     name-clash      a file in tmp whose name is a folder of the installation
#                     cannot go over: exit code 2, the report names what
#                     stayed in tmp
#     file-in-use     another program holds a file of the installation open
#                     (HOLD_FILE_EXE): it cannot be replaced, exit code 2
# Exit 0 pass, 1 fail, 77 skipped.
# KIT_WINE_WAIT_SCALE (default 1) multiplies every wait: 32-bit wine under
# qemu-i386 takes a second or two to start each program.
#
# Wine's shell does not merge a subfolder that already exists at the
# destination (Windows does), so only replaced files and new subfolders are
# checked here; merging is covered by the Linux test.
# Wine's shell replaces a read-only file like any other, so a read-only file
# makes no partial move here; a name clash or a file in use does (and wine's
# shell then stops, leaving the entries after it in tmp too: the test
# compares the report with what tmp holds).
# Wine 8 cannot create a junction or an NT symbolic link
# (FSCTL_SET_REPARSE_POINT answers ERROR_NOT_SUPPORTED, CreateSymbolicLinkA
# creates nothing), but it shows a Unix symbolic link to a folder as a folder
# with FILE_ATTRIBUTE_REPARSE_POINT, which is what link-tmp uses.
# The updater's report line, a debug string, is read from wine's debug channel.
set -uo pipefail

updater="$1" program="$2" wine="$3" scenario="${5:-full}" holder="${6:-}"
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

mkdir -p "$install"
cp "$updater" "$install/PellacordUpdate.exe"
cp "$program" "$install/Pellacord.exe"
echo old >"$install/data.txt"
echo kept >"$install/keep.txt"
# Files outside the installation folder that no update may touch.
outside="$work/outside"
mkdir -p "$outside/docs"
echo private >"$outside/secret.key"
echo letter >"$outside/docs/letter.txt"

fill_tmp() {
  mkdir -p "$install/tmp/lang"
  echo new >"$install/tmp/data.txt"
  echo added >"$install/tmp/added.txt"
  echo en >"$install/tmp/lang/en.txt"
}
# The exit code the updater must give and words its one line must hold.
expect_rc=0
expect_report=""
case "$scenario" in
  full) fill_tmp ;;
  link-tmp)
    ln -s "$outside" "$install/tmp"
    expect_rc=1
    expect_report="nothing moved: .*tmp is a link, not a folder"
    ;;
  name-clash)
    fill_tmp
    mkdir -p "$install/clash"
    echo inside >"$install/clash/inside.txt"
    echo file >"$install/tmp/clash"
    expect_rc=2
    expect_report=later  # what tmp holds afterwards
    ;;
  file-in-use)
    [ -n "$holder" ] || fail "file-in-use needs HOLD_FILE_EXE"
    fill_tmp
    expect_rc=2
    expect_report=later
    ;;
  *) fail "unknown scenario $scenario" ;;
esac

has_count() { [ "$(count "$1")" -ge "$2" ]; }

"$wine" "$install/Pellacord.exe" </dev/null >"$work/first.out" 2>&1 &
first=$!
first_shown_or_gone() { has_count started 1 || ! kill -0 "$first" 2>/dev/null; }
wait_for 60 first_shown_or_gone
has_count started 1 || fail "the test program did not show its window: $(cat "$work/first.out")"

if [ "$scenario" = file-in-use ]; then
  # Runs until the test's wineserver stops.
  "$wine" "$holder" "$install/data.txt" </dev/null >"$work/holder.out" 2>&1 &
  is_held() { grep -q held "$work/holder.out"; }
  wait_for 60 is_held || fail "data.txt was not held open: $(cat "$work/holder.out")"
fi

# Only the debug channel is let through, so the output holds the updater's
# report and nothing else.
WINEDEBUG=-all,warn+debugstr timeout $((120 * scale)) "$wine" "$install/PellacordUpdate.exe" \
  </dev/null >"$work/updater.out" 2>&1
rc=$?
[ $rc -eq "$expect_rc" ] || fail "updater exit code $rc instead of $expect_rc: $(cat "$work/updater.out")"
if [ "$expect_report" = later ]; then
  left="$(cd "$install/tmp" && LC_ALL=C ls -A | paste -sd, | sed 's/,/, /g')"
  expect_report="update incomplete, still in .*tmp: $left"
fi
reports="$(grep -c 'OutputDebugStringA "PellacordUpdate: ' "$work/updater.out")"
if [ -z "$expect_report" ]; then
  [ "$reports" -eq 0 ] || fail "unexpected report: $(cat "$work/updater.out")"
else
  [ "$reports" -eq 1 ] && grep -q "OutputDebugStringA \"PellacordUpdate: $expect_report\\\\n\"" "$work/updater.out" \
    || fail "expected one report of '$expect_report', found: $(cat "$work/updater.out")"
fi

has_count closed 1 || fail "the window did not get WM_CLOSE"
wait_for 10 has_count ended 1 || fail "the first test program did not end"
wait_for 30 has_count started 2 || fail "Pellacord.exe was not started again"
wait "$first" || fail "the first test program ended with an error"

check_file() { # path expected-text
  [ "$(cat "$install/$1" 2>/dev/null)" = "$2" ] || fail "$1: expected '$2', found '$(cat "$install/$1" 2>&1)'"
}
check_file keep.txt kept
case "$scenario" in
  full)
    check_file data.txt new
    check_file added.txt added
    check_file lang/en.txt en
    [ -d "$install/tmp" ] && [ ! -L "$install/tmp" ] || fail "tmp is no longer a folder"
    [ -z "$(ls -A "$install/tmp")" ] || fail "tmp still holds: $(ls -A "$install/tmp")"
    ;;
  link-tmp)
    check_file data.txt old
    [ ! -e "$install/secret.key" ] && [ ! -e "$install/docs" ] \
      || fail "files from the folder tmp links to were moved into the installation"
    [ "$(readlink "$install/tmp")" = "$outside" ] || fail "the link tmp changed"
    ;;
  name-clash)
    check_file clash/inside.txt inside
    [ "$(cat "$install/tmp/clash" 2>/dev/null)" = file ] || fail "tmp/clash did not stay in tmp"
    ;;
  file-in-use)
    check_file data.txt old
    [ "$(cat "$install/tmp/data.txt" 2>/dev/null)" = new ] || fail "tmp/data.txt did not stay in tmp"
    ;;
esac
[ "$(cat "$outside/secret.key")" = private ] && [ "$(cat "$outside/docs/letter.txt")" = letter ] \
  || fail "the folder outside the installation changed"

echo "PASS ($scenario)"
