#!/usr/bin/env bash
# End to end on Linux: a running fake main program is closed, the update in
# tmp is moved over the installation folder and the main program runs again.
# Usage: linux_end_to_end.sh UPDATER FAKE_MAIN_PROGRAM SCENARIO
#   SCENARIO: full | empty-tmp | missing-tmp
# Exit 0 pass, 1 fail, 77 skipped.
#
# The updater signals every "Pellacord.exe" process of this user. To be sure
# it can reach nothing but the fake this test starts, the test re-runs itself
# in a private PID namespace (with its own /proc) when the system allows it;
# otherwise it refuses to run while any other such process exists.
set -uo pipefail

updater="$1" fake="$2" scenario="$3"
script="$(readlink -f "$0")"

if [ -z "${PELLACORD_E2E_ISOLATED:-}" ]; then
  if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    # --kill-child: when this test ends or is killed, so is all it started.
    PELLACORD_E2E_ISOLATED=namespace exec unshare --pid --fork --mount-proc --kill-child \
      bash "$script" "$@"
  fi
  export PELLACORD_E2E_ISOLATED=none
fi

fail() { echo "FAIL: $*"; exit 1; }

# Polls a condition until it holds or the deadline (seconds) passes.
wait_for() { # seconds command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# Processes of this user that run a program named Pellacord.exe.
main_program_pids() {
  local entry target
  for entry in /proc/[0-9]*; do
    [ -O "$entry" ] || continue
    target="$(readlink "$entry/exe" 2>/dev/null)" || continue
    [ "${target##*/}" = Pellacord.exe ] && echo "${entry#/proc/}"
  done
}

if [ "$PELLACORD_E2E_ISOLATED" = none ]; then
  others="$(main_program_pids)"
  if [ -n "$others" ]; then
    echo "SKIP: no private PID namespace here and other Pellacord.exe processes run: $others"
    exit 77
  fi
fi

work="$(mktemp -d)"
install="$work/install dir"
log="$install/started.log"

# Stops every fake this test started (their pids are in the log), and only
# those: a pid is signalled only while it still runs our fake's file.
runs_our_fake() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$install/Pellacord.exe" ]; }
cleanup() {
  local pid
  if [ -f "$log" ]; then
    for pid in $(awk '$1 == "started" {print $2}' "$log"); do
      runs_our_fake "$pid" || continue
      kill -TERM "$pid" 2>/dev/null
      wait_for 5 is_gone_or_other "$pid" || kill -KILL "$pid" 2>/dev/null
    done
  fi
  rm -rf "$work"
}
is_gone_or_other() { ! runs_our_fake "$1"; }
trap cleanup EXIT

mkdir -p "$install"
cp "$updater" "$install/PellacordUpdate"
cp "$fake" "$install/Pellacord.exe"
echo old >"$install/data.txt"
mkdir -p "$install/plugins"
echo kept >"$install/plugins/keep.dll"
echo old >"$install/plugins/over.dll"
case "$scenario" in
  full)
    mkdir -p "$install/tmp/plugins/deep" "$install/tmp/lang"
    echo new >"$install/tmp/data.txt"
    echo added >"$install/tmp/added.txt"
    echo new >"$install/tmp/plugins/over.dll"
    echo deep >"$install/tmp/plugins/deep/added.dll"
    echo en >"$install/tmp/lang/en.txt"
    ;;
  empty-tmp) mkdir -p "$install/tmp" ;;
  missing-tmp) ;;
  *) fail "unknown scenario $scenario" ;;
esac

starts() { awk '$1 == "started"' "$log" 2>/dev/null | wc -l; }
has_starts() { [ "$(starts)" -ge "$1" ]; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }

"$install/Pellacord.exe" </dev/null >"$work/first.out" 2>&1 &
first=$!
wait_for 10 has_starts 1 || fail "the fake main program did not start"

# Output goes to a file: the restarted program inherits it and must not hold
# the test's own output open.
timeout 60 "$install/PellacordUpdate" </dev/null >"$work/updater.out" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "updater exit code $rc: $(cat "$work/updater.out")"

wait_for 10 is_gone "$first" || fail "the running main program was not closed"
wait "$first"; first_rc=$?
[ $first_rc -eq 0 ] || fail "the first fake ended with $first_rc instead of closing on SIGTERM"
grep -qx "stopped $first" "$log" || fail "the first fake did not get SIGTERM"

wait_for 10 has_starts 2 || fail "the main program was not started again"
second="$(awk '$1 == "started" {pid = $2} END {print pid}' "$log")"
[ "$second" != "$first" ] || fail "no new process"
[ "$(readlink "/proc/$second/exe")" = "$install/Pellacord.exe" ] \
  || fail "the new process does not run the installed main program"

check_file() { # path expected-text
  [ "$(cat "$install/$1" 2>/dev/null)" = "$2" ] || fail "$1: expected '$2', found '$(cat "$install/$1" 2>&1)'"
}
check_file plugins/keep.dll kept
case "$scenario" in
  full)
    check_file data.txt new
    check_file added.txt added
    check_file plugins/over.dll new
    check_file plugins/deep/added.dll deep
    check_file lang/en.txt en
    [ -d "$install/tmp" ] || fail "tmp was removed"
    [ -z "$(ls -A "$install/tmp")" ] || fail "tmp still holds: $(ls -A "$install/tmp")"
    ;;
  empty-tmp)
    check_file data.txt old
    check_file plugins/over.dll old
    [ -d "$install/tmp" ] || fail "tmp was removed"
    ;;
  missing-tmp)
    check_file data.txt old
    [ ! -e "$install/tmp" ] || fail "tmp appeared"
    ;;
esac

echo "PASS ($scenario, isolation: $PELLACORD_E2E_ISOLATED)"
