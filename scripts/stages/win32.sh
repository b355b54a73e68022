# Stage "win32": the shipped build run. The i686 Windows DLLs and
# PellacordUpdate.exe, installed as the mingw32 build installs them, and
# their tests run under Debian's 32-bit wine, whose loader this kernel hands
# to qemu-i386 (binfmt_misc, registered by `scripts/setup.sh win32`). FreeRADIUS
# runs on the Linux side.
#
# - One prefix per build folder, made once, display-less, crash dialog off;
#   the updater's end-to-end test gets a copy of it instead of making its own.
# - Only programs that use the libraries through their DLL exports are built
#   (KIT_TESTS_SHIPPED_LIBRARIES_ONLY), so every image under test is an
#   installed one; the white-box suites, which link static copies for
#   internal entry points, run in the other builds.
# Sourced by scripts/test.sh.
default_builds+=(win32)

win32_wine=/usr/lib/wine/wine

# The images under test are the installed ones: every DLL and the updater
# beside a test program equals the file in the install folder.
win32_same_as_installed() { # build-dir install-dir
  local rc=0 f name
  while IFS= read -r f; do
    name="$(basename "$f")"
    cmp -s "$f" "$2/bin/$name" || { echo "$f differs from the installed $name"; rc=1; }
  done < <(find "$1/tests" -name radlink.dll -o -name msgkit.dll -o -name PellacordUpdate.exe)
  cmp -s "$1/updater/PellacordUpdate.exe" "$2/bin/PellacordUpdate.exe" \
    || { echo "PellacordUpdate.exe differs from the installed one"; rc=1; }
  return $rc
}

build_win32() {
  local d="$out/win32" rc=0 t0=$SECONDS times=""
  mkdir -p "$d"
  rm -rf "$d/install"
  bash "$root/scripts/setup.sh" win32 || rc=1
  # No debugger: a crash under emulation ends the program at once instead of
  # starting an emulated winedbg.
  export WINEARCH=win32
  [ $rc -eq 0 ] && { wine_prefix "$d" "$win32_wine" winedbg.exe=d || rc=1; }
  times="prefix $((SECONDS - t0)) s"
  t0=$SECONDS
  if [ $rc -eq 0 ]; then
    configure_build "$d" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$win32_wine" \
      -DKIT_TESTS_SHIPPED_LIBRARIES_ONLY=ON -DKIT_BUILD_EXAMPLES=OFF \
      -DCMAKE_INSTALL_PREFIX="$d/install" \
      && cmake --install "$d" >/dev/null \
      && win32_same_as_installed "$d" "$d/install" || rc=1
    times="$times, build $((SECONDS - t0)) s"
    t0=$SECONDS
  fi
  if [ $rc -eq 0 ]; then
    # The updater's end-to-end test runs in a prefix of its own: a copy of
    # this one, made while no server runs on it.
    local e2e_prefix="$d/tests/updater/updater-wineprefix"
    rm -rf "$e2e_prefix"
    cp -a "$WINEPREFIX" "$e2e_prefix"
    wine_start "$win32_wine"
    run_ctest "$d" || rc=1
    "$wineserver" -k </dev/null >/dev/null 2>&1
    times="$times, tests $((SECONDS - t0)) s"
  fi
  unset WINEARCH
  record win32 $rc "(i686 Windows build under 32-bit wine and qemu-i386; $(ctest_counts "$d" 2>/dev/null); $times)"
}
