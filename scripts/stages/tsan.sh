# Stage "tsan": the request engine's multi-threaded tests under
# ThreadSanitizer (several threads on one handle; sixteen threads on one
# handle that swaps its servers on every call; handles made and ended while
# others send; sixteen threads on one handle against FreeRADIUS, whose
# fixtures ctest starts and stops). Any report fails its test. Sourced by
# scripts/test.sh.
build_tsan() {
  local d="$out/tsan"
  mkdir -p "$d"
  local -x TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  local rc=0
  configure_build "$d" -DKIT_SANITIZE=thread -DKIT_WITH_MSGKIT=OFF -DKIT_WITH_UPDATER=OFF || rc=1
  if [ "$rc" -eq 0 ]; then
    (cd "$d" && ctest --output-on-failure --timeout 300 \
       -R '^(Threads\.|FreeRadius\.SixteenThreadsOnOneHandle$)') 2>&1 | tee "$d.ctest.log"
    rc=${PIPESTATUS[0]}
    # A selection that matched nothing would pass without testing anything.
    grep -q 'Threads\.' "$d.ctest.log" && grep -q 'SixteenThreadsOnOneHandle' "$d.ctest.log" || rc=1
    grep -q 'ThreadSanitizer' "$d.ctest.log" && rc=1
  fi
  record tsan "$rc" "(engine thread tests under ThreadSanitizer; $(ctest_counts "$d" 2>/dev/null))"
}
default_builds+=(tsan)
