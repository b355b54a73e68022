#!/usr/bin/env bash
# Checks the FreeRADIUS fixture with radclient (Debian freeradius-utils).
# Reads RADIUS_HOST, RADIUS_AUTH_PORT, RADIUS_ACCT_PORT, RADIUS_SECRET and
# RADIUS_DETAIL from the environment, as every test of the fixture does.
set -uo pipefail

: "${RADIUS_HOST:?}" "${RADIUS_AUTH_PORT:?}" "${RADIUS_ACCT_PORT:?}" "${RADIUS_SECRET:?}" "${RADIUS_DETAIL:?}"
command -v radclient >/dev/null || { echo "radclient not found (install freeradius-utils)"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ask KIND PORT ATTRIBUTE-LINES: prints radclient's decoded answer.
ask() {
  printf '%b' "$3" | timeout 10 radclient -x -t 2 -r 1 "$RADIUS_HOST:$2" "$1" "$RADIUS_SECRET" 2>&1
}

# The attribute lines of the answer only (radclient indents them with a tab).
answer_attrs() { sed -n '/^Received /,$p' | grep -P '^\t' | sed 's/^\t//'; }

expect_answer() { # name kind port request expected-code expected-attribute-lines
  local out attrs
  out="$(ask "$2" "$3" "$4")"
  if ! grep -q "^Received $5 " <<<"$out"; then
    fail "$1: expected $5"
    echo "$out"
    return
  fi
  attrs="$(answer_attrs <<<"$out")"
  if [ "$attrs" != "$6" ]; then
    fail "$1: reply attributes differ"
    echo "expected:"; echo "$6"; echo "got:"; echo "$attrs"
    return
  fi
  echo "ok: $1"
}

expect_answer "alice is accepted with her reply items in order" auth "$RADIUS_AUTH_PORT" \
  'User-Name = "alice"\nUser-Password = "alicepw"\n' Access-Accept \
  "$(printf '%s\n' 'Reply-Message = "Hello alice"' 'Session-Timeout = 3600' \
      'Framed-IP-Address = 10.11.12.13' 'Cisco-AVPair = "shell:priv-lvl=15"')"

expect_answer "alice with a wrong password is rejected without attributes" auth "$RADIUS_AUTH_PORT" \
  'User-Name = "alice"\nUser-Password = "alicepx"\n' Access-Reject ""

expect_answer "bob is rejected without attributes" auth "$RADIUS_AUTH_PORT" \
  'User-Name = "bob"\nUser-Password = "bobpw"\n' Access-Reject ""

for n in 00 07 15; do
  expect_answer "user$n is accepted with its own answer" auth "$RADIUS_AUTH_PORT" \
    "User-Name = \"user$n\"\nUser-Password = \"pass$n\"\n" Access-Accept \
    "$(printf '%s\n' "Reply-Message = \"Hello user$n\"" "Session-Timeout = $((1000 + 10#$n))")"
done

expect_answer "user03 with the password of user04 is rejected" auth "$RADIUS_AUTH_PORT" \
  'User-Name = "user03"\nUser-Password = "pass04"\n' Access-Reject ""

# A unique session id, so the record found is the one sent now.
session="selftest-$$-$RANDOM"
expect_answer "accounting start is answered" acct "$RADIUS_ACCT_PORT" \
  "User-Name = \"alice\"\nAcct-Status-Type = Start\nAcct-Session-Id = \"$session\"\nNAS-Port = 7\n" \
  Accounting-Response ""
if [ -f "$RADIUS_DETAIL" ] && grep -q "Acct-Session-Id = \"$session\"" "$RADIUS_DETAIL"; then
  record="$(awk -v s="Acct-Session-Id = \"$session\"" 'BEGIN{RS=""} index($0, s)' "$RADIUS_DETAIL")"
  for line in 'User-Name = "alice"' 'Acct-Status-Type = Start' 'NAS-Port = 7'; do
    grep -qF "$line" <<<"$record" || fail "detail record lacks: $line"
  done
  echo "ok: the accounting record is in the detail file"
else
  fail "no record with Acct-Session-Id $session in $RADIUS_DETAIL"
fi

# A wrong secret: the server answers, but radclient cannot verify the reply.
out="$(printf 'User-Name = "alice"\nUser-Password = "alicepw"\n' \
  | timeout 10 radclient -x -t 1 -r 1 "$RADIUS_HOST:$RADIUS_AUTH_PORT" auth "not-the-secret" 2>&1)"
if grep -q "^Received Access-Accept" <<<"$out"; then
  fail "a request with a wrong secret was accepted"
  echo "$out"
else
  echo "ok: a wrong secret gets no verifiable accept"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all fixture checks passed"
