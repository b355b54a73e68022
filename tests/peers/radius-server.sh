#!/usr/bin/env bash
# A private FreeRADIUS server on 127.0.0.1 for the tests.
#
#   radius-server.sh start WORKDIR AUTH_PORT SECRET [strict]
#   radius-server.sh stop WORKDIR
#
# start writes a self-contained configuration into WORKDIR from the templates
# in freeradius/ next to this script (authentication on AUTH_PORT, accounting
# on AUTH_PORT+1, one client 127.0.0.1 with SECRET, accounting records in
# WORKDIR/log/detail), starts the server in the background with its output in
# WORKDIR/radiusd.log, waits until it is ready and records its process id in
# WORKDIR/radiusd.pid. A server still running from an earlier start in the
# same WORKDIR is stopped first. stop ends the server of WORKDIR and waits
# for it. "strict" makes the client entry require a Message-Authenticator in
# every Access-Request (require_message_authenticator = yes; others are
# dropped) and makes the server sign every reply with one; without it the
# server neither requires nor adds one (Debian's 3.2.1 adds none by itself).
# Both exit 0 on success; a failure prints the end of the log.
#
# The system's own FreeRADIUS service and /etc/freeradius are never used.
#
# Environment (all optional):
#   RADIUS_FIXTURE_DEBUG=1      run the server with -X (full debug log)
#   RADIUS_FIXTURE_LIFETIME=N   the server ends by itself after N seconds
#                               (default 1800), so an interrupted test run
#                               never leaves it behind for long
#   RADIUS_FIXTURE_WAIT=N       seconds to wait for readiness (default 15)
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
templates="$here/freeradius"
server_bin="${RADIUS_FIXTURE_SERVER:-/usr/sbin/freeradius}"

die() { echo "radius-server.sh: $*" >&2; exit 1; }

usage() {
  echo "usage: $0 start WORKDIR AUTH_PORT SECRET [strict] | stop WORKDIR" >&2
  exit 2
}

show_log_tail() { # workdir
  if [ -f "$1/radiusd.log" ]; then
    echo "---- last lines of $1/radiusd.log ----" >&2
    tail -n 40 "$1/radiusd.log" >&2
    echo "--------------------------------------" >&2
  fi
}

# True while the process exists and is not a zombie (a server whose parent
# has gone may linger as a zombie until it is reaped; it serves nothing).
alive() { # pid
  local state
  [ -r "/proc/$1/stat" ] || return 1
  state="$(sed -e 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)"
  [ -n "$state" ] && [ "$state" != "Z" ]
}

# Ends the process recorded in WORKDIR/radiusd.pid: SIGTERM, up to 10 s,
# then SIGKILL and up to 5 s more. Returns 1 only if it is still there.
stop_server() { # workdir
  local pidfile="$1/radiusd.pid" pid i
  [ -f "$pidfile" ] || return 0
  pid="$(cat "$pidfile" 2>/dev/null)"
  if [[ ! "$pid" =~ ^[0-9]+$ ]]; then
    rm -f "$pidfile"
    return 0
  fi
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 100; i++)); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then
      echo "radius-server.sh: server $pid ignored SIGTERM, killing it" >&2
      kill -KILL "$pid" 2>/dev/null
      for ((i = 0; i < 50; i++)); do
        alive "$pid" || break
        sleep 0.1
      done
    fi
  fi
  if alive "$pid"; then
    echo "radius-server.sh: server $pid is still running" >&2
    return 1
  fi
  rm -f "$pidfile"
  return 0
}

# Copies a template, replacing each @KEY@ by its value. Values are inserted
# literally (quoted replacement: no pattern or '&' meaning).
render() { # template destination KEY=VALUE...
  local text key value pair
  text="$(cat "$1")" || return 1
  local dest="$2"
  shift 2
  for pair in "$@"; do
    key="${pair%%=*}"
    value="${pair#*=}"
    text="${text//"@$key@"/"$value"}"
  done
  printf '%s\n' "$text" >"$dest"
}

