#!/usr/bin/env bash
# The main job: builds the kit, starts a private FreeRADIUS on 127.0.0.1 and
# runs the example program radlink-send for an authentication and an
# accounting start and stop, so a real exchange can be seen with one command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

build="${KIT_BUILD_ROOT:-$root/build}/main"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

run="$build/example-run"
port="${RADLINK_EXAMPLE_PORT:-18612}"
secret="example-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
rm -rf "$run"
mkdir -p "$run"
stop_server() { bash "$root/tests/peers/radius-server.sh" stop "$run/server" >/dev/null 2>&1 || true; }
trap stop_server EXIT

# strict: the server drops every Access-Request without a Message-Authenticator
# and signs its replies with one; radlink-send sends and checks it by default.
echo "== starting FreeRADIUS on 127.0.0.1:$port (accounting on $((port + 1))), Message-Authenticator required"
bash "$root/tests/peers/radius-server.sh" start "$run/server" "$port" "$secret" strict

examples="$root/examples/radlink-send"
cp "$examples/dictionary.conf" "$run/dictionary.conf"
sed -e "s/@SECRET@/$secret/" -e "s/@AUTH_PORT@/$port/" -e "s/@ACCT_PORT@/$((port + 1))/" \
  "$examples/PacketRC.conf.in" >"$run/PacketRC.conf"
chmod 600 "$run/PacketRC.conf"
send="$(find "$build" -name radlink-send -type f -perm -u+x | head -n 1)"

cd "$run"
status=0
for request in "auth.txt:1" "acct-start.txt:4" "acct-stop.txt:4"; do
  file="${request%%:*}"
  code="${request##*:}"
  echo
  echo "== radlink-send -t $code $file"
  sed 's/^\(User-Password *= *\).*/\1********/' "$examples/$file"
  echo "--"
  "$send" -t "$code" "$examples/$file" || status=1
done

echo
echo "== accounting records the server wrote"
grep -E 'Acct-Status-Type|Acct-Session-Id|NAS-Identifier|Acct-Session-Time' "$run/server/log/detail" || true
exit $status
