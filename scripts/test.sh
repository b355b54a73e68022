#!/usr/bin/env bash
# Runs every build of the kit and its tests. Installs what it needs first.
# Usage: scripts/test.sh [build ...]   (default: all builds)
# Builds: native sanitize mingw32 win64, and from scripts/stages/ (one a
# file) format fuzz m32 tsan win32. An unknown name lists them and fails.
# Each build keeps its own settings (sanitizer options, for one) to itself.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh || { echo "setup failed"; exit 1; }

jobs="$(nproc 2>/dev/null || echo 2)"
out="${KIT_BUILD_ROOT:-$root/build}"
mkdir -p "$out"
declare -a summary=()
status=0

record() { # name rc detail
  if [ "$2" -eq 0 ]; then summary+=("build $1: PASS $3"); else summary+=("build $1: FAIL $3"); status=1; fi
}

configure_build() { # dir extra-cmake-args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" 2>&1 | tail -n 40
  return "${PIPESTATUS[0]}"
}

run_ctest() { # dir
  local dir="$1"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300) 2>&1 | tee "$dir.ctest.log" | grep -Ev '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed'
  return "${PIPESTATUS[0]}"
}

ctest_counts() { grep -E 'tests passed|tests failed' "$1.ctest.log" | tail -n 1; }

build_native() {
  local d="$out/native"
  configure_build "$d" && run_ctest "$d"; local rc=$?
  record native $rc "($(ctest_counts "$d" 2>/dev/null))"
}

build_sanitize() {
  local d="$out/sanitize"
  local -x ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  configure_build "$d" -DKIT_SANITIZE=address,undefined && run_ctest "$d"; local rc=$?
  record sanitize $rc "($(ctest_counts "$d" 2>/dev/null))"
}

# The shipped build: 32-bit Windows DLLs, import libraries, headers, package
# files and the updater collected into one install folder, export tables
# checked there, and a consumer project built against it.
build_mingw32() {
  local d="$out/mingw32"
  rm -rf "$d/install"
  configure_build "$d" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
      -DKIT_BUILD_TESTS=OFF -DKIT_BUILD_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$d/install" \
    && cmake --install "$d" >/dev/null \
    && bash scripts/check-install.sh "$d/install" \
    && bash scripts/check-exports.sh "$d/install" \
    && bash scripts/check-consumer.sh --toolchain="$root/cmake/toolchain-mingw-i686.cmake" \
         --cc=i686-w64-mingw32-gcc-posix "$d/install" "$d/consumer"; local rc=$?
  record mingw32 $rc "(32-bit Windows DLLs, import libraries, headers, package files and updater installed; export tables checked; consumer linked through find_package and pkg-config)"
}

# Windows test programs run in a private, display-less wine prefix of their
# build. The 64-bit wineserver serves 32-bit programs as well.
wineserver=/usr/lib/wine/wineserver64

wine_prefix() { # dir loader [more DLL overrides]: make the build's prefix, once
  local wine="$2"
  export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${3:+;$3}"
  unset DISPLAY
  [ -f "$WINEPREFIX/.kit-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # Bounded, so a set-up that hangs fails its build only. Seconds for wine64;
  # about 20 s for 32-bit wine under qemu-user 10, over 20 minutes under 7.2.
  if ! timeout 900 bash -c '"$1" wineboot --init </dev/null >"$3" 2>&1; "$2" -w </dev/null >/dev/null 2>&1' \
      _ "$wine" "$wineserver" "$1/wineboot.log" || [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wineserver" -k </dev/null >/dev/null 2>&1
    echo "the wine prefix was not ready within 15 minutes"; cat "$1/wineboot.log"; return 1
  fi
  # Windows without a display, no crash dialog that would hang a test, and
  # ten minutes instead of ten seconds for a service to start: an emulated
  # service on a loaded machine can take longer than ten seconds.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_SZ /d 600000 /f \
    </dev/null >/dev/null 2>&1
  # The server that set the prefix up keeps a desktop without the null
  # driver; a new one lets programs create windows.
  "$wineserver" -k </dev/null >/dev/null 2>&1
  "$wineserver" -w </dev/null >/dev/null 2>&1
  grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" || { echo "wine settings not stored"; return 1; }
  touch "$WINEPREFIX/.kit-ready"
}

wine_start() { # loader: the prefix's server, detached and with its services up, so tests see none of them
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$1" wineboot </dev/null >/dev/null 2>&1
}

# While an i386 handler is on (the win32 build's set-up registers one), wine64
# also sets up the 32-bit half of every new prefix, under emulation; the
# win64 build tests 64-bit images only and switches such handlers off for its
# run.
i386_handlers_switched=()
source "$root/scripts/i386_handlers.sh"
i386_handlers_off() {
  local entry
  for entry in $(i386_enabled_handlers); do
    echo 0 >"$entry" 2>/dev/null && i386_handlers_switched+=("$entry")
  done
  return 0
}
i386_handlers_restore() {
  local entry
  for entry in "${i386_handlers_switched[@]}"; do echo 1 >"$entry" 2>/dev/null; done
  i386_handlers_switched=()
}

build_win64() {
  local d="$out/win64"
  mkdir -p "$d"
  i386_handlers_off
  wine_prefix "$d" /usr/lib/wine/wine64 && wine_start /usr/lib/wine/wine64 \
    && configure_build "$d" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" && run_ctest "$d"; local rc=$?
  "$wineserver" -k </dev/null >/dev/null 2>&1
  i386_handlers_restore
  record win64 $rc "(x86_64 Windows build under wine64; $(ctest_counts "$d" 2>/dev/null))"
}

# Further builds live in scripts/stages/*.sh: each defines build_<name> and
# appends <name> to default_builds.
default_builds=(native sanitize mingw32 win64)
for stage in "$root"/scripts/stages/*.sh; do
  [ -f "$stage" ] && source "$stage"
done

builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=("${default_builds[@]}")
for b in "${builds[@]}"; do
  if ! declare -F "build_$b" >/dev/null; then
    echo "unknown build '$b'; the builds are: ${default_builds[*]}"
    exit 2
  fi
done
for b in "${builds[@]}"; do
  echo "=== build $b ==="
  rm -f "$out/$b.ctest.log"
  "build_$b"
done

echo
echo "=== summary ==="
for line in "${summary[@]}"; do echo "$line"; done

# One closing line over every ctest run of this invocation.
passed=0
failed=0
for b in "${builds[@]}"; do
  log="$out/$b.ctest.log"
  [ -f "$log" ] || continue
  counts="$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)"
  [ -n "$counts" ] || continue
  f="$(echo "$counts" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')"
  t="$(echo "$counts" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')"
  passed=$((passed + t - f))
  failed=$((failed + f))
done
[ $status -ne 0 ] && [ $failed -eq 0 ] && failed=1  # a build that failed before its tests ran
echo "tests: $passed passed, $failed failed"
exit $status