do_start() {
  [ $# -eq 3 ] || { [ $# -eq 4 ] && [ "$4" = strict ]; } || usage
  local workdir="$1" port="$2" secret="$3" require_ma=no sign_reply=""
  if [ $# -eq 4 ]; then
    require_ma=yes
    sign_reply="update reply { &Message-Authenticator := 0x00 }"
  fi
  [[ "$port" =~ ^[0-9]+$ ]] && ((port >= 1024 && port <= 65534)) \
    || die "AUTH_PORT must be a number from 1024 to 65534 (got '$port')"
  [ -n "$secret" ] || die "SECRET must not be empty"
  [[ "$secret" != *$'\n'* ]] || die "SECRET must be one line"
  [ -x "$server_bin" ] || die "$server_bin not found (install the Debian package freeradius)"
  [ -f "$templates/radiusd.conf" ] && [ -f "$templates/users" ] \
    || die "templates missing in $templates"

  mkdir -p "$workdir" || die "cannot create $workdir"
  workdir="$(cd "$workdir" && pwd)"
  stop_server "$workdir" || die "an earlier server in $workdir did not stop"

  rm -rf "$workdir/log" "$workdir/run"
  mkdir -p "$workdir/log" "$workdir/run"
  rm -f "$workdir/radiusd.log"

  # Inside a double-quoted configuration string, \ and " need a backslash.
  local quoted="${secret//\\/\\\\}"
  quoted="${quoted//\"/\\\"}"
  render "$templates/radiusd.conf" "$workdir/radiusd.conf" \
    "CONFDIR=$workdir" "AUTH_PORT=$port" "ACCT_PORT=$((port + 1))" "SECRET=$quoted" \
    "REQUIRE_MA=$require_ma" "SIGN_REPLY=$sign_reply" \
    || die "cannot write $workdir/radiusd.conf"
  cp "$templates/users" "$workdir/users" || die "cannot write $workdir/users"
  chmod 0600 "$workdir/radiusd.conf"

  local mode=(-f -l stdout)
  [ "${RADIUS_FIXTURE_DEBUG:-0}" = 1 ] && mode=(-X)
  local lifetime="${RADIUS_FIXTURE_LIFETIME:-1800}"

  # No inherited descriptors, so the caller (ctest) does not wait on the
  # server's output. timeout bounds its life, puts itself in its own process
  # group and passes our SIGTERM on to the server.
  timeout --signal=TERM --kill-after=5 "$lifetime" \
    "$server_bin" "${mode[@]}" -d "$workdir" -n radiusd \
    </dev/null >"$workdir/radiusd.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$workdir/radiusd.pid"

  local wait_s="${RADIUS_FIXTURE_WAIT:-15}" i
  for ((i = 0; i < wait_s * 20; i++)); do
    if grep -q "Ready to process requests" "$workdir/radiusd.log" 2>/dev/null; then
      echo "FreeRADIUS ready: auth 127.0.0.1:$port, acct 127.0.0.1:$((port + 1)), pid $pid, log $workdir/radiusd.log"
      return 0
    fi
    if ! alive "$pid"; then
      echo "radius-server.sh: the server ended during start-up" >&2
      show_log_tail "$workdir"
      rm -f "$workdir/radiusd.pid"
      exit 1
    fi
    sleep 0.05
  done
  echo "radius-server.sh: not ready after ${wait_s} s" >&2
  show_log_tail "$workdir"
  stop_server "$workdir"
  exit 1
}

do_stop() {
  [ $# -eq 1 ] || usage
  local workdir="$1"
  [ -d "$workdir" ] || { echo "radius-server.sh: nothing to stop in $workdir"; return 0; }
  if stop_server "$workdir"; then
    echo "FreeRADIUS in $workdir stopped"
    return 0
  fi
  show_log_tail "$workdir"
  exit 1
}

[ $# -ge 1 ] || usage
cmd="$1"
shift
case "$cmd" in
  start) do_start "$@" ;;
  stop) do_stop "$@" ;;
  *) usage ;;
esac
