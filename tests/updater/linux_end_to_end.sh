#!/usr/bin/env bash
# End to end on Linux: a running fake main program is closed, the update in
# tmp is moved over the installation folder and the main program runs again.
# Usage: linux_end_to_end.sh UPDATER FAKE_MAIN_PROGRAM SCENARIO
#   SCENARIO:
#     full             replaced, new, merged and new subfolders; links in tmp
#                      move as links
#     empty-tmp        nothing to move
#     missing-tmp      no tmp at all
#     link-tmp         tmp is a link to a folder elsewhere: nothing moved,
#                      exit code 1, one line on standard error
#     partial          a file in tmp whose name is a folder of the
#                      installation, and a read-only destination subfolder:
#                      the rest moves, exit code 2, one line naming what stayed
#     tmp-other-fs     tmp is another file system: nothing can be renamed
#                      over, exit code 2
#     replaced-program the running main program's file was replaced (its
#                      /proc/PID/exe ends in " (deleted)") and is still
#                      closed; a program whose own name ends in " (deleted)"
#                      and another user's Pellacord.exe are left alone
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

# Processes of this user that run a program named Pellacord.exe, also one
# whose file was replaced since it started.
main_program_pids() {
  local entry target
  for entry in /proc/[0-9]*; do
    [ -O "$entry" ] || continue
    target="$(readlink "$entry/exe" 2>/dev/null)" || continue
    target="${target% (deleted)}"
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
# Programs this test starts besides the fake main program: "pid path" lines.
decoys="$work/decoys"
# Mounts this test makes (private PID namespace only: it has its own mounts).
mounts=()

# Stops every fake this test started (their pids are in the logs), and only
# those: a pid is signalled only while it still runs one of the test's files,
# the fake main program's file also after it was replaced.
runs_file() { # pid path
  local target
  target="$(readlink "/proc/$1/exe" 2>/dev/null)" || return 1
  [ "$target" = "$2" ] || [ "$target" = "$2 (deleted)" ]
}
stop() { # pid path
  runs_file "$1" "$2" || return 0
  kill -TERM "$1" 2>/dev/null
  wait_for 5 is_gone_or_other "$1" "$2" || kill -KILL "$1" 2>/dev/null
}
is_gone_or_other() { ! runs_file "$1" "$2"; }
cleanup() {
  local pid path mount
  if [ -f "$log" ]; then
    for pid in $(awk '$1 == "started" {print $2}' "$log"); do
      stop "$pid" "$install/Pellacord.exe"
    done
  fi
  if [ -f "$decoys" ]; then
    while read -r pid path; do stop "$pid" "$path"; done <"$decoys"
  fi
  for mount in "${mounts[@]}"; do umount "$mount"; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A read-only folder: for root, whom permissions do not stop, a read-only
# mount of its own, which only a private namespace allows.
make_read_only() { # folder
  if [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$1"
  elif [ "$PELLACORD_E2E_ISOLATED" = namespace ]; then
    mount --bind "$1" "$1" && mounts+=("$1") && mount -o remount,bind,ro "$1"
  else
    echo "SKIP: root outside a private namespace cannot make a read-only folder"
    exit 77
  fi
}

mkdir -p "$install"
cp "$updater" "$install/PellacordUpdate"
cp "$fake" "$install/Pellacord.exe"
echo old >"$install/data.txt"
mkdir -p "$install/plugins"
echo kept >"$install/plugins/keep.dll"
echo old >"$install/plugins/over.dll"
# Files outside the installation folder that no update may touch.
outside="$work/outside"
mkdir -p "$outside/docs"
echo private >"$outside/secret.key"
echo letter >"$outside/docs/letter.txt"

# What the updater must answer: its exit code and the one line it writes.
expect_rc=0
expect_report=""
case "$scenario" in
  full | replaced-program)
    mkdir -p "$install/tmp/plugins/deep" "$install/tmp/lang"
    echo new >"$install/tmp/data.txt"
    echo added >"$install/tmp/added.txt"
    echo new >"$install/tmp/plugins/over.dll"
    echo deep >"$install/tmp/plugins/deep/added.dll"
    echo en >"$install/tmp/lang/en.txt"
    ln -s "$outside" "$install/tmp/linked-folder"
    ln -s "$outside/secret.key" "$install/tmp/linked-file"
    ;;
  empty-tmp) mkdir -p "$install/tmp" ;;
  missing-tmp) ;;
  link-tmp)
    ln -s "$outside" "$install/tmp"
    expect_rc=1
    expect_report="PellacordUpdate: nothing moved: $install/tmp is a link, not a folder"
    ;;
  partial)
    mkdir -p "$install/tmp/plugins" "$install/clash" "$install/locked" "$install/tmp/locked"
    echo new >"$install/tmp/data.txt"
    echo new >"$install/tmp/plugins/over.dll"
    echo inside >"$install/clash/inside.txt"
    echo file >"$install/tmp/clash"
    echo new >"$install/tmp/locked/new.dll"
    make_read_only "$install/locked"
    expect_rc=2
    expect_report="PellacordUpdate: update incomplete, still in $install/tmp: clash, locked"
    ;;
  tmp-other-fs)
    [ "$PELLACORD_E2E_ISOLATED" = namespace ] \
      || { echo "SKIP: mounting a file system needs a private namespace"; exit 77; }
    mkdir -p "$install/tmp"
    mount -t tmpfs -o size=1m tmpfs "$install/tmp" && mounts+=("$install/tmp") || fail "mount tmpfs"
    mkdir -p "$install/tmp/lang"
    echo new >"$install/tmp/data.txt"
    echo en >"$install/tmp/lang/en.txt"
    expect_rc=2
    expect_report="PellacordUpdate: update incomplete, still in $install/tmp: data.txt, lang"
    ;;
  *) fail "unknown scenario $scenario" ;;
