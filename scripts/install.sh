#!/usr/bin/env bash
# Installs what is needed, builds the release tree build-release (optimised as the tests run it,
# without debug information, neither tests nor benchmarks) and installs it under PREFIX with its
# programs and shared libraries stripped: scripts/install.sh PREFIX
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/install.sh PREFIX" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF -DVELMORA_SANITIZE=OFF -DVELMORA_FUZZ=OFF
cmake --install build-release --prefix "$prefix" --strip
