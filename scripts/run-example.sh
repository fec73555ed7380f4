#!/usr/bin/env bash
# Installs what is needed, builds, and runs the command-line tool on the bundled example: the WAM
# arm imported from its URDF, its meshes found through a package path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF
build/tools/velmora-cli/velmora examples/wam/Scene.velmora
