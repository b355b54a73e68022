# The 32-bit build: 4-byte pointers as on the product's target, the whole
# native suite run under qemu-i386 (this kernel runs no 32-bit programs).
default_builds+=(m32)

build_m32() {
  local d="$out/m32"
  mkdir -p "$d"
  configure_build "$d" -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
    -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-i386 \
    && run_ctest "$d"; local rc=$?
  record m32 $rc "(32-bit Linux under qemu-i386; $(ctest_counts "$d" 2>/dev/null))"
}
