#!/usr/bin/env bash
# Installs what is needed, builds the command-line tool in the release tree (the one
# scripts/install.sh builds whole) and runs it on the bundled example: the WAM arm imported from
# its URDF, its meshes found through a package path. The tool prints what the engine holds of it,
# then steps it for one second under gravity, a line of JSON every tenth of a second. Install and
# build progress goes to standard error: standard output is the tool's alone.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  scripts/install-deps.sh
  scripts/build-release.sh velmora
} >&2
build-release/tools/velmora-cli/velmora --engine examples/wam/Scene.velmora
build-release/tools/velmora-cli/velmora --simulate 1 --every 6 examples/wam/Scene.velmora
