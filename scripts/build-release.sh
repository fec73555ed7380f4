#!/usr/bin/env bash
# Configures and builds the release tree build-release, optimised as the tests run it, without
# debug information, neither tests nor benchmarks: the targets named, or all of them.
#     scripts/build-release.sh [TARGET...]
# The example builds its tool there and the install the whole tree, so that an install after the
# example compiles only what the tool did not need.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
scripts/build.sh "${targets[@]}" build-release -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF \
  -DVELMORA_SANITIZE=OFF -DVELMORA_FUZZ=OFF
