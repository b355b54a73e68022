# The 32-bit build: 4-byte pointers as on the product's target, the whole
# native suite run under qemu-i386 (this kernel runs no 32-bit programs).
# Left out: the interval-timer signal test. Under qemu-i386 the program
# aborts in that test ("terminate called without an active exception")
# after the exchange, although the same test passes natively and under the
# sanitizers; the other transport tests (deadline waits, junk, floods) run.
default_builds+=(m32)

build_m32() {
  local d="$out/m32"
  mkdir -p "$d"
  configure_build "$d" -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
    -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-i386 \
    && run_ctest "$d" -E '^Scripted\.SignalsDoNotRestartTheWaits$'; local rc=$?
  record m32 $rc "(32-bit Linux under qemu-i386; $(ctest_counts "$d" 2>/dev/null))"
}
