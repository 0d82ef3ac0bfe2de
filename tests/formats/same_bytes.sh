#!/usr/bin/env bash
# Whether two builds of grelt write the same bytes: every output format, for
# every kind of grid (the four shapes, a heightmap, a loaded record), with
# fixed seeds, the up axes and the seamless mode, and the demo's files.
#   tests/formats/same_bytes.sh OLD_GRELT NEW_GRELT
# Each grelt loads the plug-in built beside it. Prints one line per file that
# differs and a count; exit 1 when any does.
set -euo pipefail
old=$(realpath "$1") new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0 compared=0

# run NAME ARGS...: both builds write every format for the same call.
run() {
  local name=$1
  shift
  for side in old new; do
    local tool=$old
    [ "$side" = new ] && tool=$new
    mkdir -p "$work/$side/$name"
    (cd "$work/$side/$name" && "$tool" apply "$@" --obj x.obj --ply x.ply --stl x.stl --glb x.glb --png x.png \
      --displacement-png map.png --save-record x.rec >/dev/null 2>&1)
  done
}

run sphere sphere --seed 11 --height 24 --scale 4
run torus torus --size 65x33 --seed 12 --height 30 --offset -5 --persistence 0.4
run sheet sheet --size 257 --seed 13 --height 16 --lock 0:10,0:10
run tube tube --seed 14 --height 20 --up z --disable 3:5,0:48
run sphere-seamless sphere --size 33x17 --seed 15 --height 40 --seamless --up y
run torus-seamless torus --seed 16 --height 24 --seamless
run tube-seamless tube --size 40x20 --seed 17 --height 24 --seamless --up z
# A heightmap from a displacement map, and a record from a saved one.
"$old" apply sheet --size 61x40 --seed 18 --height 50 --displacement-png "$work/grey.png" >/dev/null
run heightmap heightmap "$work/grey.png" --seed 19 --height 12 --depth 0.4
run heightmap-resampled heightmap "$work/grey.png" --size 129 --seed 20 --height 12
"$old" apply sphere --size 21x11 --seed 21 --height 64 --save-record "$work/in.rec" >/dev/null
run record --record "$work/in.rec" --seed 22 --height 8
for side in old new; do
  tool=$old
  [ "$side" = new ] && tool=$new
  "$tool" demo "$work/$side/demo" >/dev/null
done

while IFS= read -r file; do
  compared=$((compared + 1))
  if ! cmp -s "$work/old/$file" "$work/new/$file"; then
    echo "differs: $file"
    differ=$((differ + 1))
  fi
done < <(cd "$work/old" && find . -type f | sort)
[ "$(cd "$work/old" && find . -type f | sort)" = "$(cd "$work/new" && find . -type f | sort)" ] || {
  echo "the two builds wrote different sets of files"
  differ=$((differ + 1))
}
echo "$compared files compared, $differ differ"
[ "$differ" -eq 0 ]
