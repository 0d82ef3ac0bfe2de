#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test configuration:
# release (with the benchmarks built), ASan+UBSan, 32-bit x86, and a bounded
# run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh cmake ninja-build g++ g++-multilib clang libclang-rt-14-dev \
  libgtest-dev googletest libbenchmark-dev libpng-dev libnoise-dev pkg-config \
  locales binutils chromium nodejs libcpp-httplib-dev libjs-three
# Debian's npm, unless the installed nodejs brings its own.
command -v npm >/dev/null || scripts/deps.sh npm
npm ci --ignore-scripts --no-audit --no-fund

# A real comma locale for the end-to-end settings test.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

passed=0
for preset in release asan x86-32; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" | tee "build/$preset/ctest.log"
  total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "build/$preset/ctest.log")
  passed=$((passed + ${total:-0}))
done

echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "tests: $passed passed, 0 failed"
