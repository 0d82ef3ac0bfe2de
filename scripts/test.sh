#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test configuration:
# release (with the benchmarks built), ASan+UBSan, 32-bit x86, and a bounded
# run of each fuzz target. Every configuration runs even when an earlier one
# failed; the last line sums them up, and the exit code is non-zero when any
# test or fuzz target failed.
#
# The 32-bit x86 configuration is always configured and built. Its tests run
# natively where this machine can start a 32-bit x86 program; where the kernel
# has 32-bit emulation switched off they run under qemu-i386 (CMake sets it as
# CTest's emulator when it configures), and only where neither works are they
# counted as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh cmake ninja-build g++ g++-multilib clang libclang-rt-14-dev \
  libgtest-dev googletest libbenchmark-dev libpng-dev libcli11-dev libnoise-dev pkg-config libtbb-dev \
  locales binutils libtinygltf-dev libtinyobjloader-dev nlohmann-json3-dev dpkg-dev chromium nodejs \
  libboost-dev libjs-three qemu-user python3 python3-numpy python3-pytest blender xvfb
# Debian's npm, unless the installed nodejs brings its own.
command -v npm >/dev/null || scripts/deps.sh npm
npm ci --ignore-scripts --no-audit --no-fund

# A real comma locale for the end-to-end settings test.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# Whether a 32-bit x86 program starts here: build a tiny one and run it.
# Sets runs_32bit (yes/no) and why_not.
probe_32bit() {
  local dir
  dir=$(mktemp -d)
  printf 'int main() { return 0; }\n' >"$dir/probe.cpp"
  if ! g++ -m32 "$dir/probe.cpp" -o "$dir/probe" 2>"$dir/log"; then
    cat "$dir/log" >&2
    rm -rf "$dir"
    echo "cannot build a 32-bit x86 program (is g++-multilib installed?)" >&2
    exit 1
  fi
  if "$dir/probe" 2>"$dir/log"; then
    runs_32bit=yes
  else
    runs_32bit=no
    why_not=$(tr -d '\n' <"$dir/log" | sed 's/^.*probe: //')
    [ -n "$why_not" ] || why_not="a tiny 32-bit program did not start"
  fi
  rm -rf "$dir"
}

passed=0
failed=0
skipped=0
failures=()

# Adds one preset's counts from CTest's JUnit report; a preset whose tests
# could not even be listed counts as one failure.
count_junit() {
  local preset=$1 report=$2 tests fails skips
  if [ ! -s "$report" ]; then
    failed=$((failed + 1))
    failures+=("$preset: no test report")
    return
  fi
  tests=$(sed -n 's/^[[:space:]]*tests="\([0-9]*\)".*/\1/p' "$report" | head -1)
  fails=$(sed -n 's/^[[:space:]]*failures="\([0-9]*\)".*/\1/p' "$report" | head -1)
  skips=$(sed -n 's/^[[:space:]]*skipped="\([0-9]*\)".*/\1/p' "$report" | head -1)
  passed=$((passed + ${tests:-0} - ${fails:-0} - ${skips:-0}))
  failed=$((failed + ${fails:-0}))
  skipped=$((skipped + ${skips:-0}))
}

run_preset() {
  local preset=$1 report
  report="$PWD/build/$preset/ctest-junit.xml"
  rm -f "$report"
  if ! ctest --preset "$preset" --output-junit "$report"; then
    failures+=("$preset")
  fi
  count_junit "$preset" "$report"
}

for preset in release asan x86-32; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ "$preset" = x86-32 ]; then
    probe_32bit
    # The emulator CMake chose for this build's tests, if any.
    emulator=$(sed -n 's/^GRELT_TEST_EMULATOR:INTERNAL=//p' build/x86-32/CMakeCache.txt)
    if [ -n "$emulator" ]; then
      echo "x86-32: tests run under $(basename "${emulator%%;*}") (this kernel cannot start 32-bit programs)"
    elif [ "$runs_32bit" = no ]; then
      binaries=$(find build/x86-32/bin -maxdepth 1 -name 'test_*' -type f -perm -u+x | wc -l)
      echo "x86-32: built, but its $binaries test binaries are skipped: this machine cannot run 32-bit x86 programs ($why_not) and qemu-i386 is not installed"
      skipped=$((skipped + binaries))
      continue
    fi
  fi
  run_preset "$preset"
done

echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
if ! scripts/fuzz.sh "${FUZZ_SECONDS:-60}"; then
  failed=$((failed + 1))
  failures+=("fuzz")
fi

[ ${#failures[@]} -eq 0 ] || echo "failed: ${failures[*]}"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ ${#failures[@]} -eq 0 ] && [ "$failed" -eq 0 ]
