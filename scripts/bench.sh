#!/usr/bin/env bash
# Builds and runs the benchmark program: radlink's request engine against a
# bare socket loop, the packet interface against its MD5 work, msgkit's set
# codec against memcpy, and (where valgrind is installed) user-space
# instructions per operation. Prints one table and writes it to
# <build>/bench-results.txt. Not part of the test command.
# Usage: scripts/bench.sh [kit_bench options: --rounds N --seconds S]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${KIT_BUILD_ROOT:-$root/build}/bench"
jobs="$(nproc 2>/dev/null || echo 2)"

mkdir -p "$out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_BUILD_TESTS=OFF -DKIT_BUILD_EXAMPLES=OFF -DKIT_WITH_UPDATER=OFF -DKIT_BUILD_BENCH=ON \
  >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" --target kit_bench bench_responder 2>&1 | tail -n 20
cd "$out"
exec ./bench/kit_bench --out bench-results.txt --work bench-work "$@"
