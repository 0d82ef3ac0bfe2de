#!/usr/bin/env bash
# Runs every built fuzz target for the given number of seconds (default 60)
# from its committed seed corpus. New inputs go to a scratch corpus under
# build/, so the committed one only changes when someone means it to.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  seeds="fuzz/corpus/${name#fuzz_}"
  scratch="build/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$scratch"
  echo "--- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$scratch" "$seeds"
done
