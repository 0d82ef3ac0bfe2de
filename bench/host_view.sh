#!/bin/sh
# The call as a host sees it, through the stand-in host: `grelt apply` on the
# 257 x 257 sheet, each call on a fresh copy of the record, with glibc as it
# comes and with glibc told never to give memory back, run after run
# interleaved so that the machine's load falls on both alike; then the first
# call of fresh processes. Usage, from a release build:
#   bench/host_view.sh [RUNS, default 5] [PLUGIN, default the build's]
set -eu
RUNS=${1:-5}
BIN=build/release/bin
PLUGIN=${2:-$BIN/libGrelt.so}
NO_TRIM='glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=1073741824'
median() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p'; }
single() { sed -n 's/.*call time: \([0-9.]*\) ms.*/\1/p'; }
echo "median of 41 calls (ms): as glibc comes | never trimmed"
i=0
while [ "$i" -lt "$RUNS" ]; do
  a=$("$BIN/grelt" apply sheet --size 257 --repeat 41 --plugin "$PLUGIN" | median)
  b=$(GLIBC_TUNABLES=$NO_TRIM "$BIN/grelt" apply sheet --size 257 --repeat 41 --plugin "$PLUGIN" | median)
  echo "$a | $b"
  i=$((i + 1))
done
echo "first call of a fresh process (ms):"
i=0
while [ "$i" -lt $((RUNS * 3)) ]; do
  "$BIN/grelt" apply sheet --size 257 --repeat 1 --plugin "$PLUGIN" | single
  i=$((i + 1))
done | sort -n | tr '\n' ' '
echo
