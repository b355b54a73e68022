# Stage "fuzz": builds the libFuzzer targets with clang-14 (AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes each one for a short bounded time
# (KIT_FUZZ_SECONDS, default 30 s a target) through scripts/fuzz.sh. Sourced
# by scripts/test.sh; the longer runs are `scripts/fuzz.sh SECONDS`.
build_fuzz() {
  local d="$out/fuzz"
  local per="${KIT_FUZZ_SECONDS:-30}"
  local log="$d.fuzz.log"
  mkdir -p "$d"
  # Five targets one after another, plus the build; never more than that.
  KIT_FUZZ_BUILD="$d" KIT_FUZZ_JOBS="$jobs" \
    timeout --kill-after=30 $((5 * per + 900)) bash "$root/scripts/fuzz.sh" "$per" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local execs failed
  execs="$(grep -Eo '^fuzz [a-z_]+: ok [0-9]+' "$log" | awk '{s += $4} END {print s + 0}')"
  failed="$(grep -Eo '^fuzz [a-z_]+: FAIL' "$log" | awk '{print $2}' | tr -d ':' | tr '\n' ' ')"
  if [ "$rc" -eq 0 ]; then
    record fuzz 0 "(5 targets, ${per}s each, $execs executions, no findings)"
  else
    record fuzz "$rc" "(${failed:-build or timeout} failed; see $log)"
  fi
}
default_builds+=(fuzz)
