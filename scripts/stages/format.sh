# Stage "format": every C and C++ file matches the root .clang-format.
# Sourced by scripts/test.sh.
build_format() {
  bash "$root/scripts/check-format.sh"
  local rc=$?
  record format "$rc" "(clang-format $(clang-format --version | grep -oE '[0-9]+\.[0-9.]+' | head -n 1))"
}
default_builds+=(format)