esac

starts() { awk '$1 == "started"' "$log" 2>/dev/null | wc -l; }
has_starts() { [ "$(starts)" -ge "$1" ]; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }

"$install/Pellacord.exe" </dev/null >"$work/first.out" 2>&1 &
first=$!
wait_for 10 has_starts 1 || fail "the fake main program did not start"

# Programs that look like the main program and are not: each writes
# "started PID" into the started.log beside it.
start_decoy() { # path [command prefix...]
  local path="$1"; shift
  "$@" "$path" </dev/null >/dev/null 2>&1 &
  echo "$! $path" >>"$decoys"
}
decoy_started() { grep -q '^started ' "$(dirname "$1")/started.log" 2>/dev/null; }
if [ "$scenario" = replaced-program ]; then
  # Replaced as an update replaces it: a new file renamed over the old one.
  cp "$fake" "$install/Pellacord.exe.new"
  mv -f "$install/Pellacord.exe.new" "$install/Pellacord.exe"
  [ "$(readlink "/proc/$first/exe")" = "$install/Pellacord.exe (deleted)" ] \
    || fail "the kernel does not report the replaced program as deleted: $(readlink "/proc/$first/exe")"
  mkdir -p "$work/own"
  cp "$fake" "$work/own/Pellacord.exe (deleted)"
  start_decoy "$work/own/Pellacord.exe (deleted)"
  wait_for 10 decoy_started "$work/own/Pellacord.exe (deleted)" || fail "the decoy did not start"
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$work/other-user"
    cp "$fake" "$work/other-user/Pellacord.exe"
    chmod 755 "$work" && chmod 777 "$work/other-user"
    start_decoy "$work/other-user/Pellacord.exe" setpriv --reuid=65534 --regid=65534 --clear-groups
    wait_for 10 decoy_started "$work/other-user/Pellacord.exe" \
      || fail "the other user's program did not start"
  fi
fi

# Output goes to a file: the restarted program inherits it and must not hold
# the test's own output open.
timeout 60 "$install/PellacordUpdate" </dev/null >"$work/updater.out" 2>&1
rc=$?
[ $rc -eq "$expect_rc" ] || fail "updater exit code $rc instead of $expect_rc: $(cat "$work/updater.out")"
if [ -z "$expect_report" ]; then
  [ ! -s "$work/updater.out" ] || fail "unexpected output: $(cat "$work/updater.out")"
else
  [ "$(cat "$work/updater.out")" = "$expect_report" ] \
    || fail "expected the one line '$expect_report', found '$(cat "$work/updater.out")'"
fi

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
check_link() { # path expected-target
  [ -L "$install/$1" ] && [ "$(readlink "$install/$1")" = "$2" ] \
    || fail "$1 is not the link to $2 it was in tmp"
}
check_tmp_holds() { # entries... (sorted)
  [ -d "$install/tmp" ] && [ ! -L "$install/tmp" ] || fail "tmp is no longer a folder"
  [ "$(ls -A "$install/tmp" | tr '\n' ' ')" = "$*${*:+ }" ] \
    || fail "tmp holds '$(ls -A "$install/tmp" | tr '\n' ' ')' instead of '$*'"
}
check_file plugins/keep.dll kept
case "$scenario" in
  full | replaced-program)
    check_file data.txt new
    check_file added.txt added
    check_file plugins/over.dll new
    check_file plugins/deep/added.dll deep
    check_file lang/en.txt en
    check_link linked-folder "$outside"
    check_link linked-file "$outside/secret.key"
    check_tmp_holds
    ;;
  empty-tmp)
    check_file data.txt old
    check_file plugins/over.dll old
    check_tmp_holds
    ;;
  missing-tmp)
    check_file data.txt old
    [ ! -e "$install/tmp" ] || fail "tmp appeared"
    ;;
  link-tmp)
    check_file data.txt old
    [ ! -e "$install/secret.key" ] && [ ! -e "$install/docs" ] \
      || fail "files from the folder tmp links to were moved into the installation"
    [ "$(readlink "$install/tmp")" = "$outside" ] || fail "the link tmp changed"
    ;;
  partial)
    check_file data.txt new
    check_file plugins/over.dll new
    check_file clash/inside.txt inside
    [ ! -e "$install/locked/new.dll" ] || fail "locked/new.dll went into the read-only folder"
    check_tmp_holds clash locked
    [ "$(cat "$install/tmp/clash")" = file ] && [ "$(cat "$install/tmp/locked/new.dll")" = new ] \
      || fail "what stayed in tmp changed"
    ;;
  tmp-other-fs)
    check_file data.txt old
    check_tmp_holds data.txt lang
    ;;
esac
# Nothing outside the installation folder was moved or followed.
[ "$(cat "$outside/secret.key")" = private ] && [ "$(cat "$outside/docs/letter.txt")" = letter ] \
  || fail "the folder outside the installation changed"

if [ -f "$decoys" ]; then
  while read -r pid path; do
    runs_file "$pid" "$path" || fail "$path (pid $pid) was closed, though it is not the main program"
  done <"$decoys"
fi

echo "PASS ($scenario, isolation: $PELLACORD_E2E_ISOLATED)"
