#!/usr/bin/env bash
# Runs every built fuzz target for the given number of seconds (default 60)
# from its committed seed corpus. New inputs go to a scratch corpus under the
# build folder, so the committed one only changes when someone means it to.
# FUZZ_BUILD_DIR names another build folder of the fuzz preset.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"
shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/bin: build the fuzz preset first" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  seeds="fuzz/corpus/${name#fuzz_}"
  scratch="$build/corpus/${name#fuzz_}"
  mkdir -p "$scratch"
  echo "--- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    "$scratch" "$seeds"
done
