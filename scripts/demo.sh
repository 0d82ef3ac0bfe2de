#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then runs the demo: all four grid
# kinds with one fixed seed, written to out/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh cmake ninja-build g++ libpng-dev libcli11-dev pkg-config libtinygltf-dev libtinyobjloader-dev libtbb-dev \
  nlohmann-json3-dev libboost-dev libjs-three
cmake --preset demo >/dev/null
cmake --build --preset demo
build/demo/bin/grelt demo "${1:-out}"
