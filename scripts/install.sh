#!/usr/bin/env bash
# Installs what is needed, builds the release tree build-release (scripts/build-release.sh) and
# installs it under PREFIX with its programs and shared libraries stripped:
# scripts/install.sh PREFIX
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/install.sh PREFIX" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build-release.sh
cmake --install build-release --prefix "$prefix" --strip
