#!/usr/bin/env bash
# Fuzzes the kit's decoders with libFuzzer (clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer).
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  time per target (default 60)
#   TARGET   dictionary_text datagram packetrc_config set_string tran_string
#            (default: all, one after another)
#
# The build lives in $KIT_FUZZ_BUILD (default build-fuzz). Each target starts
# from its committed seeds in tests/fuzz/corpus/<target> and keeps what it
# finds in <build>/fuzz-corpus/<target> across runs; crashes land in
# <build>/fuzz-artifacts/<target>/ and logs in <build>/fuzz-logs/. One line a
# target is printed: executions, CPU seconds, corpus size, crashes. The exit
# status is 1 when a target crashed, leaked or broke a check.
#
# To refresh a committed corpus after a long run, minimise into it:
#   build-fuzz/tests/fuzz/fuzz_<target> -merge=1 NEWDIR build-fuzz/fuzz-corpus/<target>
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
all_targets=(dictionary_text datagram packetrc_config set_string tran_string)

seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown target: $t (known: ${all_targets[*]})"; exit 2; }
done

build="${KIT_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${KIT_FUZZ_JOBS:-2}"
cc="${KIT_FUZZ_CC:-clang-14}"
cxx="${KIT_FUZZ_CXX:-clang++-14}"
mkdir -p "$build"
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
     -DKIT_BUILD_FUZZERS=ON -DKIT_SANITIZE=address,undefined -DKIT_WITH_UPDATER=OFF \
     >"$build/fuzz-configure.log" 2>&1; then
  cat "$build/fuzz-configure.log"; exit 1
fi
cmake --build "$build" -j "$jobs" --target fuzzers 2>&1 | tail -n 40
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz build failed"; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz_$t"
  work="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  start_cpu="$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat 2>/dev/null || echo 0)"
  # The work folder comes first: new inputs are written there, never into the
  # committed seeds. Bounded in time, in memory and per input.
  "$program" "$work" "$root/tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
  rc=$?
  ticks="$(getconf CLK_TCK)"
  end_cpu="$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat 2>/dev/null || echo 0)"
  cpu=$(( (end_cpu - start_cpu) / ticks ))
  execs="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n 1)"
  corpus="$(find "$work" -type f | wc -l)"
  crashes="$(find "$artifacts" -type f | wc -l)"
  if [ "$rc" -ne 0 ]; then
    status=1
    echo "fuzz $t: FAIL (exit $rc) after ${cpu}s CPU, ${execs:-?} executions; see $log"
    grep -E 'ERROR:|check failed|runtime error|SUMMARY' "$log" | head -n 5
  else
    echo "fuzz $t: ok ${execs:-?} executions, ${cpu}s CPU, corpus $corpus files, $crashes crash files"
  fi
done
exit $status
