#!/usr/bin/env bash
# Installs what is needed, builds, and runs the command-line tool on the bundled example: the WAM
# arm imported from its URDF, its meshes found through a package path. Install and build
# progress goes to standard error: standard output is the tool's alone.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  scripts/install-deps.sh
  scripts/build.sh build -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF
} >&2
build/tools/velmora-cli/velmora examples/wam/Scene.velmora
